// SPDX-License-Identifier: Apache-2.0
// Temporary display attributes over a styled text, kept apart from it.
//
//   AttributedText text(u"see Home");
//   LayoutManager layout(text);
//   layout.addTemporaryAttributes({{std::string(NSBackgroundColorAttributeName), Color{1, 1, 0}}}, {4, 4});
//   Range r;
//   const Attributes& marks = layout.temporaryAttributesAtCharacterIndex(5, &r);   // r == {4, 4}
//   Attributes draw = layout.drawingAttributesAtIndex(5);   // the text's own, then the marks over them
//
// A display layer draws a character with its text's attributes overridden by
// the temporary ones; the text itself never changes. Marks follow character
// positions, not characters: an edit of the text does not move them (a
// display layer that edits the text clears or re-marks the edited range).
//
// The temporary attributes are a run store of their own, kept maximal like
// the text's runs, so an effective range is the longest one. Lookups and
// edits cost O(log runs) plus the runs they touch, so marking many hits one
// after the other stays linear in their number.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/attributes.h"

namespace quillora {

// The mouse cursor over a stretch of text. Values: std::u16string, a cursor
// name of the freedesktop cursor themes (what X11 and Wayland toolkits load).
inline constexpr std::string_view NSCursorAttributeName = "NSCursor";
// The pointing hand shown over links.
[[nodiscard]] inline std::u16string pointingHandCursor() { return u"pointer"; }

// The temporary attributes shown over a text (a cursor over links, say), kept apart from the text's own.
class QUILLORA_API LayoutManager {
 public:
  // The text whose characters the marks cover; it must outlive the manager.
  explicit LayoutManager(const AttributedText& textStorage);

  // The text the marks cover.
  [[nodiscard]] const AttributedText& textStorage() const { return *text_; }

  // The temporary attributes at `index` (empty where none, and at or past the
  // end of the text). `effectiveRange`, when given, gets the longest range
  // around `index` with the same temporary attributes, cut at the text's end.
  [[nodiscard]] const Attributes& temporaryAttributesAtCharacterIndex(std::size_t index,
                                                                      Range* effectiveRange = nullptr) const;

  // Merges `attributes` over `range`: each entry replaces one of the same
  // name, every other temporary attribute stays. The range is cut at the end
  // of the text; an empty set or range does nothing.
  void addTemporaryAttributes(const Attributes& attributes, Range range);
  // Replaces the temporary attributes of `range` by `attributes`.
  void setTemporaryAttributes(const Attributes& attributes, Range range);
  void addTemporaryAttribute(std::string_view name, const AttributeValue& value, Range range);
  void removeTemporaryAttribute(std::string_view name, Range range);

  // What to draw at `index` (< the text's length): the text's attributes with
  // the temporary ones merged over them. `effectiveRange` gets the longest
  // range around `index` over which neither changes.
  [[nodiscard]] Attributes drawingAttributesAtIndex(std::size_t index, Range* effectiveRange = nullptr) const;

 private:
  using AttributesRef = std::shared_ptr<const Attributes>;
  // Run start -> attributes up to the next start; the last run is open-ended.
  using Runs = std::map<std::size_t, AttributesRef>;

  Runs::iterator splitAt(std::size_t position);
  void coalesce(std::size_t from, std::size_t to);
  template <class Change>
  void change(Range range, Change&& makeAttributes);

  const AttributedText* text_;
  Runs runs_;
};

}  // namespace quillora
