// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf.h"

#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/detail/utf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

}  // namespace

// The one scalar walk under decoding and validation. The sink takes what is
// decoded; validation passes one that keeps nothing, so both read the bytes
// by the same rules.
struct UnitSink {
  char16_t*& d;
  void ascii8(const unsigned char* p) {
    for (int k = 0; k < 8; ++k) d[k] = p[k];
    d += 8;
  }
  void unit(std::uint32_t u) { *d++ = static_cast<char16_t>(u); }
};

struct NoSink {
  void ascii8(const unsigned char*) {}
  void unit(std::uint32_t) {}
};

template <class Sink>
Utf8Result walkUtf8(std::string_view in, bool final, Sink sink) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      // ASCII, eight bytes a step while it runs on.
      sink.unit(b);
      ++i;
      while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & kHighBits8) break;
        sink.ascii8(s + i);
        i += 8;
      }
      continue;
    }
    // The two- and three-byte forms of most scripts, inline.
    if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      sink.unit(((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
      i += 2;
      continue;
    }
    if (b >= 0xE1 && b < 0xF0 && b != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      sink.unit(((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu));
      i += 3;
      continue;
    }
    std::uint32_t cp = 0;
    int len = decodeSequence(s, i, n, cp);
    if (len == kInvalid) return {Utf8Status::Invalid, i};
    if (len == kIncomplete) return {final ? Utf8Status::Invalid : Utf8Status::Incomplete, i};
    if (cp < 0x10000) {
      sink.unit(cp);
    } else {
      cp -= 0x10000;
      sink.unit(0xD800 + (cp >> 10));
      sink.unit(0xDC00 + (cp & 0x3FF));
    }
    i += static_cast<std::size_t>(len);
  }
  return {Utf8Status::Ok, n};
}

namespace utf_internal {

Utf8Result decodeUtf8Scalar(std::string_view in, char16_t*& d, bool final) {
  return walkUtf8(in, final, UnitSink{d});
}

}  // namespace utf_internal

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
    const Utf16Written r = decodeUtf8(in.substr(done, take), buffer, atEnd && final);
    out.append(buffer, r.written);
    if (r.status == Utf8Status::Invalid || (r.status == Utf8Status::Incomplete && atEnd))
      return {r.status, done + r.position};
    // A sequence cut by the slice edge starts the next slice. It lies in the
    // last three bytes of a full slice, so the walk always moves on.
    done += r.status == Utf8Status::Incomplete ? r.position : take;
  }
  return {Utf8Status::Ok, in.size()};
}

Utf16Written decodeUtf8(std::string_view in, std::span<char16_t> out, bool final) noexcept {
  if (out.size() >= in.size()) {  // room for every unit: straight into `out`
    char16_t* d = out.data();
    const Utf8Result r = utf_internal::decodeUtf8Fast(in, d, final);
    return {r.status, r.position, static_cast<std::size_t>(d - out.data())};
  }
  // Less room than bytes: whole pieces straight in while they surely fit,
  // the rest through a small buffer, taken while its units fit.
  constexpr std::size_t kPiece = 1024;
  char16_t buffer[kPiece];
  std::size_t done = 0, written = 0;
  while (done < in.size()) {
    const std::size_t take = std::min(kPiece, in.size() - done);
    const bool atEnd = done + take == in.size();
    const bool direct = out.size() - written >= take;
    char16_t* const start = direct ? out.data() + written : buffer;
    char16_t* d = start;
    const Utf8Result r = utf_internal::decodeUtf8Fast(in.substr(done, take), d, atEnd && final);
    std::size_t units = static_cast<std::size_t>(d - start);
    if (!direct) {
      const std::size_t room = out.size() - written;
      if (units > room) {
        std::size_t fit = room;
        if (fit > 0 && buffer[fit - 1] >= 0xD800 && buffer[fit - 1] <= 0xDBFF) --fit;  // no pair cut
        std::copy(buffer, buffer + fit, out.data() + written);
        // Strict decoding maps sequences to units one to one, so the bytes
        // of what fits are its UTF-8 length.
        const std::size_t taken = utf_internal::utf8LengthScalar(std::u16string_view(buffer, fit));
        return {Utf8Status::OutputTooSmall, done + taken, written + fit};
      }
      std::copy(buffer, buffer + units, out.data() + written);
    }
    written += units;
    if (r.status == Utf8Status::Invalid || (r.status == Utf8Status::Incomplete && atEnd))
      return {r.status, done + r.position, written};
    done += r.status == Utf8Status::Incomplete ? r.position : take;
  }
  return {Utf8Status::Ok, in.size(), written};
}

Utf8Result validateUtf8(std::string_view in) noexcept { return utf_internal::validateUtf8Fast(in); }

Utf8Result utf_internal::validateUtf8Scalar(std::string_view in) { return walkUtf8(in, true, NoSink{}); }

