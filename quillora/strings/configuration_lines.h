// SPDX-License-Identifier: Apache-2.0
// Reading line-oriented configuration text: one "keyword value" setting per
// line, "#" starting a comment.
//
//   for (const std::u16string& line : configLines(text))
//     if (auto port = configValueForKey(line, u"port")) ...   // "Port  80" gives "80"
//   typedValueForKeys(u"Medium", {u"small", u"medium", u"large"});  // 1
//   boolValue(u"yes");                                               // true
//
// Lines end at every feed character (character_classes.h) on its own, so
// CR LF ends one line at the CR and an empty one at the LF; the feeds belong
// to no line. Keywords match ignoring case (full case folding).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// The significant lines in order: each piece between feeds, trimmed of
// white characters at both ends, unless its first one is '#' or fewer than
// two units remain. Empty for an empty text. One pass, no copy of the text.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> configLines(std::u16string_view text);

// The value of the setting `line` holds for `key`: the line must start with
// the keyword (ignoring case) followed by a white character; the value is
// the rest, trimmed (trimming.h, stringByTrimmingWhiteSpaces). None when the
// key is absent or empty, the line no longer than the key, the keyword
// followed by anything but white ("Port=80", "Portal 1"), or the value empty.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> configValueForKey(std::u16string_view line,
                                                              std::optional<std::u16string_view> key);

// The index of the first keyword equal to the word ignoring case (lengths
// equal, full case folding); kNotFound when none is, or there are none.
[[nodiscard]] QUILLORA_API std::size_t typedValueForKeys(std::u16string_view word, std::span<const std::u16string_view> keys);
[[nodiscard]] QUILLORA_API std::size_t typedValueForKeys(std::u16string_view word,
                                            std::initializer_list<std::u16string_view> keys);

// True when the text's integer reading (leading blanks, an optional sign,
// decimal digits; 0 without digits) is not 0 ("2abc" reads as 2), or when
// the whole text is "true", "yes" or "on", ignoring case.
[[nodiscard]] QUILLORA_API bool boolValue(std::u16string_view value);

}  // namespace quillora
