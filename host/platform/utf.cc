#include "host/platform/utf.h"

#include <cstdint>
#include <cstring>

namespace quillora {

namespace {

constexpr std::uint64_t kHighBits8 = 0x8080808080808080ull;
constexpr std::uint64_t kNonAscii16 = 0xFF80FF80FF80FF80ull;

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
inline int sequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b < 0xC2) return 0;  // continuation bytes and the overlong leads C0, C1
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF5) return 4;
  return 0;
}

}  // namespace

Utf8Result decodeUtf8(std::string_view in, std::u16string& out, bool final) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  const std::size_t base = out.size();
  out.resize(base + n);  // UTF-16 never needs more units than UTF-8 has bytes
  char16_t* d = out.data() + base;
  std::size_t i = 0;
  auto finish = [&](Utf8Status status, std::size_t pos) {
    out.resize(static_cast<std::size_t>(d - out.data()));
    return Utf8Result{status, pos};
  };
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      if (w & kHighBits8) break;
      for (int k = 0; k < 8; ++k) d[k] = s[i + k];
      d += 8;
      i += 8;
    }
    if (i >= n) break;
    unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
      continue;
    }
    int len = sequenceLength(b);
    if (len == 0) return finish(Utf8Status::Invalid, i);
    if (i + len > n) {
      // Check the bytes that are there, so a truncated but already bad
      // sequence is reported as invalid rather than incomplete.
      for (std::size_t k = i + 1; k < n; ++k)
        if ((s[k] & 0xC0) != 0x80) return finish(Utf8Status::Invalid, i);
      if (len >= 3 && i + 1 < n) {
        unsigned char c1 = s[i + 1];
        if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 > 0x9F) || (b == 0xF0 && c1 < 0x90) ||
            (b == 0xF4 && c1 > 0x8F))
          return finish(Utf8Status::Invalid, i);
      }
      return finish(final ? Utf8Status::Invalid : Utf8Status::Incomplete, i);
    }
    unsigned char c1 = s[i + 1];
    if ((c1 & 0xC0) != 0x80) return finish(Utf8Status::Invalid, i);
    if (len == 2) {
      *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (c1 & 0x3F));
      i += 2;
      continue;
    }
    unsigned char c2 = s[i + 2];
    if ((c2 & 0xC0) != 0x80) return finish(Utf8Status::Invalid, i);
    if (len == 3) {
      if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 > 0x9F)) return finish(Utf8Status::Invalid, i);
      *d++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
      i += 3;
      continue;
    }
    unsigned char c3 = s[i + 3];
    if ((c3 & 0xC0) != 0x80 || (b == 0xF0 && c1 < 0x90) || (b == 0xF4 && c1 > 0x8F))
      return finish(Utf8Status::Invalid, i);
    std::uint32_t cp = ((b & 0x07u) << 18) | ((c1 & 0x3Fu) << 12) | ((c2 & 0x3Fu) << 6) | (c3 & 0x3Fu);
    cp -= 0x10000;
    *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    i += 4;
  }
  return finish(Utf8Status::Ok, n);
}

void appendUtf8(std::u16string_view in, std::string& out) {
  const char16_t* s = in.data();
  const std::size_t n = in.size();
  const std::size_t base = out.size();
  out.resize(base + n * 3);  // at most three bytes per unit
  char* d = out.data() + base;
  std::size_t i = 0;
  while (i < n) {
    while (i + 4 <= n) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      if (w & kNonAscii16) break;
      d[0] = static_cast<char>(s[i]);
      d[1] = static_cast<char>(s[i + 1]);
      d[2] = static_cast<char>(s[i + 2]);
      d[3] = static_cast<char>(s[i + 3]);
      d += 4;
      i += 4;
    }
    if (i >= n) break;
    std::uint32_t c = s[i++];
    if (c < 0x80) {
      *d++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *d++ = static_cast<char>(0xC0 | (c >> 6));
      *d++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        std::uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00u);
        *d++ = static_cast<char>(0xF0 | (cp >> 18));
        *d++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *d++ = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        *d++ = static_cast<char>(0xEF);  // U+FFFD
        *d++ = static_cast<char>(0xBF);
        *d++ = static_cast<char>(0xBD);
      }
    } else {
      *d++ = static_cast<char>(0xE0 | (c >> 12));
      *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

std::string utf8FromUtf16(std::u16string_view in) {
  std::string out;
  appendUtf8(in, out);
  return out;
}

std::u16string utf16FromUtf8(std::string_view in) {
  std::u16string out;
  while (!in.empty()) {
    Utf8Result r = decodeUtf8(in, out, true);
    if (r.status == Utf8Status::Ok) break;
    out.push_back(u'\uFFFD');
    in.remove_prefix(r.position + 1);
  }
  return out;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view in) {
  std::u16string scratch;
  Utf8Result r = decodeUtf8(in, scratch);
  if (r.status == Utf8Status::Ok) return std::nullopt;
  return r.position;
}

bool isWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
    ++i;
  }
  return true;
}

}  // namespace quillora