char* utf_internal::encodeUtf8Scalar(std::u16string_view in, char* d) {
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

std::size_t utf_internal::utf8LengthScalar(std::u16string_view in) {
  // 1, 2 or 3 bytes by value; a surrogate counts 3 (a lone one becomes the
  // three bytes of U+FFFD), and a pair's 3 + 3 is corrected to 4. Branch-free
  // so that the compiler vectorises it.
  const char16_t* s = in.data();
  const std::size_t n = in.size();
  std::size_t total = n;
  // 32-bit sums over blocks keep the vector lanes narrow.
  constexpr std::size_t kBlock = 1 << 16;
  for (std::size_t b = 0; b + 1 < n; b += kBlock) {
    const std::size_t end = std::min(b + kBlock, n - 1);
    std::uint32_t extra = 0;
    for (std::size_t i = b; i < end; ++i) {
      const std::uint32_t c = s[i], next = s[i + 1];
      const std::uint32_t pair = ((c & 0xFC00u) == 0xD800u) & ((next & 0xFC00u) == 0xDC00u);
      extra += (c >= 0x80u) + (c >= 0x800u) - 2 * pair;
    }
    total += extra;
  }
  if (n) total += (s[n - 1] >= 0x80u) + (s[n - 1] >= 0x800u);
  return total;
}

std::size_t utf8Length(std::u16string_view in) noexcept { return utf_internal::utf8LengthFast(in); }

namespace {

// Writes exactly utf8Length(in) bytes at `d`. The vector kernels store up to
// 28 bytes ahead of their position and stop 16 units before the end of what
// they are given; 32 more units, encoded exactly by the scalar code, keep
// every store inside the result.
void writeUtf8(std::u16string_view in, char* d) {
  constexpr std::size_t kSlack = 32;
  std::size_t bulk = in.size() > kSlack ? in.size() - kSlack : 0;
  if (bulk && in[bulk - 1] >= 0xD800 && in[bulk - 1] <= 0xDBFF) --bulk;  // keep a pair whole
  d = utf_internal::encodeUtf8Fast(in.substr(0, bulk), d);
  utf_internal::encodeUtf8Scalar(in.substr(bulk), d);
}

}  // namespace

std::optional<std::size_t> encodeUtf8(std::u16string_view in, std::span<char> out) noexcept {
  const std::size_t length = utf8Length(in);
  if (out.size() < length) return std::nullopt;
  writeUtf8(in, out.data());
  return length;
}

void appendUtf8(std::u16string_view in, std::string& out) {
  // Sized exactly first, so the result is allocated once and never copied
  // while it grows (bench/utf8_encode_bench.cc: this beats u_strToUTF8).
  const std::size_t start = out.size();
  out.resize(start + utf8Length(in));
  writeUtf8(in, out.data() + start);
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

std::optional<std::size_t> firstInvalidUtf8(std::string_view in) noexcept {
  Utf8Result r = validateUtf8(in);
  if (r.status == Utf8Status::Ok) return std::nullopt;
  return r.position;
}

bool isWellFormedUtf16(std::u16string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
    ++i;
  }
  return true;
}

}  // namespace quillora

// ---------------------------------------------------------------------------
// Vector paths (SSE4.1 and AVX2, chosen at run time so the build stays
// portable).
//
// Decoding looks at 16 (SSE4.1) or 32 (AVX2) bytes at a time. A block of
// sequences of any length is checked with bit masks (every continuation byte
// is one its lead asks for; no C0/C1, no E0 or F0 overlong, no ED surrogate,
// nothing above F4 8F) and decoded by computing, at every byte, the unit a
// sequence starting there would give, then gathering the lanes that hold one
// with a table shuffle; a four-byte form puts its low surrogate in the lane
// of its second byte. Validation runs the same checks without the decoding.
// Anything the masks reject goes to the scalar code for a short window, so
// errors and their offsets come from the reference itself. Loads never pass
// the end of the input: the last bytes go to the scalar code.
//
// Encoding takes blocks of eight units below U+0800 or in the BMP outside
// the surrogates (sixteen for ASCII); a block holding a surrogate hands the
// units up to it, and its partner, to the scalar code.

#if defined(__x86_64__) || defined(__i386__)

