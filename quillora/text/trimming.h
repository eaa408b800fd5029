// SPDX-License-Identifier: Apache-2.0
// Trimming blanks, and on request line ends, from the ends of a text.
//
//   stringByTrimmingSpacesOfRightSideAndFeeds(u"a \t\r\n", true);   // u"a"
//   stringByTrimmingSpacesOfLeftSideAndFeeds(u"\n a", false);       // u"\n a": LF is no space
//   stringByTrimmingWhiteSpaces(u" a\u0003");                       // u"a\u0003"
//
// Three families that differ in what they remove:
//   - the side trimmers: the space set (feeds = false) or the white set
//     (feeds = true) of character_classes.h; both include U+0000;
//   - the platform trimmer (stringByTrimmingWhiteSpaces, trimWhiteSpaces of
//     plain text): Zs, Zl, Zp, U+0009 to U+000D and U+0085, and not U+0000,
//     U+0003, U+FEFF or U+FFFC;
//   - the attributed trimmer: the white set, attachments (U+FFFC) on request.
//
// The side trimmers copy nothing: they answer a view into the receiver (the
// receiver itself when nothing is trimmed), valid as long as its storage.
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Without the leading run of set members.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingSpacesOfLeftSideAndFeeds(std::u16string_view text, bool feeds);
// Without the trailing run of set members.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingSpacesOfRightSideAndFeeds(std::u16string_view text, bool feeds);
// Without both runs; empty for an empty text or one of set members only.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingSpacesAndFeeds(std::u16string_view text, bool feeds);

// The part of `text` the platform trimmer keeps, as a view.
[[nodiscard]] QUILLORA_API std::u16string_view trimmedWhiteSpaces(std::u16string_view text);
// A new copy, trimmed by the platform trimmer.
[[nodiscard]] QUILLORA_API std::u16string stringByTrimmingWhiteSpaces(std::u16string_view text);
// The platform trimmer in place.
QUILLORA_API void trimWhiteSpaces(std::u16string& text);
// trimWhiteSpacesAndAttachments(text, true).
QUILLORA_API void trimWhiteSpaces(AttributedText& text);
// Deletes the leading and the trailing run of white-set members in place
// (at most two deletions; the deleted units take their attributes with them).
// With attachments = false an attachment character (U+FFFC) is kept and stops
// the run.
QUILLORA_API void trimWhiteSpacesAndAttachments(AttributedText& text, bool attachments);

// The last code unit; 0 for the empty text.
[[nodiscard]] inline char16_t lastCharacter(std::u16string_view text) { return text.empty() ? 0 : text.back(); }

}  // namespace quillora
