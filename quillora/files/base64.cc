// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "quillora/files/detail/base64.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace base64_internal {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Digit value of each unit below 256; everything else, "=" included, is 0.
constexpr std::array<std::uint8_t, 256> makeDigits() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned v = 0; v < 64; ++v) t[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::uint8_t>(v);
  return t;
}
constexpr std::array<std::uint8_t, 256> kDigits = makeDigits();

// Units above 255 are outside the alphabet; the select compiles to a
// conditional move, not a branch.
inline std::uint32_t digit(char16_t u) { return u < 256 ? kDigits[u] : 0u; }

inline std::uint32_t group(const char16_t* in) {
  return digit(in[0]) << 18 | digit(in[1]) << 12 | digit(in[2]) << 6 | digit(in[3]);
}

// The last, short group: missing units count as 0.
inline std::uint32_t lastGroup(const char16_t* in, std::size_t left) {
  char16_t units[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < left; ++k) units[k] = in[k];
  return group(units);
}

// The two characters of every 12 bits, as the units of one 32-bit store:
// half the lookups and stores of a table of single characters.
struct PairTable {
  std::uint32_t pairs[4096];
};
constexpr PairTable makePairs() {
  PairTable t{};
  for (unsigned v = 0; v < 4096; ++v) {
    const std::uint32_t first = static_cast<unsigned char>(kAlphabet[v >> 6]);
    const std::uint32_t second = static_cast<unsigned char>(kAlphabet[v & 63]);
    t.pairs[v] = std::endian::native == std::endian::little ? first | second << 16 : first << 16 | second;
  }
  return t;
}
constexpr PairTable kPairs = makePairs();

inline void putGroup(std::uint32_t v, char16_t* out) {
  std::memcpy(out, &kPairs.pairs[v >> 12], 4);
  std::memcpy(out + 2, &kPairs.pairs[v & 0xFFF], 4);
}

}  // namespace

void encodeScalar(const unsigned char* in, std::size_t n, char16_t* out) {
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3, out += 4)
    putGroup(static_cast<std::uint32_t>(in[i]) << 16 | static_cast<std::uint32_t>(in[i + 1]) << 8 | in[i + 2], out);
  if (i < n) {
    const std::uint32_t b1 = i + 1 < n ? in[i + 1] : 0u;
    putGroup(static_cast<std::uint32_t>(in[i]) << 16 | b1 << 8, out);
  }
}

void encodeWith(Kernel kernel, const unsigned char* in, std::size_t n, char16_t* out) {
  const std::size_t done = encodeBlocks(kernel, in, n, out);
  encodeScalar(in + done, n - done, out + done / 3 * 4);
}

std::size_t decodeDataScalar(const char16_t* in, std::size_t n, unsigned char* out) {
  unsigned char* const start = out;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, out += 3) {
    const std::uint32_t v = group(in + i);
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }
  if (i < n) {
    const std::uint32_t v = lastGroup(in + i, n - i);
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
    out += 3;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t decodeTextScalar(const char16_t* in, std::size_t n, unsigned char* out) {
  unsigned char* const start = out;
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint32_t v = i + 4 <= n ? group(in + i) : lastGroup(in + i, n - i);
    const auto b0 = static_cast<unsigned char>(v >> 16), b1 = static_cast<unsigned char>(v >> 8),
               b2 = static_cast<unsigned char>(v);
    if (b0 == 0 || b1 == 0 || b2 == 0) {  // the group holds the end
      if (b0 == 0) break;
      *out++ = b0;
      if (b1 == 0) break;
      *out++ = b1;
      break;
    }
    out[0] = b0;
    out[1] = b1;
    out[2] = b2;
    out += 3;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t decodeDataWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) {
  const std::size_t done = decodeBlocks(kernel, in, n, out, false);
  return done / 4 * 3 + decodeDataScalar(in + done, n - done, out + done / 4 * 3);
}

std::size_t decodeTextWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) {
  const std::size_t done = decodeBlocks(kernel, in, n, out, true);
  return done / 4 * 3 + decodeTextScalar(in + done, n - done, out + done / 4 * 3);
}

}  // namespace base64_internal

namespace {

constexpr StringEncoding kUtf8Encoding = 4;  // the platform's number for UTF-8

unsigned char* bytesOf(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Room for the decoded bytes of n units and the slack the vector stores need.
std::size_t decodedRoom(std::size_t n) { return (n + 3) / 4 * 3 + 32; }

}  // namespace

std::optional<std::u16string> encodeBase64Bytes(std::string_view bytes, char16_t pad) {
  if (bytes.empty()) return std::nullopt;
  const std::size_t n = bytes.size();
  std::u16string out;
  reserveLarge(out, (n + 2) / 3 * 4);
  out.resize((n + 2) / 3 * 4);
  base64_internal::encodeWith(base64_internal::bestKernel(), reinterpret_cast<const unsigned char*>(bytes.data()), n,
                              out.data());
  const std::size_t shortBy = n % 3 == 0 ? 0 : 3 - n % 3;  // characters past the input's last bits
  out.resize(out.size() - shortBy);
  if (pad != 0) out.append(shortBy, pad);
  return out;
}

std::optional<std::u16string> encodebase64(std::u16string_view text) {
  std::string bytes = utf8FromUtf16(text);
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
  size -= std::min(size, padding);
  if (size == 0) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

}  // namespace quillora
