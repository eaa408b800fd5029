#include "text/tabs.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "host/platform/base/cpu_features.h"
#include "host/platform/base/memory.h"
#include "text/attributed_builder.h"
#include "text/character_classes.h"
#include "text/unit_scan.h"

namespace quillora {

namespace {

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

// Units in [0x20, 0x2027] are neither a TAB nor a feed, which settles almost
// all of them.
constexpr char16_t kPlainLow = 0x20, kPlainHigh = 0x2027;

#if defined(__x86_64__) || defined(__i386__)
// skipUnitsInRange over [kPlainLow, kPlainHigh], 32 units a step.
__attribute__((target("avx2"))) std::size_t skipPlainAvx2(const char16_t* in, std::size_t i, std::size_t n) {
  const __m256i base = _mm256_set1_epi16(static_cast<short>(kPlainLow));
  const __m256i top = _mm256_set1_epi16(static_cast<short>((kPlainHigh - kPlainLow) ^ 0x8000));
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16));
    const __m256i outA = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_sub_epi16(a, base), flip), top);
    const __m256i outB = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_sub_epi16(b, base), flip), top);
    const unsigned bitsA = static_cast<unsigned>(_mm256_movemask_epi8(outA));
    if (bitsA != 0) return i + (static_cast<unsigned>(__builtin_ctz(bitsA)) >> 1);
    const unsigned bitsB = static_cast<unsigned>(_mm256_movemask_epi8(outB));
    if (bitsB != 0) return i + 16 + (static_cast<unsigned>(__builtin_ctz(bitsB)) >> 1);
  }
  return skipUnitsInRange(in, i, n, kPlainLow, kPlainHigh);
}
#endif

// The skip the processor runs best, chosen once: AVX2's 32 units a step
// where 256-bit vectors run whole, else SSE2's 16 (or the scalar loop).
using SkipPlain = std::size_t (*)(const char16_t*, std::size_t, std::size_t);

std::size_t skipPlainDefault(const char16_t* in, std::size_t i, std::size_t n) {
  return skipUnitsInRange(in, i, n, kPlainLow, kPlainHigh);
}

SkipPlain skipPlain() {
#if defined(__x86_64__) || defined(__i386__)
  static const SkipPlain chosen =
      cpuRuns(SimdLevel::Avx2) && !cpuSplitsWideVectors() ? skipPlainAvx2 : skipPlainDefault;
  return chosen;
#else
  return skipPlainDefault;
#endif
}

// Index of the first TAB or feed character at or after i; n when none.
inline std::size_t nextTabOrFeed(SkipPlain skip, const char16_t* in, std::size_t i, std::size_t n) {
  for (;; ++i) {
    i = skip(in, i, n);
    if (i == n || in[i] == u'\t' || isFeedCharacter(in[i])) return i;
  }
}

// The length decodeTabs gives `text`: a pass that visits only its TABs and
// feeds, so that the result can be written into a buffer of its exact size.
std::size_t decodedLength(SkipPlain skip, std::u16string_view text, const Stops& stops) {
  const std::size_t n = text.size();
  std::size_t added = 0;      // result units beyond the text's so far
  std::size_t lineStart = 0;  // in the result
  for (std::size_t i = 0; i < n;) {
    const std::size_t j = nextTabOrFeed(skip, text.data(), i, n);
    if (j == n) break;
    if (text[j] == u'\t') {
      added += stops.toNextStop(j + added - lineStart) - 1;
    } else {
      lineStart = j + added + 1;
    }
    i = j + 1;
  }
  return n + added;
}

// Calls replace(r, e) for every blank run [r, e) that encodeTabs turns into
// one TAB, in text order. The column of an ordinary unit is i - base; base
// moves only at TABs and feeds, so ordinary units cost one test each.
template <class Replace>
void scanEncode(const char16_t* in, std::size_t n, const Stops& stops, Replace&& replace) {
  const std::uint8_t* space = spaceCharacterSetRep();
  const unsigned w = stops.width();
  std::size_t base = 0;
  std::size_t r = kNone;
  unsigned rem = 0;  // column modulo w inside a run
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = skipUnitsInRange(in, i, n, kOrdinaryLow, kOrdinaryHigh);
    if (next != i) {
      r = kNone;  // ordinary units break a run
      i = next;
      if (i == n) break;
    }
    const char16_t u = in[i];
    if (isMember(space, u)) {
      if (r == kNone) {
        r = i;
        rem = stops.rem(i - base);
      }
      if (u == u'\t') {
        base = i + 1 - (i - base + (w - rem));  // the column after the TAB
        rem = 0;
      } else {
        rem = rem + 1 == w ? 0 : rem + 1;
      }
      if (rem == 0) {
        replace(r, i + 1);
        r = kNone;
      }
    } else if (isFeedCharacter(u)) {
      base = i + 1;
      r = kNone;
    } else {
      r = kNone;
    }
  }
}

}  // namespace

std::size_t decodedTabsLength(std::u16string_view text, unsigned width) {
  return decodedLength(skipPlain(), text, Stops(width));
}

void appendDecodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  const Stops stops(width);
  const SkipPlain skip = skipPlain();
  const std::size_t n = text.size();
  // The room the result takes, so that no append reallocates: exactly that
  // for an empty `out`; geometric growth beyond it, for callers that append
  // piece by piece.
  const std::size_t need = out.size() + decodedLength(skip, text, stops);
  if (need > out.capacity()) reserveLarge(out, out.empty() ? need : std::max(need, 2 * out.capacity()));
  // The column is the distance from the result's last line start, since
  // every unit put out but a feed takes one column.
  std::size_t lineStart = out.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t j = nextTabOrFeed(skip, text.data(), i, n);
    out.append(text.data() + i, j - i);
    if (j == n) break;
    if (text[j] == u'\t') {
      out.append(stops.toNextStop(out.size() - lineStart), u' ');
    } else {
      out.push_back(text[j]);
      lineStart = out.size();
    }
    i = j + 1;
  }
}

void decodeTabs(std::u16string& text, unsigned width) {
  if (text.find(u'\t') == std::u16string::npos) return;
  std::u16string out;
  appendDecodingTabs(out, text, width);
  text.swap(out);
}

void appendEncodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  std::size_t last = 0;
  scanEncode(text.data(), text.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    out.append(text.substr(last, r - last));
    out.push_back(u'\t');
    last = e;
  });
  out.append(text.substr(last));
}

void encodeTabs(std::u16string& text, unsigned width) {
  // Every replacement shrinks the text, so the kept pieces move down in place.
  char16_t* data = text.data();
  std::size_t o = 0, last = 0;
  scanEncode(data, text.size(), Stops(width), [&](std::size_t r, std::size_t e) {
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
  const SkipPlain skip = skipPlain();
  const std::u16string spaces(stops.width(), u' ');  // every expansion is a prefix of it
  AttributedBuilder out(text);
  std::size_t lineStart = 0;  // in the result
  std::size_t i = 0;
  const std::size_t n = chars.size();
  while (i < n) {
    const std::size_t j = nextTabOrFeed(skip, chars.data(), i, n);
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
  scanEncode(chars.data(), chars.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    out.copy(last, r);
    out.put(u"\t", r);
    last = e;
  });
  if (last == 0) return;
  out.copy(last, chars.size());
  text = std::move(out).finish();
}

}  // namespace quillora
