// SPDX-License-Identifier: Apache-2.0
// Attributes that styled text carries beyond the six the system reads or
// changes by name, and the underline kinds: the RTF reader makes them and the
// RTF writer writes them back, so text read from RTF keeps them on its way
// through a service.
//
//   if (auto* s = attrs.get<std::int64_t>(NSStrikethroughStyleAttributeName)) ...
#pragma once

#include <cstdint>
#include <string_view>

namespace quillora {

// Values: std::int64_t, 0 none, NSUnderlineStyleSingle or NSUnderlineStyleDouble.
inline constexpr std::string_view NSStrikethroughStyleAttributeName = "NSStrikethrough";
// Values: Color.
inline constexpr std::string_view NSBackgroundColorAttributeName = "NSBackgroundColor";
inline constexpr std::string_view NSUnderlineColorAttributeName = "NSUnderlineColor";
// Values: std::int64_t, 1 superscript, -1 subscript.
inline constexpr std::string_view NSSuperscriptAttributeName = "NSSuperScript";
// Values: double, in points; positive raises the text.
inline constexpr std::string_view NSBaselineOffsetAttributeName = "NSBaselineOffset";
// Values: double, in points; extra space after each character.
inline constexpr std::string_view NSKernAttributeName = "NSKern";
// Values: Note (attributes.h). The characters of a footnote, endnote, comment,
// page header or footer, kept in the flow at its anchor.
inline constexpr std::string_view NoteAttributeName = "QuilloraNote";

// Underline styles are a line kind (the low byte: single, thick or double)
// combined with a pattern and the by-word flag.
inline constexpr std::int64_t NSUnderlinePatternSolid = 0x0000;
inline constexpr std::int64_t NSUnderlinePatternDot = 0x0100;
inline constexpr std::int64_t NSUnderlinePatternDash = 0x0200;
inline constexpr std::int64_t NSUnderlinePatternDashDot = 0x0300;
inline constexpr std::int64_t NSUnderlinePatternDashDotDot = 0x0400;
inline constexpr std::int64_t NSUnderlineByWord = 0x8000;

}  // namespace quillora
