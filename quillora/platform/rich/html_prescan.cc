// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_prescan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/html_reader.h"

namespace quillora::html_internal {

namespace {

using Clock = std::chrono::steady_clock;

class NestingGuard {
 public:
  // The input with the tags to drop left out, or none when nothing is dropped
  // or when `deadline` passed during the scan (timedOut() then says so).
  std::optional<std::string> flatten(std::string_view in, Clock::time_point deadline) {
    std::vector<std::pair<std::size_t, std::size_t>> drops;  // [begin, end) byte ranges
    std::size_t i = 0, tags = 0;
    std::size_t htmlAttributes = 0, bodyAttributes = 0;
    const std::size_t n = in.size();
    while (i < n) {
      if ((++tags & 0xFFF) == 0 && Clock::now() > deadline) {
        timedOut_ = true;
        return std::nullopt;
      }
      const std::size_t lt = in.find('<', i);
      if (lt == std::string_view::npos || lt + 1 >= n) break;
      i = lt + 1;
      if (in.compare(lt, 4, "<!--") == 0) {
        const std::size_t end = in.find("-->", lt + 4);
        i = end == std::string_view::npos ? n : end + 3;
        continue;
      }
      if (in[i] == '!' || in[i] == '?') {
        const std::size_t end = in.find('>', i);
        i = end == std::string_view::npos ? n : end + 1;
        continue;
      }
      const bool closing = in[i] == '/';
      if (closing) ++i;
      if (i >= n || !std::isalpha(static_cast<unsigned char>(in[i]))) continue;
      std::size_t nameEnd = i;
      while (nameEnd < n && !isHTMLSpace(in[nameEnd]) && in[nameEnd] != '/' && in[nameEnd] != '>') ++nameEnd;
      const std::string name = lowerCase(in.substr(i, nameEnd - i));
      std::size_t* merged = closing ? nullptr : name == "html" ? &htmlAttributes : name == "body" ? &bodyAttributes
                                                                                                  : nullptr;
      std::size_t own = 0;
      std::pair<std::size_t, std::size_t> cut{0, 0};
      const std::size_t tagEnd = endOfTag(in, nameEnd, merged ? *merged : own, cut);
      const bool selfClosing = tagEnd >= 2 && in[tagEnd - 2] == '/';
      i = tagEnd;
      if (closing) {
        if (endTag(name)) drops.emplace_back(lt, tagEnd);
        else if (cut.second > cut.first) drops.push_back(cut);
        continue;
      }
      // A start tag left out takes its attributes with it; one kept loses
      // those beyond the bound.
      const std::size_t kept = drops.size();
      if (cut.second > cut.first) drops.push_back(cut);
      if (isRawText(name)) {
        i = endOfRawText(in, tagEnd, name);
        continue;
      }
      if (selfClosing || isVoid(name)) continue;
      if (!startTag(name)) {
        drops.resize(kept);
        drops.emplace_back(lt, tagEnd);
      }
    }
    if (drops.empty()) return std::nullopt;
    std::string out;
    out.reserve(in.size());
    std::size_t from = 0;
    for (auto [begin, end] : drops) {
      out.append(in.substr(from, begin - from));
      from = end;
    }
    out.append(in.substr(from));
    return out;
  }

  [[nodiscard]] bool timedOut() const { return timedOut_; }

