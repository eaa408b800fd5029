// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/base64.h"

#include <algorithm>
#include <span>

#include "quillora/platform/base/base64.h"
#include "quillora/platform/base/detail/base64.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Encodes bytes or text to Base64 and decodes it back, handing the digit work to the platform
// codec. Both encoders end in encodeBase64Bytes and differ in the pad and in what they cut off
// first. The two decoders share the buffer sizing but not the end rule: text stops at a zero byte,
// data keeps zero bytes and drops padding.
constexpr StringEncoding kUtf8Encoding = 4;  // the platform's number for UTF-8

unsigned char* bytesOf(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Room for the decoded bytes of n units and the slack the vector stores need.
std::size_t decodedRoom(std::size_t n) { return base64DecodedRoom(n) + 32; }

}  // namespace

std::optional<std::u16string> encodeBase64Bytes(std::string_view bytes, char16_t pad) {
  if (bytes.empty()) return std::nullopt;
  std::u16string out;
  const std::size_t length = base64EncodedLength(bytes.size(), pad != 0);
  reserveLarge(out, length);
  // The span below covers size, not capacity, so the string must have its full length before
  // encoding.
  out.resize(length);
  (void)encodeBase64(bytes, std::span<char16_t>(out), pad);
  return out;
}

std::optional<std::u16string> encodebase64(std::u16string_view text) {
  std::string bytes = utf8FromUtf16(text);
  // find gives npos when there is no zero byte, and min then keeps the whole length.
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  return encodeBase64Bytes(bytes, 0);
}

std::optional<std::u16string> encodedBase64Data(std::string_view data) { return encodeBase64Bytes(data, u'='); }

std::optional<std::u16string> decodebase64(std::u16string_view text) {
  return decodebase64UsingEncoding(text, kUtf8Encoding);
}

std::optional<std::u16string> decodebase64UsingEncoding(std::u16string_view text, StringEncoding encoding) {
  if (text.empty()) return std::u16string();
  std::string bytes(decodedRoom(text.size()), '\0');
  // Padding needs no step here: "YQ==" decodes to 'a', 0, 0, and the first zero ends the text.
  bytes.resize(
      base64_internal::decodeTextWith(base64_internal::bestKernel(), text.data(), text.size(), bytesOf(bytes)));
  if (bytes.empty()) return std::nullopt;
  if (encoding == kUtf8Encoding) {
    std::u16string out;
    if (decodeUtf8(bytes, out).status != Utf8Status::Ok) return std::nullopt;
    return out;
  }
  return initWithData(bytes, encoding);
}

std::optional<Data> decodedBase64Data(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  Data bytes(decodedRoom(text.size()), '\0');
  std::size_t size =
      base64_internal::decodeDataWith(base64_internal::bestKernel(), text.data(), text.size(), bytesOf(bytes));
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == u'=') ++padding;
  // "YQ==" gives three bytes less two, so one stays. The min keeps the unsigned size from
  // wrapping: "====" gives three bytes but four pads, which leaves none.
  size -= std::min(size, padding);
  if (size == 0) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

}  // namespace quillora
