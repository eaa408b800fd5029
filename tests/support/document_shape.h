// SPDX-License-Identifier: Apache-2.0
// The shape of a document as another program wrote it out: its tables, rows,
// cells, merged and shaded cells, lists and pictures counted in HTML (as
// LibreOffice and pandoc write it), its page set-up read from LibreOffice's
// flat ODT. Interop tests compare shapes rather than bytes, since each program
// writes the same document its own way.
//
//   DocumentShape s = htmlShape(html);
//   EXPECT_EQ(s, (DocumentShape{.tables = 1, .rows = 3, .cells = 8}));
//   EXPECT_EQ(htmlTexts(html).cells, "a | b");      // each cell's words
//   std::optional<PageLayout> page = pageLayout(fodt);
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::testing {

struct DocumentShape {
  int tables = 0, rows = 0, cells = 0;
  // Each merged cell, in order, as "ROWSxCOLUMNS" ("1x2 2x1").
  std::string spans{};
  // Cells with a background of their own.
  int shadedCells = 0;
  // Each list as it opens: its depth, ul or ol, "@N" for a start other than
  // 1, ":T" for its marker type ("1ul 2ol@5 3ul:square").
  std::string lists{};
  int items = 0;
  // Each picture's size as shown, "WIDTHxHEIGHT" in the page's pixels ("32x32").
  std::string pictures{};
  friend bool operator==(const DocumentShape&, const DocumentShape&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const DocumentShape& s) {
  return out << "{tables " << s.tables << ", rows " << s.rows << ", cells " << s.cells << ", spans \"" << s.spans
             << "\", shaded " << s.shadedCells << ", lists \"" << s.lists << "\", items " << s.items << ", pictures \""
             << s.pictures << "\"}";
}

namespace shape_detail {

// One tag: its lower-case name ("/td" for an end tag), its attributes' text
// and the text that follows it up to the next tag.
struct Tag {
  std::string name;
  std::string_view attributes, text;
};

// The tags of `markup` in order; comments and the insides of quoted values are skipped.
inline std::vector<Tag> tags(std::string_view markup) {
  std::vector<Tag> out;
  std::size_t at = 0;
  while ((at = markup.find('<', at)) != std::string_view::npos) {
    if (markup.substr(at, 4) == "<!--") {
      const std::size_t end = markup.find("-->", at);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    std::size_t end = at + 1;
    char quote = 0;
    for (; end < markup.size() && (quote || markup[end] != '>'); ++end) {
      if (quote && markup[end] == quote) quote = 0;
      else if (!quote && (markup[end] == '"' || markup[end] == '\'')) quote = markup[end];
    }
    std::size_t nameEnd = at + 1;
    while (nameEnd < end && (std::isalnum(static_cast<unsigned char>(markup[nameEnd])) || markup[nameEnd] == '/' ||
                             markup[nameEnd] == ':' || markup[nameEnd] == '-'))
      ++nameEnd;
    Tag tag;
    for (std::size_t i = at + 1; i < nameEnd; ++i)
      tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(markup[i])));
    tag.attributes = markup.substr(nameEnd, end - nameEnd);
    const std::size_t next = std::min(markup.find('<', end), markup.size());
    if (end < next) tag.text = markup.substr(end + 1, next - end - 1);
    out.push_back(tag);
    at = end;
  }
  return out;
}

// The value of attribute `name` ("" when absent), quoted or not.
inline std::string attribute(std::string_view attributes, std::string_view name) {
  for (std::size_t at = 0; (at = attributes.find(name, at)) != std::string_view::npos; at += name.size()) {
    const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(attributes[at - 1]));
    std::size_t i = at + name.size();
    while (i < attributes.size() && attributes[i] == ' ') ++i;
    if (!starts || i >= attributes.size() || attributes[i] != '=') continue;
    ++i;
    while (i < attributes.size() && attributes[i] == ' ') ++i;
    if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
      const std::size_t end = attributes.find(attributes[i], i + 1);
      return std::string(attributes.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    }
    std::size_t end = i;
    while (end < attributes.size() && !std::isspace(static_cast<unsigned char>(attributes[end])) &&
           attributes[end] != '/')
      ++end;
    return std::string(attributes.substr(i, end - i));
  }
  return {};
}

inline void add(std::string& list, const std::string& entry) { list += (list.empty() ? "" : " ") + entry; }

// A length as ODF writes it ("5.8272in", "2cm", "12pt"), in points.
inline std::optional<double> points(const std::string& length) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(length, &used);
  } catch (...) {
    return std::nullopt;
  }
  const std::string unit = length.substr(used);
  if (unit == "in") return value * 72;
  if (unit == "cm") return value * 72 / 2.54;
  if (unit == "mm") return value * 72 / 25.4;
  if (unit == "pt") return value;
  return std::nullopt;
}

}  // namespace shape_detail

// The shape of an HTML page; markup is counted wherever it is, nested tables
// and lists included.
inline DocumentShape htmlShape(std::string_view html) {
  using namespace shape_detail;
  DocumentShape s;
  int depth = 0;
  for (const Tag& tag : tags(html)) {
    if (tag.name == "table") {
      ++s.tables;
    } else if (tag.name == "tr") {
      ++s.rows;
    } else if (tag.name == "td" || tag.name == "th") {
      ++s.cells;
      const std::string rows = attribute(tag.attributes, "rowspan"), columns = attribute(tag.attributes, "colspan");
      if ((!rows.empty() && rows != "1") || (!columns.empty() && columns != "1"))
        add(s.spans, (rows.empty() ? "1" : rows) + "x" + (columns.empty() ? "1" : columns));
      if (!attribute(tag.attributes, "bgcolor").empty() ||
          attribute(tag.attributes, "style").find("background") != std::string::npos)
        ++s.shadedCells;
    } else if (tag.name == "ul" || tag.name == "ol") {
      std::string entry = std::to_string(++depth) + tag.name;
      const std::string start = attribute(tag.attributes, "start"), type = attribute(tag.attributes, "type");
      if (!start.empty() && start != "1") entry += "@" + start;
      if (!type.empty() && type != "1" && type != "disc") entry += ":" + type;
      add(s.lists, entry);
    } else if (tag.name == "/ul" || tag.name == "/ol") {
      --depth;
    } else if (tag.name == "li") {
      ++s.items;
    } else if (tag.name == "img") {
      add(s.pictures, attribute(tag.attributes, "width") + "x" + attribute(tag.attributes, "height"));
    }
  }
  return s;
}

