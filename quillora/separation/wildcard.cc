// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/wildcard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "quillora/separation/separator_sets.h"
#include "quillora/separation/unit_search.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Matches text against patterns of '*', '?' and, in the Unix form, '[...]' classes. Direct calls
// go through matchWith, which backs up to the last '*' or, when a class can resume at two places,
// tracks sets of positions. UnixWildcardProgram prepares a pattern once and sends those two-place
// patterns to the direct path. optimizeWildcard rewrites a pattern in place and classifies it;
// stringMatchesOptimizedWildcard then needs the rewritten pattern, its kind and its core together.
// The matching loops convert text units only, so pattern units must be converted beforehand.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where the pattern goes on after the class whose '[' is at p[k], when it
// is matched against x; kNone when the class rejects x. A literal reading of
// the class rules: items are read until ']', the end, or the first one that
// matches; after a match the pattern resumes behind the next ']'.
std::size_t classContinuation(const char16_t* p, std::size_t m, std::size_t k, char16_t x) {
  if (k + 1 >= m) return kNone;  // a '[' at the end never matches
  std::size_t j = k + 1;
  // Only a '^' directly behind '[' negates; later it is an ordinary item. So "[^]" accepts any
  // unit and "[]" accepts none.
  const bool negated = p[j] == u'^';
  if (negated) ++j;
  bool matched = false;
  while (j < m && p[j] != u']') {
    const char16_t c = p[j];
    if (c == u'|') {
      ++j;
    } else if (c == u'-') {
      if (j + 1 >= m) {
        ++j;  // a '-' at the very end is ignored
        continue;
      }
      // The lower bound has already been read as an item of its own. j is at least k + 1, so p[j -
      // 1] exists.
      const char16_t lo = p[j - 1];
      const char16_t hi = p[j + 1];
      // The upper bound is consumed with the '-', so a ']' standing there does not close the
      // class.
      j += 2;
      if (lo <= x && x <= hi) {
        matched = true;
        break;
      }
    } else {
      ++j;
      if (c == x) {
        matched = true;
        break;
      }
    }
  }
  // Equal flags mean rejection: a plain class without a match, or a negated class with one.
  if (matched == negated) return kNone;
  if (matched) {
    while (j < m && p[j] != u']') ++j;
  }
  // A class that is never closed reaches to the end of the pattern, and matching resumes there.
  return j < m ? j + 1 : m;
}

// Whether every class the pattern's walk can reach resumes at one place,
// whatever unit it matched: true unless a class that is not negated takes
// ']' as the upper bound of a range, so that a match before that ']' resumes
// behind it and a later one behind the class's real end.
bool classesResumeAtOnePlace(const char16_t* p, std::size_t m) {
  for (std::size_t i = 0; i < m;) {
    if (p[i] != u'[') {
      ++i;
      continue;
    }
    if (i + 1 >= m) return true;
    std::size_t j = i + 1;
    const bool negated = p[j] == u'^';
    if (negated) ++j;
    bool boundIsClose = false;
    while (j < m && p[j] != u']') {
      if (p[j] == u'-' && j + 1 < m) {
        // In "[a-]x]" the unit 'a' resumes behind the ']' at 3, but 'x' is found only after that
        // bound and resumes behind the ']' at 5.
        boundIsClose = boundIsClose || p[j + 1] == u']';
        j += 2;
      } else {
        ++j;
      }
    }
    // A negated class succeeds only after a full reading without a match, so it has one place to
    // resume.
    if (boundIsClose && !negated) return false;
    i = j < m ? j + 1 : m;
  }
  return true;
}

