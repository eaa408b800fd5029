// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/html_reader.h"

#include <gumbo.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quillora/platform/base/base64.h"
#include "quillora/platform/base/hex.h"
#include "quillora/platform/base/percent_decoding.h"
#include "quillora/platform/rich/image.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/system/url.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

using Clock = std::chrono::steady_clock;

[[nodiscard]] char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
[[nodiscard]] std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}
[[nodiscard]] bool isHTMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
[[nodiscard]] std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isHTMLSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isHTMLSpace(s.back())) s.remove_suffix(1);
  return s;
}
[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// The tables.

constexpr HTMLAttributeStyle kFontAttributes[] = {
    {"color", "-html-color"}, {"face", "font-family"}, {"size", "-html-font-size"}};
constexpr HTMLAttributeStyle kAlignAttribute[] = {{"align", "text-align"}};
constexpr HTMLAttributeStyle kOrderedListAttributes[] = {{"type", "-html-list-type"}};
constexpr HTMLAttributeStyle kUnorderedListAttributes[] = {{"type", "list-style-type"}};

// What a browser's default style sheet gives each element, as far as styled
// text can carry it. Elements not listed are inline and unstyled.
constexpr HTMLTagRule kTagRules[] = {
    {"b", HTMLDisplay::Inline, "font-weight: bold", {}},
    {"strong", HTMLDisplay::Inline, "font-weight: bold", {}},
    {"i", HTMLDisplay::Inline, "font-style: italic", {}},
    {"em", HTMLDisplay::Inline, "font-style: italic", {}},
    {"cite", HTMLDisplay::Inline, "font-style: italic", {}},
    {"var", HTMLDisplay::Inline, "font-style: italic", {}},
    {"dfn", HTMLDisplay::Inline, "font-style: italic", {}},
    {"u", HTMLDisplay::Inline, "text-decoration: underline", {}},
    {"ins", HTMLDisplay::Inline, "text-decoration: underline", {}},
    {"s", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"strike", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"del", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"sup", HTMLDisplay::Inline, "vertical-align: super; font-size: smaller", {}},
    {"sub", HTMLDisplay::Inline, "vertical-align: sub; font-size: smaller", {}},
    {"small", HTMLDisplay::Inline, "font-size: smaller", {}},
    {"big", HTMLDisplay::Inline, "font-size: larger", {}},
    {"mark", HTMLDisplay::Inline, "background-color: yellow", {}},
    {"code", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"tt", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"kbd", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"samp", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"font", HTMLDisplay::Inline, "", kFontAttributes},
    {"a", HTMLDisplay::Inline, "", {}},
    {"span", HTMLDisplay::Inline, "", {}},
    {"br", HTMLDisplay::LineBreak, "", {}},
    {"img", HTMLDisplay::Image, "", {}},
    {"p", HTMLDisplay::Block, "", kAlignAttribute},
    {"div", HTMLDisplay::Block, "", kAlignAttribute},
    {"center", HTMLDisplay::Block, "text-align: center", {}},
    {"h1", HTMLDisplay::Block, "font-weight: bold; font-size: 2em", kAlignAttribute},
    {"h2", HTMLDisplay::Block, "font-weight: bold; font-size: 1.5em", kAlignAttribute},
    {"h3", HTMLDisplay::Block, "font-weight: bold; font-size: 1.17em", kAlignAttribute},
    {"h4", HTMLDisplay::Block, "font-weight: bold; font-size: 1em", kAlignAttribute},
    {"h5", HTMLDisplay::Block, "font-weight: bold; font-size: 0.83em", kAlignAttribute},
    {"h6", HTMLDisplay::Block, "font-weight: bold; font-size: 0.67em", kAlignAttribute},
    {"pre", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"listing", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"xmp", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"plaintext", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"textarea", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"blockquote", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"ul", HTMLDisplay::Block, "padding-left: 40px", kUnorderedListAttributes},
    {"menu", HTMLDisplay::Block, "padding-left: 40px", {}},
    {"dir", HTMLDisplay::Block, "padding-left: 40px", {}},
    {"ol", HTMLDisplay::Block, "padding-left: 40px; list-style-type: decimal", kOrderedListAttributes},
    {"li", HTMLDisplay::ListItem, "", {}},
    {"dl", HTMLDisplay::Block, "", {}},
    {"dt", HTMLDisplay::Block, "", {}},
    {"dd", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"address", HTMLDisplay::Block, "font-style: italic", {}},
    {"article", HTMLDisplay::Block, "", {}},
    {"aside", HTMLDisplay::Block, "", {}},
    {"details", HTMLDisplay::Block, "", {}},
    {"dialog", HTMLDisplay::Block, "", {}},
    {"fieldset", HTMLDisplay::Block, "", {}},
    {"figcaption", HTMLDisplay::Block, "", {}},
    {"figure", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"footer", HTMLDisplay::Block, "", {}},
    {"form", HTMLDisplay::Block, "", {}},
    {"header", HTMLDisplay::Block, "", {}},
    {"hgroup", HTMLDisplay::Block, "", {}},
    {"hr", HTMLDisplay::Block, "", {}},
    {"legend", HTMLDisplay::Block, "", {}},
    {"main", HTMLDisplay::Block, "", {}},
    {"nav", HTMLDisplay::Block, "", {}},
    {"section", HTMLDisplay::Block, "", {}},
    {"summary", HTMLDisplay::Block, "", {}},
    {"option", HTMLDisplay::Block, "", {}},
    {"body", HTMLDisplay::Block, "", {}},
    {"html", HTMLDisplay::Block, "", {}},
    {"table", HTMLDisplay::Block, "", {}},
    {"caption", HTMLDisplay::Block, "text-align: center", {}},
    {"tr", HTMLDisplay::TableRow, "", kAlignAttribute},
    {"td", HTMLDisplay::TableCell, "", kAlignAttribute},
    {"th", HTMLDisplay::TableCell, "font-weight: bold", kAlignAttribute},
    {"head", HTMLDisplay::Hidden, "", {}},
    {"title", HTMLDisplay::Hidden, "", {}},
    {"script", HTMLDisplay::Hidden, "", {}},
    {"style", HTMLDisplay::Hidden, "", {}},
    {"template", HTMLDisplay::Hidden, "", {}},
    {"iframe", HTMLDisplay::Hidden, "", {}},
    {"noembed", HTMLDisplay::Hidden, "", {}},
    {"noframes", HTMLDisplay::Hidden, "", {}},
    {"object", HTMLDisplay::Hidden, "", {}},
    {"datalist", HTMLDisplay::Hidden, "", {}},
    {"input", HTMLDisplay::Hidden, "", {}},
    {"svg", HTMLDisplay::Hidden, "", {}},
    {"math", HTMLDisplay::Hidden, "", {}},
};

// ---------------------------------------------------------------------------
// Style: what an element and its contents are drawn with.

enum class ListType : unsigned char { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct Style {
  std::u16string family = u"Times";
  double size = 12;  // points
  bool bold = false, italic = false, underline = false, strike = false;
  int script = 0;  // 1 superscript, -1 subscript
  std::optional<Color> color, background;
  std::optional<std::u16string> link;
  TextAlignment alignment = TextAlignment::Natural;
  double indent = 0;  // points
  bool preformatted = false;
  bool hidden = false;
  ListType listType = ListType::None;  // for the items of a list
  friend bool operator==(const Style&, const Style&) = default;
};

// CSS lengths in points (1px = 0.75pt); `relative` is what 1em is.
std::optional<double> parseLength(std::string_view v, double relative) {
  v = trimmed(v);
  std::size_t i = 0;
  while (i < v.size() && (std::isdigit(static_cast<unsigned char>(v[i])) || v[i] == '.' || v[i] == '-' || v[i] == '+'))
    ++i;
  if (i == 0) return std::nullopt;
  // from_chars reads "1.5" whatever the process's locale says.
  double number = 0;
  std::string_view digits = v.substr(0, i);
  if (digits.front() == '+') digits.remove_prefix(1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number)) return std::nullopt;
  const std::string unit = lowerCase(trimmed(v.substr(i)));
  if (unit == "px") return number * 0.75;
  if (unit == "pt") return number;
  if (unit == "em") return number * relative;
  if (unit == "rem") return number * 12;
  if (unit == "ex") return number * relative / 2;
  if (unit == "%") return number * relative / 100;
  if (unit == "in") return number * 72;
  if (unit == "cm") return number * 72 / 2.54;
  if (unit == "mm") return number * 72 / 25.4;
  if (unit == "pc") return number * 12;
  if (unit.empty() && number == 0) return 0.0;
  return std::nullopt;
}

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};
// CSS colour keywords (sorted by name for the binary search).
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},      {"black", 0x000000},     {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"crimson", 0xDC143C},   {"cyan", 0x00FFFF},      {"darkblue", 0x00008B},  {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9},  {"darkred", 0x8B0000},   {"fuchsia", 0xFF00FF},
    {"gold", 0xFFD700},      {"gray", 0x808080},      {"green", 0x008000},     {"grey", 0x808080},
    {"indigo", 0x4B0082},    {"lightblue", 0xADD8E6}, {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3}, {"lime", 0x00FF00},      {"magenta", 0xFF00FF},   {"maroon", 0x800000},
    {"navy", 0x000080},      {"olive", 0x808000},     {"orange", 0xFFA500},    {"pink", 0xFFC0CB},
    {"purple", 0x800080},    {"red", 0xFF0000},       {"silver", 0xC0C0C0},    {"teal", 0x008080},
    {"violet", 0xEE82EE},    {"white", 0xFFFFFF},     {"yellow", 0xFFFF00},
};

