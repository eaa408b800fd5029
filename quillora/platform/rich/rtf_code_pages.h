// SPDX-License-Identifier: Apache-2.0
// Code pages of RTF text: `\ansicpg`, `\fcharset` and `\cpg` name them; the
// bytes of `\'hh` and of literal text are decoded through ICU converters.
//
//   if (const char16_t* t = singleByteTable(1251)) u = t[byte];   // Cyrillic
//   CodePageDecoder d(932); d.feed(0x82, out); d.feed(0xA0, out);  // Shift-JIS
#pragma once

#include <cstdint>
#include <string>

#include "quillora/platform/base/export.h"

struct UConverter;

namespace quillora {

// The code page a document has when it names none (Windows-1252).
inline constexpr int kDefaultCodePage = 1252;

// The Windows code page of an `\fcharset` value, or 0 when the charset names
// none (0 ANSI and 1 default: the document's page; 2 symbol).
[[nodiscard]] QUILLORA_API int codePageOfCharset(int charset);

// The 256 UTF-16 units of a single-byte code page (U+FFFD where a byte maps to
// nothing), built on first use and kept; null for multi-byte or unknown pages.
[[nodiscard]] QUILLORA_API const char16_t* singleByteTable(int codePage);

// The Windows-1252 byte of a code unit, 0 when it has none (or is ASCII).
[[nodiscard]] QUILLORA_API std::uint8_t windows1252Byte(char16_t unit);

// Byte-at-a-time decoding for multi-byte pages (a Shift-JIS lead byte waits
// for its trail byte, which may come as `\'hh` or as a literal character).
class QUILLORA_API CodePageDecoder {
 public:
  // An unknown page decodes as Windows-1252.
  explicit CodePageDecoder(int codePage);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // The page asked for, even an unknown one (which decodes as Windows-1252).
  [[nodiscard]] int codePage() const { return codePage_; }
  // Appends what `byte` completes to `out`.
  void feed(std::uint8_t byte, std::u16string& out);
  // True while a lead byte waits.
  [[nodiscard]] bool pending() const { return pending_; }
  // Ends a waiting sequence (appending U+FFFD for it).
  void flush(std::u16string& out);

 private:
  int codePage_;
  UConverter* converter_ = nullptr;
  bool pending_ = false;
};

}  // namespace quillora
