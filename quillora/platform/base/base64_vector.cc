// SPDX-License-Identifier: Apache-2.0
// The SSE4.1 and AVX2 blocks of base64.h, for UTF-16 units and for bytes. Encoding spreads every 3 bytes
// over 4 sextets with two multiplies (the shuffle-and-multiply scheme of
// Muła and Lemire) and maps the sextets to letters by range; decoding checks
// a block's units against the alphabet with two nibble lookups, turns them
// into sextets with one shift per high nibble, and packs them with two
// multiply-adds. A block the strict decoder
// cannot take is left, with all after it, to the scalar code.
#include <immintrin.h>

#include <cstdint>

#include "quillora/platform/base/detail/base64.h"

namespace quillora::base64_internal {

namespace {

#define QUILLORA_SSE41 __attribute__((target("sse4.1")))
#define QUILLORA_AVX2 __attribute__((target("avx2")))

// ---- SSE4.1 ---------------------------------------------------------------

// 12 bytes at the start of `in` to 16 sextets, one per byte.
QUILLORA_SSE41 inline __m128i sextets128(__m128i in) {
  in = _mm_shuffle_epi8(in, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m128i t0 = _mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00));
  const __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
  const __m128i t2 = _mm_and_si128(in, _mm_set1_epi32(0x003F03F0));
  const __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
  return _mm_or_si128(t1, t3);
}

// Sextets to their letters: 0-25 "A"..., 26-51 "a"..., 52-61 "0"..., 62 "+",
// 63 "/", as an offset looked up by range.
QUILLORA_SSE41 inline __m128i letters128(__m128i s) {
  __m128i range = _mm_subs_epu8(s, _mm_set1_epi8(51));  // 0 for 0-51, 1-10 digits, 11 "+", 12 "/"
  const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), s);
  range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));  // 13 for 0-25
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm_add_epi8(_mm_shuffle_epi8(offsets, range), s);
}

QUILLORA_SSE41 inline void storeLetters(__m128i ascii, char16_t* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi16(ascii));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_cvtepu8_epi16(_mm_srli_si128(ascii, 8)));
}
QUILLORA_SSE41 inline void storeLetters(__m128i ascii, char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ascii);
}

template <class Unit>
QUILLORA_SSE41 std::size_t encodeSse41(const unsigned char* in, std::size_t n, Unit* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 12, out += 16)  // reads 16 bytes, takes 12
    storeLetters(letters128(sextets128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)))), out);
  return i;
}

// 16 ASCII bytes to their sextets; false when any is outside the alphabet.
// The alphabet by nibbles: byte c (below 0x80) is outside it exactly when
// bit (c >> 4) of kInvalidHighs[c & 15] is set. Rows: 0 takes "0" "P" "p";
// 1-9 digits and letters; 10 only letters (":" is out); 11 "+" "K" "k";
// 12-14 letters; 15 "/" "O" "o".
#define QUILLORA_INVALID_HIGHS \
  0x57, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x0F, static_cast<char>(0xAB), \
      static_cast<char>(0xAF), static_cast<char>(0xAF), static_cast<char>(0xAF), static_cast<char>(0xAB)
#define QUILLORA_HIGH_BITS 1, 2, 4, 8, 16, 32, 64, static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0
// What turns a letter into its sextet, by high nibble; "/" (63) is the one
// unit of row 2 that needs 16 rather than 19 ("+" is 62).
#define QUILLORA_SHIFTS 0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0

// 16 ASCII bytes to their sextets; false when any is outside the alphabet.
QUILLORA_SSE41 inline bool values128(__m128i c, __m128i& values) {
  const __m128i high = _mm_and_si128(_mm_srli_epi16(c, 4), _mm_set1_epi8(0x0F));
  const __m128i low = _mm_and_si128(c, _mm_set1_epi8(0x0F));
  const __m128i invalid = _mm_and_si128(_mm_shuffle_epi8(_mm_setr_epi8(QUILLORA_INVALID_HIGHS), low),
                                        _mm_shuffle_epi8(_mm_setr_epi8(QUILLORA_HIGH_BITS), high));
  if (!_mm_testz_si128(invalid, invalid)) return false;
  const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
  const __m128i shift = _mm_add_epi8(_mm_shuffle_epi8(_mm_setr_epi8(QUILLORA_SHIFTS), high),
                                     _mm_and_si128(slash, _mm_set1_epi8(-3)));
  values = _mm_add_epi8(c, shift);
  return true;
}