Color colorOf(std::uint32_t rgb, double alpha = 1) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(...)", a keyword; "transparent"
// gives a colour with alpha 0. Legacy attributes (<font color=ff0000>) may
// leave out the "#".
std::optional<Color> parseColor(std::string_view value, bool legacy) {
  std::string v = lowerCase(trimmed(value));
  if (v == "transparent") return Color{0, 0, 0, 0};
  auto named = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), v,
                                [](const NamedColor& c, const std::string& n) { return c.name < n; });
  if (named != std::end(kNamedColors) && named->name == v) return colorOf(named->rgb);
  std::string_view hex = v;
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  else if (!legacy) hex = {};
  if (hex.size() == 3 || hex.size() == 6) {
    std::uint32_t rgb = 0;
    for (char c : hex) {
      const int d = hexDigitValue(c);
      if (d < 0) return std::nullopt;
      rgb = rgb << 4 | static_cast<std::uint32_t>(d);
      if (hex.size() == 3) rgb = rgb << 4 | static_cast<std::uint32_t>(d);
    }
    return colorOf(rgb);
  }
  if (v.starts_with("rgb(") || v.starts_with("rgba(")) {
    const std::size_t open = v.find('('), close = v.find(')');
    if (close == std::string::npos) return std::nullopt;
    std::string inner = v.substr(open + 1, close - open - 1);
    std::replace(inner.begin(), inner.end(), ',', ' ');
    std::replace(inner.begin(), inner.end(), '/', ' ');
    double c[4] = {0, 0, 0, 1};
    std::size_t count = 0, pos = 0;
    while (count < 4) {
      while (pos < inner.size() && inner[pos] == ' ') ++pos;
      if (pos >= inner.size()) break;
      std::size_t end = inner.find(' ', pos);
      std::string part = inner.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? inner.size() : end;
      const bool percent = !part.empty() && part.back() == '%';
      auto number = parseLength(percent ? part.substr(0, part.size() - 1) + "pt" : part + "pt", 1);
      if (!number) return std::nullopt;
      c[count] = count < 3 ? (percent ? *number / 100 : *number / 255) : (percent ? *number / 100 : *number);
      ++count;
    }
    if (count < 3) return std::nullopt;
    for (double& x : c) x = std::clamp(x, 0.0, 1.0);
    return Color{c[0], c[1], c[2], c[3]};
  }
  return std::nullopt;
}

std::u16string familyOf(std::string_view value) {
  std::string_view first = value.substr(0, value.find(','));
  first = trimmed(first);
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
    first = first.substr(1, first.size() - 2);
  const std::string generic = lowerCase(first);
  if (generic == "monospace") return u"Courier";
  if (generic == "serif") return u"Times";
  if (generic == "sans-serif") return u"Helvetica";
  return utf16FromUtf8(first);
}

