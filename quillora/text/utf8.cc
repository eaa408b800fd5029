// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/utf8.h"

#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/trimming.h"

namespace quillora {

// The explicit view selects the UTF-16 overload, so the inner call does not come back here. The
// converted text it points into is a temporary that lives until the whole return expression is
// done. The three functions below work alike.
std::string uppercaseString(std::string_view text) {
  return utf8FromUtf16(uppercaseString(std::u16string_view(utf16FromValidUtf8(text))));
}

std::string lowercaseString(std::string_view text) {
  return utf8FromUtf16(lowercaseString(std::u16string_view(utf16FromValidUtf8(text))));
}

std::string capitalizedString(std::string_view text) {
  return utf8FromUtf16(capitalizedString(std::u16string_view(utf16FromValidUtf8(text))));
}

std::string stringByTrimmingWhiteSpaces(std::string_view text) {
  return utf8FromUtf16(stringByTrimmingWhiteSpaces(std::u16string_view(utf16FromValidUtf8(text))));
}

}  // namespace quillora
