// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/four_char_code.h"

#include "quillora/platform/text/encoding.h"

namespace quillora {

// Turns a 32-bit code into quoted text and back, both ways through its four Mac OS Roman bytes,
// most significant first. Zero has a form of its own, two quotes with nothing between them.
std::u16string fileTypeForHFSTypeCode(FourCharCode code) {
  if (code == 0) return u"''";
  const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                         static_cast<char>(code)};
  // Mac OS Roman defines every byte, so this always succeeds.
  std::u16string chars = initWithData(std::string_view(bytes, 4), NSMacOSRomanStringEncoding).value_or(u"????");
  return u"'" + chars + u"'";
}

std::optional<FourCharCode> hfsTypeCodeFromFileType(std::u16string_view text) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  if (text.empty()) return FourCharCode{0};
  if (text.size() != 4) return std::nullopt;
  std::optional<Data> bytes = dataUsingEncoding(text, NSMacOSRomanStringEncoding);
  if (!bytes || bytes->size() != 4) return std::nullopt;
  FourCharCode code = 0;
  // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite the
  // bytes already shifted up.
  for (char c : *bytes) code = code << 8 | static_cast<unsigned char>(c);
  return code;
}

}  // namespace quillora