// The iterative match: on a mismatch, go back to the last '*' and let it
// take one more unit. Every step consumes one text unit and resumes at a
// place that does not depend on which unit it was, so the earliest way to
// reach a later '*' is never worse than any other, and the last '*' is the
// only one worth backing up to.
template <bool kUnix, class Map>
bool matchBackingUpToLastStar(const char16_t* t, std::size_t n, const char16_t* p, std::size_t m, Map map) {
  std::size_t ti = 0;
  std::size_t pi = 0;
  std::size_t starP = kNone;
  std::size_t starT = 0;
  while (ti < n) {
    if (pi < m) {
      const char16_t pc = p[pi];
      if (pc == u'*') {
        do ++pi;
        while (pi < m && p[pi] == u'*');
        // A '*' that ends the pattern takes all the remaining text.
        if (pi == m) return true;
        // starP is the position behind the star and starT the text unit where the rest of the
        // pattern is being tried.
        starP = pi;
        starT = ti;
        continue;
      }
      const char16_t x = map(t[ti]);
      std::size_t next = kNone;
      if (pc == u'?') {
        next = pi + 1;
      } else if (kUnix && pc == u'[') {
        // Without kUnix a '[' falls through to the literal comparison below.
        next = classContinuation(p, m, pi, x);
      } else if (pc == x) {
        next = pi + 1;
      }
      if (next != kNone) {
        pi = next;
        ++ti;
        continue;
      }
    }
    // Also reached when the pattern is used up but text is left; without a star there is nothing
    // to retry.
    if (starP == kNone) return false;
    pi = starP;
    // For "*ab" on "aab" the try at 0 fails at the second 'a', starT becomes 1, and "ab" matches
    // from there.
    ti = ++starT;
  }
  while (pi < m && p[pi] == u'*') ++pi;
  // The text is used up, so only stars, skipped just above, may be left in the pattern.
  return pi == m;
}

// For the Unix patterns whose classes resume at different places: the set of
// pattern positions the text read so far can have led to, one step per text
// unit. Class answers for the unit at hand come from tables over all
// positions, so a step costs O(m) however the classes overlap.
template <class Map>
bool matchPositionSets(const char16_t* t, std::size_t n, const char16_t* p, std::size_t m, Map map) {
  // Per position j: the next item of a class being read from j, the next
  // ']' at or after j, and where a reading from j stops (a ']' or m).
  std::vector<std::size_t> itemNext(m + 1), nextClose(m + 1), readEnd(m + 1), firstMatch(m + 1);
  nextClose[m] = readEnd[m] = m;
  // Filled from the end because each entry reads entries at higher positions.
  for (std::size_t j = m; j-- > 0;) {
    itemNext[j] = (p[j] == u'-' && j + 1 < m) ? j + 2 : j + 1;
    nextClose[j] = p[j] == u']' ? j : nextClose[j + 1];
    // Unlike nextClose, this follows whole items, so a ']' used as an upper bound is stepped over.
    // A match resumes by nextClose, a reading without a match by readEnd.
    readEnd[j] = p[j] == u']' ? j : readEnd[itemNext[j]];
  }
  std::vector<unsigned char> current(m + 1, 0), next(m + 1, 0);
  auto reach = [&](std::vector<unsigned char>& set, std::size_t q) {
    // Stopping at a position already set is enough, because whatever lies behind its stars was
    // added with it.
    while (!set[q]) {
      set[q] = 1;
      if (q == m || p[q] != u'*') break;
      ++q;  // a '*' may also take nothing
    }
  };
  reach(current, 0);
  for (std::size_t ti = 0; ti < n; ++ti) {
    const char16_t x = map(t[ti]);
    // firstMatch[j]: the position behind the first item matching x on a
    // reading from j, or kNone when the reading stops first.
    firstMatch[m] = kNone;
    // Again from the end, so every lookup at j + 1 or j + 2 is already for this x.
    for (std::size_t j = m; j-- > 0;) {
      const char16_t c = p[j];
      if (c == u']') {
        firstMatch[j] = kNone;
      } else if (c == u'|' || (c == u'-' && j + 1 >= m)) {
        firstMatch[j] = firstMatch[j + 1];
      } else if (c == u'-') {
        // A class is read from position 1 at the earliest, so the entry for j = 0 only has to
        // avoid reading before the pattern.
        const char16_t lo = j > 0 ? p[j - 1] : char16_t{0};
        firstMatch[j] = (lo <= x && x <= p[j + 1]) ? j + 2 : firstMatch[j + 2];
      } else {
        firstMatch[j] = c == x ? j + 1 : firstMatch[j + 1];
      }
    }
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (std::size_t q = 0; q < m; ++q) {
      if (!current[q]) continue;
      const char16_t pc = p[q];
      std::size_t to = kNone;
      if (pc == u'*') {
        // The star takes this unit and stays; reach then adds the position behind it as well.
        to = q;
      } else if (pc == u'?' || (pc != u'[' && pc == x)) {
        to = q + 1;
      } else if (pc == u'[' && q + 1 < m) {
        std::size_t s = q + 1;
        const bool negated = p[s] == u'^';
        if (negated) ++s;
        const std::size_t hit = firstMatch[s];
        // The same test as in classContinuation: a hit for a plain class, no hit for a negated
        // one.
        if ((hit != kNone) != negated) {
          const std::size_t close = hit != kNone ? nextClose[hit] : readEnd[s];
          to = close < m ? close + 1 : m;
        }
      }
      if (to != kNone) {
        reach(next, to);
        any = true;
      }
    }
    // With no position left, no further text can lead to a match.
    if (!any) return false;
    current.swap(next);
  }
  return current[m] != 0;
}

