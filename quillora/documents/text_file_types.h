// SPDX-License-Identifier: Apache-2.0
// Which files hold text: plain, styled, RTF, word-processor, OpenOffice,
// Markdown, text clippings. Told by the extension and the four-character
// type code.
//
//   isTextExtension(u"TXT", std::nullopt)          // true
//   isTextExtension(u"png", u"'TEXT'")             // true: the type code says text
//   isRTFFile(u"/home/ann/Letter.rtfd")            // true
//   isTextFile(u"/home/ann/README")                // libmagic: text/plain
//
// Extensions compare with the same length and ignoring case; type codes are
// the quoted text form ("'TEXT'", six units; host/platform/system/
// file_metadata.h keeps them in the file's attributes) and compare exactly.
// A test never matches text of another length.
//
// The plain-text extensions can be widened with the user default
// "AdditionalPlainTextExtensions": a text of extensions separated by "."
// ("nfo.diz") or a list of them. Only valid extensions (1 to 17 letters or
// digits) are taken. It is read once per process, on first use.
//
// isTextFile also asks libmagic for the MIME type of a file that has neither
// an extension nor a type code, as Linux file managers do: "text/..." counts
// as text. Every other answer rests on the names alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// The custom plain-text extensions, as read from the user default.
[[nodiscard]] QUILLORA_API const std::vector<std::u16string>& CustomTextFileTypes();
// The extensions a value of that default names: the parts of a text split at
// every ".", or the texts of a list; only valid ones, in order. Empty for
// none or a value of another kind.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> plainTextExtensionsOfDefault(const PropertyList& value);

// The lists; each call answers a new list.
// What this library loads as styled text: rtf, rtfd, html, htm and the RTF
// type code.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> AttributedFileTypes();
// "'TERO'", "'TEXT'", "'ttro'", "'sEXT'", then each of the 116 plain-text
// extensions and its upper-case form, then each custom one and its upper-case
// form.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> TextFileTypes();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> OpenOfficeFileTypes();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> WordFileTypes();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> RTFFileTypes();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> MarkDownFileTypes();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> TextClippingTypes();

// The tests on an extension (without the dot; none or empty for none) and a
// quoted type code (none for none).
//
// Text: a plain-text or custom extension; else, with a text type code
// ('TEXT', 'ttro', 'sEXT', 'TERO'), any extension but svg, eps, hqx, bin,
// zip, skp, ps and ai.
[[nodiscard]] QUILLORA_API bool isTextExtension(std::optional<std::u16string_view> extension,
                                   std::optional<std::u16string_view> type);
// Styled text: txt and text only with the type codes 'ttro' and 'sEXT';
// never with 'TEXT'; else what AttributedFileTypes holds.
[[nodiscard]] QUILLORA_API bool isAttributedExtension(std::optional<std::u16string_view> extension,
                                         std::optional<std::u16string_view> type);
// odt, ott, stw, sxw.
[[nodiscard]] QUILLORA_API bool isOpenOfficeExtension(std::optional<std::u16string_view> extension);
// doc, dot, docx, dotx, docm, dotm; or the type codes 'W8TN', 'W8BN'.
[[nodiscard]] QUILLORA_API bool isWordExtension(std::optional<std::u16string_view> extension,
                                   std::optional<std::u16string_view> type);
[[nodiscard]] QUILLORA_API bool isWordExtension(std::optional<std::u16string_view> extension);
// rtf, rtfd; or 'RTF ', 'ttro', 'sEXT'.
[[nodiscard]] QUILLORA_API bool isRTFExtension(std::optional<std::u16string_view> extension,
                                  std::optional<std::u16string_view> type);
// md, mmd, mdwn, mark, mdown, mdtext, mkdown, textile, markdown; the type is
// not looked at.
[[nodiscard]] QUILLORA_API bool isMarkDownExtension(std::optional<std::u16string_view> extension,
                                       std::optional<std::u16string_view> type = std::nullopt);
// textClipping, clipping; or 'clpt'.
[[nodiscard]] QUILLORA_API bool isTextClippingExtension(std::optional<std::u16string_view> extension,
                                           std::optional<std::u16string_view> type);

// The same tests on a file: its path's extension and, where the family uses
// them, its type code.
[[nodiscard]] QUILLORA_API bool isTextFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isAttributedFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isOpenOfficeFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isWordFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isRTFFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isMarkDownFile(std::u16string_view path);
[[nodiscard]] QUILLORA_API bool isTextClippingFile(std::u16string_view path);

}  // namespace quillora
