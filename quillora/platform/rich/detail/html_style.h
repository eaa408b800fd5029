// SPDX-License-Identifier: Apache-2.0
// CSS for the HTML import: the style an element and its contents are drawn
// with, the properties understood (htmlStyleProperties() names them), and
// style attributes' declarations, colours and lengths read into it. Each
// declaration is read in time and memory linear in its bytes.
#pragma once

#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/rich/detail/html_list_markers.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::html_internal {

// What an element and its contents are drawn with.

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
  // The table cells and lists the text is in, outermost first (html_tables.h,
  // html_lists.h); shared, so that comparing styles compares pointers.
  std::shared_ptr<const std::vector<TextTableBlock>> blocks;
  std::shared_ptr<const std::vector<TextList>> lists;
  friend bool operator==(const Style&, const Style&) = default;
};

using Apply = void (*)(Style&, std::string_view, const Style&);
struct StyleProperty {
  std::string_view name;
  Apply apply;
};

// The property of that name (lower case), "-html-" ones included; none
// when it is not understood.
[[nodiscard]] const StyleProperty* findProperty(std::string_view name);

// Each declaration of a style attribute, its name in lower case and its
// value without "!important", in order.
void forEachDeclaration(std::string_view css, const std::function<void(std::string_view, std::string_view)>& use);

// HTML's non-negative integers (white space, an optional "+", digits,
// whatever follows ignored, a billion at most); `rest`, when given, gets
// what follows the digits. None for no value or no digits.
[[nodiscard]] std::optional<std::int64_t> nonNegativeInteger(const char* value, const char** rest = nullptr);
// A presentational length attribute ("120" is pixels) in points; a
// percentage says nothing.
[[nodiscard]] std::optional<double> pixelAttribute(const char* value);

// A CSS length in points (1px = 0.75pt); `relative` is what 1em and 100% are.
[[nodiscard]] std::optional<double> parseLength(std::string_view v, double relative);
// "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(...)", a keyword; "transparent"
// gives a colour with alpha 0. Legacy attributes (<font color=ff0000>) may
// leave out the "#".
[[nodiscard]] std::optional<Color> parseColor(std::string_view value, bool legacy);

// Applies a style attribute's declarations ("a: b; c: d !important").
// `parent` is the style of the element's parent (what "em" and "smaller"
// are relative to); "-html-" properties are left to presentational attributes.
void applyDeclarations(Style& s, std::string_view css, const Style& parent);

}  // namespace quillora::html_internal
