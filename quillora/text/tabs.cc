// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/tabs.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "quillora/platform/base/cpu_features.h"
#include "quillora/platform/base/memory.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/detail/tabs.h"
#include "quillora/text/unit_scan.h"

namespace quillora {

namespace {

using tabs_internal::Kernel;
using tabs_internal::kernelSupported;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Units in [0x21, 0x9F] are neither blanks nor feeds: most of any text.
constexpr char16_t kOrdinaryLow = 0x21, kOrdinaryHigh = 0x9F;

// Column arithmetic modulo the width; widths that are powers of two (the
// usual 4 and 8) take a mask instead of a division.
class Stops {
 public:
  explicit Stops(unsigned width) : w_(std::max(width, 1u)), mask_((w_ & (w_ - 1)) == 0 ? w_ - 1 : 0) {}
  [[nodiscard]] unsigned width() const { return w_; }
  [[nodiscard]] unsigned rem(std::size_t column) const {
    return mask_ || w_ == 1 ? static_cast<unsigned>(column & mask_) : static_cast<unsigned>(column % w_);
  }
  // Units from `column` to the next stop: 1 to w.
  [[nodiscard]] unsigned toNextStop(std::size_t column) const { return w_ - rem(column); }

 private:
  unsigned w_;
  std::size_t mask_;
};

// Index of the first TAB or feed character at or after i; n when none.
// Units in [0x20, 0x2027] are neither, which settles almost all of them.
inline std::size_t nextTabOrFeed(const char16_t* in, std::size_t i, std::size_t n) {
  for (;; ++i) {
    i = skipUnitsInRange(in, i, n, 0x20, 0x2027);
    if (i == n || in[i] == u'\t' || isFeedCharacter(in[i])) return i;
  }
}

// Calls f(i), in order, for every index i of in[0, n) whose unit lies
// outside [Lo, Hi], and returns f. The visitor is taken and given back by
// value, so that its state stays in registers across the calls that a
// visitor makes (memcpy) instead of being reloaded after each. Units inside cost a compare per block of 16 (SSE2) or 32
// (AVX2) and nothing more: the plain passes below keep their per-unit work
// to the few units outside, found by the bits of the block's mask.
template <char16_t Lo, char16_t Hi, class F>
inline void forEachOutsideScalar(const char16_t* in, std::size_t i, std::size_t n, F& f) {
  for (; i < n; ++i) {
    if (static_cast<char16_t>(in[i] - Lo) > static_cast<char16_t>(Hi - Lo)) f(i);
  }
}

#if defined(__SSE2__)
template <char16_t Lo, char16_t Hi, class F>
inline F forEachOutsideSse2(const char16_t* in, std::size_t n, F f) {
  // Unsigned u - Lo > Hi - Lo, as a signed compare after flipping the top bit.
  const __m128i base = _mm_set1_epi16(static_cast<short>(Lo));
  const __m128i top = _mm_set1_epi16(static_cast<short>((Hi - Lo) ^ 0x8000));
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    const __m128i outA = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(a, base), flip), top);
    const __m128i outB = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(b, base), flip), top);
    // Two bits per unit.
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(outA)) |
                    (static_cast<unsigned>(_mm_movemask_epi8(outB)) << 16);
    while (bits != 0) {
      f(i + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1));
      bits &= bits - 1;
      bits &= bits - 1;
    }
  }
  forEachOutsideScalar<Lo, Hi>(in, i, n, f);
  return f;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
template <char16_t Lo, char16_t Hi, class F>
__attribute__((target("avx2"))) F forEachOutsideAvx2(const char16_t* in, std::size_t n, F f) {
  const __m256i base = _mm256_set1_epi16(static_cast<short>(Lo));
  const __m256i top = _mm256_set1_epi16(static_cast<short>((Hi - Lo) ^ 0x8000));
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16));
    const __m256i outA = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_sub_epi16(a, base), flip), top);
    const __m256i outB = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_sub_epi16(b, base), flip), top);
    std::uint64_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(outA)) |
                         std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(outB))) << 32;
    while (bits != 0) {
      f(i + (static_cast<unsigned>(__builtin_ctzll(bits)) >> 1));
      bits &= bits - 1;
      bits &= bits - 1;
    }
  }
  forEachOutsideScalar<Lo, Hi>(in, i, n, f);
  return f;
}

#endif

