// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/word_separation.h"

#include <algorithm>
#include <memory>

#include "quillora/platform/base/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillora {

namespace {

// Splits UTF-16 text into words or components at the units a separator bitmap marks, and returns
// the pieces as counts, ranges, strings or handler calls. Two walkers, one for components and one
// for words, find the boundaries and pass them to callbacks, and the public functions differ
// mainly in what those callbacks do. Where a count alone is wanted, a cheaper pass tallies the
// edges of separator runs, with vector instructions where the CPU has them. Both routes must agree
// on every boundary, because counts size the arrays and vectors that the walkers then fill. A null
// separator set generally selects a default one, and no state is kept between calls.
const std::uint8_t* wordSetOr(const std::uint8_t* separators) {
  return separators ? separators : defaultWordSeparators();
}
const std::uint8_t* componentSetOr(const std::uint8_t* separators) {
  return separators ? separators : defaultComponentSeparators();
}

// Calls emit(start, runStart, end) for every component: [start, end) is the
// whole component, [runStart, end) the separator run that closes it (empty
// for a last component without one).
template <class Emit>
void walkComponents(const char16_t* u, std::size_t n, const std::uint8_t* sep, Emit&& emit) {
  // `s` is where the open component began and `i` the unit under test. For "a, b" with ',' and ' '
  // as separators this emits (0, 1, 3) and then (3, 4, 4). A text that begins with separators
  // first emits a component with no text before its run, so ",a" gives (0, 0, 1) and (1, 2, 2).
  std::size_t s = 0;
  std::size_t i = 0;
  while (i < n) {
    if (!isSeparatorAt(u, n, i, sep)) {
      ++i;
      continue;
    }
    std::size_t q = i + 1;
    while (q < n && isSeparatorAt(u, n, q, sep)) ++q;
    emit(s, i, q);
    // The next component starts right after the run, so the emitted stretches touch and together
    // cover the whole text.
    s = i = q;
  }
  if (s < n) emit(s, n, n);
}

// Calls word(location, length, end) for every word long enough, where `end`
// is the position of the separator that ended it (n for the last word), and
// run(location, length) for every separator run when `withSeparators`.
template <class Word, class Run>
void walkWords(const char16_t* u, std::size_t n, const std::uint8_t* sep, bool withSeparators,
               std::size_t minimum, bool wildcard, Word&& word, Run&& run) {
  // `s` is the start of the word being collected. `minimum` must be at least 1 here: with 0, the
  // empty stretch between two adjacent separators would be reported as a word. The callers raise
  // it before they get here.
  std::size_t s = 0;
  for (std::size_t p = 0; p < n; ++p) {
    if (wildcard && u[p] == u'[' && !isSeparatorAt(u, n, p, sep)) {
      // Nothing inside a class ends the word: go on from its ']'.
      const char16_t* close = std::find(u + p + 1, u + n, u']');
      // Stepping to the unit before ']' lets the loop's ++p land on ']' itself, which is then
      // tested like any other unit. With a space as separator, "a[b c]d e" jumps from 1 to 4, goes
      // on at 5 and yields "a[b c]d" and "e". A class never closed moves p to the last unit, so
      // the word runs to the end of the text.
      p = close == u + n ? n - 1 : static_cast<std::size_t>(close - u) - 1;
      continue;
    }
    if (!isSeparatorAt(u, n, p, sep)) continue;
    // A word that is too short is dropped, not joined to the next one, since `s` moves past the
    // separator either way.
    if (p - s >= minimum) word(s, p - s, p);
    if (withSeparators) {
      std::size_t q = p + 1;
      while (q < n && isSeparatorAt(u, n, q, sep)) ++q;
      run(p, q - p);
      // The loop's ++p then continues at q, the first unit after the run, so each run is reported
      // once.
      p = q - 1;
      s = q;
    } else {
      // Without run reports every separator is handled alone. Inside a run the stretch p - s is 0,
      // which the minimum rejects.
      s = p + 1;
    }
  }
  // The last word has no separator to end it, so its end is n. After a closing separator s equals
  // n and nothing is reported.
  if (n - s >= minimum) word(s, n - s, n);
}

// The common counts (words with minimum 1, no separator pieces, no wildcard;
// components) need only where runs of separators start and end. They take
// the separator bits of 16 units at a time from a vector pass where the CPU
// has SSSE3 (bench/word_separation_bench.cc holds them against a bare bitmap
// pass), and unit by unit otherwise; both give the same bits.
struct Counts {
  std::size_t wordStarts = 0;     // a non-separator after a separator or the start
  std::size_t separatorRuns = 0;  // a separator after a non-separator or the start
  // True before the first unit, so that a text starting with a non-separator counts a word start
  // there. Afterwards it carries the last unit's state from the vector pass to the scalar one.
  bool lastIsSeparator = true;
};

// Counts from `from` to the end, adding to what `c` already holds. It takes the whole text rather
// than a tail, so a ',' or '.' at `from` can still be judged by the unit before it.
void countScalar(const char16_t* u, std::size_t from, std::size_t n, const std::uint8_t* sep, Counts& c) {
  unsigned previous = c.lastIsSeparator ? 1u : 0u;
  bool atStart = from == 0;
  for (std::size_t i = from; i < n; ++i) {
    const char16_t ch = u[i];
    // One bit per unit value: the byte is ch >> 3, the bit ch & 7. A ',' (44) is bit 4 of byte 5.
    unsigned s = (sep[ch >> 3] >> (ch & 7)) & 1u;
    // Only ',' and '.' can be separators in the set and yet not in the text, namely between
    // digits, so the costlier test is kept for them.
    if (s && (ch == u',' || ch == u'.')) s = isSeparatorAt(u, n, i, sep) ? 1u : 0u;
    c.wordStarts += previous & (s ^ 1u);
    // `previous` starts as 1, which would hide a run at the very start of the text, so the atStart
    // term adds it. For ",a" the first unit counts one run and the second one word start.
    c.separatorRuns += (s & (previous ^ 1u)) | (s & static_cast<unsigned>(atStart));
    atStart = false;
    previous = s;
  }
  c.lastIsSeparator = previous != 0;
}

#if defined(__x86_64__)
// Lets one function use SSSE3 and POPCNT while the rest is built for the plain x86-64 baseline.
// Such a function may be called only after a check of the CPU at run time.
#define QUILLORA_SSSE3 __attribute__((target("ssse3,popcnt")))

// Counts over the whole blocks of 16 units; returns where they end. ASCII
// units are looked up in the bitmap's first 16 bytes with two byte shuffles
// (byte c >> 3, bit c & 7); the few units above U+007F in a block are looked
// up one by one. The number rule comes from masks of digits and of ',' and
// '.', with the neighbours across the block's edges.
QUILLORA_SSSE3 std::size_t countBlocksSsse3(const char16_t* u, std::size_t n, const std::uint8_t* sep, Counts& c) {
  const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sep));
  const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i low3 = _mm_set1_epi8(0x07);
  // A unit is ASCII exactly when none of these bits is set.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  const __m128i digit0 = _mm_set1_epi16(u'0');
  const __m128i nine = _mm_set1_epi16(9);
  const __m128i comma = _mm_set1_epi16(u',');
  const __m128i stop = _mm_set1_epi16(u'.');
  // The same starting state as in the scalar pass: the text begins as if after a separator, and no
  // digit stands before it.
  unsigned previousSeparator = 1;
  unsigned previousDigit = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i + 8));
    const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
        _mm_cmpeq_epi16(_mm_and_si128(a, high), zero), _mm_cmpeq_epi16(_mm_and_si128(b, high), zero))));
    // Units above U+00FF saturate here and U+0080 to U+00FF keep their value, so the lookup gives
    // meaningless bits for them. The ASCII mask removes those bits below, and the loop after it
    // fills in the real ones. Bit k of every mask stands for unit i + k.
    const __m128i bytes = _mm_packus_epi16(a, b);
    // The shift works on 16-bit lanes, so bits of the upper byte slip into the lower one. The mask
    // with 0x0F drops them and leaves c >> 3, which is at most 15 for ASCII.
    const __m128i row = _mm_shuffle_epi8(table, _mm_and_si128(_mm_srli_epi16(bytes, 3), low4));
    const __m128i bit = _mm_shuffle_epi8(bits, _mm_and_si128(bytes, low3));
    // Comparing with `bit`, which is never zero, makes a full 0xFF byte from whichever single bit
    // was set, as movemask reads only the top bit of each byte.
    unsigned s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, bit), bit))) & ascii;
    // Each round handles the lowest set bit and then clears it, so pure ASCII blocks skip the
    // loop.
    for (unsigned rest = ~ascii & 0xFFFFu; rest != 0; rest &= rest - 1) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(rest));
      s |= static_cast<unsigned>(isMember(sep, u[i + k])) << k;
    }
    const unsigned points = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
        _mm_or_si128(_mm_cmpeq_epi16(a, comma), _mm_cmpeq_epi16(a, stop)),
        _mm_or_si128(_mm_cmpeq_epi16(b, comma), _mm_cmpeq_epi16(b, stop)))));
    // A range test without signed comparisons: after '0' is subtracted, units below it wrap to
    // large values, and the saturating subtraction of 9 leaves zero only for 0 to 9.
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(a, digit0), nine), zero),
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(b, digit0), nine), zero))));
    if (points & s) {
      // The unit after the block decides whether a ',' or '.' in its last place stands between
      // digits. At the end of the text there is none, so the separator stays.
      const unsigned nextDigit = i + 16 < n && isAsciiDigit(u[i + 16]) ? 1u : 0u;
      const unsigned left = (digits << 1) | previousDigit;
      const unsigned right = (digits >> 1) | (nextDigit << 15);
      // A point with a digit on both sides stops being a separator. For "3.14" digits are 1101 and
      // points 0010 in binary, left is 11010 and right 0110, so bit 1 is cleared and the number
      // stays one word.
      s &= ~(points & left & right);
    }
    // Updated for every block, also one without points, because the next block may begin with one.
    previousDigit = digits >> 15;
    // Bit k tells whether the unit before unit k is a separator. For a block starting "ab, cd", s
    // has bits 2 and 3 and `before` has bits 0, 3 and 4, which gives word starts at 0 and 4 and
    // one run at 2.
    const unsigned before = ((s << 1) | previousSeparator) & 0xFFFFu;
    c.wordStarts += static_cast<std::size_t>(__builtin_popcount(~s & before & 0xFFFFu));
    c.separatorRuns += static_cast<std::size_t>(__builtin_popcount(s & ~before & 0xFFFFu)) +
                       static_cast<std::size_t>(__builtin_popcount(s & before & (i == 0 ? 1u : 0u)));
    previousSeparator = s >> 15;
  }
  c.lastIsSeparator = previousSeparator != 0;
  return i;
}
#endif

