// SPDX-License-Identifier: Apache-2.0
// Removing characters, and collapsing runs of blanks or line ends, in place.
//
//   std::u16string s = u">> a  b\r\n\r\nc";
//   removeCharacters(s, u'>');          // u" a  b\r\n\r\nc"
//   removeMultipleSpaces(s);            // u" a b\r\n\r\nc"
//   removeMultipleFeeds(s);             // u" a b\nc"
//
// A run is a maximal stretch of units of one set; a run of one unit is
// replaced too (a lone TAB becomes a space, a lone CR a LINE FEED). Runs at
// the ends of the text or of lines are collapsed, never removed. Units are
// matched one by one: a surrogate pair is two units.
//
//   removeMultipleSpaces          the space set (TAB, U+0000, Zs)      -> U+0020
//   removeMultipleSpacesAndFeeds  the space set, or with feeds the white set -> U+0020
//   removeMultipleFeeds           isFeedCharacter (plain),
//                                 isAttributedFeedCharacter (styled)   -> U+000A
//
// Styled text: a replacement takes the attributes of the first unit of its
// run, deleted units take theirs with them, every other unit keeps its own;
// in styled text an attachment (U+FFFC) is never part of a run of feeds.
//
// Cost: one pass. The plain forms compact the units in place and cut the
// tail once; the styled forms build the result in one pass over the
// characters and the runs (bench/cleanup_bench.cc).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Deletes every occurrence of `unit`.
QUILLORA_API void removeCharacters(std::u16string& text, char16_t unit);
QUILLORA_API void removeCharacters(AttributedText& text, char16_t unit);

// Deletes every unit that occurs in `units`; absent or empty deletes nothing.
QUILLORA_API void removeCharactersOfString(std::u16string& text, std::optional<std::u16string_view> units);
QUILLORA_API void removeCharactersOfString(AttributedText& text, std::optional<std::u16string_view> units);

// Deletes every unit that is a member of `bitmap` (a character-set bitmap of
// character_classes.h); a null bitmap deletes nothing.
QUILLORA_API void removeCharactersInRep(std::u16string& text, const std::uint8_t* bitmap);
QUILLORA_API void removeCharactersInRep(AttributedText& text, const std::uint8_t* bitmap);

// Collapses each run of the space set, or with `feeds` of the white set, to one U+0020, as described above.
QUILLORA_API void removeMultipleSpacesAndFeeds(std::u16string& text, bool feeds);
QUILLORA_API void removeMultipleSpacesAndFeeds(AttributedText& text, bool feeds);

// removeMultipleSpacesAndFeeds(text, false).
QUILLORA_API void removeMultipleSpaces(std::u16string& text);
QUILLORA_API void removeMultipleSpaces(AttributedText& text);

// Collapses each run of feed characters to one LINE FEED.
QUILLORA_API void removeMultipleFeeds(std::u16string& text);
QUILLORA_API void removeMultipleFeeds(AttributedText& text);

}  // namespace quillora
