#include "host/platform/utf.h"

#include "host/platform/memory.h"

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

// The allowed range of the byte after a lead byte: it rules out overlong
// forms, surrogates and values above U+10FFFF.
inline bool secondByteFits(unsigned char lead, unsigned char c1) {
  if ((c1 & 0xC0) != 0x80) return false;
  switch (lead) {
    case 0xE0: return c1 >= 0xA0;
    case 0xED: return c1 <= 0x9F;
    case 0xF0: return c1 >= 0x90;
    case 0xF4: return c1 <= 0x8F;
    default: return true;
  }
}

constexpr int kInvalid = 0, kIncomplete = -1;

// Decodes the non-ASCII sequence at s[i]; returns its length, kInvalid or
// kIncomplete (a valid start cut off by the end of the input).
inline int decodeSequence(const unsigned char* s, std::size_t i, std::size_t n, std::uint32_t& cp) {
  unsigned char b = s[i];
  int len = sequenceLength(b);
  if (len == 0) return kInvalid;
  std::size_t have = n - i;
  if (have >= 2 && !secondByteFits(b, s[i + 1])) return kInvalid;
  for (int k = 2; k < len && static_cast<std::size_t>(k) < have; ++k)
    if ((s[i + k] & 0xC0) != 0x80) return kInvalid;
  if (have < static_cast<std::size_t>(len)) return kIncomplete;
  switch (len) {
    case 2: cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu); break;
    case 3: cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu); break;
    default:
      cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
  }
  return len;
}

inline std::size_t skipAscii(const unsigned char* s, std::size_t i, std::size_t n) {
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (w & kHighBits8) break;
    i += 8;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

}  // namespace

namespace {

// Decodes into raw storage with room for in.size() units; `d` ends past the
// last unit written.
Utf8Result decodeInto(std::string_view in, char16_t*& d, bool final) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      // ASCII, eight bytes a step while it runs on.
      *d++ = b;
      ++i;
      while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & kHighBits8) break;
        for (int k = 0; k < 8; ++k) d[k] = s[i + k];
        d += 8;
        i += 8;
      }
      continue;
    }
    // The two- and three-byte forms of most scripts, inline.
    if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    if (b >= 0xE1 && b < 0xF0 && b != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      *d++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    std::uint32_t cp = 0;
    int len = decodeSequence(s, i, n, cp);
    if (len == kInvalid) return {Utf8Status::Invalid, i};
    if (len == kIncomplete) return {final ? Utf8Status::Invalid : Utf8Status::Incomplete, i};
    if (cp < 0x10000) {
      *d++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i += static_cast<std::size_t>(len);
  }
  return {Utf8Status::Ok, n};
}

}  // namespace

Utf8Result decodeUtf8(std::string_view in, std::u16string& out, bool final) {
  // Slices through a small buffer that stays in cache, appended to reserved
  // room: resizing the whole output first would zero-fill it, one more pass
  // over memory than the text needs (bench/foundation_bench.cc).
  constexpr std::size_t kSlice = 1 << 15;
  char16_t buffer[kSlice];
  std::size_t base = out.size();
  out.reserve(base + in.size());
  adviseHugePages(out.data() + base, (out.capacity() - base) * sizeof(char16_t));
  std::size_t done = 0;
  while (done < in.size()) {
    std::size_t take = std::min(kSlice, in.size() - done);
    bool atEnd = done + take == in.size();
    char16_t* d = buffer;
    Utf8Result r = decodeInto(in.substr(done, take), d, atEnd && final);
    out.append(buffer, static_cast<std::size_t>(d - buffer));
    if (r.status == Utf8Status::Invalid || (r.status == Utf8Status::Incomplete && atEnd))
      return {r.status, done + r.position};
    // A sequence cut by the slice edge starts the next slice. It lies in the
    // last three bytes of a full slice, so the walk always moves on.
    done += r.status == Utf8Status::Incomplete ? r.position : take;
  }
  return {Utf8Status::Ok, in.size()};
}

Utf8Result validateUtf8(std::string_view in) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      i = skipAscii(s, i, n);
      continue;
    }
    if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    if (b >= 0xE1 && b < 0xF0 && b != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    std::uint32_t cp = 0;
    int len = decodeSequence(s, i, n, cp);
    if (len <= 0) return {Utf8Status::Invalid, i};
    i += static_cast<std::size_t>(len);
  }
  return {Utf8Status::Ok, n};
}

namespace {

// Encodes into raw storage with room for three bytes per unit; returns the
// end of what was written.
char* encodeInto(std::u16string_view in, char* d) {
  const char16_t* s = in.data();
  const std::size_t n = in.size();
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
  return d;
}

}  // namespace

void appendUtf8(std::u16string_view in, std::string& out) {
  // Through a buffer in cache, for the reason decodeUtf8 gives.
  constexpr std::size_t kSlice = 1 << 14;
  char buffer[kSlice * 3 + 3];
  for (std::size_t i = 0; i < in.size();) {
    std::size_t n = std::min(kSlice, in.size() - i);
    char16_t last = in[i + n - 1];
    if (i + n < in.size() && last >= 0xD800 && last <= 0xDBFF) ++n;  // keep a pair whole
    char* end = encodeInto(in.substr(i, n), buffer);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    i += n;
  }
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
  Utf8Result r = validateUtf8(in);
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
