// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/utf8.h"

#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Both converters read the document into styled text, then pass through one helper that drops
// attachment characters and encodes the rest as UTF-8.
constexpr char16_t kAttachmentCharacter = u'\uFFFC';

// A reader's none passes through, so callers can tell an unreadable document from one whose text
// is empty.
std::optional<std::string> plainText(const std::optional<AttributedText>& text) {
  if (!text) return std::nullopt;
  std::u16string plain(text->string());
  std::erase(plain, kAttachmentCharacter);
  return utf8FromUtf16(plain);
}

}  // namespace

std::optional<std::string> plainTextOfHTML(std::string_view html) { return plainText(initWithHTML(html)); }

std::optional<std::string> plainTextOfRTF(std::string_view rtf) { return plainText(initWithRTF(rtf)); }

}  // namespace quillora
