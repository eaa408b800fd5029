// SPDX-License-Identifier: Apache-2.0
// Reflowing hard-wrapped text, such as quoted mail, into paragraphs.
//
//   reformattedStringByRemovingCharactersOfString(u"> Hello\n> world\n>\n> Next\n", u"<>");
//   // u"Hello world\n\nNext"
//
// Both forms delete the given units everywhere, strip every line, join the
// lines of a paragraph with one space and keep one paragraph break where one
// or more blank lines stood; the last paragraph gets no terminator. The input
// is not changed.
//
// Plain: a paragraph ends with the blank line's own terminator, twice (CR LF
// gives CR LF CR LF; once when the blank line is the last line); at the end
// every run of blanks becomes one space.
//
// Styled: blanks and attachments inside a line collapse to one space
// (trimForReformatting), and the lines' first characters decide the breaks:
// after a blank line "\n\n"; the same point size and boldness joins with a
// space; a font that grows by 2 points or more "\n\n", any other change "\n".
// A line whose paragraph spacing after is above 1 point, or that is 121 units
// or longer (after collapsing, terminator included) without ending in U+2028,
// ends its paragraph. Every line's paragraph spacing before and after becomes
// 0. Boldness is the font's own (RTF \b) or its face name's ("Helvetica-Bold").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Every maximal run of space-set members and attachment characters becomes
// one U+0020 with the attributes of the run's first unit (a lone TAB or
// attachment too); terminators stay. Answers whether a unit is left that is
// neither an attachment character nor white.
QUILLORA_API bool trimForReformatting(AttributedText& text);

// The reflowed text, as described above, with the units of `units` deleted first; an absent or empty `units` deletes nothing.
[[nodiscard]] QUILLORA_API std::u16string reformattedStringByRemovingCharactersOfString(
    std::u16string_view text, std::optional<std::u16string_view> units);
// The same over the text itself, for a text the caller hands over: no
// second buffer unless terminators of different lengths meet at a blank line.
QUILLORA_API void reformatByRemovingCharactersOfString(std::u16string& text, std::optional<std::u16string_view> units);

// The same on styled text, by the styled rules above.
[[nodiscard]] QUILLORA_API AttributedText reformattedAttributedStringByRemovingCharactersOfString(
    const AttributedText& text, std::optional<std::u16string_view> units);

}  // namespace quillora
