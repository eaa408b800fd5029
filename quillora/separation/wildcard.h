// SPDX-License-Identifier: Apache-2.0
// Wildcard matching, pattern analysis and the tables for insensitive
// comparison.
//
//   isLikeWildcard(u"notes.txt", u"*.txt");                   // true
//   isLikeUnixWildcard(u"IMG_0042.JPG", u"IMG_[0-9]???.JPG"); // true
//   isCaseInsensitiveLikeWildcard(u"ABC", u"a*c");            // true
//   wildcardType(u"*abc*");                                   // 4: contains "abc"
//
// Two pattern languages. Simple wildcards: '*' matches any run of units, the
// empty one too, '?' exactly one unit, every other unit itself. Unix
// wildcards add classes: '[' opens a class that matches one unit, ']' closes
// it, '^' right after '[' negates it, "a-z" inside is a range of unit values
// (the bound before '-' is whatever unit stands there, '[' or '^' included,
// and the unit after it is the upper bound even when it is ']' or '|'), '|'
// inside is ignored; a ']' outside a class stands for itself, a class never
// closed runs to the end of the pattern, and a pattern ending in '[' never
// matches. There is no escape. Units are compared one by one; a character
// outside the Basic Multilingual Plane is two units.
//
// The matchers walk the pattern once per text position and back up only to
// the last '*' they passed: no recursion, no allocation for well-formed
// patterns, O(n·m) at worst for a text of n and a pattern of m units (and
// far less for the usual ones). A Unix pattern whose class takes ']' as a
// range bound (e.g. "[a-]b]") can continue at different places for
// different units; such patterns are matched by a walk over the set of
// pattern positions instead, with a work area of O(m), still O(n·m).
//
// The table forms look every text unit up in a conversion table
// (character_classes.h) before they compare it; the pattern must have been
// converted already (prepareWildcardUsingUnicharTable). nullptr as the table
// compares the units as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// ---- Matchers on unit arrays (end exclusive) -------------------------------

// The whole text matches the pattern. An empty pattern matches only the
// empty text; "*" matches every text, the empty one included.
[[nodiscard]] QUILLORA_API bool stringMatchesWildcard(const char16_t* textBegin, const char16_t* textEnd,
                                         const char16_t* patternBegin, const char16_t* patternEnd);
[[nodiscard]] QUILLORA_API bool stringMatchesWildcardUsingUnicharTable(const char16_t* textBegin, const char16_t* textEnd,
                                                          const char16_t* patternBegin,
                                                          const char16_t* patternEnd, const char16_t* table);
[[nodiscard]] QUILLORA_API bool stringMatchesUnixWildcard(const char16_t* textBegin, const char16_t* textEnd,
                                             const char16_t* patternBegin, const char16_t* patternEnd);
[[nodiscard]] QUILLORA_API bool stringMatchesUnixWildcardUsingUnicharTable(const char16_t* textBegin, const char16_t* textEnd,
                                                              const char16_t* patternBegin,
                                                              const char16_t* patternEnd, const char16_t* table);

// A Unix pattern compiled once for matching many texts, answering as
// stringMatchesUnixWildcard does (units as they are, no table). The pattern
// becomes steps of one unit each (a literal, '?', or a class with its ASCII
// members as a 128-bit set and the pattern itself consulted for other
// units) between the '*'s. A text is checked for its length, then the steps
// before the first '*' at its start and those after the last '*' at its
// end, then each stretch between two '*'s at its leftmost place: each step
// is one unit, so the leftmost place is never worse than a later one. A
// pattern whose classes resume at different places ("[a-]b]") keeps the
// general matcher. Compiling: O(m) time and memory for m pattern units;
// matching: O(n·m) at worst, O(1) for a text of the wrong length without
// '*', no allocation.
class QUILLORA_API UnixWildcardProgram {
 public:
  // Compiles `pattern`, which the program keeps a copy of.
  explicit UnixWildcardProgram(std::u16string_view pattern);
  // Whether `text` matches the whole pattern, as stringMatchesUnixWildcard answers.
  [[nodiscard]] bool matches(std::u16string_view text) const;

 private:
  struct Step {
    std::uint8_t kind;  // a Kind
    char16_t unit;      // the literal
    std::uint32_t set;  // the class's index
  };
  struct ClassSet {
    std::uint64_t ascii[2];
    std::size_t at;  // the '[' in pattern_, for units past ASCII
  };
  enum Kind : std::uint8_t { kLiteral, kAny, kClass, kNever };

  [[nodiscard]] bool stepMatches(const Step& s, char16_t x) const;
  [[nodiscard]] bool stretchMatchesAt(std::size_t stretch, const char16_t* t) const;

  std::u16string pattern_;
  std::vector<Step> steps_;
  std::vector<ClassSet> sets_;
  // Stretch k is steps_[stretchStart_[k], stretchStart_[k + 1]); the '*'s
  // stand between stretches.
  std::vector<std::size_t> stretchStart_;
  std::size_t minimumLength_ = 0;
  bool general_ = false;  // the pattern needs the general matcher
};

// ---- Plain text ------------------------------------------------------------

