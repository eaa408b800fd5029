// SPDX-License-Identifier: Apache-2.0
// Cutting text into words and components by separator sets.
//
//   numberOfWordsUsingDefaultSeparation(u"pi is 3.14");           // 3
//   wordsUsingDefaultSeparation(u"Hello, world!");                // {"Hello", "world"}
//   componentsUsingDefaultSeparation(u"Hi. Ho! Hum");             // {"Hi.", " Ho!", " Hum"}
//   std::vector<Range> r(text.size());
//   std::size_t n = wordsOfCharacters(text.data(), text.size(), nullptr, false, 1, false, r.data());
//
// A separator is a unit of the separator set (separator_sets.h) that the
// number rule does not exempt ("3.14" and "1,000" stay whole). Every
// operation that takes a set accepts nullptr for the default named with it:
// the word separators for words, the component separators for components.
//
// Components are sentence-like pieces: each ends after a run of separators,
// which belongs to it ("Hi." then " Ho!"); a text that starts with separators
// has a first component of separators only. Words are what lies between
// separators; a word shorter than the minimum length (0 counts as 1) is
// dropped, so runs of separators give no empty words. With separators, each
// run of separators is a piece of its own beside the words, and its range's
// length carries kSeparatorRunBit. With the wildcard option, a '[' that is no
// separator keeps everything up to the next ']' in its word, so "ab[c d]ef"
// stays one word under the wildcard separators.
//
// Cost: one pass, a bitmap look-up per unit. The count and range forms
// allocate nothing; the list forms count first and make one allocation for
// the list and one per word text that does not fit in the string itself.
// The text forms read the units in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/separation/separator_sets.h"

namespace quillora {

// Set in the length of a range that holds a run of separators (bit 31).
inline constexpr std::size_t kSeparatorRunBit = std::size_t{1} << 31;

// ---- Unit arrays ----------------------------------------------------------

// The components of units[0, length) with their separators (default set:
// component separators). With `ranges`, which must have room for `length`
// ranges, their ranges are written in order. Absent units or length 0 give 0.
QUILLORA_API std::size_t componentsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                                   Range* ranges = nullptr);
[[nodiscard]] QUILLORA_API std::size_t numberOfComponentsOfCharacters(const char16_t* units, std::size_t length,
                                                         const std::uint8_t* separators);

// The words of units[0, length) (default set: word separators), with the
// separator runs as pieces of their own when `withSeparators`. Returns the
// number of pieces; with `ranges` (room for `length` ranges) writes theirs.
QUILLORA_API std::size_t wordsOfCharacters(const char16_t* units, std::size_t length, const std::uint8_t* separators,
                              bool withSeparators, std::size_t minimumLength, bool wildcard,
                              Range* ranges = nullptr);
// wordsOfCharacters with the word separators, minimum 1, no separators, no wildcard.
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsOfCharacters(const char16_t* units, std::size_t length);

// The words as new texts, in order; the same pieces as wordsOfCharacters.
// `separators` must not be nullptr. `hyphenated`, when given, is set to
// whether the text was a compound or an abbreviation: at least two words, and
// every separator that ended a word was '-', or every one was '.' and every
// word a single letter ("well-known", "U.S.A"; not "U.S.Army"). With
// separators only the first unit of each run counts for that, and the
// separator pieces are no words.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> separatedWords(const char16_t* units, std::size_t length,
                                                         const std::uint8_t* separators, bool withSeparators,
                                                         std::size_t minimumLength, bool wildcard,
                                                         bool* hyphenated = nullptr);

// ---- Handlers ---------------------------------------------------------------

// Called once per component or word, in order: the text, the buffer its
// pieces are cut from, the piece's location and length in it, the caller's
// context. The read-only form sees the text's own units.
using SeparationHandler = void (*)(std::u16string_view text, const char16_t* units, std::size_t location,
                                   std::size_t length, void* context);
// The mutable form sees a private copy of the units that it may change; the
// walk reads that copy, so changes ahead of the current piece take part in
// the splitting. The copy is freed after the last call.
using MutableSeparationHandler = void (*)(std::u16string_view text, char16_t* units, std::size_t location,
                                          std::size_t length, void* context);

