// SPDX-License-Identifier: Apache-2.0
// UTF-8 forms of case mapping and trimming, for programs that hold UTF-8.
//
//   uppercaseString("Straße");                   // "STRASSE"
//   stringByTrimmingWhiteSpaces("  hello\t\n");  // "hello"
//
// Each takes and gives UTF-8 and behaves as its UTF-16 form of the same name
// (unicode.h, trimming.h); input that is not UTF-8 throws InvalidUtf8
// (utf8_door.h). O(n) time, about 3n bytes of working memory.
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/utf8_door.h"

namespace quillora {

// `text` upper-cased, lower-cased or capitalised, as the UTF-16 forms in unicode.h map it; empty for empty text.
[[nodiscard]] QUILLORA_API std::string uppercaseString(std::string_view text);
[[nodiscard]] QUILLORA_API std::string lowercaseString(std::string_view text);
[[nodiscard]] QUILLORA_API std::string capitalizedString(std::string_view text);
[[nodiscard]] QUILLORA_API std::string stringByTrimmingWhiteSpaces(std::string_view text);

}  // namespace quillora
