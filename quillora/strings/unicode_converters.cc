// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/unicode_converters.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quillora {

namespace {

// UTF8ToUnicodeConverter and UnicodeToUTF8Converter: made once, never closed.
UConverter* utf8ToUnicodeConverter = nullptr;
// Kept apart from the decoding converter although both are opened alike, so a reset before one
// direction leaves the other's state alone.
UConverter* unicodeToUtf8Converter = nullptr;

UConverter* openStrictUtf8() {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open("UTF-8", &err);
  if (U_FAILURE(err)) return nullptr;
  // ICU's default callbacks put a substitute character in place of bad input and go on; the STOP
  // callbacks end the conversion with an error code instead.
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // One check covers both calls above, since an ICU function given a failed `err` returns without
  // doing anything.
  if (U_FAILURE(err)) {
    ucnv_close(c);
    return nullptr;
  }
  return c;
}

// ICU's warnings (negative codes, such as an unterminated output) are success.
int statusOf(UErrorCode err) { return U_FAILURE(err) ? static_cast<int>(err) : 0; }

}  // namespace

bool initUnicodeConverters() {
  // Each pointer is tested by itself, so after a partial failure the next call opens only the
  // converter that is still null.
  if (!utf8ToUnicodeConverter) utf8ToUnicodeConverter = openStrictUtf8();
  if (!unicodeToUtf8Converter) unicodeToUtf8Converter = openStrictUtf8();
  return utf8ToUnicodeConverter && unicodeToUtf8Converter;
}

int convertUTF8ToUnicode(std::string_view bytes, std::span<char16_t> out, std::size_t* written) {
  if (written) *written = 0;
  if (!initUnicodeConverters()) return static_cast<int>(U_INVALID_STATE_ERROR);
  // A call that stopped on an error or a full buffer can leave pending state in the shared
  // converter, which would otherwise leak into this output.
  ucnv_resetToUnicode(utf8ToUnicodeConverter);
  const char* src = bytes.data();
  UChar* dst = out.data();
  UErrorCode err = U_ZERO_ERROR;
  // The `true` marks the end of the input: a sequence cut off there is reported as an error, not
  // held back for a next call.
  ucnv_toUnicode(utf8ToUnicodeConverter, &dst, out.data() + out.size(), &src, src + bytes.size(), nullptr, true,
                 &err);
  // ICU moves `dst` past the last unit stored, also when it fails: "abcd" into three units gives 3
  // here and U_BUFFER_OVERFLOW_ERROR as the result.
  if (written) *written = static_cast<std::size_t>(dst - out.data());
  return statusOf(err);
}

int convertUnicodeToUTF8(std::u16string_view units, std::span<char> out, std::size_t* written) {
  if (written) *written = 0;
  if (!initUnicodeConverters()) return static_cast<int>(U_INVALID_STATE_ERROR);
  ucnv_resetFromUnicode(unicodeToUtf8Converter);
  const UChar* src = units.data();
  char* dst = out.data();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_fromUnicode(unicodeToUtf8Converter, &dst, out.data() + out.size(), &src, src + units.size(), nullptr, true,
                   &err);
  if (written) *written = static_cast<std::size_t>(dst - out.data());
  return statusOf(err);
}

int convertEncodingToUnicode(std::string_view bytes, StringEncoding source, std::span<char16_t> out,
                             std::size_t* written) {
  if (written) *written = 0;
  TextDecoder decoder(source);
  if (!decoder.valid()) return 0;
  // Decoding goes into a string of its own first, so bytes that fail to decode leave `out`
  // untouched and `written` at 0.
  std::u16string text;
  if (!decoder.decode(bytes, text, true)) return 0;
  const std::size_t n = std::min(text.size(), out.size());
  std::copy_n(text.data(), n, out.data());
  if (written) *written = n;
  return n == text.size() ? 1 : 0;
}

bool isAsciiString(std::string_view bytes) {
  // A high bit set in one byte survives the OR: 0x41 | 0xC3 is 0xC3, not below 0x80. With no bytes
  // `any` stays 0, which gives true.
  unsigned char any = 0;
  for (char b : bytes) any |= static_cast<unsigned char>(b);
  return any < 0x80;
}

}  // namespace quillora
