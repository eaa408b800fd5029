// SPDX-License-Identifier: Apache-2.0
// The trim services' transformation, apart from the pasteboard.
//
//   std::u16string t = u" a \n\tb\t";
//   trimLines(t, true, true);   // u"a\nb"
#pragma once

#include <string>

#include "quillora/platform/base/export.h"

namespace quillora {

// Trims every line, keeping its terminator:
//   left only:  leading spaces (the space set); the line end is untouched;
//   right only: the trailing run of white characters, then the line's own
//               terminator again, so blanks before a line end go;
//   both:       the content trimmed by the platform trimmer, then the line's
//               own terminator. Trimming the content rather than the whole
//               line keeps exactly one terminator also for lines ending in
//               U+0003, U+FEFF or U+FFFC, which the platform trimmer does not
//               take for white space.
// Neither flag leaves the text as it is.
QUILLORA_API void trimLines(std::u16string& text, bool left, bool right);

}  // namespace quillora