namespace quillora::utf_internal {
namespace {

// shuffle[m] moves the 16-bit lanes whose bit is set in m to the front.
struct CompactTable {
  alignas(16) unsigned char shuffle[256][16];
};

constexpr CompactTable makeCompactTable() {
  CompactTable t{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (!(m & (1 << lane))) continue;
      t.shuffle[m][2 * k] = static_cast<unsigned char>(2 * lane);
      t.shuffle[m][2 * k + 1] = static_cast<unsigned char>(2 * lane + 1);
      ++k;
    }
    for (; k < 8; ++k) t.shuffle[m][2 * k] = t.shuffle[m][2 * k + 1] = 0x80;
  }
  return t;
}

constexpr CompactTable kCompact = makeCompactTable();

// For four code points held in 32-bit lanes as their UTF-8 bytes (lead in the
// low byte): bit k of the key says lane k is two bytes or more, bit k+4 says
// it is three. shuffle packs the bytes, length counts them.
struct EncodeTable {
  alignas(16) unsigned char shuffle[256][16];
  unsigned char length[256];
};

constexpr EncodeTable makeEncodeTable() {
  EncodeTable t{};
  for (int key = 0; key < 256; ++key) {
    int pos = 0;
    for (int lane = 0; lane < 4; ++lane) {
      int len = 1 + ((key >> lane) & 1) + ((key >> (lane + 4)) & 1);
      for (int j = 0; j < len; ++j) t.shuffle[key][pos++] = static_cast<unsigned char>(4 * lane + j);
    }
    t.length[key] = static_cast<unsigned char>(pos);
    for (; pos < 16; ++pos) t.shuffle[key][pos] = 0x80;
  }
  return t;
}

constexpr EncodeTable kEncode = makeEncodeTable();

// For eight units below U+0800 held in 16-bit lanes as their UTF-8 bytes
// (lead in the low byte): bit k of the key says lane k is two bytes.
struct TwoByteTable {
  alignas(16) unsigned char shuffle[256][16];
};

constexpr TwoByteTable makeTwoByteTable() {
  TwoByteTable t{};
  for (int key = 0; key < 256; ++key) {
    int pos = 0;
    for (int lane = 0; lane < 8; ++lane) {
      t.shuffle[key][pos++] = static_cast<unsigned char>(2 * lane);
      if ((key >> lane) & 1) t.shuffle[key][pos++] = static_cast<unsigned char>(2 * lane + 1);
    }
    for (; pos < 16; ++pos) t.shuffle[key][pos] = 0x80;
  }
  return t;
}

constexpr TwoByteTable kTwoByte = makeTwoByteTable();

#define QUILLORA_SSE41 __attribute__((target("sse4.1,popcnt")))

// What a 16-byte block at s holds, from its masks. s must have 18 readable
// bytes: a sequence led in the block may end in the two after it. A four-byte
// sequence gives its high surrogate the lead's lane and its low surrogate the
// next one, so its lead may sit at byte 14 at the latest.
struct BlockShape {
  unsigned keep;     // bit per lane that holds a unit
  unsigned advance;  // bytes the block's sequences cover
};

QUILLORA_SSE41 __attribute__((always_inline)) inline bool shapeBlock(__m128i b0, __m128i b1, __m128i b2, unsigned hi, BlockShape& shape) {
  // Signed compares: 80..BF are -128..-65, E0 is -32, F0 is -16, F4 is -12.
  const unsigned cont = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(b0, _mm_set1_epi8(-64))));
  const unsigned contAfter = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(b2, _mm_set1_epi8(-64))));
  const unsigned cont18 = cont | ((contAfter >> 14) << 16);
  const unsigned geE0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(b0, _mm_set1_epi8(-33)))) & hi;
  const unsigned geF0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(b0, _mm_set1_epi8(-17)))) & hi;
  const unsigned region = geF0 & 0x8000 ? 0x7FFF : 0xFFFF;
  const unsigned lead = hi & ~cont & region;
  const unsigned lead3 = geE0 & region;  // three bytes or more
  const unsigned lead4 = geF0 & region;
  const unsigned need = (lead << 1) | (lead3 << 2) | (lead4 << 3);  // bytes that must be continuations
  const unsigned c0c1 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(b0, _mm_set1_epi8(-62)))) & ~cont;
  const auto leadIs = [&](int byte) { return _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(byte))); };
  const __m128i badSecond = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(leadIs(0xE0), _mm_cmplt_epi8(b1, _mm_set1_epi8(-96))),    // E0 80..9F overlong
                   _mm_and_si128(leadIs(0xED), _mm_cmpgt_epi8(b1, _mm_set1_epi8(-97)))),   // ED A0..BF surrogate
      _mm_or_si128(_mm_and_si128(leadIs(0xF0), _mm_cmplt_epi8(b1, _mm_set1_epi8(-112))),   // F0 80..8F overlong
                   _mm_and_si128(leadIs(0xF4), _mm_cmpgt_epi8(b1, _mm_set1_epi8(-113)))));  // F4 90.. too big
  const unsigned aboveF4 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(b0, _mm_set1_epi8(-12)))) & hi;
  const unsigned bad = c0c1 | aboveF4 | static_cast<unsigned>(_mm_movemask_epi8(badSecond));
  if (((cont ^ need) & region) | (need & ~region & ~cont18) | (bad & region)) return false;
  shape.keep = (~cont & region) | (lead4 << 1);
  shape.advance = region == 0xFFFF ? 16 + static_cast<unsigned>(__builtin_popcount(need >> 16)) : 15;
  return true;
}

QUILLORA_SSE41 __attribute__((always_inline)) inline __m128i upper(__m128i v) { return _mm_cvtepu8_epi16(_mm_srli_si128(v, 8)); }

// The units of sequences starting at the eight bytes of v0 (v1, v2: the bytes
// one and two further on; prev: the byte before), as 16-bit lanes. A lane
// after a four-byte lead gets the low surrogate.
QUILLORA_SSE41 __attribute__((always_inline)) inline __m128i codeUnits(__m128i v0, __m128i v1, __m128i v2, __m128i prev) {
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i c1 = _mm_and_si128(v1, low6);
  const __m128i c2 = _mm_and_si128(v2, low6);
  const __m128i cp2 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v0, _mm_set1_epi16(0x1F)), 6), c1);
  const __m128i cp3 = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(v0, 12), _mm_slli_epi16(c1, 6)), c2);
  const __m128i high = _mm_add_epi16(
      _mm_set1_epi16(static_cast<short>(0xD7C0)),
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(v0, _mm_set1_epi16(7)), 8), _mm_slli_epi16(c1, 2)),
                   _mm_and_si128(_mm_srli_epi16(v2, 4), _mm_set1_epi16(3))));
  const __m128i low = _mm_or_si128(_mm_set1_epi16(static_cast<short>(0xDC00)),
                                   _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v1, _mm_set1_epi16(0x0F)), 6), c2));
  const __m128i gtEF = _mm_set1_epi16(0xEF);
  __m128i u = _mm_blendv_epi8(v0, cp2, _mm_cmpgt_epi16(v0, _mm_set1_epi16(0xBF)));
  u = _mm_blendv_epi8(u, cp3, _mm_cmpgt_epi16(v0, _mm_set1_epi16(0xDF)));
  u = _mm_blendv_epi8(u, high, _mm_cmpgt_epi16(v0, gtEF));
  return _mm_blendv_epi8(u, low, _mm_cmpgt_epi16(prev, gtEF));
}