// The words of each table cell and each list item, in order, white space
// as single blanks: cells as "a | b", items as "DEPTH:words" ("1:a | 2:b").
// A list item ends where the next item or list begins, so the words after a
// nested list are not counted.
struct DocumentTexts {
  std::string cells{}, items{};
  friend bool operator==(const DocumentTexts&, const DocumentTexts&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const DocumentTexts& t) {
  return out << "{cells \"" << t.cells << "\", items \"" << t.items << "\"}";
}

inline DocumentTexts htmlTexts(std::string_view html) {
  using namespace shape_detail;
  std::vector<std::string> cells, items;
  bool inCell = false, inItem = false;
  int depth = 0;
  auto words = [](std::string& to, std::string_view text) {
    for (char c : text) {
      const bool blank = std::isspace(static_cast<unsigned char>(c));
      if (blank && (to.empty() || to.back() == ' ' || to.back() == ':')) continue;
      to += blank ? ' ' : c;
    }
  };
  auto join = [](std::vector<std::string>& parts) {
    std::string out;
    for (std::string& p : parts) {
      while (!p.empty() && p.back() == ' ') p.pop_back();
      out += (out.empty() ? "" : " | ") + p;
    }
    return out;
  };
  for (const Tag& tag : tags(html)) {
    if (tag.name == "td" || tag.name == "th") {
      cells.emplace_back();
      inCell = true;
    } else if (tag.name == "/td" || tag.name == "/th") {
      inCell = false;
    } else if (tag.name == "ul" || tag.name == "ol" || tag.name == "/ul" || tag.name == "/ol" || tag.name == "/li") {
      depth += tag.name[0] == '/' ? (tag.name == "/li" ? 0 : -1) : 1;
      inItem = false;
    } else if (tag.name == "li") {
      items.push_back(std::to_string(depth) + ":");
      inItem = true;
    }
    if (inCell) words(cells.back(), tag.text);
    if (inItem) words(items.back(), tag.text);
  }
  return {join(cells), join(items)};
}

// The page a text document is laid out on, in points.
struct PageLayout {
  double width = 0, height = 0, top = 0, bottom = 0, left = 0, right = 0;
  // Equal to within a point: each program rounds lengths to its own units.
  friend bool operator==(const PageLayout& a, const PageLayout& b) {
    auto near = [](double x, double y) { return std::fabs(x - y) <= 1; };
    return near(a.width, b.width) && near(a.height, b.height) && near(a.top, b.top) && near(a.bottom, b.bottom) &&
           near(a.left, b.left) && near(a.right, b.right);
  }
};

inline std::ostream& operator<<(std::ostream& out, const PageLayout& p) {
  return out << "{" << p.width << " x " << p.height << " pt, margins top " << p.top << " bottom " << p.bottom
             << " left " << p.left << " right " << p.right << "}";
}

// The page set-up of the page style named `pageStyle` in a flat ODT document
// (its master page's layout), none when the document has no such style.
inline std::optional<PageLayout> pageLayout(std::string_view fodt, std::string_view pageStyle = "Standard") {
  using namespace shape_detail;
  const std::vector<Tag> all = tags(fodt);
  std::string layoutName;
  for (const Tag& tag : all)
    if (tag.name == "style:master-page" && attribute(tag.attributes, "style:name") == pageStyle)
      layoutName = attribute(tag.attributes, "style:page-layout-name");
  if (layoutName.empty()) return std::nullopt;
  bool inLayout = false;
  for (const Tag& tag : all) {
    if (tag.name == "style:page-layout") inLayout = attribute(tag.attributes, "style:name") == layoutName;
    if (!inLayout || tag.name != "style:page-layout-properties") continue;
    PageLayout p;
    for (auto [name, value] : {std::pair<const char*, double*>{"fo:page-width", &p.width},
                               {"fo:page-height", &p.height},
                               {"fo:margin-top", &p.top},
                               {"fo:margin-bottom", &p.bottom},
                               {"fo:margin-left", &p.left},
                               {"fo:margin-right", &p.right}}) {
      const std::optional<double> length = points(attribute(tag.attributes, name));
      if (!length) return std::nullopt;
      *value = *length;
    }
    return p;
  }
  return std::nullopt;
}

// The content of a page's <meta name="NAME" content="..."> ("" when none).
inline std::string htmlMeta(std::string_view html, std::string_view name) {
  using namespace shape_detail;
  for (const Tag& tag : tags(html))
    if (tag.name == "meta" && attribute(tag.attributes, "name") == name) return attribute(tag.attributes, "content");
  return {};
}

// The text of the first element `tag` of `markup` ("" when none).
inline std::string firstText(std::string_view markup, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
  const std::size_t at = markup.find(open);
  if (at == std::string_view::npos) return {};
  const std::size_t end = markup.find(close, at);
  return end == std::string_view::npos ? std::string() : std::string(markup.substr(at + open.size(), end - at - open.size()));
}

}  // namespace quillora::testing