// Picks the matcher. Backing up to the last star relies on classes that resume at one place, so
// other Unix patterns go to the position sets; without kUnix there are no classes to check.
template <bool kUnix, class Map>
bool matchWith(const char16_t* textBegin, const char16_t* textEnd, const char16_t* patternBegin,
               const char16_t* patternEnd, Map map) {
  const std::size_t n = static_cast<std::size_t>(textEnd - textBegin);
  const std::size_t m = static_cast<std::size_t>(patternEnd - patternBegin);
  if constexpr (kUnix) {
    if (!classesResumeAtOnePlace(patternBegin, m)) return matchPositionSets(textBegin, n, patternBegin, m, map);
  }
  return matchBackingUpToLastStar<kUnix>(textBegin, n, patternBegin, m, map);
}

template <bool kUnix>
bool matchThroughTable(const char16_t* textBegin, const char16_t* textEnd, const char16_t* patternBegin,
                       const char16_t* patternEnd, const char16_t* table) {
  if (!table) return matchWith<kUnix>(textBegin, textEnd, patternBegin, patternEnd, IdentityMap{});
  return matchWith<kUnix>(textBegin, textEnd, patternBegin, patternEnd, TableMap{table});
}

// Pattern units copied for conversion: on the stack up to 256 units.
class PatternCopy {
 public:
  explicit PatternCopy(std::u16string_view pattern) {
    // A pattern of 256 units still fits inline; one of 257 is allocated.
    if (pattern.size() > kInline) {
      heap_ = std::make_unique_for_overwrite<char16_t[]>(pattern.size());
      data_ = heap_.get();
    }
    std::copy(pattern.begin(), pattern.end(), data_);
    size_ = pattern.size();
  }
  [[nodiscard]] char16_t* begin() { return data_; }
  [[nodiscard]] char16_t* end() { return data_ + size_; }

 private:
  static constexpr std::size_t kInline = 256;
  char16_t inline_[kInline];
  std::unique_ptr<char16_t[]> heap_;
  // Points into this object while the pattern fits inline, so the object must stay where it was
  // made.
  char16_t* data_ = inline_;
  std::size_t size_ = 0;
};

template <bool kUnix>
bool isLike(std::u16string_view text, const std::optional<std::u16string_view>& pattern, bool caseInsensitive) {
  // Empty text matches nothing here, not even "*", so this test has to come before the shortcut
  // for "*".
  if (!pattern || text.empty() || pattern->empty()) return false;
  if (*pattern == u"*") return true;
  const char16_t* textEnd = text.data() + text.size();
  if (!caseInsensitive) {
    return matchWith<kUnix>(text.data(), textEnd, pattern->data(), pattern->data() + pattern->size(),
                            IdentityMap{});
  }
  const char16_t* upper = initUpperCharsTable();
  PatternCopy converted(*pattern);
  // The matcher maps text units only, so the pattern is converted first, in a copy because the
  // caller's view is read-only.
  prepareWildcardUsingUnicharTable(converted.begin(), converted.end(), upper);
  return matchWith<kUnix>(text.data(), textEnd, converted.begin(), converted.end(), TableMap{upper});
}

