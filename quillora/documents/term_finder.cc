// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/term_finder.h"

#include <algorithm>

#include "quillora/separation/separator_sets.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Finds search terms in one pass from left to right. The QueryTermFinder constructor turns the
// terms into patterns and marks their first units in a bitmap; find uses the bitmap to pass over
// most positions cheaply and calls matchEnd where a pattern may start. Patterns, bitmap and text
// must go through the same case folding, or hits are missed.
void addMember(std::vector<std::uint8_t>& bitmap, char16_t c) {
  bitmap[c >> 3] = static_cast<std::uint8_t>(bitmap[c >> 3] | (1u << (c & 7)));
}

}  // namespace

QueryTermFinder::QueryTermFinder(std::span<const std::u16string> terms, bool caseSensitive, bool anchored,
                                 bool exactPhrase)
    : firstUnits_(kCharacterSetRepSize, 0), fold_(caseSensitive ? nullptr : upperCharsTable()), anchored_(anchored) {
  const std::uint8_t* separators = defaultWordSeparators();
  const std::uint8_t* white = whiteCharacterSetRep();
  auto folded = [&](char16_t c) { return fold_ ? fold_[c] : c; };
  for (const std::u16string& term : terms) {
    const char16_t* u = term.data();
    const std::size_t n = term.size();
    if (exactPhrase) {
      Pattern p;
      // Trimming ensures that a pattern never starts or ends with a white run, so its front token
      // holds a real unit for the bitmap.
      std::size_t i = 0, end = n;
      while (i < end && isMember(white, u[i])) ++i;
      while (end > i && isMember(white, u[end - 1])) --end;
      while (i < end) {
        if (isMember(white, u[i])) {
          while (i < end && isMember(white, u[i])) ++i;
          // The unit of a white run is not compared. "tide  table" becomes 4 + 1 + 5 = 10 tokens.
          p.push_back({0, true});
        } else {
          p.push_back({folded(u[i++]), false});
        }
      }
      if (!p.empty()) patterns_.push_back(std::move(p));
      continue;
    }
    for (std::size_t i = 0; i < n;) {
      while (i < n && isSeparatorAt(u, n, i, separators)) ++i;
      Pattern word;
      while (i < n && !isSeparatorAt(u, n, i, separators)) word.push_back({folded(u[i++]), false});
      if (!word.empty()) patterns_.push_back(std::move(word));
    }
  }
  for (const Pattern& p : patterns_) addMember(firstUnits_, p.front().unit);
}

std::size_t QueryTermFinder::matchEnd(const Pattern& p, const char16_t* units, std::size_t at,
                                      std::size_t end) const {
  const std::uint8_t* white = whiteCharacterSetRep();
  std::size_t i = at;
  for (const Token& t : p) {
    if (t.whiteRun) {
      // Taking the whole run loses no match, because the token after a run comes from a unit that
      // is not white.
      if (i == end || !isMember(white, units[i])) return kNotFound;
      while (i < end && isMember(white, units[i])) ++i;
    } else {
      if (i == end || (fold_ ? fold_[units[i]] : units[i]) != t.unit) return kNotFound;
      ++i;
    }
  }
  return i;
}

Range QueryTermFinder::find(const char16_t* units, std::size_t length, Range range) const {
  const Range none{kNotFound, 0};
  if (units == nullptr || patterns_.empty() || range.location >= length) return none;
  const std::size_t end = std::min(range.end(), length);
  const std::uint8_t* separators = anchored_ ? defaultWordSeparators() : nullptr;
  const std::uint8_t* first = firstUnits_.data();
  for (std::size_t p = range.location; p < end; ++p) {
    const char16_t c = fold_ ? fold_[units[p]] : units[p];
    if (!isMember(first, c)) continue;
    // Looks at the unit before p even when it lies before the range, so a range that begins inside
    // a word gives no hit there.
    if (anchored_ && p > 0 && !isSeparatorAt(units, length, p - 1, separators)) continue;
    std::size_t best = kNotFound;
    for (const Pattern& pattern : patterns_) {
      if (pattern.front().unit != c) continue;
      // All patterns are tried at p: with "tide" and "tides" on the text "tides" the ends are p +
      // 4 and p + 5, and the second wins.
      const std::size_t e = matchEnd(pattern, units, p, end);
      if (e != kNotFound && (best == kNotFound || e > best)) best = e;
    }
    if (best != kNotFound) return {p, best - p};
  }
  return none;
}

Range findNextQueryTerm(std::span<const std::u16string> terms, const char16_t* units, std::size_t length,
                        Range range, bool caseSensitive, bool anchored, bool exactPhrase) {
  // Prepares the terms anew at each call; for repeated searches keep one QueryTermFinder.
  return QueryTermFinder(terms, caseSensitive, anchored, exactPhrase).find(units, length, range);
}

}  // namespace quillora