// Keyword sizes in px (the medium of browsers is 16px, our 12pt).
std::optional<double> keywordSize(std::string_view v, double parent) {
  struct Keyword {
    std::string_view name;
    double px;
  };
  static constexpr Keyword kKeywords[] = {{"xx-small", 9},  {"x-small", 10}, {"small", 13},   {"medium", 16},
                                          {"large", 18},    {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
  for (const Keyword& k : kKeywords)
    if (v == k.name) return k.px * 0.75;
  if (v == "smaller") return parent / 1.2;
  if (v == "larger") return parent * 1.2;
  return std::nullopt;
}

void applyFontSize(Style& s, std::string_view value, const Style& parent) {
  const std::string v = lowerCase(trimmed(value));
  std::optional<double> size = keywordSize(v, parent.size);
  if (!size) size = parseLength(v, parent.size);
  if (size && *size > 0) s.size = std::min(*size, 1638.0);
}

// <font size=N>: 1 to 7, or relative to 3 with a sign.
void applyHTMLFontSize(Style& s, std::string_view value, const Style& parent) {
  static constexpr double kPx[] = {10, 13, 16, 18, 24, 32, 48};
  std::string_view v = trimmed(value);
  int base = 0, sign = 0;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    sign = v[0] == '+' ? 1 : -1;
    base = 3;
    v.remove_prefix(1);
  }
  if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return;
  const int n = base + (sign ? sign : 1) * (v[0] - '0');
  (void)parent;
  s.size = kPx[std::clamp(n, 1, 7) - 1] * 0.75;
}

void applyFontWeight(Style& s, std::string_view value, const Style& parent) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "bold" || v == "bolder") s.bold = true;
  else if (v == "normal" || v == "lighter") s.bold = false;
  else if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) s.bold = std::atoi(v.c_str()) >= 600;
  (void)parent;
}

void applyFontStyle(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "italic" || v.starts_with("oblique")) s.italic = true;
  else if (v == "normal") s.italic = false;
}

void applyTextDecoration(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(value);
  if (v.find("none") != std::string::npos) s.underline = s.strike = false;
  if (v.find("underline") != std::string::npos) s.underline = true;
  if (v.find("line-through") != std::string::npos) s.strike = true;
}

void applyTextAlign(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "left" || v == "start") s.alignment = TextAlignment::Left;
  else if (v == "right" || v == "end") s.alignment = TextAlignment::Right;
  else if (v == "center" || v == "middle") s.alignment = TextAlignment::Center;
  else if (v == "justify") s.alignment = TextAlignment::Justified;
}

void applyColor(Style& s, std::string_view value, const Style&) {
  if (auto c = parseColor(value, false)) s.color = *c;
}
void applyLegacyColor(Style& s, std::string_view value, const Style&) {
  if (auto c = parseColor(value, true)) s.color = *c;
}
void applyBackground(Style& s, std::string_view value, const Style&) {
  // The shorthand may hold an image or a position as well; the colour is
  // its one part that styled text can carry.
  std::string_view v = trimmed(value);
  for (std::size_t start = 0; start <= v.size();) {
    std::size_t end = v.find(' ', start);
    if (end == std::string_view::npos) end = v.size();
    if (auto c = parseColor(v.substr(start, end - start), false)) {
      if (c->alpha > 0) s.background = *c;
      else s.background.reset();
      return;
    }
    start = end + 1;
  }
}
void applyFontFamily(Style& s, std::string_view value, const Style&) {
  std::u16string f = familyOf(value);
  if (!f.empty()) s.family = std::move(f);
}
void applyVerticalAlign(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "super") s.script = 1;
  else if (v == "sub") s.script = -1;
  else if (v == "baseline") s.script = 0;
}
void applyWhiteSpace(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "pre" || v == "pre-wrap" || v == "break-spaces") s.preformatted = true;
  else if (v == "normal" || v == "nowrap" || v == "pre-line") s.preformatted = false;
}
void applyIndent(Style& s, std::string_view value, const Style& parent) {
  if (auto l = parseLength(value, parent.size)) s.indent = std::clamp(parent.indent + *l, 0.0, 1e4);
}
void applyListStyle(Style& s, std::string_view value, const Style&) {
  const std::string v = lowerCase(trimmed(value));
  struct Type {
    std::string_view name;
    ListType type;
  };
  static constexpr Type kTypes[] = {{"none", ListType::None},           {"disc", ListType::Disc},
                                    {"circle", ListType::Circle},       {"square", ListType::Square},
                                    {"decimal", ListType::Decimal},     {"lower-alpha", ListType::LowerAlpha},
                                    {"lower-latin", ListType::LowerAlpha}, {"upper-alpha", ListType::UpperAlpha},
                                    {"upper-latin", ListType::UpperAlpha}, {"lower-roman", ListType::LowerRoman},
                                    {"upper-roman", ListType::UpperRoman}};
  for (const Type& t : kTypes)
    if (v == t.name) s.listType = t.type;
}
// <ol type>: the case of the letter matters.
void applyHTMLListType(Style& s, std::string_view value, const Style&) {
  const std::string_view v = trimmed(value);
  if (v == "1") s.listType = ListType::Decimal;
  else if (v == "a") s.listType = ListType::LowerAlpha;
  else if (v == "A") s.listType = ListType::UpperAlpha;
  else if (v == "i") s.listType = ListType::LowerRoman;
  else if (v == "I") s.listType = ListType::UpperRoman;
}
void applyDisplay(Style& s, std::string_view value, const Style&) {
  if (lowerCase(trimmed(value)) == "none") s.hidden = true;
}

using Apply = void (*)(Style&, std::string_view, const Style&);
struct StyleProperty {
  std::string_view name;
  Apply apply;
};
constexpr StyleProperty kStyleProperties[] = {
    {"color", applyColor},
    {"background-color", applyBackground},
    {"background", applyBackground},
    {"font-family", applyFontFamily},
    {"font-size", applyFontSize},
    {"font-weight", applyFontWeight},
    {"font-style", applyFontStyle},
    {"text-decoration", applyTextDecoration},
    {"text-decoration-line", applyTextDecoration},
    {"text-align", applyTextAlign},
    {"vertical-align", applyVerticalAlign},
    {"white-space", applyWhiteSpace},
    {"margin-left", applyIndent},
    {"padding-left", applyIndent},
    {"list-style-type", applyListStyle},
    {"display", applyDisplay},
    // Set only by presentational attributes.
    {"-html-font-size", applyHTMLFontSize},
    {"-html-color", applyLegacyColor},
    {"-html-list-type", applyHTMLListType},
};

const StyleProperty* findProperty(std::string_view name) {
  for (const StyleProperty& p : kStyleProperties)
    if (p.name == name) return &p;
  return nullptr;
}