// The vector pass takes the whole blocks of 16 and the scalar pass the up to 15 units left, or
// everything without SSSE3. A text under 16 units leaves `done` at 0 and `c` unchanged, so the
// scalar pass still sees the start of the text.
Counts countSeparation(const char16_t* u, std::size_t n, const std::uint8_t* sep) {
  Counts c;
  std::size_t done = 0;
#if defined(__x86_64__)
  if (cpuRunsSsse3()) done = countBlocksSsse3(u, n, sep, c);
#endif
  countScalar(u, done, n, sep, c);
  return c;
}

std::size_t countWordsFast(const char16_t* u, std::size_t n, const std::uint8_t* sep) {
  return countSeparation(u, n, sep).wordStarts;
}

// Returns exactly how many callbacks walkWords would make with the same arguments, separator runs
// included. A minimum of 0 is treated as 1.
std::size_t countWords(const char16_t* u, std::size_t n, const std::uint8_t* sep, bool withSeparators,
                       std::size_t minimum, bool wildcard) {
  minimum = std::max<std::size_t>(minimum, 1);
  // With minimum 1 every word start is one word, so the edge count suffices. Longer minimums need
  // lengths and wildcards need classes, which only the walk knows.
  if (minimum == 1 && !withSeparators && !wildcard) return countWordsFast(u, n, sep);
  std::size_t count = 0;
  walkWords(
      u, n, sep, withSeparators, minimum, wildcard, [&](std::size_t, std::size_t, std::size_t) { ++count; },
      [&](std::size_t, std::size_t) { ++count; });
  return count;
}

