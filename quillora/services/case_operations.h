// SPDX-License-Identifier: Apache-2.0
// Case operations of the case services, for plain and styled text.
//
//   std::u16string s = u"stra\u00DFe";  uppercase(s);   // u"STRASSE"
//   AttributedText t = ...;            capitalize(t);  // run by run
//
// Plain text is mapped as a whole (full, locale-independent mapping; the
// length may change). Styled text is mapped run by run through its character
// view, so every run keeps its attributes; a word split over two runs is
// capitalised at the start of each part.
#pragma once

#include <string>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora {

// `text` upper-cased, lower-cased or capitalised in place, as a whole; empty text stays empty.
QUILLORA_API void uppercase(std::u16string& text);
QUILLORA_API void lowercase(std::u16string& text);
QUILLORA_API void capitalize(std::u16string& text);

// The same on styled text, run by run; every run keeps its attributes.
QUILLORA_API void uppercase(AttributedText& text);
QUILLORA_API void lowercase(AttributedText& text);
QUILLORA_API void capitalize(AttributedText& text);

// Mode 0 upper, 1 lower, 2 capitalise; any other mode changes nothing.
QUILLORA_API void _changeCase(AttributedText& text, int mode);

// Upper-cases the first letter of each sentence of an already lower-cased
// text, in place (see doCapitalizeSentencesService).
QUILLORA_API void capitalizeSentences(std::u16string& text);

}  // namespace quillora