QUILLORA_SSE41 __attribute__((always_inline)) inline char16_t* storeKept(char16_t* d, __m128i cp, unsigned keep) {
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.shuffle[keep]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(cp, shuffle));
  return d + __builtin_popcount(keep);
}

// Runs the scalar decoder over the next `window` bytes (fewer at the end).
// False when it met an invalid sequence; `r` then holds its offset.
inline bool scalarWindow(std::string_view in, std::size_t& i, std::size_t window, char16_t*& d, Utf8Result& r) {
  std::string_view part = in.substr(i, window);
  Utf8Result w = decodeUtf8Scalar(part, d, false);
  if (w.status == Utf8Status::Invalid) {
    r = {Utf8Status::Invalid, i + w.position};
    return false;
  }
  i += w.status == Utf8Status::Ok ? part.size() : w.position;
  return true;
}

QUILLORA_SSE41 Utf8Result decodeSse41(std::string_view in, char16_t*& dOut, bool final) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  char16_t* d = dOut;
  std::size_t i = 0;
  Utf8Result r{Utf8Status::Ok, n};
  while (i + 18 <= n) {
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const auto hi = static_cast<unsigned>(_mm_movemask_epi8(b0));
    if (hi == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_cvtepu8_epi16(b0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_cvtepu8_epi16(_mm_srli_si128(b0, 8)));
      d += 16;
      i += 16;
      continue;
    }
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 2));
    BlockShape shape;
    if (!shapeBlock(b0, b1, b2, hi, shape)) {
      if (!scalarWindow(in, i, 16, d, r)) break;
      continue;
    }
    // The block starts a sequence, so lane 0 never follows a four-byte lead.
    const __m128i prev = _mm_slli_si128(b0, 1);
    const __m128i lo = codeUnits(_mm_cvtepu8_epi16(b0), _mm_cvtepu8_epi16(b1), _mm_cvtepu8_epi16(b2), _mm_cvtepu8_epi16(prev));
    const __m128i up = codeUnits(upper(b0), upper(b1), upper(b2), upper(prev));
    d = storeKept(d, lo, shape.keep & 0xFF);
    d = storeKept(d, up, shape.keep >> 8);
    i += shape.advance;
  }
  if (r.status == Utf8Status::Ok) {
    r = decodeUtf8Scalar(in.substr(i), d, final);
    r.position += i;
  }
  dOut = d;
  return r;
}

QUILLORA_SSE41 Utf8Result validateSse41(std::string_view in) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  char16_t scratch[16];
  Utf8Result r{Utf8Status::Ok, n};
  while (i + 18 <= n) {
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const auto hi = static_cast<unsigned>(_mm_movemask_epi8(b0));
    if (hi == 0) {
      i += 16;
      continue;
    }
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 2));
    BlockShape shape;
    if (shapeBlock(b0, b1, b2, hi, shape)) {
      i += shape.advance;
      continue;
    }
    char16_t* d = scratch;
    if (!scalarWindow(in, i, 16, d, r)) break;
  }
  if (r.status == Utf8Status::Ok) {
    r = validateUtf8Scalar(in.substr(i));
    r.position += i;
  }
  return r;
}

// The UTF-8 bytes of four units in 32-bit lanes (none a surrogate), packed.
QUILLORA_SSE41 __attribute__((always_inline)) inline char* encodeFour(__m128i c, char* d) {
  const __m128i low6 = _mm_set1_epi32(0x3F);
  const __m128i mark = _mm_set1_epi32(0x80);
  const __m128i tail = _mm_or_si128(_mm_and_si128(c, low6), mark);                            // last byte
  const __m128i mid = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 6), low6), mark);          // middle byte
  const __m128i two = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 6), _mm_set1_epi32(0xC0)), _mm_slli_epi32(tail, 8));
  const __m128i three = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 12), _mm_set1_epi32(0xE0)),
                                     _mm_or_si128(_mm_slli_epi32(mid, 8), _mm_slli_epi32(tail, 16)));
  const __m128i ge80 = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7F));
  const __m128i ge800 = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7FF));
  const __m128i lanes = _mm_blendv_epi8(_mm_blendv_epi8(c, two, ge80), three, ge800);
  const unsigned key = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(ge80))) |
                       (static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(ge800))) << 4);
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kEncode.shuffle[key]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(lanes, shuffle));
  return d + kEncode.length[key];
}