// Every run of separators closes one component; a last one without a run
// after it is one more.
std::size_t countComponents(const char16_t* u, std::size_t n, const std::uint8_t* sep) {
  if (n == 0) return 0;
  const Counts c = countSeparation(u, n, sep);
  // "a, b" has one run and ends in a non-separator, so 2. "a, " has one run and ends in it, so 1.
  return c.separatorRuns + (c.lastIsSeparator ? 0 : 1);
}

// The part of `text` a range form counts: cut to the end; empty when the
// location is at or past it.
std::u16string_view clipped(std::u16string_view text, std::size_t location, std::size_t length) {
  if (location >= text.size()) return {};
  // The length is compared with what remains instead of being added to the location, so a huge
  // length cannot overflow. With 10 units, location 7 and length 100 give 3 units.
  return text.substr(location, std::min(length, text.size() - location));
}

// `units` is what the walk reads and the handler receives: the text itself, or a writable copy of
// it. As the walk reads on after each call, changes a handler makes to later units of a copy
// affect where the following pieces end. `text` still shows the original.
template <class Handler>
std::size_t componentsToHandler(std::u16string_view text, Handler handler, void* context,
                                const std::uint8_t* separators, auto* units) {
  std::size_t calls = 0;
  walkComponents(units, text.size(), componentSetOr(separators), [&](std::size_t s, std::size_t, std::size_t e) {
    handler(text, units, s, e - s, context);
    ++calls;
  });
  return calls;
}

