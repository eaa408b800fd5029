// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/mail_unwrapping.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quillora/platform/base/memory.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

bool keepsLineBefore(char16_t c) { return c == u' ' || c == u'-' || c == u'/' || c == u'>' || c == u'}'; }
bool keepsLineAfter(char16_t c) { return c == u':' || c == u'>'; }

// Nothing in [U+0021, U+009F] is a blank or a feed.
constexpr bool isPlain(char16_t c) { return c >= 0x21 && c <= 0x9F; }

// The end of the run from `i` that the steps copy as it stands: units that
// are neither blank nor feed, and lone spaces between two such units (the
// blank step writes a lone space back as itself). Eight units a step over
// plain units; the rest are tested exactly.
std::size_t endOfUnchanged(const char16_t* d, std::size_t i, std::size_t n, const std::uint8_t* blanks) {
  for (;;) {
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i low = _mm_set1_epi16(static_cast<short>(0x21 ^ 0x8000));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0x9F ^ 0x8000));
    const __m128i space = _mm_set1_epi16(0x20);
    const auto plain = [&](__m128i v) {
      const __m128i x = _mm_xor_si128(v, flip);
      return _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi16(x, low), _mm_cmpgt_epi16(x, high)), _mm_set1_epi16(-1));
    };
    for (; i + 17 <= n; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
      const __m128i keep = _mm_or_si128(plain(v), _mm_and_si128(_mm_cmpeq_epi16(v, space), plain(next)));
      const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(keep)) & 0xFFFFu;
      if (stop != 0) {
        i += static_cast<unsigned>(__builtin_ctz(stop)) >> 1;
        break;
      }
    }
#endif
    if (i >= n) return n;
    const char16_t c = d[i];
    if (isPlain(c) || (c == u' ' && i + 1 < n && isPlain(d[i + 1]))) {
      i += c == u' ' ? 2 : 1;
    } else if (c >= 0xA0 && !isFeedCharacter(c) && !isMember(blanks, c)) {
      ++i;
    } else {
      return i;
    }
  }
}

}  // namespace

std::u16string reformattedMailing(std::u16string_view text) {
  std::u16string buffer;
  reserveLarge(buffer, text.size());
  buffer.assign(text);
  unwrapMailing(buffer);
  return buffer;
}

void unwrapMailing(std::u16string& buffer) {
  const std::size_t n = buffer.size();
  char16_t* d = buffer.data();
  const std::uint8_t* blanks = spaceCharacterSetRep();
  const std::uint8_t* white = whiteCharacterSetRep();
  // Every step writes no more units than it reads, so the output at d[0, w)
  // never overtakes the reading position i.
  std::size_t w = 0, i = 0;
  while (i < n) {
    std::size_t lineEnds = 0;
    while (i < n && isFeedCharacter(d[i])) {
      if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
      ++i;
      ++lineEnds;
    }
    if (lineEnds >= 2) {
      d[w++] = u'\n';
      d[w++] = u'\n';
    } else if (lineEnds == 1 && i < n) {
      if (keepsLineBefore(d[i])) {
        d[w++] = u'\n';
      } else if (w > 0) {
        const char16_t last = d[w - 1];
        if (keepsLineAfter(last)) d[w++] = u'\n';
        else if (!isMember(white, last)) d[w++] = u' ';
      }
    }
    if (i == n) break;

    if (isMember(blanks, d[i])) {
      while (i < n && isMember(blanks, d[i])) ++i;
      d[w++] = u' ';
      if (i == n) break;
    }
    if (isFeedCharacter(d[i])) continue;
    // A unit that is neither blank nor feed: it and what follows it unchanged
    // go through as they are, in one move.
    const std::size_t end = endOfUnchanged(d, i + 1, n, blanks);
    if (w != i) std::memmove(d + w, d + i, (end - i) * sizeof(char16_t));
    w += end - i;
    i = end;
  }
  buffer.resize(w);
}

}  // namespace quillora
