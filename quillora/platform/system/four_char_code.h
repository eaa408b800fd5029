// SPDX-License-Identifier: Apache-2.0
// Four-character codes: the 32-bit type and creator codes of files and the
// type codes of resources, and their quoted text form.
//
//   constexpr FourCharCode web = fourCharCode("ilht");        // 0x696C6874
//   fileTypeForHFSTypeCode(web)                                // u"'ilht'"
//   hfsTypeCodeFromFileType(u"'ilht'")                         // 0x696C6874
//
// The code's bytes, most significant first, are its four characters. The text
// form reads those bytes as Mac OS Roman, the encoding the codes were made in,
// so every code has a text form and the text form reads back to the same code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// A four-character code, its first character in the most significant byte.
using FourCharCode = std::uint32_t;

// The code of four ASCII characters: fourCharCode("url ") is 0x75726C20.
[[nodiscard]] consteval FourCharCode fourCharCode(const char (&chars)[5]) {
  return static_cast<FourCharCode>(static_cast<unsigned char>(chars[0])) << 24 |
         static_cast<FourCharCode>(static_cast<unsigned char>(chars[1])) << 16 |
         static_cast<FourCharCode>(static_cast<unsigned char>(chars[2])) << 8 |
         static_cast<FourCharCode>(static_cast<unsigned char>(chars[3]));
}

// The code as the platform shows it: its four characters in single quotes,
// "'ilht'". Code 0, no code, is "''".
[[nodiscard]] QUILLORA_API std::u16string fileTypeForHFSTypeCode(FourCharCode code);

// The code of a quoted text form: "'ilht'" gives 0x696C6874, "''" gives 0.
// None for anything else (no quotes, not four characters, a character
// outside Mac OS Roman).
[[nodiscard]] QUILLORA_API std::optional<FourCharCode> hfsTypeCodeFromFileType(std::u16string_view text);

}  // namespace quillora
