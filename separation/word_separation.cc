/*
 * Splits UTF-16 text into words or components at the members of a separator bitmap, and gives the
 * pieces as ranges, strings, counts or handler calls. Two walkers find the boundaries and report
 * them through callbacks; the public functions differ mainly in what those callbacks do with a
 * piece. A component keeps the separator run that closes it, while a word leaves separators out.
 * The range forms only count when given no array, and that count is the room the array needs on a
 * second call with the same arguments.
 */
#include "separation/word_separation.h"

#include <algorithm>
#include <memory>

namespace quillora {

namespace {

// Words and components have different default sets, so a null set has to be resolved by the helper
// of its own kind before a walker reads the bitmap.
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
  // `s` is where the open component began. With ';' as separator, "a;;b" gives emit(0, 1, 3) and
  // emit(3, 4, 4), while ";a" gives emit(0, 0, 1) first, a component that is all separator.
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
    // The whole run has been consumed, so the next component starts on a non-separator: only the
    // first can have an empty body. The pieces join without gaps.
    s = i = q;
  }
  // Text that ends in a separator has s == n here and gets no empty component at its end.
  if (s < n) emit(s, n, n);
}

// Calls word(location, length, end) for every word long enough, where `end`
// is the position of the separator that ended it (n for the last word), and
// run(location, length) for every separator run when `withSeparators`.
template <class Word, class Run>
void walkWords(const char16_t* u, std::size_t n, const std::uint8_t* sep, bool withSeparators,
               std::size_t minimum, bool wildcard, Word&& word, Run&& run) {
  // `s` is the start of the open word. With '-' as separator and runs wanted, "a--b" gives word(0,
  // 1, 1), run(1, 2) and word(3, 1, 4).
  std::size_t s = 0;
  for (std::size_t p = 0; p < n; ++p) {
    if (wildcard && u[p] == u'[' && !isSeparatorAt(u, n, p, sep)) {
      // Nothing inside a class ends the word: go on from its ']'.
      const char16_t* close = std::find(u + p + 1, u + n, u']');
      // Stops one short because the loop's ++p then lands on the ']', which is tested like any
      // other unit. In "[a b]c d", split at spaces, the words are "[a b]c" and "d". Without a ']'
      // the walk ends, and the rest of the text belongs to the last word.
      p = close == u + n ? n - 1 : static_cast<std::size_t>(close - u) - 1;
      continue;
    }
    if (!isSeparatorAt(u, n, p, sep)) continue;
    // Adjacent separators leave p - s at 0, so `minimum` has to be at least 1 to keep empty words
    // out; the callers raise it. A word that is too short is dropped, but the runs around it are
    // still reported.
    if (p - s >= minimum) word(s, p - s, p);
    if (withSeparators) {
      std::size_t q = p + 1;
      while (q < n && isSeparatorAt(u, n, q, sep)) ++q;
      run(p, q - p);
      // Steps back to the last unit of the run, since ++p moves on to the first unit after it.
      p = q - 1;
      s = q;
    } else {
      s = p + 1;
    }
  }
  // After a closing separator s equals n, and the length of 0 fails the minimum.
  if (n - s >= minimum) word(s, n - s, n);
}

// The common count: minimum 1, no separator pieces, no wildcard. A word
// starts wherever a non-separator follows a separator or the text's start.
// The number rule is a rare branch, taken only at ',' and '.' members
// (bench/word_separation_bench.cc holds it against a bare bitmap pass).
std::size_t countWordsFast(const char16_t* u, std::size_t n, const std::uint8_t* sep) {
  std::size_t count = 0;
  // The start of the text counts as following a separator, so a word at index 0 is counted.
  unsigned previous = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = u[i];
    // One bit per unit, so the bitmap spans 8,192 bytes: '-' (0x2D) is bit 5 of byte 5.
    unsigned s = (sep[c >> 3] >> (c & 7)) & 1u;
    // This count agrees with walkWords only while isSeparatorAt differs from the bitmap at no
    // units but these two. A rule added there for another unit needs a branch here as well.
    if (s && (c == u',' || c == u'.')) s = isSeparatorAt(u, n, i, sep) ? 1u : 0u;
    // Adds 1 just where a word starts. For "a b", split at spaces, s runs 0, 1, 0 and the
    // additions are 1, 0, 1.
    count += previous & (s ^ 1u);
    previous = s;
  }
  return count;
}

