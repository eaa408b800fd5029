// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/searching.h"

#include <algorithm>
#include <string>

#include "quillora/platform/text/utf.h"
#include "quillora/strings/substring_searcher.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Answers what a plain text holds: marker characters, angle brackets, substrings with their places
// and counts, and equality with another text. Substring questions go through a SubstringSearcher
// built with a fold table, or with null for exact matching. The searches that answer a range share
// one helper, which clips the range, picks the direction and turns a miss into this value, so
// callers test the location and not the length.
constexpr Range kNoRange{kNotFound, 0};

// The marker bit of each unit below 0x80, 0 for the others.
struct MarkerTable {
  // Indexed by the unit itself, so a reader has to check that it is below 128 first.
  std::uint8_t bit[128] = {};
  constexpr MarkerTable() {
    bit[u'.'] = kMarkFullStop;
    bit[u'@'] = kMarkAt;
    bit[u'/'] = kMarkSolidus;
    bit[u'?'] = kMarkQuestionMark;
    bit[u';'] = kMarkSemicolon;
    bit[u'_'] = kMarkLowLine;
    bit[u'*'] = kMarkAsterisk;
    bit[u'$'] = kMarkDollarSign;
  }
};
constexpr MarkerTable kMarkers;

const char16_t* foldFor(bool caseSensitive) { return caseSensitive ? nullptr : upperCharsTable(); }

// [location, location + length) clipped to a text of n units; no overflow
// for any location or length.
Range clipped(Range r, std::size_t n) {
  // The start is clipped first, so n - lo cannot wrap. For n = 5, {3, max} becomes {3, 2} and {9,
  // 4} becomes {5, 0}.
  const std::size_t lo = std::min(r.location, n);
  return {lo, std::min(r.length, n - lo)};
}

Range search(const SubstringSearcher& searcher, std::u16string_view text, Range within, bool backwards) {
  within = clipped(within, text.size());
  const std::size_t at = backwards ? searcher.findLast(text, within.location, within.end())
                                   : searcher.find(text, within.location, within.end());
  // Folding goes unit by unit, so an occurrence is as long as the target.
  return at == kNotFound ? kNoRange : Range{at, searcher.length()};
}

}  // namespace

bool containsCharacters(std::u16string_view text, std::uint32_t marks) {
  if (marks == 0 || text.empty()) return false;
  // The wanted marks not seen yet. The answer is true only once all of them have occurred, in
  // whatever order, and the scan stops there. A bit that no table entry carries is never cleared,
  // so asking for it gives false.
  std::uint32_t left = marks;
  for (char16_t c : text) {
    if (c < 128 && kMarkers.bit[c] != 0) {
      left &= ~std::uint32_t{kMarkers.bit[c]};
      if (left == 0) return true;
    }
  }
  return false;
}

bool countLTGT(std::u16string_view text, std::size_t* lessThan, std::size_t* greaterThan) {
  std::size_t lt = 0, gt = 0;
  for (char16_t c : text) {
    lt += c == u'<';
    gt += c == u'>';
  }
  if (lessThan) *lessThan = lt;
  if (greaterThan) *greaterThan = gt;
  // Only the counts are compared, not the order: u">a<" passes as u"<a>" does. Text without either
  // sign gives false, though both counts are 0.
  return lt == gt && lt != 0;
}

Range rangeOfString(std::u16string_view text, std::u16string_view target, Range within, bool caseSensitive,
                    bool backwards) {
  return search(SubstringSearcher(target, foldFor(caseSensitive)), text, within, backwards);
}

Range findString(std::u16string_view text, std::optional<std::u16string_view> target, Range range,
                 bool caseSensitive, bool forward, bool wrap) {
  const std::size_t n = text.size();
  // Compared by subtraction, since location + length could wrap. A range that does not fit the
  // text gives no result here, where rangeOfString clips it.
  if (!target || range.location > n || range.length > n - range.location) return kNoRange;
  const SubstringSearcher searcher(*target, foldFor(caseSensitive));
  // The text on either side of the range. The range itself belongs to neither, so wrapping does
  // not search it: for u"abcabc" and {3, 3}, a forward search for u"abc" finds nothing after 6 and
  // wraps to 0.
  const Range before{0, range.location};
  const Range after{range.end(), n - range.end()};
  if (forward) {
    Range r = search(searcher, text, after, false);
    // With range.end() at 0 the first search already covered the whole text.
    if (r.location == kNotFound && wrap && range.end() > 0) r = search(searcher, text, before, false);
    return r;
  }
  // Backwards the sides swap: the last occurrence before the range, then, when wrapping, the last
  // one after it.
  Range r = search(searcher, text, before, true);
  if (r.location == kNotFound && wrap && range.end() < n) r = search(searcher, text, after, true);
  return r;
}

bool containsSubstring(std::u16string_view text, std::optional<std::u16string_view> target, bool caseSensitive) {
  if (!target || target->empty() || target->size() > text.size()) return false;
  return SubstringSearcher(*target, foldFor(caseSensitive)).find(text, 0) != kNotFound;
}

std::size_t countSubstring(std::u16string_view text, std::optional<std::u16string_view> target,
                           bool caseSensitive) {
  // Besides sparing the search, this keeps an empty target out of the loop below, which advances
  // by the target length. u"aa" in u"aaa" counts once.
  if (!target || target->empty() || target->size() > text.size()) return 0;
  const SubstringSearcher searcher(*target, foldFor(caseSensitive));
  std::size_t count = 0;
  for (std::size_t at = searcher.find(text, 0); at != kNotFound; at = searcher.find(text, at + searcher.length()))
    ++count;
  return count;
}

bool containsSubstrings(std::u16string_view text, std::span<const std::u16string_view> targets,
                        bool caseSensitive) {
  // Stops at the first hit. An empty list gives false, and empty targets never count as found.
  return std::any_of(targets.begin(), targets.end(),
                     [&](std::u16string_view t) { return containsSubstring(text, t, caseSensitive); });
}

bool containsSubCStrings(std::u16string_view text, std::span<const std::string_view> targets, bool caseSensitive) {
  if (text.empty()) return false;
  // Folds through the lowercase table, unlike foldFor, so the two can differ on units whose case
  // mappings are not symmetric.
  const char16_t* fold = caseSensitive ? nullptr : lowerCharsTable();
  std::u16string target;
  for (std::string_view bytes : targets) {
    target.clear();
    // Bytes that do not decode are passed over, not searched in part; later targets still get
    // their turn.
    if (decodeUtf8(bytes, target).status != Utf8Status::Ok) continue;
    if (target.empty() || target.size() > text.size()) continue;
    if (SubstringSearcher(target, fold).find(text, 0) != kNotFound) return true;
  }
  return false;
}

bool isEqualToString(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  if (a.size() != b.size()) return false;
  if (caseSensitive) return a == b;
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[a[i]] != upper[b[i]]) return false;
  return true;
}

}  // namespace quillora