template <class Map>
bool equalUnits(const char16_t* t, const char16_t* p, std::size_t n, Map map) {
  for (std::size_t i = 0; i < n; ++i) {
    if (map(t[i]) != p[i]) return false;
  }
  return true;
}

template <class Map>
bool equalUnitsOrAny(const char16_t* t, const char16_t* p, std::size_t n, Map map) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != u'?' && map(t[i]) != p[i]) return false;
  }
  return true;
}

template <class Map>
bool matchOptimized(const char16_t* t, std::size_t n, const char16_t* pattern, unsigned kind, Range core, Map map,
                    bool exact) {
  const char16_t* c = pattern + core.location;
  const std::size_t l = core.length;
  // `exact` must go with IdentityMap: the byte comparison does not apply the map. Callers check
  // the length before calling, since `at` must have l units.
  auto same = [&](const char16_t* at) {
    return exact ? std::memcmp(at, c, l * sizeof(char16_t)) == 0 : equalUnits(at, c, l, map);
  };
  switch (kind) {
    case kWildcardPlainText:
      return n == l && same(t);
    case kWildcardQuestionMarks:
      return n == l && equalUnitsOrAny(t, c, l, map);
    case kWildcardBeginsWith:
      return n >= l && same(t);
    case kWildcardEndsWith:
      return n >= l && same(t + n - l);
    case kWildcardContains:
      return findUnits(t, n, c, l, map) != kNotFound;
    case kWildcardStars:
    case kWildcardClassesAndStars:
    case kWildcardClassesBeginWith:
    case kWildcardClassesEndWith:
    case kWildcardClasses: {
      // Kind 7's core leaves out the trailing '*'; the others end where the
      // normalised pattern ends.
      const std::size_t length = core.location + core.length + (kind == kWildcardClassesBeginWith ? 1 : 0);
      // Matching starts at the pattern's first unit, so a leading '*' outside the core counts too:
      // "*[ab]" has core {1, 4} and length 5.
      return matchWith<true>(t, t + n, pattern, pattern + length, map);
    }
    default:
      return false;
  }
}

// One value for the whole process, shared by the getter and setter at the end.
double fuzzyAnalogy = 0.75;

}  // namespace

bool stringMatchesWildcard(const char16_t* textBegin, const char16_t* textEnd, const char16_t* patternBegin,
                           const char16_t* patternEnd) {
  return matchWith<false>(textBegin, textEnd, patternBegin, patternEnd, IdentityMap{});
}

bool stringMatchesWildcardUsingUnicharTable(const char16_t* textBegin, const char16_t* textEnd,
                                            const char16_t* patternBegin, const char16_t* patternEnd,
                                            const char16_t* table) {
  return matchThroughTable<false>(textBegin, textEnd, patternBegin, patternEnd, table);
}

bool stringMatchesUnixWildcard(const char16_t* textBegin, const char16_t* textEnd, const char16_t* patternBegin,
                               const char16_t* patternEnd) {
  return matchWith<true>(textBegin, textEnd, patternBegin, patternEnd, IdentityMap{});
}

bool stringMatchesUnixWildcardUsingUnicharTable(const char16_t* textBegin, const char16_t* textEnd,
                                                const char16_t* patternBegin, const char16_t* patternEnd,
                                                const char16_t* table) {
  return matchThroughTable<true>(textBegin, textEnd, patternBegin, patternEnd, table);
}

