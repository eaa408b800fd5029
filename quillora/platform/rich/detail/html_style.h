// SPDX-License-Identifier: Apache-2.0
// CSS for the HTML import: the style an element and its contents are drawn
// with, the properties understood (htmlStyleProperties() names them), and
// style attributes' declarations, colours and lengths read into it. Each
// declaration is read in time and memory linear in its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// Applies a style attribute's declarations ("a: b; c: d !important").
// `parent` is the style of the element's parent (what "em" and "smaller"
// are relative to); "-html-" properties are left to presentational attributes.
void applyDeclarations(Style& s, std::string_view css, const Style& parent);

}  // namespace quillora::html_internal
