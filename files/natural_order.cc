/*
 * Compares names token by token, taking digit runs as numbers and other characters either as they
 * are or through a lookup table. One templated walk finds the first difference, and two wrappers
 * settle what it leaves open: one gives a signed result, the other a strict order for sorting. The
 * public functions only choose the character map.
 */
#include "files/natural_order.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "text/character_classes.h"

namespace quillora {

namespace {

// A unit below '0' wraps to a large value in the cast, '/' to 65535, so one comparison checks both
// bounds.
inline bool isDigit(char16_t c) { return static_cast<char16_t>(c - u'0') < 10; }

struct Identity {
  char16_t operator()(char16_t c) const { return c; }
};
struct Table {
  const char16_t* table;
  char16_t operator()(char16_t c) const { return table[c]; }
};

int lengthDifference(std::size_t na, std::size_t nb) {
  const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(na) - static_cast<std::ptrdiff_t>(nb);
  return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : static_cast<int>(d);
}

// Reads the digit run at i; i ends on its last digit.
inline std::uint64_t readNumber(std::u16string_view s, std::size_t& i) {
  // The caller has already seen a digit at `i`; leading zeros add nothing, so "007" and "7" both
  // give 7.
  std::uint64_t value = 0;
  for (;;) {
    value = value * 10 + static_cast<std::uint64_t>(s[i] - u'0');
    if (i + 1 == s.size() || !isDigit(s[i + 1])) return value;
    ++i;
  }
}

// How the walk of two texts ended.
struct Walk {
  int token;      // nonzero: the first differing character or number decided
  bool aEnded;    // otherwise: which text ran out of characters and numbers
  bool bEnded;
};

// The walk shared by both comparisons: tokens compared in order until one
// differs or a text ends. Both texts are non-empty.
template <class Map>
inline Walk walk(std::u16string_view a, std::u16string_view b, Map map) {
  const std::size_t na = a.size(), nb = b.size();
  std::size_t i = 0, j = 0;
  for (;;) {
    const char16_t c = a[i], d = b[j];
    // Numbers count only when both sides stand at a digit: "img2" against "img10" compares 2 with
    // 10 and gives -1, where characters would put '2' after '1'.
    if (!isDigit(c) || !isDigit(d)) {
      const int mc = map(c), md = map(d);
      if (mc != md) return {mc - md, false, false};
    } else {
      const std::uint64_t x = readNumber(a, i), y = readNumber(b, j);
      if (x != y) return {x < y ? -1 : 1, false, false};
    }
    ++i;
    ++j;
    if (i == na || j == nb) return {0, i == na, j == nb};
  }
}

// When the walk finds no difference the total lengths decide, not which text ran out: "a001"
// against "a1b" gives 4 - 3 = 1, although `before` puts "a001" first.
template <class Map>
int compareWith(std::u16string_view a, std::optional<std::u16string_view> other, Map map) {
  if (!other) return -1;
  const std::u16string_view b = *other;
  if (a.empty() || b.empty()) return lengthDifference(a.size(), b.size());
  const Walk w = walk(a, b, map);
  return w.token != 0 ? w.token : lengthDifference(a.size(), b.size());
}

template <class Map>
bool before(std::u16string_view a, std::u16string_view b, Map map) {
  if (a.empty() || b.empty()) return a.size() < b.size();
  const Walk w = walk(a, b, map);
  if (w.token != 0) return w.token < 0;
  if (w.aEnded != w.bEnded) return w.aEnded;
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached by texts equal under the map and in length, such as "A" and "a" with case folded.
  // Comparing the raw units leaves only identical texts tied, so the unstable sort still has one
  // possible result.
  return a < b;
}

}  // namespace

int compareWithLastPathComponent(std::u16string_view a, std::optional<std::u16string_view> b) {
  return compareWith(a, b, Identity{});
}

int caseInsensitiveCompareWithLastPathComponent(std::u16string_view a, std::optional<std::u16string_view> b) {
  return compareWith(a, b, Table{upperCharsTable()});
}

int nonUmlautedCaseInsensitiveCompareWithLastPathComponent(std::u16string_view a,
                                                           std::optional<std::u16string_view> b) {
  return compareWith(a, b, Table{upperUmlautsCharsTable()});
}

int compareNaturally(std::u16string_view a, std::optional<std::u16string_view> b, NaturalOrder order) {
  switch (order) {
    case NaturalOrder::Exact: return compareWithLastPathComponent(a, b);
    case NaturalOrder::CaseInsensitive: return caseInsensitiveCompareWithLastPathComponent(a, b);
    case NaturalOrder::NonUmlautedCaseInsensitive: return nonUmlautedCaseInsensitiveCompareWithLastPathComponent(a, b);
  }
  return -1;
}

bool naturalOrderBefore(std::u16string_view a, std::u16string_view b, NaturalOrder order) {
  switch (order) {
    case NaturalOrder::Exact: return before(a, b, Identity{});
    case NaturalOrder::CaseInsensitive: return before(a, b, Table{upperCharsTable()});
    case NaturalOrder::NonUmlautedCaseInsensitive: return before(a, b, Table{upperUmlautsCharsTable()});
  }
  return false;
}

void sortByLastPathComponent(std::vector<std::u16string>& names, NaturalOrder order) {
  // The map is chosen once per sort, not once per comparison.
  auto sortWith = [&names](auto map) {
    std::sort(names.begin(), names.end(),
              [map](const std::u16string& a, const std::u16string& b) { return before(a, b, map); });
  };
  switch (order) {
    case NaturalOrder::Exact: sortWith(Identity{}); break;
    case NaturalOrder::CaseInsensitive: sortWith(Table{upperCharsTable()}); break;
    case NaturalOrder::NonUmlautedCaseInsensitive: sortWith(Table{upperUmlautsCharsTable()}); break;
  }
}

}  // namespace quillora