// Turns the pattern into steps that each take one text unit; stars become borders between
// stretches of steps. "a*b?" gives three steps and stretchStart_ {0, 1, 3}.
UnixWildcardProgram::UnixWildcardProgram(std::u16string_view pattern) : pattern_(pattern) {
  const char16_t* p = pattern_.data();
  const std::size_t m = pattern_.size();
  if (!classesResumeAtOnePlace(p, m)) {
    general_ = true;
    return;
  }
  stretchStart_.push_back(0);
  for (std::size_t i = 0; i < m;) {
    const char16_t c = p[i];
    if (c == u'*') {
      // A run of stars makes one border, so a stretch between two stars is never empty.
      do ++i;
      while (i < m && p[i] == u'*');
      stretchStart_.push_back(steps_.size());
      continue;
    }
    if (c != u'[') {
      steps_.push_back({c == u'?' ? kAny : kLiteral, c, 0});
      ++i;
      continue;
    }
    if (i + 1 >= m) {  // a '[' at the end never matches
      steps_.push_back({kNever, 0, 0});
      ++i;
      continue;
    }
    // The items as classContinuation reads them when none matches; every
    // match resumes where that reading stops, which the constructor's first
    // check has made sure of.
    ClassSet set{{0, 0}, i};
    auto add = [&set](unsigned lo, unsigned hi) {
      // Only units below 128 are recorded, and a range with lo above hi adds nothing.
      for (unsigned x = lo; x <= hi && x < 128; ++x) set.ascii[x >> 6] |= std::uint64_t{1} << (x & 63);
    };
    std::size_t j = i + 1;
    const bool negated = p[j] == u'^';
    if (negated) ++j;
    while (j < m && p[j] != u']') {
      const char16_t d = p[j];
      if (d == u'|') {
        ++j;
      } else if (d == u'-') {
        if (j + 1 < m) add(p[j - 1], p[j + 1]);
        j += j + 1 < m ? 2 : 1;
      } else {
        add(d, d);
        ++j;
      }
    }
    if (negated) {
      // The two words cover units 0 to 63 and 64 to 127, so every flipped bit stands for a unit.
      set.ascii[0] = ~set.ascii[0];
      set.ascii[1] = ~set.ascii[1];
    }
    steps_.push_back({kClass, 0, static_cast<std::uint32_t>(sets_.size())});
    sets_.push_back(set);
    i = j < m ? j + 1 : m;
  }
  // The closing entry lets stretch k end at stretchStart_[k + 1] for the last stretch too.
  stretchStart_.push_back(steps_.size());
  minimumLength_ = steps_.size();
}

bool UnixWildcardProgram::stepMatches(const Step& s, char16_t x) const {
  switch (s.kind) {
    case kLiteral:
      return x == s.unit;
    case kAny:
      return true;
    case kClass: {
      const ClassSet& set = sets_[s.set];
      // 'a' is 97, so its answer is bit 33 of ascii[1]. Other units read the class again from its
      // '['.
      if (x < 128) return (set.ascii[x >> 6] >> (x & 63)) & 1;
      return classContinuation(pattern_.data(), pattern_.size(), set.at, x) != kNone;
    }
    default:
      return false;
  }
}

// Reads one text unit per step without a bounds check, so the caller must make sure the stretch
// fits.
bool UnixWildcardProgram::stretchMatchesAt(std::size_t stretch, const char16_t* t) const {
  const Step* s = steps_.data() + stretchStart_[stretch];
  const Step* end = steps_.data() + stretchStart_[stretch + 1];
  for (; s < end; ++s, ++t) {
    if (!stepMatches(*s, *t)) return false;
  }
  return true;
}

bool UnixWildcardProgram::matches(std::u16string_view text) const {
  const char16_t* t = text.data();
  const std::size_t n = text.size();
  if (general_) return stringMatchesUnixWildcard(t, t + n, pattern_.data(), pattern_.data() + pattern_.size());
  // This also keeps the first and last stretches from overlapping: "ab*ba" needs four units, so
  // "aba" fails here.
  if (n < minimumLength_) return false;
  // There is one more entry than there are stretches, so the last stretch has index size() - 2.
  const std::size_t last = stretchStart_.size() - 2;
  if (last == 0) return n == minimumLength_ && stretchMatchesAt(0, t);
  auto length = [this](std::size_t k) { return stretchStart_[k + 1] - stretchStart_[k]; };
  const std::size_t tail = length(last);
  if (!stretchMatchesAt(0, t) || !stretchMatchesAt(last, t + n - tail)) return false;
  std::size_t at = length(0);
  const std::size_t end = n - tail;
  // Each middle stretch takes its leftmost fit, which leaves the most room for the next. For
  // "a*b?*c" on "aXbYc", "b?" is placed at 2 and ends at 4, where the tail begins.
  for (std::size_t k = 1; k < last; ++k) {
    const std::size_t l = length(k);
    const Step* first = steps_.data() + stretchStart_[k];
    for (;; ++at) {
      if (at + l > end) return false;
      if (l > 0 && first->kind == kLiteral) {
        // Straight to the next place the stretch's first literal stands.
        const char16_t* hit = std::find(t + at, t + end - l + 1, first->unit);
        // The search covers only starts where the whole stretch fits before the tail.
        if (hit == t + end - l + 1) return false;
        at = static_cast<std::size_t>(hit - t);
      }
      if (stretchMatchesAt(k, t + at)) break;
    }
    at += l;
  }
  return true;
}