// Eight units below U+0800 (Latin, Greek, Cyrillic, Hebrew, Arabic), in
// 16-bit lanes: twice the units of encodeFour a step, the common case of
// alphabetic text beyond ASCII.
QUILLORA_SSE41 __attribute__((always_inline)) inline char* encodeEightBelow800(__m128i c, char* d) {
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(c, 6), _mm_set1_epi16(0xC0));
  const __m128i tail = _mm_or_si128(_mm_and_si128(c, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
  const __m128i two = _mm_or_si128(lead, _mm_slli_epi16(tail, 8));
  const __m128i ge80 = _mm_cmpgt_epi16(c, _mm_set1_epi16(0x7F));
  const __m128i lanes = _mm_blendv_epi8(c, two, ge80);
  const auto key = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ge80, _mm_setzero_si128())));
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kTwoByte.shuffle[key]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(lanes, shuffle));
  return d + 8 + __builtin_popcount(key);
}

// A block of eight with a surrogate goes to the scalar code whole: text with
// one surrogate mostly has many (emoji, historic scripts), and restarting the
// vector loop after every pair cost more than it saved
// (bench/utf8_encode_bench.cc). A pair across the block's end is taken
// whole. Needs one unit after the eight.
inline char* encodeThroughSurrogate(std::u16string_view in, std::size_t& i, char* d) {
  const bool pairAcross = in[i + 7] >= 0xD800 && in[i + 7] <= 0xDBFF && in[i + 8] >= 0xDC00 && in[i + 8] <= 0xDFFF;
  const std::size_t take = pairAcross ? 9 : 8;
  d = encodeUtf8Scalar(in.substr(i, take), d);
  i += take;
  return d;
}

// Stores of up to 16 bytes land inside the three bytes per unit the caller
// provides: the loop keeps 16 units ahead, so 3 * 16 bytes of room.
QUILLORA_SSE41 char* encodeSse41(std::u16string_view in, char* d) {
  const char16_t* s = in.data();
  const std::size_t n = in.size();
  std::size_t i = 0;
  const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    if (_mm_testz_si128(_mm_or_si128(v, w), nonAscii)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, w));
      d += 16;
      i += 16;
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, surrogateBits), surrogate))) {
      d = encodeThroughSurrogate(in, i, d);
      continue;
    }
    if (_mm_testz_si128(v, nonAscii)) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
      d += 8;
      i += 8;
      continue;
    }
    if (_mm_testz_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)))) {
      d = encodeEightBelow800(v, d);
    } else {
      d = encodeFour(_mm_cvtepu16_epi32(v), d);
      d = encodeFour(_mm_cvtepu16_epi32(_mm_srli_si128(v, 8)), d);
    }
    i += 8;
  }
  return encodeUtf8Scalar(in.substr(i), d);
}

// The same on 32-byte blocks with AVX2; masks carry the two bytes after the
// block in bits 32 and 33. Lead bytes sit at 0..31, a four-byte one at 30 at
// the latest. s must have 34 readable bytes.
#define QUILLORA_AVX2 __attribute__((target("avx2,popcnt"), always_inline)) inline

QUILLORA_AVX2 unsigned bytesBelow(__m256i v, char limit) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(limit), v)));
}
QUILLORA_AVX2 unsigned bytesAbove(__m256i v, char limit) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(limit))));
}
QUILLORA_AVX2 __m256i bytesEqual(__m256i v, int byte) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(byte)));
}

QUILLORA_AVX2 bool shapeBlock32(const unsigned char* s, __m256i b0, unsigned hi, std::uint32_t& keep,
                                unsigned& advance) {
  const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 1));
  const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2));
  const std::uint64_t cont = bytesBelow(b0, -64);
  const std::uint64_t cont34 = cont | (static_cast<std::uint64_t>(bytesBelow(b2, -64) >> 30) << 32);
  const std::uint64_t geE0 = bytesAbove(b0, -33) & hi;
  const std::uint64_t geF0 = bytesAbove(b0, -17) & hi;
  const std::uint64_t region = geF0 & 0x80000000u ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  const std::uint64_t lead = hi & ~cont & region;
  const std::uint64_t lead4 = geF0 & region;
  const std::uint64_t need = (lead << 1) | ((geE0 & region) << 2) | (lead4 << 3);
  const __m256i badSecond = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(bytesEqual(b0, 0xE0), _mm256_cmpgt_epi8(_mm256_set1_epi8(-96), b1)),
                      _mm256_and_si256(bytesEqual(b0, 0xED), _mm256_cmpgt_epi8(b1, _mm256_set1_epi8(-97)))),
      _mm256_or_si256(_mm256_and_si256(bytesEqual(b0, 0xF0), _mm256_cmpgt_epi8(_mm256_set1_epi8(-112), b1)),
                      _mm256_and_si256(bytesEqual(b0, 0xF4), _mm256_cmpgt_epi8(b1, _mm256_set1_epi8(-113)))));
  const std::uint64_t bad = (bytesBelow(b0, -62) & ~cont) | (bytesAbove(b0, -12) & hi) |
                            static_cast<unsigned>(_mm256_movemask_epi8(badSecond));
  if (((cont ^ need) & region) | (need & ~region & ~cont34) | (bad & region)) return false;
  keep = static_cast<std::uint32_t>((~cont & region) | (lead4 << 1));
  advance = region == 0xFFFFFFFFu ? 32 + static_cast<unsigned>(__builtin_popcountll(need >> 32)) : 31;
  return true;
}