// AVX2 where 256-bit vectors run whole, else SSE2 where built, asked once.
Kernel bestKernel() {
  static const Kernel best = kernelSupported(Kernel::Avx2) && !cpuSplitsWideVectors() ? Kernel::Avx2
                             : kernelSupported(Kernel::Sse2)                          ? Kernel::Sse2
                                                                                      : Kernel::Scalar;
  return best;
}

template <char16_t Lo, char16_t Hi, class F>
F forEachOutside(Kernel kernel, const char16_t* in, std::size_t n, F f) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == Kernel::Avx2) return forEachOutsideAvx2<Lo, Hi>(in, n, std::move(f));
#endif
#if defined(__SSE2__)
  if (kernel == Kernel::Sse2) return forEachOutsideSse2<Lo, Hi>(in, n, std::move(f));
#endif
  forEachOutsideScalar<Lo, Hi>(in, 0, n, f);
  return f;
}

// Units in [0x20, 0x2027] are neither a TAB nor a feed.
constexpr char16_t kPlainLow = 0x20, kPlainHigh = 0x2027;

// The length decodeTabs gives `text`: a pass that stops at its TABs and
// feeds only, so that the result can be written into a buffer of its exact
// size.
// The TABs and feeds of the text, the column they are at, and the result
// units beyond the text's so far.
struct DecodeColumns {
  const char16_t* in;
  Stops stops;
  std::size_t added = 0;      // result units beyond the text's so far
  std::size_t lineStart = 0;  // in the result

  // The width of the TAB at j; 0 for units that are no TAB.
  unsigned visit(std::size_t j) {
    const char16_t u = in[j];
    if (u == u'\t') {
      const unsigned k = stops.toNextStop(j + added - lineStart);
      added += k - 1;
      return k;
    }
    if (isFeedCharacter(u)) lineStart = j + added + 1;
    return 0;
  }
};

std::size_t decodedLength(Kernel kernel, std::u16string_view text, const Stops& stops) {
  struct Sizing : DecodeColumns {
    void operator()(std::size_t j) { visit(j); }
  };
  const Sizing done = forEachOutside<kPlainLow, kPlainHigh>(kernel, text.data(), text.size(), Sizing{{text.data(), stops}});
  return text.size() + done.added;
}

// Calls replace(r, e) for every blank run [r, e) that encodeTabs turns into
// one TAB, in text order. The column of an ordinary unit is i - base; base
// moves only at TABs and feeds, so ordinary units cost one test each.
template <class Replace>
void scanEncode(Kernel kernel, const char16_t* in, std::size_t n, const Stops& stops, Replace&& replace) {
  struct Scan {
    const char16_t* in;
    const std::uint8_t* space;
    Stops stops;
    Replace* replace;
    std::size_t base = 0;
    std::size_t r = kNone;
    std::size_t previous = kNone;  // the last unit visited; ordinary units lie between it and the next

    void operator()(std::size_t i) {
      if (i != previous + 1) r = kNone;  // ordinary units break a run
      previous = i;
      const char16_t u = in[i];
      if (isMember(space, u)) {
        if (r == kNone) r = i;
        if (u == u'\t') {
          const std::size_t column = i - base;
          base = i + 1 - (column + stops.toNextStop(column));  // the column after the TAB is a stop
        } else if (stops.rem(i + 1 - base) != 0) {
          return;  // the run has not reached a stop yet
        }
        (*replace)(r, i + 1);
        r = kNone;
      } else {
        if (isFeedCharacter(u)) base = i + 1;
        r = kNone;
      }
    }
  };
  forEachOutside<kOrdinaryLow, kOrdinaryHigh>(kernel, in, n, Scan{in, spaceCharacterSetRep(), stops, &replace});
}

}  // namespace