// Applies a style attribute's declarations ("a: b; c: d !important").
void applyDeclarations(Style& s, std::string_view css, const Style& parent) {
  while (!css.empty()) {
    std::size_t semicolon = css.find(';');
    std::string_view declaration = css.substr(0, semicolon);
    css = semicolon == std::string_view::npos ? std::string_view{} : css.substr(semicolon + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerCase(trimmed(declaration.substr(0, colon)));
    std::string_view value = trimmed(declaration.substr(colon + 1));
    if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) value = trimmed(value.substr(0, bang));
    if (name.starts_with("-html-")) continue;  // not for documents to set
    if (const StyleProperty* p = findProperty(name)) p->apply(s, value, parent);
  }
}

// The rule of each element: by gumbo's tag enum, or by name for the tags
// gumbo's list lacks.
struct RuleIndex {
  std::array<const HTMLTagRule*, GUMBO_TAG_LAST + 1> byTag{};
  std::unordered_map<std::string_view, const HTMLTagRule*> byName;
  RuleIndex() {
    for (const HTMLTagRule& r : kTagRules) {
      const GumboTag t = gumbo_tag_enum(std::string(r.tag).c_str());
      if (t != GUMBO_TAG_UNKNOWN) byTag[t] = &r;
      else byName.emplace(r.tag, &r);
    }
  }
};
const HTMLTagRule* ruleOf(const GumboElement& e) {
  static const RuleIndex* index = new RuleIndex();
  if (e.tag != GUMBO_TAG_UNKNOWN) return e.tag < GUMBO_TAG_LAST ? index->byTag[e.tag] : nullptr;
  if (index->byName.empty() || e.tag_namespace != GUMBO_NAMESPACE_HTML) return nullptr;
  GumboStringPiece name = e.original_tag;
  gumbo_tag_from_original_text(&name);
  auto it = index->byName.find(lowerCase(std::string_view(name.data, name.length)));
  return it == index->byName.end() ? nullptr : it->second;
}

const char* attributeOf(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : nullptr;
}

// ---------------------------------------------------------------------------
// Encodings.

struct Decoded {
  std::string utf8;  // what gumbo reads
  std::string encoding;
};

// Labels as browsers read them, where ICU's own aliases differ.
std::string canonicalLabel(std::string_view label) {
  std::string l = lowerCase(trimmed(label));
  static constexpr std::string_view kLatin1[] = {"latin1",   "iso-8859-1", "iso8859-1", "iso_8859-1", "l1",
                                                 "us-ascii", "ascii",      "cp819",     "ibm819",     "x-cp1252",
                                                 "cp1252",   "csisolatin1", "iso-ir-100", "ansi_x3.4-1968"};
  for (std::string_view name : kLatin1)
    if (l == name) return "windows-1252";
  if (l == "gb2312" || l == "gbk" || l == "x-gbk" || l == "csgb2312" || l == "chinese") return "gb18030";
  if (l == "iso-8859-9" || l == "latin5" || l == "l5") return "windows-1254";
  if (l == "iso-8859-11" || l == "tis-620") return "windows-874";
  if (l == "euc-kr" || l == "ks_c_5601-1987" || l == "korean") return "windows-949";
  if (l == "x-sjis" || l == "sjis" || l == "ms_kanji" || l == "csshiftjis") return "shift_jis";
  if (l == "utf8" || l == "unicode-1-1-utf-8") return "utf-8";
  return l;
}

bool isUtf8Label(std::string_view label) { return label == "utf-8"; }

// The charset a <meta> declares, found by parsing the first 1024 bytes.
std::optional<std::string> metaCharset(std::string_view data) {
  const std::string_view prefix = data.substr(0, 1024);
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* out = gumbo_parse_with_options(&options, prefix.data(), prefix.size());
  std::optional<std::string> found;
  std::vector<const GumboNode*> stack{out->root};
  while (!stack.empty() && !found) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    if (e.tag == GUMBO_TAG_META) {
      if (const char* cs = attributeOf(e, "charset")) {
        found = trimmed(cs);
      } else if (const char* equiv = attributeOf(e, "http-equiv"); equiv && equalsIgnoringCase(trimmed(equiv), "content-type")) {
        if (const char* content = attributeOf(e, "content")) {
          const std::string c = lowerCase(content);
          if (std::size_t at = c.find("charset"); at != std::string::npos) {
            std::size_t i = at + 7;
            while (i < c.size() && isHTMLSpace(c[i])) ++i;
            if (i < c.size() && c[i] == '=') {
              ++i;
              while (i < c.size() && isHTMLSpace(c[i])) ++i;
              const char quote = i < c.size() && (c[i] == '"' || c[i] == '\'') ? c[i] : 0;
              if (quote) ++i;
              std::size_t end = i;
              while (end < c.size() && (quote ? c[end] != quote : !isHTMLSpace(c[end]) && c[end] != ';')) ++end;
              if (end > i) found = c.substr(i, end - i);
            }
          }
        }
      }
    }
    for (unsigned i = e.children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
  }
  gumbo_destroy_output(&options, out);
  return found;
}

// Decodes with an ICU converter, substituting U+FFFD for bad bytes; none
// when ICU knows no converter of that name (`why` gets unknownEncoding) or
// the conversion fails all the same (undecodable).
std::optional<std::u16string> decodeWith(std::string_view data, const std::string& name, StatusCode& why) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(name.c_str(), &err), ucnv_close);
  why = StatusCode::unknownEncoding;
  if (U_FAILURE(err) || !cnv) return std::nullopt;
  why = StatusCode::undecodable;
  std::u16string out(data.size() + 1, u'\0');
  UChar* target = reinterpret_cast<UChar*>(out.data());
  const char* source = data.data();
  err = U_ZERO_ERROR;
  ucnv_toUnicode(cnv.get(), &target, target + out.size(), &source, data.data() + data.size(), nullptr, true, &err);
  while (err == U_BUFFER_OVERFLOW_ERROR) {
    const std::size_t done = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data()));
    out.resize(out.size() * 2);
    target = reinterpret_cast<UChar*>(out.data()) + done;
    err = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.get(), &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source,
                   data.data() + data.size(), nullptr, true, &err);
  }
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
  return out;
}