// codeUnits for sixteen bytes at once.
QUILLORA_AVX2 __m256i codeUnits16(__m256i v0, __m256i v1, __m256i v2, __m256i prev) {
  const __m256i low6 = _mm256_set1_epi16(0x3F);
  const __m256i c1 = _mm256_and_si256(v1, low6);
  const __m256i c2 = _mm256_and_si256(v2, low6);
  const __m256i cp2 = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v0, _mm256_set1_epi16(0x1F)), 6), c1);
  const __m256i cp3 = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(v0, 12), _mm256_slli_epi16(c1, 6)), c2);
  const __m256i high = _mm256_add_epi16(
      _mm256_set1_epi16(static_cast<short>(0xD7C0)),
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v0, _mm256_set1_epi16(7)), 8),
                                      _mm256_slli_epi16(c1, 2)),
                      _mm256_and_si256(_mm256_srli_epi16(v2, 4), _mm256_set1_epi16(3))));
  const __m256i low = _mm256_or_si256(
      _mm256_set1_epi16(static_cast<short>(0xDC00)),
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v1, _mm256_set1_epi16(0x0F)), 6), c2));
  const __m256i gtEF = _mm256_set1_epi16(0xEF);
  __m256i u = _mm256_blendv_epi8(v0, cp2, _mm256_cmpgt_epi16(v0, _mm256_set1_epi16(0xBF)));
  u = _mm256_blendv_epi8(u, cp3, _mm256_cmpgt_epi16(v0, _mm256_set1_epi16(0xDF)));
  u = _mm256_blendv_epi8(u, high, _mm256_cmpgt_epi16(v0, gtEF));
  return _mm256_blendv_epi8(u, low, _mm256_cmpgt_epi16(prev, gtEF));
}

QUILLORA_AVX2 char16_t* storeKept16(char16_t* d, __m256i units, unsigned keep) {
  const __m128i lo = _mm256_castsi256_si128(units), up = _mm256_extracti128_si256(units, 1);
  const unsigned keepLo = keep & 0xFF, keepUp = (keep >> 8) & 0xFF;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(lo, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.shuffle[keepLo]))));
  d += __builtin_popcount(keepLo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(up, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.shuffle[keepUp]))));
  return d + __builtin_popcount(keepUp);
}

QUILLORA_AVX2 __m256i widen(const unsigned char* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2,popcnt"))) Utf8Result decodeAvx2(std::string_view in, char16_t*& dOut, bool final) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  char16_t* d = dOut;
  std::size_t i = 0;
  Utf8Result r{Utf8Status::Ok, n};
  while (i + 34 <= n) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const auto hi = static_cast<unsigned>(_mm256_movemask_epi8(b0));
    if (hi == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), widen(s + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16), widen(s + i + 16));
      d += 32;
      i += 32;
      continue;
    }
    std::uint32_t keep;
    unsigned advance;
    if (!shapeBlock32(s + i, b0, hi, keep, advance)) {
      if (!scalarWindow(in, i, 16, d, r)) break;
      continue;
    }
    // The block starts a sequence, so byte 0 never follows a four-byte lead.
    const __m256i first = codeUnits16(widen(s + i), widen(s + i + 1), widen(s + i + 2),
                                      _mm256_cvtepu8_epi16(_mm_slli_si128(_mm256_castsi256_si128(b0), 1)));
    const __m256i second = codeUnits16(widen(s + i + 16), widen(s + i + 17), widen(s + i + 18), widen(s + i + 15));
    d = storeKept16(d, first, keep & 0xFFFF);
    d = storeKept16(d, second, keep >> 16);
    i += advance;
  }
  if (r.status == Utf8Status::Ok) {
    char16_t* e = d;
    r = decodeSse41(in.substr(i), e, final);
    d = e;
    r.position += i;
  }
  dOut = d;
  return r;
}

// Whether `in` is UTF-8, without saying where it is not: each byte is
// judged with the three before it through nibble lookups, 32 at a time with
// no branch on the data, several times faster than following sequences on
// text that mixes scripts. What each of the lookups flags, as bits:
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // a continuation after ASCII
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90..BF, F5.. 90..BF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr std::uint8_t kBit6 = 1 << 6;       // F5.. 80..8F, and F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // a continuation after a continuation

QUILLORA_AVX2 __m256i nibbleLookup(__m256i nibbles, const std::array<std::uint8_t, 16>& table) {
  const __m256i t = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
  return _mm256_shuffle_epi8(t, nibbles);
}