// 16 sextets to 12 bytes at the start of the result.
QUILLORA_SSE41 inline __m128i packed128(__m128i values) {
  const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
  const __m128i words = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(words, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// 16 units to their ASCII bytes; false when any is above 0x7F.
QUILLORA_SSE41 inline bool ascii128(const char16_t* in, __m128i& bytes) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
  if (!_mm_testz_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)))) return false;
  bytes = _mm_packus_epi16(a, b);
  return true;
}
QUILLORA_SSE41 inline bool ascii128(const char* in, __m128i& bytes) {
  bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  return _mm_movemask_epi8(bytes) == 0;
}

template <class Unit>
QUILLORA_SSE41 std::size_t decodeSse41(const Unit* in, std::size_t n, unsigned char* out, bool stopAtZero) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, out += 12) {
    __m128i c, values;
    if (!ascii128(in + i, c) || !values128(c, values)) break;
    const __m128i bytes = packed128(values);
    if (stopAtZero && (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0x0FFF)) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }
  return i;
}

// ---- AVX2 -----------------------------------------------------------------

QUILLORA_AVX2 inline __m256i sextets256(__m256i in) {
  const __m128i s = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  in = _mm256_shuffle_epi8(in, _mm256_broadcastsi128_si256(s));
  const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00));
  const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
  const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0));
  const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(t1, t3);
}

QUILLORA_AVX2 inline __m256i letters256(__m256i s) {
  __m256i range = _mm256_subs_epu8(s, _mm256_set1_epi8(51));
  const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), s);
  range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(offsets), range), s);
}

QUILLORA_AVX2 inline void storeLetters(__m256i ascii, char16_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(ascii)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(ascii, 1)));
}

QUILLORA_AVX2 inline __m256i load24(const unsigned char* p) {  // 12 bytes in each lane; reads 28
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

QUILLORA_AVX2 inline void storeLetters(__m256i ascii, char* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ascii);
}

template <class Unit>
QUILLORA_AVX2 std::size_t encodeAvx2(const unsigned char* in, std::size_t n, Unit* out) {
  std::size_t i = 0;
  // Two blocks a step, so that the multiplies of one overlap the stores of
  // the other.
  for (; i + 52 <= n; i += 48, out += 64) {
    const __m256i a = letters256(sextets256(load24(in + i)));
    const __m256i b = letters256(sextets256(load24(in + i + 24)));
    storeLetters(a, out);
    storeLetters(b, out + 32);
  }
  for (; i + 28 <= n; i += 24, out += 32) storeLetters(letters256(sextets256(load24(in + i))), out);
  return i;
}

QUILLORA_AVX2 inline __m256i table256(__m128i t) { return _mm256_broadcastsi128_si256(t); }

QUILLORA_AVX2 inline bool values256(__m256i c, __m256i& values) {
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(0x0F));
  const __m256i low = _mm256_and_si256(c, _mm256_set1_epi8(0x0F));
  const __m256i invalid = _mm256_and_si256(_mm256_shuffle_epi8(table256(_mm_setr_epi8(QUILLORA_INVALID_HIGHS)), low),
                                           _mm256_shuffle_epi8(table256(_mm_setr_epi8(QUILLORA_HIGH_BITS)), high));
  if (!_mm256_testz_si256(invalid, invalid)) return false;
  const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
  const __m256i shift = _mm256_add_epi8(_mm256_shuffle_epi8(table256(_mm_setr_epi8(QUILLORA_SHIFTS)), high),
                                        _mm256_and_si256(slash, _mm256_set1_epi8(-3)));
  values = _mm256_add_epi8(c, shift);
  return true;
}

// 32 sextets to 12 bytes at the start of each lane.
QUILLORA_AVX2 inline __m256i packed256(__m256i values) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m128i s = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  return _mm256_shuffle_epi8(words, _mm256_broadcastsi128_si256(s));
}

// The 24 bytes: each lane's 12 to its place, 4 bytes of slack written after
// each (no lane-crossing shuffle).
QUILLORA_AVX2 inline void store24(__m256i bytes, unsigned char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
}