// None only when the caller named an encoding that does not exist; `why`
// then says so. `owned`, when given, holds `data` and may be taken: UTF-8 is
// then read where it lies instead of copied.
std::optional<Decoded> decode(std::string_view data, const std::optional<std::string>& callerLabel,
                              std::string* owned, Status& why) {
  // `bytes` is the end of `data`.
  const auto kept = [&](std::string_view bytes) {
    if (!owned) return std::string(bytes);
    owned->erase(0, owned->size() - bytes.size());
    return std::move(*owned);
  };
  auto recode = [&](std::string_view bytes, const std::string& name) -> std::optional<Decoded> {
    if (isUtf8Label(name)) return Decoded{kept(bytes), name};
    StatusCode code = StatusCode::ok;
    auto text = decodeWith(bytes, name, code);
    if (!text) {
      why = Status(code, code == StatusCode::unknownEncoding ? "no encoding is named \"" + name + "\""
                                                             : "the bytes cannot be read as " + name);
      return std::nullopt;
    }
    return Decoded{utf8FromUtf16(*text), name};
  };
  if (data.starts_with("\xEF\xBB\xBF")) return Decoded{kept(data.substr(3)), "utf-8"};
  if (data.starts_with("\xFF\xFE")) return recode(data.substr(2), "utf-16le");
  if (data.starts_with("\xFE\xFF")) return recode(data.substr(2), "utf-16be");
  if (callerLabel) return recode(data, canonicalLabel(*callerLabel));
  if (auto meta = metaCharset(data)) {
    std::string name = canonicalLabel(*meta);
    // A page that says UTF-16 in ASCII bytes is not UTF-16.
    if (name.starts_with("utf-16")) name = "utf-8";
    if (auto d = recode(data, name)) return d;
  }
  if (!firstInvalidUtf8(data)) return Decoded{kept(data), "utf-8"};
  return recode(data, "windows-1252");
}

// ---------------------------------------------------------------------------
// Depth: gumbo's tree builder searches the open elements at every block
// start, so its time grows with depth times the number of tags. Browsers stop
// nesting at a fixed depth; we leave out the start and end tags of elements
// that would lie deeper than kHTMLMaxNestingDepth and keep their contents.
// The depth is estimated from the tags alone: void elements, and elements
// whose start tag closes an open one of the same name (p, li, td, ...), do
// not deepen it, and an end tag closes everything opened after its element.
//
// Attributes: gumbo compares every attribute of a tag with those before it
// (and merges those of every <html> and <body> tag into the first), so its
// time grows with the square of the attributes of one element. A tag keeps
// its first kHTMLMaxAttributes attributes, those of all <html> tags and of
// all <body> tags counting together; the rest of its attributes are left out
// of the bytes before gumbo sees them.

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

// ---------------------------------------------------------------------------
// URLs (url.h, RFC 3986).

// Browsers percent-encode what a written reference may hold beyond RFC 3986
// (characters outside ASCII, blanks) before they resolve it.
std::u16string encodedReference(std::string_view reference) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  out.reserve(reference.size());
  for (char ch : reference) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c <= 0x20 || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' || c == '|' ||
        c == '\\' || c == '^') {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// `reference` made absolute against `base`; as written (trimmed) when there
// is no base or it does not resolve.
std::string resolveURL(std::string_view reference, const std::optional<URL>& base) {
  const std::string_view ref = trimmed(reference);
  if (base)
    if (auto url = URL::URLWithString(encodedReference(ref), *base)) return utf8FromUtf16(url->absoluteString());
  return std::string(ref);
}

bool hasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' && equalsIgnoringCase(url.substr(0, scheme.size()), scheme);
}

// The absolute path a file: URL names; none for any other URL.
std::optional<std::filesystem::path> fileURLToPath(const std::string& text) {
  auto url = URL::URLWithString(utf16FromUtf8(text));
  if (!url || !url->isFileURL()) return std::nullopt;
  std::optional<std::u16string> path = url->path();
  if (!path || path->empty() || path->front() != u'/') return std::nullopt;
  return std::filesystem::path(utf8FromUtf16(*path));
}

// Base64 of data: URIs, in either alphabet; white space is skipped and
// padding ends the data (what follows it is not read).
std::optional<std::string> dataURIBase64(std::string_view in) {
  return base64Decoded(in.substr(0, in.find('=')), Base64Alphabet::Either);
}

// An image from a data: URI: its bytes and a file name from its type.
std::optional<Attachment> dataURIImage(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string header = lowerCase(uri.substr(5, comma - 5));
  if (!header.starts_with("image/")) return std::nullopt;
  const bool base64 = header.ends_with(";base64");
  std::optional<std::string> bytes = base64 ? dataURIBase64(uri.substr(comma + 1)) : percentDecoded(uri.substr(comma + 1));
  if (!bytes || bytes->empty()) return std::nullopt;
  // The bytes name their kind better than the declaration does.
  std::string subtype = header.substr(6, header.find(';') == std::string::npos ? std::string::npos : header.find(';') - 6);
  if (const std::optional<ImageFormat> format = imageFormatOfData(*bytes))
    subtype = *format == ImageFormat::PNG ? "png" : *format == ImageFormat::JPEG ? "jpg" : "tiff";
  else if (subtype == "jpeg") subtype = "jpg";
  else if (subtype == "svg+xml") subtype = "svg";
  return Attachment{sanitizedAttachmentName("image." + subtype),
                    std::make_shared<const std::string>(std::move(*bytes))};
}

// Whether `path` lies in `folder` (both canonical), by whole components.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing "" of "/a/b/"
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

// An image file below the base folder. The path is resolved with its links
// first, so what is read is the file the check saw.
std::optional<Attachment> fileImage(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec || !isInside(real, folder)) return std::nullopt;
  std::optional<FileReader> reader = FileReader::open(real);
  if (!reader || reader->size() == 0 || reader->size() > kHTMLMaxImageFileSize) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(reader->size()));
  char buffer[1 << 16];
  while (true) {
    std::optional<std::string_view> piece = reader->read(buffer);
    if (!piece || bytes.size() + piece->size() > kHTMLMaxImageFileSize) return std::nullopt;
    if (piece->empty()) break;
    bytes.append(*piece);
  }
  if (bytes.empty()) return std::nullopt;
  return Attachment{sanitizedAttachmentName(real.filename().string()),
                    std::make_shared<const std::string>(std::move(bytes))};
}

// ---------------------------------------------------------------------------
// The text being built, with HTML's white-space rules: runs of white space
// become one space, dropped at the start and end of a line; blocks start on
// a new line.