// The bytes `n` places before each of `input`'s, `previous` the block before.
template <int N>
QUILLORA_AVX2 __m256i before(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

QUILLORA_AVX2 __m256i utf8Faults(__m256i input, __m256i previous) {
  static constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
  static constexpr std::array<std::uint8_t, 16> kFirstHigh = {
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
      kTwoConts, kTwoConts, kTwoConts, kTwoConts,
      kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kBit6};
  static constexpr std::array<std::uint8_t, 16> kFirstLow = {
      kCarry | kOverlong3 | kOverlong2 | kBit6, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
      kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6,
      kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6,
      kCarry | kTooLarge | kBit6 | kSurrogate, kCarry | kTooLarge | kBit6, kCarry | kTooLarge | kBit6};
  static constexpr std::array<std::uint8_t, 16> kSecondHigh = {
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kBit6,
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
      kTooShort, kTooShort, kTooShort, kTooShort};
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i prev1 = before<1>(input, previous);
  const __m256i pair = _mm256_and_si256(
      _mm256_and_si256(nibbleLookup(_mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4), kFirstHigh),
                       nibbleLookup(_mm256_and_si256(prev1, low4), kFirstLow)),
      nibbleLookup(_mm256_and_si256(_mm256_srli_epi16(input, 4), low4), kSecondHigh));
  // Two continuations in a row are right exactly as the third or fourth
  // byte of a sequence.
  const __m256i third = _mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i expected = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(pair, expected);
}

struct Utf8Scan {
  __m256i faults, previous, open;  // open: where the last block left a sequence to end
};

QUILLORA_AVX2 void scanBlock(Utf8Scan& scan, __m256i input, __m256i ends) {
  if (_mm256_movemask_epi8(input) == 0) {
    scan.faults = _mm256_or_si256(scan.faults, scan.open);
    scan.open = _mm256_setzero_si256();
  } else {
    scan.faults = _mm256_or_si256(scan.faults, utf8Faults(input, scan.previous));
    scan.open = _mm256_subs_epu8(input, ends);
  }
  scan.previous = input;
}

__attribute__((target("avx2,popcnt"))) bool isUtf8Avx2(std::string_view in) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  // Non-zero after subtracting where a block's last bytes begin a sequence
  // that the block cannot end.
  const __m256i ends = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                        static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  Utf8Scan scan{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  __m256i& faults = scan.faults;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    scanBlock(scan, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), ends);
    // Leave early on a fault, a few blocks late, so that bad input costs
    // little more than the search for its place.
    if ((i & 1023) == 0 && !_mm256_testz_si256(faults, faults)) return false;
  }
  // The rest padded with zeros: a sequence cut short by the end then meets
  // an ASCII byte.
  alignas(32) unsigned char last[32] = {};
  if (n > i) std::memcpy(last, s + i, n - i);
  scanBlock(scan, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)), ends);
  return _mm256_testz_si256(faults, faults);
}

__attribute__((target("avx2,popcnt"))) Utf8Result validateAvx2(std::string_view in) {
  // Most input is valid: one quick pass says so, and only input that is not
  // is followed sequence by sequence to its first fault.
  if (isUtf8Avx2(in)) return {Utf8Status::Ok, in.size()};
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  char16_t scratch[16];
  Utf8Result r{Utf8Status::Ok, n};
  while (i + 34 <= n) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const auto hi = static_cast<unsigned>(_mm256_movemask_epi8(b0));
    if (hi == 0) {
      i += 32;
      continue;
    }
    std::uint32_t keep;
    unsigned advance;
    if (shapeBlock32(s + i, b0, hi, keep, advance)) {
      i += advance;
      continue;
    }
    char16_t* d = scratch;
    if (!scalarWindow(in, i, 16, d, r)) break;
  }
  if (r.status == Utf8Status::Ok) {
    r = validateSse41(in.substr(i));
    r.position += i;
  }
  return r;
}

// encodeFour on eight units at once: vpshufb works within each 128-bit half,
// so each half gets its own shuffle.
QUILLORA_AVX2 char* encodeEight(__m128i units, char* d) {
  const __m256i c = _mm256_cvtepu16_epi32(units);
  const __m256i low6 = _mm256_set1_epi32(0x3F);
  const __m256i mark = _mm256_set1_epi32(0x80);
  const __m256i tail = _mm256_or_si256(_mm256_and_si256(c, low6), mark);
  const __m256i mid = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(c, 6), low6), mark);
  const __m256i two = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 6), _mm256_set1_epi32(0xC0)),
                                      _mm256_slli_epi32(tail, 8));
  const __m256i three = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 12), _mm256_set1_epi32(0xE0)),
                                        _mm256_or_si256(_mm256_slli_epi32(mid, 8), _mm256_slli_epi32(tail, 16)));
  const __m256i ge80 = _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7F));
  const __m256i ge800 = _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7FF));
  const __m256i lanes = _mm256_blendv_epi8(_mm256_blendv_epi8(c, two, ge80), three, ge800);
  const auto m80 = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(ge80)));
  const auto m800 = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(ge800)));
  const unsigned keyLo = (m80 & 0xF) | ((m800 & 0xF) << 4), keyUp = (m80 >> 4) | ((m800 >> 4) << 4);
  const __m256i shuffle = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kEncode.shuffle[keyLo]))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(kEncode.shuffle[keyUp])), 1);
  const __m256i packed = _mm256_shuffle_epi8(lanes, shuffle);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
  d += kEncode.length[keyLo];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_extracti128_si256(packed, 1));
  return d + kEncode.length[keyUp];
}