bool isLikeWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern) {
  return isLike<false>(text, pattern, false);
}

bool isLikeUnixWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern) {
  return isLike<true>(text, pattern, false);
}

bool isCaseInsensitiveLikeWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern) {
  return isLike<false>(text, pattern, true);
}

bool isCaseInsensitiveLikeUnixWildcard(std::u16string_view text, std::optional<std::u16string_view> pattern) {
  return isLike<true>(text, pattern, true);
}

unsigned optimizeWildcard(char16_t* begin, char16_t* end, Range* core, std::size_t minimumLength) {
  const std::size_t m = static_cast<std::size_t>(end - begin);
  std::size_t literals = 0, questionMarks = 0, stars = 0, classes = 0;
  std::size_t w = 0;  // the normalised pattern is written over the input; w never passes the reading
  char16_t before = 0;
  bool anyBefore = false;
  for (std::size_t r = 0; r < m;) {
    const char16_t c = begin[r];
    // A ']' that closes a class is consumed in the branch below, so one seen here has no '['.
    if (c == u']') return kWildcardUnusable;
    if (c == u'[') {
      const std::size_t classStart = w;
      begin[w++] = u'[';
      bool item = false;
      for (++r;; ++r) {
        if (r == m) return kWildcardUnusable;  // never closed
        const char16_t d = begin[r];
        if (d == u']') break;
        if (d == u'[') return kWildcardUnusable;
        if (d == u'|') continue;
        begin[w++] = d;
        // '-' and '^' alone do not make an item.
        item = item || (d != u'-' && d != u'^');
      }
      begin[w++] = u']';
      ++r;
      if (item) {
        ++literals;
        ++classes;
      } else {
        // A class without an item is taken out of the rewritten pattern again.
        w = classStart;
      }
      before = u']';
      anyBefore = true;
      continue;
    }
    if (c == u'*') {
      // Only the first star of a run is written and counted.
      if (!(anyBefore && before == u'*')) {
        begin[w++] = c;
        ++stars;
      }
    } else {
      begin[w++] = c;
      if (c == u'?') {
        ++questionMarks;
      } else {
        ++literals;
      }
    }
    before = c;
    anyBefore = true;
    ++r;
  }

  Range range{0, w};
  unsigned kind;
  const bool leading = w > 0 && begin[0] == u'*';
  const bool trailing = w > 0 && begin[w - 1] == u'*';
  // A class counts as one literal. The minimum applies only to patterns with a star.
  if (literals == 0 || (stars > 0 && literals < minimumLength)) {
    kind = kWildcardUnusable;
  } else if (classes > 0) {
    if (stars == 0) {
      kind = kWildcardClasses;
    } else if (stars > 1) {
      kind = kWildcardClassesAndStars;
    } else if (leading) {
      kind = kWildcardClassesEndWith;
      range = {1, w - 1};
    } else if (trailing) {
      kind = kWildcardClassesBeginWith;
      range = {0, w - 1};
    } else {
      kind = kWildcardClassesAndStars;
    }
  } else if (stars == 0) {
    kind = questionMarks == 0 ? kWildcardPlainText : kWildcardQuestionMarks;
  } else if (questionMarks > 0) {
    kind = kWildcardStars;
  } else if (stars == 2 && leading && trailing) {
    kind = kWildcardContains;
    // Question marks and classes are ruled out here, so the literal count is the core's length:
    // "*abc*" gives {1, 3}.
    range = {1, literals};
  } else if (stars == 1 && leading) {
    kind = kWildcardEndsWith;
    range = {1, literals};
  } else if (stars == 1 && trailing) {
    kind = kWildcardBeginsWith;
    range = {0, literals};
  } else {
    kind = kWildcardStars;
  }
  // The early returns above leave *core unwritten.
  if (core) *core = range;
  return kind;
}