// The walk runs without separator runs, so its second callback is never called. `minimum` must
// already be at least 1.
template <class Handler>
std::size_t wordsToHandler(std::u16string_view text, Handler handler, void* context,
                           const std::uint8_t* separators, std::size_t minimum, bool wildcard, auto* units) {
  std::size_t calls = 0;
  walkWords(
      units, text.size(), wordSetOr(separators), false, minimum, wildcard,
      [&](std::size_t s, std::size_t l, std::size_t) {
        handler(text, units, s, l, context);
        ++calls;
      },
      [](std::size_t, std::size_t) {});
  return calls;
}

// The array starts uninitialised and is filled completely by the copy. The caller owns it, and
// pointers handed to a handler end with that call.
std::unique_ptr<char16_t[]> privateCopy(std::u16string_view text) {
  auto copy = std::make_unique_for_overwrite<char16_t[]>(text.size());
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

}  // namespace

// Without `ranges` this only counts. With it, the ranges are written without a bounds check, so
// the array needs room for as many as a counting call with the same arguments returns. Each range
// includes the separators that close the component.
std::size_t componentsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                                   Range* ranges) {
  if (!units || length == 0) return 0;
  const std::uint8_t* sep = componentSetOr(separators);
  if (!ranges) return countComponents(units, length, sep);
  std::size_t count = 0;
  walkComponents(units, length, sep, [&](std::size_t s, std::size_t, std::size_t e) { ranges[count++] = {s, e - s}; });
  return count;
}

std::size_t numberOfComponentsOfCharacters(const char16_t* units, std::size_t length,
                                           const std::uint8_t* separators) {
  return componentsOfCharacters(units, length, separators);
}

// The two modes work as in componentsOfCharacters: count first, then pass an array of at least
// that size with the same arguments, because `withSeparators` adds entries and the minimum removes
// some.
std::size_t wordsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                              bool withSeparators, std::size_t minimumLength, bool wildcard, Range* ranges) {
  if (!units || length == 0) return 0;
  const std::uint8_t* sep = wordSetOr(separators);
  if (!ranges) return countWords(units, length, sep, withSeparators, minimumLength, wildcard);
  std::size_t count = 0;
  walkWords(
      units, length, sep, withSeparators, std::max<std::size_t>(minimumLength, 1), wildcard,
      [&](std::size_t s, std::size_t l, std::size_t) { ranges[count++] = {s, l}; },
      [&](std::size_t s, std::size_t l) { ranges[count++] = {s, l | kSeparatorRunBit}; });
  return count;
}

std::size_t numberOfWordsOfCharacters(const char16_t* units, std::size_t length) {
  return wordsOfCharacters(units, length, nullptr, false, 1, false);
}

