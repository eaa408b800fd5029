// SPDX-License-Identifier: Apache-2.0
// Quote conversions of the quote services, for plain and styled text.
//
//   std::u16string s = u"\u201CHi\u201D";  straightenQuotes(s);          // u"\"Hi\""
//   smartenQuotes(s, {u"\u201E", u"\u201D", u"\u2019"});                 // back, German style
//
// Styled text keeps its runs: every replacement takes the attributes of the
// unit it replaces.
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Typographic single quotes and accents (U+00B4, U+0060, U+2018, U+2019)
// become U+0027; typographic double quotes (U+201C, U+201D, U+201E, U+00AB,
// U+00BB) become U+0022. Nothing else changes; the length stays.
QUILLORA_API void straightenQuotes(std::u16string& text);
QUILLORA_API void straightenQuotes(AttributedText& text);

// The quotes smartenQuotes writes: a pair of double quotes and an apostrophe.
struct QUILLORA_API SmartQuotes {
  std::u16string_view opening;     // for the 1st, 3rd, ... U+0022 of the text
  std::u16string_view closing;     // for the 2nd, 4th, ...
  std::u16string_view apostrophe;  // for every U+0027
};

// Replaces U+0022 alternately by the opening and the closing quote, starting
// with an opening one and running through the whole text (line ends do not
// reset it), and every U+0027 by the apostrophe. The replacements may be of
// any length, the empty text included; their own characters are not
// converted again.
QUILLORA_API void smartenQuotes(std::u16string& text, const SmartQuotes& quotes);
QUILLORA_API void smartenQuotes(AttributedText& text, const SmartQuotes& quotes);

// The typographic apostrophe U+2019, built from its UTF-8 bytes.
[[nodiscard]] QUILLORA_API const std::u16string& typographicApostrophe();

}  // namespace quillora