unsigned wildcardType(std::u16string_view pattern) {
  if (pattern.empty()) return 0;
  // optimizeWildcard writes over its input, so it gets a copy.
  PatternCopy copy(pattern);
  return optimizeWildcard(copy.begin(), copy.end(), nullptr, 1);
}

bool stringMatchesOptimizedWildcard(const char16_t* textBegin, const char16_t* textEnd, const char16_t* pattern,
                                    unsigned kind, Range core, const char16_t* table) {
  const std::size_t n = static_cast<std::size_t>(textEnd - textBegin);
  if (!table) return matchOptimized(textBegin, n, pattern, kind, core, IdentityMap{}, true);
  return matchOptimized(textBegin, n, pattern, kind, core, TableMap{table}, false);
}

// Counts each unit outside classes except '*', and each class, as one: "a*[0-9]?" gives 3.
std::size_t minWildcardLen(const char16_t* begin, const char16_t* end) {
  std::size_t count = 0;
  for (const char16_t* p = begin; p < end; ++p) {
    if (*p == u'*') continue;
    ++count;
    if (*p == u'[') {
      p = std::find(p + 1, end, u']');
      // An unclosed class has already been counted; leaving here keeps the loop from stepping past
      // end.
      if (p == end) break;
    }
  }
  return count;
}

std::size_t wildcardLength(std::u16string_view pattern) {
  return minWildcardLen(pattern.data(), pattern.data() + pattern.size());
}

std::size_t maxWildcardLen(const char16_t* begin, const char16_t* end) {
  if (begin == end) return 0;
  // kNotFound stands for no upper limit. Without a star the shortest and longest match are equally
  // long.
  if (std::find(begin, end, u'*') != end) return kNotFound;
  return minWildcardLen(begin, end);
}

const char16_t* unicharTableForWildcardComparison(unsigned options) {
  namespace internal = character_classes_internal;
  // Only the two low bits count: 1 picks the upper table, 2 the umlauts table, 3 the combined one.
  // Nothing is built here.
  switch (options & 3u) {
    case 1:
      return internal::upperTable;
    case 2:
      return internal::umlautsTable;
    case 3:
      return internal::upperUmlautsTable;
    default:
      return nullptr;
  }
}

bool isUnicharTablePartOfConversionTable(const char16_t* a, const char16_t* b) {
  namespace internal = character_classes_internal;
  // Tested first, so that two null pointers are not taken for the same table.
  if (!a || !b) return false;
  if (a == b) return true;
  if (a == internal::lowerTable) return b == internal::lowerUmlautsTable;
  if (a == internal::upperTable) return b == internal::upperUmlautsTable;
  if (a == internal::umlautsTable) return b == internal::upperUmlautsTable || b == internal::lowerUmlautsTable;
  return false;
}

// Converts in place; a null table leaves the pattern as it is.
void prepareWildcardUsingUnicharTable(char16_t* begin, char16_t* end, const char16_t* table) {
  if (!table) return;
  for (char16_t* p = begin; p < end; ++p) *p = table[*p];
}

void initWildcardTables() { (void)initUpperUmlautsCharsTable(); }

void initSeparatorsAndTables() {
  initSeparators();
  initWildcardSeparators();
  initWildcardTables();
}

double minWildcardFuzzyAnalogy() { return fuzzyAnalogy; }

void setMinWildcardFuzzyAnalogy(double analogy) { fuzzyAnalogy = analogy; }

}  // namespace quillora