std::vector<std::u16string> separatedWords(const char16_t* units, std::size_t length,
                                           const std::uint8_t* separators, bool withSeparators,
                                           std::size_t minimumLength, bool wildcard, bool* hyphenated) {
  std::vector<std::u16string> words;
  // Set before any early return, so the caller's flag is always defined.
  if (hyphenated) *hyphenated = false;
  // A null set gives an empty result here instead of a default set; wordsUsingSeparators fills in
  // the default before it calls.
  if (!units || length == 0 || !separators) return words;
  const std::size_t minimum = std::max<std::size_t>(minimumLength, 1);
  words.reserve(countWords(units, length, separators, withSeparators, minimum, wildcard));

  // Also serves as the switch for the analysis: it stays null when the caller did not ask for
  // `hyphenated`.
  const std::uint8_t* alpha = hyphenated ? alphaCharacterSetRep() : nullptr;
  std::size_t taken = 0;
  bool allHyphens = true;
  bool allFullStops = true;
  bool allSingleLetters = true;
  walkWords(
      units, length, separators, withSeparators, minimum, wildcard,
      [&](std::size_t s, std::size_t l, std::size_t end) {
        words.emplace_back(units + s, l);
        if (!alpha) return;
        ++taken;
        // Only the first separator after a word is looked at, and a last word that reaches the end
        // of the text has none, so it leaves both flags alone.
        if (end < length) {
          allHyphens = allHyphens && units[end] == u'-';
          allFullStops = allFullStops && units[end] == u'.';
        }
        allSingleLetters = allSingleLetters && l == 1 && isMember(alpha, units[s]);
      },
      [&](std::size_t s, std::size_t l) { words.emplace_back(units + s, l); });
  // Takes at least two words, all followed by '-', as in "well-known", or single letters all
  // followed by '.', as in "U.S.", given that those units are in the set. One word alone never
  // counts.
  if (hyphenated) *hyphenated = taken >= 2 && (allHyphens || (allFullStops && allSingleLetters));
  return words;
}

std::size_t parseComponentsWithHandler(std::u16string_view text, SeparationHandler handler, void* context,
                                       const std::uint8_t* separators) {
  if (text.empty() || !handler) return 0;
  return componentsToHandler(text, handler, context, separators, text.data());
}

std::size_t parseComponentsWithHandler(std::u16string_view text, MutableSeparationHandler handler, void* context,
                                       const std::uint8_t* separators) {
  if (text.empty() || !handler) return 0;
  // The handler gets writable units, so it works on a copy that lives until all calls are done;
  // the caller's text is not touched.
  const auto copy = privateCopy(text);
  return componentsToHandler(text, handler, context, separators, copy.get());
}

std::size_t parseWordsWithHandler(std::u16string_view text, SeparationHandler handler, void* context,
                                  const std::uint8_t* separators, std::size_t minimumLength, bool wildcard) {
  const std::size_t minimum = std::max<std::size_t>(minimumLength, 1);
  // A text shorter than the minimum cannot hold a word. As the minimum is at least 1, this also
  // covers the empty text.
  if (text.size() < minimum || !handler) return 0;
  return wordsToHandler(text, handler, context, separators, minimum, wildcard, text.data());
}

std::size_t parseWordsWithHandler(std::u16string_view text, MutableSeparationHandler handler, void* context,
                                  const std::uint8_t* separators, std::size_t minimumLength, bool wildcard) {
  const std::size_t minimum = std::max<std::size_t>(minimumLength, 1);
  if (text.size() < minimum || !handler) return 0;
  const auto copy = privateCopy(text);
  return wordsToHandler(text, handler, context, separators, minimum, wildcard, copy.get());
}