// Components as steps of componentsOfCharacters; returns the number of calls.
// An empty text or an absent handler gives 0 without a call.
QUILLORA_API std::size_t parseComponentsWithHandler(std::u16string_view text, SeparationHandler handler, void* context,
                                       const std::uint8_t* separators = nullptr);
QUILLORA_API std::size_t parseComponentsWithHandler(std::u16string_view text, MutableSeparationHandler handler, void* context,
                                       const std::uint8_t* separators = nullptr);
// Words (no separator pieces); a text shorter than the minimum gives 0.
QUILLORA_API std::size_t parseWordsWithHandler(std::u16string_view text, SeparationHandler handler, void* context,
                                  const std::uint8_t* separators = nullptr, std::size_t minimumLength = 1,
                                  bool wildcard = false);
QUILLORA_API std::size_t parseWordsWithHandler(std::u16string_view text, MutableSeparationHandler handler, void* context,
                                  const std::uint8_t* separators = nullptr, std::size_t minimumLength = 1,
                                  bool wildcard = false);

// ---- Plain text ---------------------------------------------------------------

// The components as new texts; empty for an empty text. Without separators,
// the runs are dropped and only the non-empty pieces between them are kept.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> componentsUsingSeparators(std::u16string_view text,
                                                                    const std::uint8_t* separators,
                                                                    bool withSeparators = true);
[[nodiscard]] QUILLORA_API std::vector<std::u16string> componentsUsingDefaultSeparation(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::size_t numberOfComponentsUsingSeparators(std::u16string_view text,
                                                            const std::uint8_t* separators);
// The components of text[location, location + length); a length past the
// end is cut to it; a location at or past the end, or length 0, gives 0.
[[nodiscard]] QUILLORA_API std::size_t numberOfComponentsInRange(std::u16string_view text, std::size_t location,
                                                    std::size_t length, const std::uint8_t* separators);

// The words as new texts; none (nullopt) for an empty text, which also sets
// `hyphenated` to false. A text of separators only gives an empty list.
[[nodiscard]] QUILLORA_API std::optional<std::vector<std::u16string>> wordsUsingSeparators(
    std::u16string_view text, const std::uint8_t* separators, bool withSeparators = false,
    std::size_t minimumLength = 1, bool wildcard = false, bool* hyphenated = nullptr);
// Word separators, no separator pieces, no wildcard.
[[nodiscard]] QUILLORA_API std::optional<std::vector<std::u16string>> wordsUsingDefaultSeparation(
    std::u16string_view text, std::size_t minimumLength = 1);
// Wildcard separators, minimum 1, wildcard option: patterns stay one word.
[[nodiscard]] QUILLORA_API std::optional<std::vector<std::u16string>> wordsUsingWildcardSeparation(
    std::u16string_view text, bool* hyphenated = nullptr);

// Numbers of words (without separator pieces); 0 for an empty text.
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsUsingSeparators(std::u16string_view text, const std::uint8_t* separators,
                                                       std::size_t minimumLength = 1, bool wildcard = false);
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsUsingDefaultSeparation(std::u16string_view text,
                                                              std::size_t minimumLength = 1);
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsUsingWildcardSeparation(std::u16string_view text);
// The words of text[location, location + length), clipped as for
// numberOfComponentsInRange; no wildcard option.
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsInRange(std::u16string_view text, std::size_t location, std::size_t length,
                                               const std::uint8_t* separators, std::size_t minimumLength = 1);

// The paragraphs of a text and the words in them.
struct QUILLORA_API ParagraphCount {
  // The number of paragraphs, and of words in all of them.
  std::size_t paragraphs = 0;
  std::size_t words = 0;
  // Same two counts.
  friend bool operator==(const ParagraphCount&, const ParagraphCount&) = default;
};

// Paragraphs and words of text[location, location + length), clipped as for
// numberOfComponentsInRange (both 0 for an empty range). Words: the word
// separators and the minimum. Paragraphs: the components by the line
// separators, so any run of line ends, blank lines included, closes one.
[[nodiscard]] QUILLORA_API ParagraphCount numberOfParagraphs(std::u16string_view text, std::size_t location,
                                                std::size_t length, std::size_t minimumLength = 1);

}  // namespace quillora