std::size_t countWords(const char16_t* u, std::size_t n, const std::uint8_t* sep, bool withSeparators,
                       std::size_t minimum, bool wildcard) {
  minimum = std::max<std::size_t>(minimum, 1);
  if (minimum == 1 && !withSeparators && !wildcard) return countWordsFast(u, n, sep);
  std::size_t count = 0;
  // Separator runs are counted too when they are wanted, as each takes an entry of its own in the
  // results this count sizes.
  walkWords(
      u, n, sep, withSeparators, minimum, wildcard, [&](std::size_t, std::size_t, std::size_t) { ++count; },
      [&](std::size_t, std::size_t) { ++count; });
  return count;
}

std::size_t countComponents(const char16_t* u, std::size_t n, const std::uint8_t* sep) {
  std::size_t count = 0;
  walkComponents(u, n, sep, [&](std::size_t, std::size_t, std::size_t) { ++count; });
  return count;
}

// The part of `text` a range form counts: cut to the end; empty when the
// location is at or past it.
std::u16string_view clipped(std::u16string_view text, std::size_t location, std::size_t length) {
  // Has to come before the subtraction below, which would wrap for a location past the end.
  // Comparing `length` with what is left also avoids location + length, which could overflow: 10
  // units, location 7 and length 5 give the last 3.
  if (location >= text.size()) return {};
  return text.substr(location, std::min(length, text.size() - location));
}

// `units` is either the text's own storage or a writable copy, and the walk reads the same units
// it hands out. What a handler writes beyond its piece is therefore seen when later boundaries are
// sought. The length passed includes the closing separators.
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

// `minimum` arrives already raised to 1 or more. Runs are not asked for, so the empty second
// callback is there only to complete the call.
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

// The units are not zeroed first, as all are overwritten, and no terminator is added. The copy is
// freed when the calling function returns, so a handler must not keep a pointer into it.
std::unique_ptr<char16_t[]> privateCopy(std::u16string_view text) {
  auto copy = std::make_unique_for_overwrite<char16_t[]>(text.size());
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

}  // namespace

std::size_t componentsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                                   Range* ranges) {
  if (!units || length == 0) return 0;
  const std::uint8_t* sep = componentSetOr(separators);
  if (!ranges) return countComponents(units, length, sep);
  std::size_t count = 0;
  // Writes without a bound: `ranges` needs room for as many entries as the counting call returns.
  walkComponents(units, length, sep, [&](std::size_t s, std::size_t, std::size_t e) { ranges[count++] = {s, e - s}; });
  return count;
}

std::size_t numberOfComponentsOfCharacters(const char16_t* units, std::size_t length,
                                           const std::uint8_t* separators) {
  return componentsOfCharacters(units, length, separators);
}