class TextBuilder {
 public:
  // A long text node (a page that is one large text) is decoded a piece at a
  // time, each cut where a UTF-8 sequence starts, rather than into a UTF-16
  // copy of the whole node: what the white-space rules need from one piece
  // to the next is in the builder's state already, so the result is the same.
  void text(std::string_view utf8, const Attributes& attributes, bool preformatted) {
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    while (!utf8.empty()) {
      std::size_t cut = std::min(utf8.size(), kPiece);
      while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) ++cut;
      textPiece(utf8.substr(0, cut), attributes, preformatted);
      utf8.remove_prefix(cut);
    }
  }
  // Content that is no text: a bullet, a TAB between cells, an attachment.
  // `dropSpaceAfter`: white space that follows is dropped, as at a line start.
  void put(std::u16string_view units, const Attributes& attributes, bool dropSpaceAfter = false) {
    beginContent();
    out_.append(units, attributes);
    remember(attributes, false, dropSpaceAfter);
  }
  void lineBreak(const Attributes& attributes) {
    pendingSpace_ = false;
    beginContent();
    out_.append(u"\u2028", attributes);
    remember(attributes, true, false);
  }
  // A TAB between table cells: it replaces the line a block in the cell
  // before asked for, so that a row stays on one line.
  void cellSeparator(const Attributes& attributes) {
    pendingBreak_ = false;
    pendingSpace_ = false;
    put(u"\t", attributes, true);
    cellStart_ = true;
  }
  // Whatever comes next starts a new line (a line holding only a <br>'s
  // line end counts as new already, as browsers draw it). A block at the
  // start of a table cell stays on the row's line.
  void blockBoundary() {
    pendingSpace_ = false;
    if (!atLineStart_ && !cellStart_) pendingBreak_ = true;
  }
  // The end of a table row, which ends its line even after an empty cell.
  void rowBoundary() {
    cellStart_ = false;
    blockBoundary();
  }
  void reserve(std::size_t units) { out_.reserve(units); }
  [[nodiscard]] AttributedText finish() && { return std::move(out_); }

 private:
  static bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
  void textPiece(std::string_view utf8, const Attributes& attributes, bool preformatted) {
    scratch_.clear();
    decodeUtf8(utf8, scratch_);
    if (scratch_.empty()) return;
    if (preformatted) {
      std::replace(scratch_.begin(), scratch_.end(), u'\r', u'\n');
      beginContent();
      out_.append(scratch_, attributes);
      remember(attributes, scratch_.back() == u'\n', false);
      return;
    }
    std::size_t i = 0;
    const std::size_t n = scratch_.size();
    while (i < n) {
      if (isSpace(scratch_[i])) {
        while (i < n && isSpace(scratch_[i])) ++i;
        if (!atLineStart_ && !dropSpace_) {
          pendingSpace_ = true;
          spaceAttributes_ = attributes;
        }
        continue;
      }
      std::size_t end = i;
      while (end < n && !isSpace(scratch_[end])) ++end;
      beginContent();
      out_.append(std::u16string_view(scratch_).substr(i, end - i), attributes);
      remember(attributes, false, false);
      i = end;
    }
  }
  void beginContent() {
    if (pendingBreak_) {
      out_.append(u"\n", last_);
      pendingBreak_ = false;
      pendingSpace_ = false;
    }
    if (pendingSpace_) {
      out_.append(u" ", spaceAttributes_);
      pendingSpace_ = false;
    }
  }
  void remember(const Attributes& attributes, bool atLineStart, bool dropSpace) {
    last_ = attributes;
    // The line end after an image ends its paragraph; it holds no image.
    last_.remove(NSAttachmentAttributeName);
    atLineStart_ = atLineStart;
    dropSpace_ = dropSpace;
    cellStart_ = false;
  }

  AttributedText out_;
  std::u16string scratch_;
  Attributes last_, spaceAttributes_;
  bool atLineStart_ = true;  // nothing on the current line yet
  bool dropSpace_ = false;
  bool cellStart_ = false;  // just after the TAB before a cell
  bool pendingBreak_ = false, pendingSpace_ = false;
};

