// SPDX-License-Identifier: Apache-2.0
// Finding search terms in code units: the term finder of highlighting.
//
//   std::vector<std::u16string> terms{u"tide table", u"pier"};
//   QueryTermFinder finder(terms, /*caseSensitive=*/false, /*anchored=*/true, /*exactPhrase=*/false);
//   Range hit = finder.find(text.data(), text.size(), {0, text.size()});   // kNotFound when none
//
// Rules:
// - Without exactPhrase a term is cut into its words at the word separators
//   (separator_sets.h), and each word is searched on its own: "tide table"
//   finds "tide" and "table" wherever they stand. With exactPhrase the term
//   is searched whole, trimmed of white space at both ends, and every run of
//   white space in it matches any run of white space (white set) in the text,
//   so "tide  table" finds "tide\ntable".
// - Ignoring case, units are equal when their upperCharsTable entries are.
// - Anchored, a hit must start a word: at position 0 of the units, or after
//   a word separator (the number rule applies: the "14" of "3.14" starts no
//   word).
// - The hit is the leftmost; of several at one place the longest, and of
//   equally long ones the first term in the list. Terms that leave nothing
//   to search (empty, or only separators) are left out.
//
// Cost: preparing is linear in the terms. A search looks at every unit once
// (one table and one bitmap load) and compares only where a term's first
// unit stands, so it is linear in the text for any ordinary terms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// Finds search terms in code units, by the rules above.
class QUILLORA_API QueryTermFinder {
 public:
  // A finder for `terms`, with the options described above; the terms are prepared here, once.
  QueryTermFinder(std::span<const std::u16string> terms, bool caseSensitive, bool anchored, bool exactPhrase);

  // The first hit inside `range` of units[0, length) (cut at `length`); a
  // hit ends by the range's end. {kNotFound, 0} when there is none.
  [[nodiscard]] Range find(const char16_t* units, std::size_t length, Range range) const;

  // Whether any term is left to search.
  [[nodiscard]] bool empty() const { return patterns_.empty(); }

 private:
  struct Token {
    char16_t unit;
    bool whiteRun;  // matches one or more white units
  };
  using Pattern = std::vector<Token>;

  [[nodiscard]] std::size_t matchEnd(const Pattern& p, const char16_t* units, std::size_t at, std::size_t end) const;

  std::vector<Pattern> patterns_;
  std::vector<std::uint8_t> firstUnits_;  // bitmap of the patterns' first units, as compared
  const char16_t* fold_ = nullptr;        // upperCharsTable when ignoring case
  bool anchored_;
};

// One search: the first hit of any term in `range` of the units.
[[nodiscard]] QUILLORA_API Range findNextQueryTerm(std::span<const std::u16string> terms, const char16_t* units,
                                      std::size_t length, Range range, bool caseSensitive, bool anchored,
                                      bool exactPhrase);

}  // namespace quillora