// Whether the whole text matches; false for an absent or empty pattern and
// for an empty text (even against "*").
[[nodiscard]] QUILLORA_API bool isLikeWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern);
[[nodiscard]] QUILLORA_API bool isLikeUnixWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern);
// Ignoring case: pattern and text units compared through upperCharsTable,
// so U+00DF, whose upper case is two units, matches only itself.
[[nodiscard]] QUILLORA_API bool isCaseInsensitiveLikeWildcard(std::u16string_view text,
                                                 std::optional<std::u16string_view> pattern);
[[nodiscard]] QUILLORA_API bool isCaseInsensitiveLikeUnixWildcard(std::u16string_view text,
                                                     std::optional<std::u16string_view> pattern);

// ---- Analysis ------------------------------------------------------------------

// The kinds optimizeWildcard sorts a pattern into.
enum WildcardKind : unsigned {
  kWildcardPlainText = 0,       // no '*', '?' or class
  kWildcardQuestionMarks = 1,   // '?' and literals, no '*'
  kWildcardBeginsWith = 2,      // "abc*"
  kWildcardEndsWith = 3,        // "*abc"
  kWildcardContains = 4,        // "*abc*"
  kWildcardStars = 5,           // other patterns with '*' and no class
  kWildcardClassesAndStars = 6, // classes with several stars, or one inside
  kWildcardClassesBeginWith = 7,  // classes, one trailing '*'
  kWildcardClassesEndWith = 8,    // classes, one leading '*'
  kWildcardClasses = 9,           // classes, no '*'
  kWildcardUnusable = 10,         // malformed, no literal, or too short
};

// Normalises pattern[begin, end) in place and sorts it into a kind. Runs of
// '*' shrink to one, '|' leaves the classes, a class without an item ("[]",
// "[^]") is taken out. `core` (may be nullptr) gets the stretch of the
// normalised pattern without its leading and trailing '*' (for kinds 2 to
// 4, 7 and 8; the whole normalised pattern otherwise); it is left alone
// when the pass stops on a malformed pattern (a ']' outside a class, a '['
// inside one, a class never closed), which is kind 10 like a pattern
// without literals and one with a '*' and fewer than `minimumLength`
// literals. One pass, O(m).
QUILLORA_API unsigned optimizeWildcard(char16_t* begin, char16_t* end, Range* core, std::size_t minimumLength);

// The kind optimizeWildcard gives a copy of the pattern with minimum 1; 0
// for the empty pattern. The pattern is not changed.
[[nodiscard]] QUILLORA_API unsigned wildcardType(std::u16string_view pattern);

// Whether the text matches a pattern that optimizeWildcard has rewritten:
// `pattern` is its start, `kind` and `core` what it answered. Kinds 0 to 4
// are a length check and a comparison or a linear-time search of the core;
// kinds 5 to 9 the Unix matcher on the normalised pattern; kind 10 matches
// nothing. `table` as for the table matchers (the pattern converted first).
[[nodiscard]] QUILLORA_API bool stringMatchesOptimizedWildcard(const char16_t* textBegin, const char16_t* textEnd,
                                                  const char16_t* pattern, unsigned kind, Range core,
                                                  const char16_t* table = nullptr);

// The units a text needs at least: every unit but '*', a class from '[' to
// the next ']' as one, and a class never closed as one that ends the count.
[[nodiscard]] QUILLORA_API std::size_t minWildcardLen(const char16_t* begin, const char16_t* end);
[[nodiscard]] QUILLORA_API std::size_t wildcardLength(std::u16string_view pattern);
// The units a text may have at most: 0 for the empty pattern, kNotFound
// (unbounded) with any '*', else minWildcardLen.
[[nodiscard]] QUILLORA_API std::size_t maxWildcardLen(const char16_t* begin, const char16_t* end);

// ---- Tables ------------------------------------------------------------------------

// The table for the comparison the two lowest option bits ask for: 0 none,
// 1 ignore case (upperCharsTable), 2 ignore diacritics (umlautsCharsTable),
// 3 both (upperUmlautsCharsTable). Answered as the table stands: nullptr
// while it has not been built; initWildcardTables builds them all.
[[nodiscard]] QUILLORA_API const char16_t* unicharTableForWildcardComparison(unsigned options);
// Whether converting with `b` includes the conversion `a`: the same table,
// lower in lowerUmlauts, upper in upperUmlauts, umlauts in either of those.
// False when either is nullptr.
[[nodiscard]] QUILLORA_API bool isUnicharTablePartOfConversionTable(const char16_t* a, const char16_t* b);
// Every unit of [begin, end) replaced by its table entry; nothing for nullptr.
QUILLORA_API void prepareWildcardUsingUnicharTable(char16_t* begin, char16_t* end, const char16_t* table);

// Builds upperUmlautsCharsTable and the tables it rests on.
QUILLORA_API void initWildcardTables();
// initSeparators, initWildcardSeparators (separator_sets.h), initWildcardTables.
QUILLORA_API void initSeparatorsAndTables();

// A threshold kept for callers, initially 0.75; nothing here reads it.
[[nodiscard]] QUILLORA_API double minWildcardFuzzyAnalogy();
QUILLORA_API void setMinWildcardFuzzyAnalogy(double analogy);

}  // namespace quillora
