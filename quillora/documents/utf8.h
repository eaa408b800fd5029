// SPDX-License-Identifier: Apache-2.0
// The plain text of an HTML or RTF document, as UTF-8.
//
//   plainTextOfHTML("<p>Hello <b>world</b></p>");   // "Hello world"
//   plainTextOfRTF("{\\rtf1 caf\\'e9\\par}");       // "café\n"
//
// The text is that of the styled text the HTML and RTF readers make
// (html_reader.h, rich_text.h): paragraphs end in LF, table cells are
// separated by TAB; attachments (pictures) leave no character. The bytes are
// the document's, in whatever encoding it declares. Time and memory as the
// readers', plus the UTF-8 result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// None where the reader gives none (not HTML or RTF, or a timeout passed).
[[nodiscard]] QUILLORA_API std::optional<std::string> plainTextOfHTML(std::string_view html);
[[nodiscard]] QUILLORA_API std::optional<std::string> plainTextOfRTF(std::string_view rtf);

}  // namespace quillora