namespace tabs_internal {

bool kernelSupported(Kernel kernel) {
  switch (kernel) {
    case Kernel::Scalar: return true;
#if defined(__SSE2__)
    case Kernel::Sse2: return true;
#endif
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::Avx2: return cpuRuns(SimdLevel::Avx2);
#endif
    default: return false;
  }
}

std::size_t decodedTabsLengthWith(Kernel kernel, std::u16string_view text, unsigned width) {
  return decodedLength(kernel, text, Stops(width));
}

void appendDecodingTabsWith(Kernel kernel, std::u16string& out, std::u16string_view text, unsigned width) {
  const Stops stops(width);
  const std::size_t n = text.size();
  const std::size_t old = out.size();
  const std::size_t need = old + decodedLength(kernel, text, stops);
  // Exactly the room the result takes for an empty `out`; geometric growth
  // beyond it, for callers that append piece by piece.
  if (need > out.capacity()) reserveLarge(out, old == 0 ? need : std::max(need, 2 * out.capacity()));
  out.resize(need);
  struct Write : DecodeColumns {
    char16_t* out;
    std::size_t last = 0;  // the first unit not yet copied
    void operator()(std::size_t j) {
      const std::size_t at = j + added;  // where the TAB's spaces go, before visit() counts them
      if (const unsigned k = visit(j)) {
        std::memcpy(out + last + (at - j), in + last, (j - last) * sizeof(char16_t));
        std::fill_n(out + at, k, u' ');
        last = j + 1;
      }
    }
  };
  const Write done =
      forEachOutside<kPlainLow, kPlainHigh>(kernel, text.data(), n, Write{{text.data(), stops}, out.data() + old});
  std::memcpy(done.out + done.last + done.added, text.data() + done.last, (n - done.last) * sizeof(char16_t));
}

void appendEncodingTabsWith(Kernel kernel, std::u16string& out, std::u16string_view text, unsigned width) {
  // The result is never longer than the text: room for all of it, written
  // through a pointer, then cut to what was written.
  const std::size_t n = text.size();
  const std::size_t old = out.size();
  if (old + n > out.capacity()) reserveLarge(out, old == 0 ? n : std::max(old + n, 2 * out.capacity()));
  out.resize(old + n);
  char16_t* o = out.data() + old;
  const char16_t* in = text.data();
  std::size_t written = 0, last = 0;
  scanEncode(kernel, in, n, Stops(width), [&](std::size_t r, std::size_t e) {
    std::memcpy(o + written, in + last, (r - last) * sizeof(char16_t));
    written += r - last;
    o[written++] = u'\t';
    last = e;
  });
  std::memcpy(o + written, in + last, (n - last) * sizeof(char16_t));
  out.resize(old + written + (n - last));
}

}  // namespace tabs_internal

std::size_t decodedTabsLength(std::u16string_view text, unsigned width) {
  return tabs_internal::decodedTabsLengthWith(bestKernel(), text, width);
}

void appendDecodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  tabs_internal::appendDecodingTabsWith(bestKernel(), out, text, width);
}

void appendEncodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  tabs_internal::appendEncodingTabsWith(bestKernel(), out, text, width);
}

void decodeTabs(std::u16string& text, unsigned width) {
  if (text.find(u'\t') == std::u16string::npos) return;
  std::u16string out;
  appendDecodingTabs(out, text, width);
  text.swap(out);
}

void encodeTabs(std::u16string& text, unsigned width) {
  // Every replacement shrinks the text, so the kept pieces move down in place.
  char16_t* data = text.data();
  std::size_t o = 0, last = 0;
  scanEncode(bestKernel(), data, text.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    if (o != last) std::memmove(data + o, data + last, (r - last) * sizeof(char16_t));
    o += r - last;
    data[o++] = u'\t';
    last = e;
  });
  if (last == 0) return;  // nothing replaced
  std::memmove(data + o, data + last, (text.size() - last) * sizeof(char16_t));
  text.resize(o + text.size() - last);
}

void decodeTabs(AttributedText& text, unsigned width) {
  const std::u16string_view chars = text.string();
  if (chars.find(u'\t') == std::u16string_view::npos) return;
  const Stops stops(width);
  const std::u16string spaces(stops.width(), u' ');  // every expansion is a prefix of it
  AttributedBuilder out(text);
  std::size_t lineStart = 0;  // in the result
  std::size_t i = 0;
  const std::size_t n = chars.size();
  while (i < n) {
    const std::size_t j = nextTabOrFeed(chars.data(), i, n);
    out.copy(i, j);
    if (j == n) break;
    if (chars[j] == u'\t') {
      out.put(std::u16string_view(spaces).substr(0, stops.toNextStop(out.length() - lineStart)), j);
    } else {
      out.copy(j, j + 1);
      lineStart = out.length();
    }
    i = j + 1;
  }
  text = std::move(out).finish();
}

void encodeTabs(AttributedText& text, unsigned width) {
  const std::u16string_view chars = text.string();
  AttributedBuilder out(text);
  std::size_t last = 0;
  scanEncode(bestKernel(), chars.data(), chars.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    out.copy(last, r);
    out.put(u"\t", r);
    last = e;
  });
  if (last == 0) return;
  out.copy(last, chars.size());
  text = std::move(out).finish();
}

}  // namespace quillora