// With separators the pieces joined again give the text. Without them, a component that consists
// only of its run is left out, so the result can be shorter than the count from
// numberOfComponentsUsingSeparators: with ',' as separator ",a,b" counts 3 but yields "a" and "b".
std::vector<std::u16string> componentsUsingSeparators(std::u16string_view text, const std::uint8_t* separators,
                                                      bool withSeparators) {
  std::vector<std::u16string> components;
  if (text.empty()) return components;
  const char16_t* u = text.data();
  const std::uint8_t* sep = componentSetOr(separators);
  if (withSeparators) {
    components.reserve(countComponents(u, text.size(), sep));
    walkComponents(u, text.size(), sep,
                   [&](std::size_t s, std::size_t, std::size_t e) { components.emplace_back(u + s, e - s); });
    return components;
  }
  std::size_t pieces = 0;
  // A first walk counts the pieces that have text, so the vector is allocated once.
  walkComponents(u, text.size(), sep, [&](std::size_t s, std::size_t r, std::size_t) { pieces += r > s; });
  components.reserve(pieces);
  walkComponents(u, text.size(), sep, [&](std::size_t s, std::size_t r, std::size_t) {
    if (r > s) components.emplace_back(u + s, r - s);
  });
  return components;
}

std::vector<std::u16string> componentsUsingDefaultSeparation(std::u16string_view text) {
  return componentsUsingSeparators(text, nullptr);
}

std::size_t numberOfComponentsUsingSeparators(std::u16string_view text, const std::uint8_t* separators) {
  return componentsOfCharacters(text.data(), text.size(), separators);
}

std::size_t numberOfComponentsInRange(std::u16string_view text, std::size_t location, std::size_t length,
                                      const std::uint8_t* separators) {
  const std::u16string_view part = clipped(text, location, length);
  return componentsOfCharacters(part.data(), part.size(), separators);
}

// An empty text gives nullopt, while a text without a long enough word gives an empty vector, so
// callers can tell the two apart.
std::optional<std::vector<std::u16string>> wordsUsingSeparators(std::u16string_view text,
                                                                const std::uint8_t* separators,
                                                                bool withSeparators, std::size_t minimumLength,
                                                                bool wildcard, bool* hyphenated) {
  if (text.empty()) {
    if (hyphenated) *hyphenated = false;
    return std::nullopt;
  }
  return separatedWords(text.data(), text.size(), wordSetOr(separators), withSeparators, minimumLength, wildcard,
                        hyphenated);
}

std::optional<std::vector<std::u16string>> wordsUsingDefaultSeparation(std::u16string_view text,
                                                                       std::size_t minimumLength) {
  return wordsUsingSeparators(text, nullptr, false, minimumLength);
}

std::optional<std::vector<std::u16string>> wordsUsingWildcardSeparation(std::u16string_view text,
                                                                        bool* hyphenated) {
  // The wildcard set goes together with the wildcard flag, which keeps separators inside a '[...]'
  // class from splitting the pattern.
  return wordsUsingSeparators(text, defaultWildcardSeparators(), false, 1, true, hyphenated);
}

std::size_t numberOfWordsUsingSeparators(std::u16string_view text, const std::uint8_t* separators,
                                         std::size_t minimumLength, bool wildcard) {
  return wordsOfCharacters(text.data(), text.size(), separators, false, minimumLength, wildcard);
}

std::size_t numberOfWordsUsingDefaultSeparation(std::u16string_view text, std::size_t minimumLength) {
  return numberOfWordsUsingSeparators(text, nullptr, minimumLength);
}

std::size_t numberOfWordsUsingWildcardSeparation(std::u16string_view text) {
  return numberOfWordsUsingSeparators(text, defaultWildcardSeparators(), 1, true);
}

// Only the clipped part is passed on, so its edges act as the ends of a text: a word cut by the
// range counts with the units left in it, and these must still reach the minimum.
std::size_t numberOfWordsInRange(std::u16string_view text, std::size_t location, std::size_t length,
                                 const std::uint8_t* separators, std::size_t minimumLength) {
  const std::u16string_view part = clipped(text, location, length);
  return wordsOfCharacters(part.data(), part.size(), separators, false, minimumLength, false);
}

// Adjacent line separators form one run, so blank lines between paragraphs add nothing to the
// first count. A run at the very start does count as one. The minimum applies only to the words,
// which are counted in a second pass with the default word set.
ParagraphCount numberOfParagraphs(std::u16string_view text, std::size_t location, std::size_t length,
                                  std::size_t minimumLength) {
  const std::u16string_view part = clipped(text, location, length);
  if (part.empty()) return {};
  return {countComponents(part.data(), part.size(), defaultLineSeparators()),
          countWords(part.data(), part.size(), defaultWordSeparators(), false, minimumLength, false)};
}

}  // namespace quillora