// 32 units to their ASCII bytes in order; false when any is above 0x7F.
// Loaded as units 0-7 with 16-23 and 8-15 with 24-31, so that the lane-wise
// pack puts the bytes in order without a lane-crossing permute.
QUILLORA_AVX2 inline bool ascii256(const char16_t* in, __m256i& bytes) {
  const __m128i* p = reinterpret_cast<const __m128i*>(in);
  const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(p)), _mm_loadu_si128(p + 2), 1);
  const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(p + 1)), _mm_loadu_si128(p + 3), 1);
  if (!_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_set1_epi16(static_cast<short>(0xFF80)))) return false;
  bytes = _mm256_packus_epi16(a, b);
  return true;
}
QUILLORA_AVX2 inline bool ascii256(const char* in, __m256i& bytes) {
  bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  return _mm256_movemask_epi8(bytes) == 0;
}

// A zero among the 12 bytes at the start of either lane.
QUILLORA_AVX2 inline unsigned zeros24(__m256i bytes) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()))) & 0x0FFF0FFFu;
}

template <class Unit>
QUILLORA_AVX2 std::size_t decodeAvx2(const Unit* in, std::size_t n, unsigned char* out, bool stopAtZero) {
  std::size_t i = 0;
  // Two blocks a step while both take; the first refusal ends the step.
  for (; i + 64 <= n; i += 64, out += 48) {
    __m256i c0, c1, v0, v1;
    if (!ascii256(in + i, c0) || !ascii256(in + i + 32, c1) || !values256(c0, v0) || !values256(c1, v1)) break;
    const __m256i b0 = packed256(v0), b1 = packed256(v1);
    if (stopAtZero && (zeros24(b0) | zeros24(b1))) break;
    store24(b0, out);
    store24(b1, out + 24);
  }
  for (; i + 32 <= n; i += 32, out += 24) {
    __m256i c, values;
    if (!ascii256(in + i, c) || !values256(c, values)) break;
    const __m256i bytes = packed256(values);
    if (stopAtZero && zeros24(bytes)) break;
    store24(bytes, out);
  }
  return i;
}

template <class Unit>
std::size_t encodeBlocksOf(Kernel kernel, const unsigned char* in, std::size_t n, Unit* out) {
  switch (kernel) {
    case Kernel::Avx2: {
      const std::size_t done = encodeAvx2(in, n, out);
      return done + encodeSse41(in + done, n - done, out + done / 3 * 4);
    }
    case Kernel::Sse41: return encodeSse41(in, n, out);
    default: return 0;
  }
}

template <class Unit>
std::size_t decodeBlocksOf(Kernel kernel, const Unit* in, std::size_t n, unsigned char* out, bool stopAtZero) {
  switch (kernel) {
    case Kernel::Avx2: {
      const std::size_t done = decodeAvx2(in, n, out, stopAtZero);
      // A block AVX2 refused holds a unit the strict decoder cannot take (or
      // a zero byte); SSE4.1 would refuse it too, but a whole tail shorter
      // than 32 units still gets its 16-unit block.
      if (done + 32 <= n) return done;
      return done + decodeSse41(in + done, n - done, out + done / 4 * 3, stopAtZero);
    }
    case Kernel::Sse41: return decodeSse41(in, n, out, stopAtZero);
    default: return 0;
  }
}

}  // namespace

bool kernelSupported(Kernel kernel) noexcept { return cpuRuns(kernel); }

// AVX2 except where 256-bit vectors run in halves: there the AVX2 blocks are
// no faster than the SSE4.1 ones on long inputs and a third slower on short
// ones, which are most (bench/base64_bench.cc, BM_Base64EncodeKernel and
// BM_Base64DecodeKernel, /1 against /2).
Kernel bestKernel() noexcept {
  static const Kernel best =
      bestSimdLevel() == Kernel::Avx2 && cpuSplitsWideVectors() ? Kernel::Sse41 : bestSimdLevel();
  return best;
}

std::size_t encodeBlocks(Kernel kernel, const unsigned char* in, std::size_t n, char16_t* out) noexcept {
  return encodeBlocksOf(kernel, in, n, out);
}
std::size_t encodeBlocks(Kernel kernel, const unsigned char* in, std::size_t n, char* out) noexcept {
  return encodeBlocksOf(kernel, in, n, out);
}
std::size_t decodeBlocks(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out,
                         bool stopAtZero) noexcept {
  return decodeBlocksOf(kernel, in, n, out, stopAtZero);
}
std::size_t decodeBlocks(Kernel kernel, const char* in, std::size_t n, unsigned char* out) noexcept {
  return decodeBlocksOf(kernel, in, n, out, false);
}

}  // namespace quillora::base64_internal
