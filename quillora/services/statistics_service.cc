// SPDX-License-Identifier: Apache-2.0
// Counting the characters, spaces, words and lines of the selection.
#include "quillora/services/statistics_service.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/format.h"
#include "quillora/services/quillora.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Population count of a 32-bit mask without relying on the POPCNT
// instruction, which the baseline target lacks (the library call it would
// otherwise become took a quarter of the time).
inline unsigned bitCount(std::uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return (x * 0x01010101u) >> 24;
}

// The counts of one pass. Line ends are counted as terminators, a CR LF pair
// once; the line list has one more entry when the text does not end with one.
struct Counter {
  const std::uint8_t* white = whiteCharacterSetRep();
  std::int64_t spaces = 0, words = 0, terminators = 0;
  unsigned afterWhite = 1;  // a word may start at the first unit
  unsigned afterCR = 0;

  void add(const char16_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = p[i];
      const unsigned isWhite = (white[c >> 3] >> (c & 7)) & 1u;
      spaces += isWhite;
      words += afterWhite & (isWhite ^ 1u);
      afterWhite = isWhite;
      terminators += isFeedCharacter(c) && !(c == u'\n' && afterCR);
      afterCR = c == u'\r';
    }
  }

#if defined(__SSE2__)
  static unsigned maskOf(__m128i lo, __m128i hi) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
  }
  static __m128i equals(__m128i c, int v) { return _mm_cmpeq_epi16(c, _mm_set1_epi16(static_cast<short>(v))); }

  // Sixteen units known to be ASCII, where the white set is NUL, ETX, TAB to
  // CR and space, and the feeds are ETX, LF, FF and CR.
  void addAscii(__m128i a, __m128i b) {
    const auto whiteOf = [](__m128i c) {
      const __m128i tabToCr =
          _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, _mm_set1_epi16(9)), _mm_set1_epi16(4)), _mm_setzero_si128());
      return _mm_or_si128(_mm_or_si128(equals(c, 0x20), equals(c, 0)), _mm_or_si128(tabToCr, equals(c, 3)));
    };
    const auto feedOf = [](__m128i c) {
      return _mm_or_si128(_mm_or_si128(equals(c, 3), equals(c, 0x0A)), _mm_or_si128(equals(c, 0x0C), equals(c, 0x0D)));
    };
    addMasks(maskOf(whiteOf(a), whiteOf(b)), maskOf(feedOf(a), feedOf(b)), maskOf(equals(a, 0x0D), equals(b, 0x0D)),
             maskOf(equals(a, 0x0A), equals(b, 0x0A)));
  }

  // The same on sixteen bytes known to be ASCII.
  void addAsciiBytes(__m128i v) {
    const auto is = [&v](int c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); };
    const __m128i tabToCr = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(4)),
                                           _mm_setzero_si128());
    const __m128i white = _mm_or_si128(_mm_or_si128(is(0x20), is(0)), _mm_or_si128(tabToCr, is(3)));
    const __m128i feed = _mm_or_si128(_mm_or_si128(is(3), is(0x0A)), _mm_or_si128(is(0x0C), is(0x0D)));
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    addMasks(bits(white), bits(feed), bits(is(0x0D)), bits(is(0x0A)));
  }

  // Sixteen units' white units, feeds, CRs and LFs, one bit each.
  void addMasks(unsigned w, unsigned feeds, unsigned cr, unsigned lf) {
    spaces += bitCount(w);
    words += bitCount(~w & ((w << 1) | afterWhite) & 0xFFFFu);
    terminators += bitCount(feeds) - bitCount(lf & ((cr << 1) | afterCR));
    afterWhite = (w >> 15) & 1u;
    afterCR = (cr >> 15) & 1u;
  }
#endif
};

// Lines: one more than the terminators when the text does not end with one.
TextStatistics statisticsOf(const Counter& count, std::int64_t total, bool endsWithFeed) {
  TextStatistics s;
  s.spaces = count.spaces;
  s.words = count.words;
  s.total = total;
  s.characters = s.total - s.spaces;
  s.lines = count.terminators + (total > 0 && !endsWithFeed ? 1 : 0);
  return s;
}

}  // namespace

void StatisticsOfUtf8::add(std::string_view utf8) {
  Counter count;
  count.spaces = spaces_;
  count.words = words_;
  count.terminators = terminators_;
  count.afterWhite = afterWhite_;
  count.afterCR = afterCR_;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(v) == 0) {
        count.addAsciiBytes(v);
        total_ += 16;
        i += 16;
        endsWithFeed_ = isFeedCharacter(p[i - 1]);
        continue;
      }
    }
#endif
    // One character: its one or two units.
    const unsigned char c = p[i];
    char16_t units[2];
    std::size_t k = 1;
    if (c < 0x80) {
      units[0] = c;
      i += 1;
    } else if (c < 0xE0) {
      units[0] = static_cast<char16_t>((c & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu));
      i += 2;
    } else if (c < 0xF0) {
      units[0] = static_cast<char16_t>((c & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu));
      i += 3;
    } else {
      const char32_t cp = (c & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 | (p[i + 3] & 0x3Fu);
      units[0] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
      units[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
      k = 2;
      i += 4;
    }
    count.add(units, k);
    total_ += static_cast<std::int64_t>(k);
    endsWithFeed_ = isFeedCharacter(units[k - 1]);
  }
  spaces_ = count.spaces;
  words_ = count.words;
  terminators_ = count.terminators;
  afterWhite_ = count.afterWhite;
  afterCR_ = count.afterCR;
}

TextStatistics StatisticsOfUtf8::counts() const {
  Counter count;
  count.spaces = spaces_;
  count.words = words_;
  count.terminators = terminators_;
  return statisticsOf(count, total_, endsWithFeed_);
}

TextStatistics textStatistics(std::u16string_view text) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  Counter count;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Blocks of ASCII go sixteen units at a time; a block with any other unit
  // goes through the bitmap (bench/line_services_bench.cc, BM_Statistics).
  const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(a, b), nonAscii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
      count.addAscii(a, b);
    } else {
      count.add(p + i, 16);
    }
  }
#endif
  count.add(p + i, n - i);
  return statisticsOf(count, static_cast<std::int64_t>(n), n > 0 && isFeedCharacter(text.back()));
}

std::u16string statisticsMessage(const TextStatistics& counts, const Bundle& bundle) {
  return formatString(u"%@%d\n%@%d\n%@%d\n\n%@%d\n%@%d\n",
                      {bundle.localizedStringForKey(u"Characters:"), counts.characters,
                       bundle.localizedStringForKey(u"Spaces:"), counts.spaces,
                       bundle.localizedStringForKey(u"Total:"), counts.total,
                       bundle.localizedStringForKey(u"Words:"), counts.words,
                       bundle.localizedStringForKey(u"Lines:"), counts.lines});
}

void Quillora::doStatisticsService(Pasteboard& pboard, std::u16string_view, Error&) {
  PasteboardText text;
  const std::u16string* plain = readStringOfPboard(pboard, text);
  if (!plain) return;
  presentStatistics(desktop(), textStatistics(*plain));
}

void presentStatistics(Desktop& d, const TextStatistics& counts) {
  d.activateIgnoringOtherApps(true);
  const Bundle& bundle = d.mainBundle();
  d.runInformationalAlertPanel(bundle.localizedStringForKey(u"Statistics"), statisticsMessage(counts, bundle), u"OK",
                               std::nullopt, std::nullopt);
  d.terminate();
}

}  // namespace quillora
