// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_style.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <span>
#include <vector>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/utf.h"

namespace quillora::html_internal {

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

const StyleProperty* findProperty(std::string_view name) {
  for (const StyleProperty& p : kStyleProperties)
    if (p.name == name) return &p;
  return nullptr;
}

void forEachDeclaration(std::string_view css, const std::function<void(std::string_view, std::string_view)>& use) {
  while (!css.empty()) {
    std::size_t semicolon = css.find(';');
    std::string_view declaration = css.substr(0, semicolon);
    css = semicolon == std::string_view::npos ? std::string_view{} : css.substr(semicolon + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerCase(trimmed(declaration.substr(0, colon)));
    std::string_view value = trimmed(declaration.substr(colon + 1));
    if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) value = trimmed(value.substr(0, bang));
    use(name, value);
  }
}

void applyDeclarations(Style& s, std::string_view css, const Style& parent) {
  forEachDeclaration(css, [&](std::string_view name, std::string_view value) {
    if (name.starts_with("-html-")) return;  // not for documents to set
    if (const StyleProperty* p = findProperty(name)) p->apply(s, value, parent);
  });
}

// HTML's non-negative integers: white space, an optional "+", digits; what
// follows them is ignored. Large values stop at a billion.
std::optional<std::int64_t> nonNegativeInteger(const char* value, const char** rest) {
  if (!value) return std::nullopt;
  std::string_view v = value;
  while (!v.empty() && isHTMLSpace(v.front())) v.remove_prefix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || !std::isdigit(static_cast<unsigned char>(v.front()))) return std::nullopt;
  std::int64_t n = 0;
  while (!v.empty() && std::isdigit(static_cast<unsigned char>(v.front()))) {
    n = std::min<std::int64_t>(n * 10 + (v.front() - '0'), 1'000'000'000);
    v.remove_prefix(1);
  }
  if (rest) *rest = v.data();
  return n;
}

// A presentational length ("120" is pixels); a percentage says nothing.
std::optional<double> pixelAttribute(const char* value) {
  const char* rest = nullptr;
  const std::optional<std::int64_t> n = nonNegativeInteger(value, &rest);
  if (!n) return std::nullopt;
  std::string_view tail = rest;
  while (!tail.empty() && (std::isdigit(static_cast<unsigned char>(tail.front())) || tail.front() == '.'))
    tail.remove_prefix(1);
  if (!tail.empty() && tail.front() == '%') return std::nullopt;
  return static_cast<double>(*n) * 0.75;
}

}  // namespace quillora::html_internal

namespace quillora {

std::span<const std::string_view> htmlStyleProperties() {
  static const auto* names = [] {
    auto* v = new std::vector<std::string_view>;
    for (const html_internal::StyleProperty& p : html_internal::kStyleProperties)
      if (!p.name.starts_with("-html-")) v->push_back(p.name);
    return v;
  }();
  return *names;
}

}  // namespace quillora