std::size_t wordsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                              bool withSeparators, std::size_t minimumLength, bool wildcard, Range* ranges) {
  if (!units || length == 0) return 0;
  const std::uint8_t* sep = wordSetOr(separators);
  if (!ranges) return countWords(units, length, sep, withSeparators, minimumLength, wildcard);
  std::size_t count = 0;
  // A run is told from a word by kSeparatorRunBit in its length, which a reader has to clear to
  // get the real length. The minimum is raised here because walkWords does not do it; countWords
  // does so for itself.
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
  // Set before the early return, so the flag is written on every path.
  if (hyphenated) *hyphenated = false;
  // A null set gives no words here instead of standing for the default, so wordsUsingSeparators
  // resolves it before calling.
  if (!units || length == 0 || !separators) return words;
  const std::size_t minimum = std::max<std::size_t>(minimumLength, 1);
  // An extra pass over the text, so that the vector never has to grow while it is filled.
  words.reserve(countWords(units, length, separators, withSeparators, minimum, wildcard));

  // Doubles as the switch for the tracking below: null when the caller did not ask about
  // hyphenation.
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
        // The last word may end with the text; then there is no separator to judge and units[end]
        // must not be read. Otherwise only the first separator after the word is looked at, not
        // its whole run.
        if (end < length) {
          allHyphens = allHyphens && units[end] == u'-';
          allFullStops = allFullStops && units[end] == u'.';
        }
        allSingleLetters = allSingleLetters && l == 1 && isMember(alpha, units[s]);
      },
      [&](std::size_t s, std::size_t l) { words.emplace_back(units + s, l); });
  // The flags start out true, so a lone word would pass without the test for two. "well-known"
  // qualifies when '-' separates; single letters joined by full stops do as well, but longer words
  // joined that way do not.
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
  // Checked before copying, so a call with nothing to do allocates nothing.
  if (text.empty() || !handler) return 0;
  const auto copy = privateCopy(text);
  return componentsToHandler(text, handler, context, separators, copy.get());
}

std::size_t parseWordsWithHandler(std::u16string_view text, SeparationHandler handler, void* context,
                                  const std::uint8_t* separators, std::size_t minimumLength, bool wildcard) {
  const std::size_t minimum = std::max<std::size_t>(minimumLength, 1);
  // Text shorter than the minimum cannot hold a word, and as the minimum is at least 1 this covers
  // empty text too.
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
  // Counted with the same r > s test as the walk that fills the vector, so the reserve is exact.
  // ";a;b" split at ';' has three components but two pieces, "a" and "b"; with separators kept it
  // gives ";", "a;" and "b".
  std::size_t pieces = 0;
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

std::optional<std::vector<std::u16string>> wordsUsingSeparators(std::u16string_view text,
                                                                const std::uint8_t* separators,
                                                                bool withSeparators, std::size_t minimumLength,
                                                                bool wildcard, bool* hyphenated) {
  // Only empty text gives nullopt. Text made up of separators alone still gives a vector, which is
  // empty unless runs are wanted.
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
  return wordsUsingSeparators(text, defaultWildcardSeparators(), false, 1, true, hyphenated);
}

std::size_t numberOfWordsUsingSeparators(std::u16string_view text, const std::uint8_t* separators,
                                         std::size_t minimumLength, bool wildcard) {
  return wordsOfCharacters(text.data(), text.size(), separators, false, minimumLength, wildcard);
}

std::size_t numberOfWordsUsingDefaultSeparation(std::u16string_view text, std::size_t minimumLength) {
  return numberOfWordsUsingSeparators(text, nullptr, minimumLength);
}

// Uses the set, minimum and wildcard flag of wordsUsingWildcardSeparation, and has to keep to them
// for the count to match that function's words.
std::size_t numberOfWordsUsingWildcardSeparation(std::u16string_view text) {
  return numberOfWordsUsingSeparators(text, defaultWildcardSeparators(), 1, true);
}

std::size_t numberOfWordsInRange(std::u16string_view text, std::size_t location, std::size_t length,
                                 const std::uint8_t* separators, std::size_t minimumLength) {
  // The part is walked as a text of its own: a word cut by the range counts with the length that
  // lies inside it.
  const std::u16string_view part = clipped(text, location, length);
  return wordsOfCharacters(part.data(), part.size(), separators, false, minimumLength, false);
}

ParagraphCount numberOfParagraphs(std::u16string_view text, std::size_t location, std::size_t length,
                                  std::size_t minimumLength) {
  const std::u16string_view part = clipped(text, location, length);
  if (part.empty()) return {};
  // A run of line separators closes one paragraph, so blank lines between paragraphs add none, but
  // a run at the very start counts as one.
  return {countComponents(part.data(), part.size(), defaultLineSeparators()),
          countWords(part.data(), part.size(), defaultWordSeparators(), false, minimumLength, false)};
}

}  // namespace quillora