 private:
  static bool isVoid(std::string_view name) {
    static constexpr std::string_view kVoid[] = {"area",  "base",   "br",   "col",   "embed",  "hr",  "img",
                                                 "input", "link",   "meta", "param", "source", "track", "wbr",
                                                 "keygen", "basefont", "bgsound", "frame", "image"};
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
  }
  static bool closesSameName(std::string_view name) {
    static constexpr std::string_view kNames[] = {"p",  "li",     "dt",       "dd",  "tr", "td",     "th",
                                                  "a",  "option", "optgroup", "nobr", "button", "h1", "h2",
                                                  "h3", "h4",     "h5",       "h6",  "form", "rb",  "rt", "rp"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
  }
  static bool isRawText(std::string_view name) {
    static constexpr std::string_view kRaw[] = {"script", "style",   "textarea", "title",    "xmp",
                                                "iframe", "noembed", "noframes", "plaintext"};
    return std::find(std::begin(kRaw), std::end(kRaw), name) != std::end(kRaw);
  }
  // Where the tag whose name ends at `i` ends (past its '>', or the end of
  // the input), its attributes read as HTML's tokenizer reads them. `count`
  // is the attributes seen so far for this element; `cut` gets the bytes of
  // those beyond kHTMLMaxAttributes (from the first left out to the end of
  // the last), nothing when there are none.
  static std::size_t endOfTag(std::string_view in, std::size_t i, std::size_t& count,
                              std::pair<std::size_t, std::size_t>& cut) {
    const std::size_t n = in.size();
    std::size_t first = 0, last = 0;  // the attributes left out; none start at 0, behind the '<'
    const auto finish = [&](std::size_t end) {
      if (first > 0) cut = {first, last};
      return end;
    };
    while (i < n) {
      // Before an attribute's name: blanks, and '/' when no '>' follows it.
      const char c = in[i];
      if (isHTMLSpace(c) || c == '/') {
        ++i;
        continue;
      }
      if (c == '>') return finish(i) + 1;
      // A name, the '=' included when it comes first.
      const std::size_t start = i++;
      while (i < n && !isHTMLSpace(in[i]) && in[i] != '/' && in[i] != '>' && in[i] != '=') ++i;
      std::size_t after = i;
      while (after < n && isHTMLSpace(in[after])) ++after;
      if (after < n && in[after] == '=') {
        i = after + 1;
        while (i < n && isHTMLSpace(in[i])) ++i;
        if (i < n && (in[i] == '"' || in[i] == '\'')) {
          const std::size_t close = in.find(in[i], i + 1);
          i = close == std::string_view::npos ? n : close + 1;
        } else {
          while (i < n && !isHTMLSpace(in[i]) && in[i] != '>') ++i;
        }
      }
      // [start, i) is the attribute.
      if (++count > kHTMLMaxAttributes) {
        if (first == 0) first = start;
        last = i;
      }
    }
    return finish(n);
  }
  static std::size_t endOfRawText(std::string_view in, std::size_t i, std::string_view name) {
    if (name == "plaintext") return in.size();
    for (std::size_t at = in.find("</", i); at != std::string_view::npos; at = in.find("</", at + 2))
      if (at + 2 + name.size() <= in.size() && equalsIgnoringCase(in.substr(at + 2, name.size()), name)) return at;
    return in.size();
  }

  // A start tag that closes an open element of its own name looks for it only
  // as far as the nearest element of certain groups (a <tr> in a table inside
  // a cell does not close the row around that table), as HTML's scopes do.
  enum Group : unsigned { kTable = 1, kDefault = 2, kList = 4, kButton = 8, kSelect = 16 };
  static constexpr unsigned kGroups = 5;

  static unsigned groupsOf(std::string_view name) {
    if (name == "table" || name == "template") return kTable | kDefault;
    static constexpr std::string_view kDefaultScope[] = {"td", "th", "caption", "applet", "marquee", "object", "html"};
    if (std::find(std::begin(kDefaultScope), std::end(kDefaultScope), name) != std::end(kDefaultScope)) return kDefault;
    if (name == "ol" || name == "ul") return kList;
    if (name == "button") return kButton;
    if (name == "select") return kSelect;
    return 0;
  }
  static unsigned blockersOf(std::string_view name) {
    if (name == "td" || name == "th" || name == "tr") return kTable;
    if (name == "li") return kDefault | kList;
    if (name == "p") return kDefault | kButton;
    if (name == "option" || name == "optgroup") return kDefault | kSelect;
    return kDefault;
  }

  struct Name {
    std::vector<std::size_t> positions;  // where it is open on the stack
    std::size_t dropped = 0;             // start tags left out, whose end tags go too
    unsigned groups = 0, blockers = 0;
    bool closesSameName = false;
  };

  Name& nameOf(const std::string& name) {
    auto [it, added] = names_.try_emplace(name);
    if (added) {
      it->second.groups = groupsOf(name);
      it->second.blockers = blockersOf(name);
      it->second.closesSameName = closesSameName(name);
    }
    return it->second;
  }
  bool blocked(const Name& n, std::size_t position) const {
    for (unsigned g = 0; g < kGroups; ++g)
      if ((n.blockers >> g & 1) && !groupPositions_[g].empty() && groupPositions_[g].back() > position) return true;
    return false;
  }
  // False when the element is to be dropped.
  bool startTag(const std::string& name) {
    Name& n = nameOf(name);
    if (n.closesSameName && !n.positions.empty() && !blocked(n, n.positions.back())) popTo(n.positions.back());
    if (stack_.size() >= kHTMLMaxNestingDepth) {
      ++n.dropped;
      return false;
    }
    n.positions.push_back(stack_.size());
    for (unsigned g = 0; g < kGroups; ++g)
      if (n.groups >> g & 1) groupPositions_[g].push_back(stack_.size());
    stack_.push_back(&n);
    return true;
  }
  // True when the end tag belongs to a dropped element.
  bool endTag(const std::string& name) {
    auto it = names_.find(name);
    if (it == names_.end()) return false;
    Name& n = it->second;
    if (n.dropped > 0 && (n.positions.empty() || stack_.size() >= kHTMLMaxNestingDepth)) {
      --n.dropped;
      return true;
    }
    if (!n.positions.empty()) popTo(n.positions.back());
    return false;
  }
  // Closes the element at `position` and everything opened after it.
  void popTo(std::size_t position) {
    while (stack_.size() > position) {
      Name* top = stack_.back();
      stack_.pop_back();
      top->positions.pop_back();
      for (unsigned g = 0; g < kGroups; ++g)
        if (top->groups >> g & 1) groupPositions_[g].pop_back();
    }
  }

  bool timedOut_ = false;
  std::unordered_map<std::string, Name> names_;  // node-based: the pointers below stay valid
  std::vector<Name*> stack_;
  std::array<std::vector<std::size_t>, kGroups> groupPositions_;
};

}  // namespace

std::optional<std::string> boundedForParsing(std::string_view in, Clock::time_point deadline, bool& timedOut) {
  NestingGuard guard;
  std::optional<std::string> flat = guard.flatten(in, deadline);
  timedOut = guard.timedOut();
  return flat;
}

}  // namespace quillora::html_internal