std::u16string romanNumeral(long n) {
  static constexpr std::pair<int, std::u16string_view> kDigits[] = {
      {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
      {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
  if (n <= 0 || n >= 4000) return utf16FromUtf8(std::to_string(n));
  std::u16string out;
  for (auto [value, digits] : kDigits)
    while (n >= value) {
      out += digits;
      n -= value;
    }
  return out;
}

std::u16string alphabetic(long n) {
  if (n <= 0) return utf16FromUtf8(std::to_string(n));
  std::u16string out;
  while (n > 0) {
    --n;
    out.insert(out.begin(), static_cast<char16_t>(u'a' + n % 26));
    n /= 26;
  }
  return out;
}

std::u16string listMarker(ListType type, long counter) {
  switch (type) {
    case ListType::None: return {};
    case ListType::Disc: return u"\u2022";
    case ListType::Circle: return u"\u25E6";
    case ListType::Square: return u"\u25AA";
    case ListType::Decimal: return utf16FromUtf8(std::to_string(counter)) + u".";
    case ListType::LowerAlpha: return alphabetic(counter) + u".";
    case ListType::UpperAlpha: {
      std::u16string s = alphabetic(counter);
      for (char16_t& c : s) c = static_cast<char16_t>(c - 32);
      return s + u".";
    }
    case ListType::LowerRoman: return romanNumeral(counter) + u".";
    case ListType::UpperRoman: {
      std::u16string s = romanNumeral(counter);
      for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      return s + u".";
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// The walk over gumbo's tree, iterative so that depth costs no stack.

class Converter {
 public:
  // The text's length is about that of the source's characters.
  void reserveText(std::size_t units) { builder_.reserve(units); }
  Converter(const HTMLImportOptions& options, Clock::time_point deadline) : options_(options), deadline_(deadline) {
    if (!options.baseURL) return;
    base_ = URL::URLWithString(utf16FromUtf8(*options.baseURL));
    if (!base_ || !base_->scheme()) {
      base_.reset();
      return;
    }
    // The folder of the base URL: the URL itself when it ends in "/".
    if (auto path = fileURLToPath(*options.baseURL)) {
      const bool folderURL = options.baseURL->find_first_of("?#") == std::string::npos
                                 ? options.baseURL->back() == '/'
                                 : (*options.baseURL)[options.baseURL->find_first_of("?#") - 1] == '/';
      std::error_code ec;
      std::filesystem::path folder = std::filesystem::canonical(folderURL ? *path : path->parent_path(), ec);
      if (!ec) imageFolder_ = folder;
    }
  }

  // None when the deadline passed.
  std::optional<AttributedText> convert(const GumboNode* root, DocumentAttributes* info) {
    readHead(root, info);
    frames_.push_back(Frame{root, 0, Style{}, nullptr, {}, false});
    std::size_t steps = 0;
    while (!frames_.empty()) {
      if ((++steps & 0xFFF) == 0 && Clock::now() > deadline_) return std::nullopt;
      Frame& f = frames_.back();
      const GumboNode* node = f.node;
      const GumboVector* children = node->type == GUMBO_NODE_ELEMENT ? &node->v.element.children
                                    : node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                                                        : nullptr;
      if (children && f.next < children->length) {
        const auto* child = static_cast<const GumboNode*>(children->data[f.next++]);
        visit(child);
        continue;
      }
      leave(f);
      frames_.pop_back();
    }
    return std::move(builder_).finish();
  }

 private:
  struct Frame {
    const GumboNode* node;
    unsigned next;
    Style style;
    const HTMLTagRule* rule;
    std::shared_ptr<const Attributes> attributes;  // made on first use, shared with an equal parent
    bool list = false;                     // ol or ul: its counter is on lists_
  };

  const Attributes& attributesOf(Frame& f) {
    if (!f.attributes) f.attributes = std::make_shared<const Attributes>(makeAttributes(f.style));
    return *f.attributes;
  }

  static Attributes makeAttributes(const Style& s) {
    Attributes a;
    a.set(NSFontAttributeName, Font{s.family, s.size, s.bold, s.italic});
    if (s.color) a.set(NSForegroundColorAttributeName, *s.color);
    if (s.background) a.set(NSBackgroundColorAttributeName, *s.background);
    if (s.underline) a.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
    if (s.strike) a.set(NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle);
    if (s.script) a.set(NSSuperscriptAttributeName, std::int64_t{s.script});
    if (s.link) a.set(NSLinkAttributeName, Link{*s.link});
    if (s.alignment != TextAlignment::Natural || s.indent > 0) {
      ParagraphStyle p;
      p.alignment = s.alignment;
      p.headIndent = p.firstLineHeadIndent = s.indent;
      a.set(NSParagraphStyleAttributeName, p);
    }
    return a;
  }

  void readHead(const GumboNode* root, DocumentAttributes* info) {
    if (root->type != GUMBO_NODE_ELEMENT) return;
    for (unsigned i = 0; i < root->v.element.children.length; ++i) {
      const auto* head = static_cast<const GumboNode*>(root->v.element.children.data[i]);
      if (head->type != GUMBO_NODE_ELEMENT || head->v.element.tag != GUMBO_TAG_HEAD) continue;
      for (unsigned j = 0; j < head->v.element.children.length; ++j) {
        const auto* e = static_cast<const GumboNode*>(head->v.element.children.data[j]);
        if (e->type != GUMBO_NODE_ELEMENT) continue;
        if (e->v.element.tag == GUMBO_TAG_BASE) {
          if (const char* href = attributeOf(e->v.element, "href")) {
            std::optional<URL> documentBase = base_;
            if (!base_) {
              // Without a base of the caller's, the document's own must be absolute.
              if (auto u = URL::URLWithString(encodedReference(trimmed(href))); u && u->scheme()) documentBase = u;
            } else if (auto u = URL::URLWithString(encodedReference(trimmed(href)), *base_)) {
              documentBase = u;
            }
            base_ = documentBase;
          }
        } else if (e->v.element.tag == GUMBO_TAG_TITLE && info) {
          std::string title;
          for (unsigned k = 0; k < e->v.element.children.length; ++k) {
            const auto* t = static_cast<const GumboNode*>(e->v.element.children.data[k]);
            if (t->type == GUMBO_NODE_TEXT || t->type == GUMBO_NODE_WHITESPACE) title += t->v.text.text;
          }
          if (!trimmed(title).empty()) (*info)["Title"] = std::string(trimmed(title));
        }
      }
    }
  }

  void visit(const GumboNode* node) {
    Frame& parent = frames_.back();
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        builder_.text(node->v.text.text, attributesOf(parent), parent.style.preformatted);
        return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        enter(node, parent);
        return;
      default:
        return;
    }
  }

  void enter(const GumboNode* node, Frame& parent) {
    const GumboElement& e = node->v.element;
    const HTMLTagRule* rule = ruleOf(e);
    if (rule && rule->display == HTMLDisplay::Hidden) return;
    if (e.tag == GUMBO_TAG_UNKNOWN && e.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    if (gumbo_get_attribute(&e.attributes, "hidden")) return;

    Style style = parent.style;
    style.listType = e.tag == GUMBO_TAG_UL || e.tag == GUMBO_TAG_MENU || e.tag == GUMBO_TAG_DIR
                         ? bulletForDepth()
                         : parent.style.listType;
    if (rule) {
      applyDeclarations(style, rule->css, parent.style);
      for (const HTMLAttributeStyle& a : rule->attributes)
        if (const char* value = attributeOf(e, std::string(a.attribute).c_str()))
          if (const StyleProperty* p = findProperty(a.property))
            p->apply(style, value, parent.style);
    }
    if (const char* css = attributeOf(e, "style")) applyDeclarations(style, css, parent.style);
    if (style.hidden) return;
    if (e.tag == GUMBO_TAG_A) {
      if (const char* href = attributeOf(e, "href")) style.link = utf16FromUtf8(resolveURL(href, base_));
    }

    const HTMLDisplay display = rule ? rule->display : HTMLDisplay::Inline;
    if (display == HTMLDisplay::LineBreak) {
      builder_.lineBreak(attributesOf(parent));
      return;
    }
    if (display == HTMLDisplay::Image) {
      image(e, style);
      return;
    }

    // Most elements draw their text as their parent does: one set serves all.
    std::shared_ptr<const Attributes> shared;
    if (style == parent.style) {
      attributesOf(parent);
      shared = parent.attributes;
    }
    frames_.push_back(Frame{node, 0, std::move(style), rule, std::move(shared), false});
    Frame& f = frames_.back();
    switch (display) {
      case HTMLDisplay::Block:
      case HTMLDisplay::TableRow:
        builder_.blockBoundary();
        if (display == HTMLDisplay::TableRow) cells_.push_back(0);
        if (e.tag == GUMBO_TAG_OL || e.tag == GUMBO_TAG_UL || e.tag == GUMBO_TAG_MENU || e.tag == GUMBO_TAG_DIR) {
          long start = 1;
          if (const char* s = attributeOf(e, "start")) start = std::strtol(s, nullptr, 10);
          lists_.push_back(start);
          f.list = true;
        }
        break;
      case HTMLDisplay::ListItem: {
        builder_.blockBoundary();
        if (lists_.empty()) f.style.listType = ListType::Disc;
        long counter = lists_.empty() ? 1 : lists_.back();
        if (const char* v = attributeOf(e, "value")) counter = std::strtol(v, nullptr, 10);
        if (!lists_.empty()) lists_.back() = counter + 1;
        std::u16string marker = listMarker(f.style.listType, counter);
        if (!marker.empty()) builder_.put(marker + u"\t", attributesOf(f), true);
        break;
      }
      case HTMLDisplay::TableCell:
        if (!cells_.empty() && cells_.back()++ > 0) builder_.cellSeparator(attributesOf(f));
        break;
      default:
        break;
    }
  }

  void leave(Frame& f) {
    if (!f.rule) return;
    switch (f.rule->display) {
      case HTMLDisplay::Block:
      case HTMLDisplay::ListItem:
        builder_.blockBoundary();
        break;
      case HTMLDisplay::TableRow:
        builder_.rowBoundary();
        if (!cells_.empty()) cells_.pop_back();
        break;
      default:
        break;
    }
    if (f.list && !lists_.empty()) lists_.pop_back();
  }

  ListType bulletForDepth() const {
    std::size_t depth = 0;
    for (const Frame& f : frames_) depth += f.list;
    return depth == 0 ? ListType::Disc : depth == 1 ? ListType::Circle : ListType::Square;
  }

  void image(const GumboElement& e, const Style& style) {
    const char* src = attributeOf(e, "src");
    std::optional<Attachment> attachment;
    if (src) {
      const std::string url = hasScheme(trimmed(src), "data") ? std::string(trimmed(src)) : resolveURL(src, base_);
      const bool allowed = !options_.resourceLoadDelegate || options_.resourceLoadDelegate->shouldLoadResource(url);
      if (allowed && hasScheme(url, "data")) {
        attachment = dataURIImage(url);
      } else if (allowed && imageFolder_) {
        if (auto path = fileURLToPath(url)) attachment = fileImage(*path, *imageFolder_);
      }
    }
    Attributes a = makeAttributes(style);
    if (attachment) {
      a.set(NSAttachmentAttributeName, std::move(*attachment));
      builder_.put(u"\uFFFC", a);
    } else if (const char* alt = attributeOf(e, "alt")) {
      builder_.text(alt, a, false);
    }
  }

  const HTMLImportOptions& options_;
  std::optional<URL> base_;
  std::optional<std::filesystem::path> imageFolder_;
  Clock::time_point deadline_;
  std::vector<Frame> frames_;
  std::vector<long> lists_;    // the next number of each open list
  std::vector<unsigned> cells_;  // cells so far in each open table row
  TextBuilder builder_;
};

struct GumboTree {
  GumboOptions options = kGumboDefaultOptions;
  GumboOutput* output = nullptr;
  explicit GumboTree(std::string_view utf8) {
    options.max_errors = 0;  // errors are not needed, and a broken page has many
    output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  }
  ~GumboTree() {
    if (output) gumbo_destroy_output(&options, output);
  }
  GumboTree(const GumboTree&) = delete;
  GumboTree& operator=(const GumboTree&) = delete;
};

}  // namespace

std::span<const HTMLTagRule> htmlTagRules() { return kTagRules; }

std::span<const std::string_view> htmlStyleProperties() {
  static const auto* names = [] {
    auto* v = new std::vector<std::string_view>;
    for (const StyleProperty& p : kStyleProperties)
      if (!p.name.starts_with("-html-")) v->push_back(p.name);
    return v;
  }();
  return *names;
}

namespace {

// The import; on none, `why` says why.
std::optional<AttributedText> importHTML(std::string_view data, std::string* owned, const HTMLImportOptions& options,
                                         DocumentAttributes* documentAttributes, Status& why) {
  const Status late(StatusCode::timedOut, "the import took longer than its timeout");
  // A timeout that has passed (or is not a number) answers none at once.
  const double seconds = options.timeout.count();
  if (!(seconds >= 0)) {
    why = late;
    return std::nullopt;
  }
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::min(seconds, 1e9)));
  std::optional<Decoded> decoded = decode(data, options.textEncodingName, owned, why);
  if (!decoded) return std::nullopt;
  why = late;
  NestingGuard guard;
  if (auto flat = guard.flatten(decoded->utf8, deadline)) decoded->utf8 = std::move(*flat);
  if (guard.timedOut() || Clock::now() > deadline) return std::nullopt;
  GumboTree tree(decoded->utf8);
  if (Clock::now() > deadline) return std::nullopt;
  DocumentAttributes info;
  Converter converter(options, deadline);
  // The text is at most about one unit per source byte (markup and entities
  // give fewer); room for it up front keeps a large page from being held
  // twice while the text grows.
  converter.reserveText(decoded->utf8.size());
  std::optional<AttributedText> text = converter.convert(tree.output->root, &info);
  if (!text) return std::nullopt;
  why = Status();
  if (documentAttributes) {
    info["DocumentType"] = "NSHTML";
    info["CharacterEncoding"] = decoded->encoding;
    for (auto& [key, value] : info) (*documentAttributes)[key] = value;
  }
  return text;
}

}  // namespace

std::optional<AttributedText> initWithHTML(std::string_view data, const HTMLImportOptions& options,
                                           DocumentAttributes* documentAttributes) {
  Status why;
  return importHTML(data, nullptr, options, documentAttributes, why);
}

std::optional<AttributedText> initWithOwnedHTML(std::string data, const HTMLImportOptions& options,
                                                DocumentAttributes* documentAttributes) {
  Status why;
  return importHTML(data, &data, options, documentAttributes, why);
}

Result<AttributedText> readHTML(std::string_view data, const HTMLImportOptions& options,
                                DocumentAttributes* documentAttributes) {
  Status why;
  std::optional<AttributedText> text = importHTML(data, nullptr, options, documentAttributes, why);
  if (text) return std::move(*text);
  return why;
}

}  // namespace quillora