__attribute__((target("avx2,popcnt"))) char* encodeAvx2(std::u16string_view in, char* d) {
  const char16_t* s = in.data();
  const std::size_t n = in.size();
  std::size_t i = 0;
  const __m256i nonAscii = _mm256_set1_epi16(static_cast<short>(0xFF80));
  const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  while (i + 16 <= n) {
    const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_testz_si256(both, nonAscii)) {
      const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), packed);
      d += 16;
      i += 16;
      continue;
    }
    const __m128i v = _mm256_castsi256_si128(both);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, surrogateBits), surrogate))) {
      d = encodeThroughSurrogate(in, i, d);
      continue;
    }
    d = _mm_testz_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))) ? encodeEightBelow800(v, d) : encodeEight(v, d);
    i += 8;
  }
  return encodeSse41(in.substr(i), d);
}

// utf8LengthScalar sixteen units a step: the per-unit extras (-1 masks)
// summed in 16-bit lanes, widened before they can overflow.
__attribute__((target("avx2,popcnt"))) std::size_t utf8LengthAvx2(std::u16string_view in) {
  const char16_t* s = in.data();
  const std::size_t n = in.size();
  std::size_t i = 0;
  std::int64_t masks = 0;  // minus the units below 0x80, below 0x800, and the pairs twice
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi16(1);
  while (i + 17 <= n) {
    __m256i acc = zero;
    // At most -4 a lane a step: 4,096 steps stay inside 16 bits.
    for (int step = 0; step < 4096 && i + 17 <= n; ++step, i += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
      const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
      const __m256i below800 = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800))), zero);
      const __m256i surrogateBits = _mm256_set1_epi16(static_cast<short>(0xFC00));
      const __m256i pair = _mm256_and_si256(
          _mm256_cmpeq_epi16(_mm256_and_si256(v, surrogateBits), _mm256_set1_epi16(static_cast<short>(0xD800))),
          _mm256_cmpeq_epi16(_mm256_and_si256(next, surrogateBits), _mm256_set1_epi16(static_cast<short>(0xDC00))));
      acc = _mm256_add_epi16(acc, _mm256_add_epi16(_mm256_add_epi16(ascii, below800), _mm256_add_epi16(pair, pair)));
    }
    const __m256i wide = _mm256_madd_epi16(acc, ones);  // eight 32-bit sums
    alignas(32) std::int32_t parts[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), wide);
    for (std::int32_t part : parts) masks += part;
  }
  // Each unit is 1 byte plus 2 before the masks; the tail as the scalar code does it.
  return static_cast<std::size_t>(static_cast<std::int64_t>(3 * i) + masks) + utf8LengthScalar(in.substr(i));
}

Kernel bestKernel() {
  static const Kernel best = bestSimdLevel();
  return best;
}

}  // namespace

bool kernelSupported(Kernel kernel) { return cpuRuns(kernel); }

Utf8Result decodeUtf8With(Kernel kernel, std::string_view in, char16_t*& d, bool final) {
  switch (kernel) {
    case Kernel::Avx2: return decodeAvx2(in, d, final);
    case Kernel::Sse41: return decodeSse41(in, d, final);
    default: return decodeUtf8Scalar(in, d, final);
  }
}

Utf8Result validateUtf8With(Kernel kernel, std::string_view in) {
  switch (kernel) {
    case Kernel::Avx2: return validateAvx2(in);
    case Kernel::Sse41: return validateSse41(in);
    default: return validateUtf8Scalar(in);
  }
}

char* encodeUtf8With(Kernel kernel, std::u16string_view in, char* d) {
  switch (kernel) {
    case Kernel::Avx2: return encodeAvx2(in, d);
    case Kernel::Sse41: return encodeSse41(in, d);
    default: return encodeUtf8Scalar(in, d);
  }
}

Utf8Result decodeUtf8Fast(std::string_view in, char16_t*& d, bool final) {
  return decodeUtf8With(bestKernel(), in, d, final);
}

Utf8Result validateUtf8Fast(std::string_view in) { return validateUtf8With(bestKernel(), in); }

char* encodeUtf8Fast(std::u16string_view in, char* d) { return encodeUtf8With(bestKernel(), in, d); }

std::size_t utf8LengthWith(Kernel kernel, std::u16string_view in) {
  return kernel == Kernel::Avx2 ? utf8LengthAvx2(in) : utf8LengthScalar(in);
}

std::size_t utf8LengthFast(std::u16string_view in) { return utf8LengthWith(bestKernel(), in); }

}  // namespace quillora::utf_internal

#else

namespace quillora::utf_internal {

bool kernelSupported(Kernel kernel) { return kernel == Kernel::Scalar; }
Utf8Result decodeUtf8With(Kernel, std::string_view in, char16_t*& d, bool final) {
  return decodeUtf8Scalar(in, d, final);
}
Utf8Result validateUtf8With(Kernel, std::string_view in) { return validateUtf8Scalar(in); }
char* encodeUtf8With(Kernel, std::u16string_view in, char* d) { return encodeUtf8Scalar(in, d); }
Utf8Result decodeUtf8Fast(std::string_view in, char16_t*& d, bool final) { return decodeUtf8Scalar(in, d, final); }
Utf8Result validateUtf8Fast(std::string_view in) { return validateUtf8Scalar(in); }
char* encodeUtf8Fast(std::u16string_view in, char* d) { return encodeUtf8Scalar(in, d); }
std::size_t utf8LengthWith(Kernel, std::u16string_view in) { return utf8LengthScalar(in); }
std::size_t utf8LengthFast(std::u16string_view in) { return utf8LengthScalar(in); }

}  // namespace quillora::utf_internal

#endif
