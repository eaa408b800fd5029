// SPDX-License-Identifier: Apache-2.0
// The line-ending services' transformation, apart from the pasteboard.
//
//   std::u16string t = u"a\r\nb\rc";
//   replaceLineEndings(t, u"\n");   // u"a\nb\nc"
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Every terminator (CR LF, a lone CR or LF, U+000C, U+0003, U+2028, U+2029,
// U+FEFF, U+FFFC) becomes exactly one `substitute`; a last line without
// terminator gets none; the contents of the lines stay as they are.
QUILLORA_API void replaceLineEndings(std::u16string& text, std::u16string_view substitute);

}  // namespace quillora
