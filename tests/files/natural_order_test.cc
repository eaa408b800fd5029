// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

std::string narrow(std::u16string_view s) { return utf8FromUtf16(s); }

int sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalOrder, TheThreeComparisons) {
  using O = NaturalOrder;
  struct Case {
    std::u16string_view a, b;
    O order;
    int want;  // the sign
  } cases[] = {
      {u"file 9", u"file 10", O::Exact, -1},
      {u"file10", u"file9a", O::Exact, 1},
      {u"a01b", u"a1c", O::Exact, -1},
      {u"x007", u"x7", O::Exact, 1},
      {u"x7", u"x7", O::Exact, 0},
      {u"Report", u"report", O::Exact, -1},
      {u"Report", u"report", O::CaseInsensitive, 0},
      {u"Report", u"report", O::NonUmlautedCaseInsensitive, 0},
      {u"\u00C9clair", u"eclair", O::Exact, 1},
      {u"\u00C9clair", u"eclair", O::CaseInsensitive, 1},
      {u"\u00C9clair", u"eclair", O::NonUmlautedCaseInsensitive, 0},
      {u"a5", u"a!", O::Exact, 1},  // a digit sorts after what is below "0"
      {u"a5", u"a:", O::Exact, -1},  // and before what is above "9"
      {u"\u0661", u"\u0662", O::Exact, -1},  // other numerals are characters
      {u"a\u0662", u"a\u0661\u0661", O::Exact, 1},
      // A 21-digit run wraps around: 2^64 reads as 0.
      {u"a18446744073709551616", u"a1", O::Exact, -1},
      {u"a18446744073709551617", u"a1", O::Exact, 1},  // equal numbers, longer text
      // Running out of a text is decided by length, hence this cycle.
      {u"a001", u"a1bxx", O::Exact, -1},
      {u"a1bxx", u"a1c", O::Exact, -1},
      {u"a1c", u"a001", O::Exact, -1},
      {u"a01", u"a1a", O::Exact, 0},
      {u"a01", u"a1b", O::Exact, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.a) + " vs " + narrow(c.b));
    EXPECT_EQ(sign(compareNaturally(c.a, c.b, c.order)), c.want);
  }
}

TEST(NaturalOrder, ExactValuesThatCallersMaySee) {
  EXPECT_EQ(compareWithLastPathComponent(u"", u"abc"), -3);
  EXPECT_EQ(compareWithLastPathComponent(u"abc", std::nullopt), -1);
  EXPECT_EQ(compareWithLastPathComponent(u"", std::nullopt), -1);
  EXPECT_EQ(compareWithLastPathComponent(u"Report", u"report"), u'R' - u'r');
  EXPECT_EQ(compareWithLastPathComponent(u"x007", u"x7"), 2);
  EXPECT_EQ(compareWithLastPathComponent(u"a2", u"a10"), -1);
  EXPECT_EQ(caseInsensitiveCompareWithLastPathComponent(u"ab", u"AC"), u'B' - u'C');
  EXPECT_EQ(nonUmlautedCaseInsensitiveCompareWithLastPathComponent(u"\u00E9a", u"Eb"), u'A' - u'B');
}

// The proof that naturalOrderBefore is an order needs digits to map to
// themselves and nothing else to map onto a digit.
TEST(NaturalOrder, TablesKeepDigitsApart) {
  for (const char16_t* table : {upperCharsTable(), upperUmlautsCharsTable()}) {
    for (unsigned c = 0; c < 65536; ++c) {
      const char16_t m = table[c];
      const bool digit = c >= u'0' && c <= u'9';
      ASSERT_EQ(m >= u'0' && m <= u'9', digit) << std::hex << c;
      if (digit) {
        ASSERT_EQ(m, c);
      }
    }
  }
}

std::vector<std::u16string> generatedNames() {
  const std::u16string_view pieces[] = {u"a", u"A", u"b", u"\u00E9", u"\u00C9", u"e", u"0", u"1",
                                        u"9", u"00", u"01", u".", u"_", u"10"};
  std::mt19937 random(65);
  std::vector<std::u16string> names = {u""};
  while (names.size() < 90) {
    std::u16string n;
    const int count = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < count; ++k) n += pieces[random() % std::size(pieces)];
    names.push_back(n);
  }
  return names;
}

TEST(NaturalOrderBefore, IsAStrictTotalOrder) {
  const std::vector<std::u16string> names = generatedNames();
  for (NaturalOrder order :
       {NaturalOrder::Exact, NaturalOrder::CaseInsensitive, NaturalOrder::NonUmlautedCaseInsensitive}) {
    SCOPED_TRACE(static_cast<int>(order));
    const std::size_t n = names.size();
    std::vector<char> less(n * n);
    for (std::size_t x = 0; x < n; ++x)
      for (std::size_t y = 0; y < n; ++y) less[x * n + y] = naturalOrderBefore(names[x], names[y], order);
    for (std::size_t x = 0; x < n; ++x) {
      ASSERT_FALSE(less[x * n + x]) << narrow(names[x]);
      for (std::size_t y = 0; y < n; ++y) {
        if (names[x] != names[y]) {
          ASSERT_NE(less[x * n + y], less[y * n + x]) << narrow(names[x]) << " / " << narrow(names[y]);
        }
        if (!less[x * n + y]) continue;
        for (std::size_t z = 0; z < n; ++z) {
          if (less[y * n + z]) {
            ASSERT_TRUE(less[x * n + z]) << narrow(names[x]) << " < " << narrow(names[y]) << " < "
                                         << narrow(names[z]);
          }
        }
      }
    }
  }
}

bool hasLeadingZero(std::u16string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == u'0' && s[i + 1] >= u'0' && s[i + 1] <= u'9' && (i == 0 || s[i - 1] < u'0' || s[i - 1] > u'9'))
      return true;
  return false;
}

// Wherever the comparison answers from a character or a number (always for
// texts of equal length, and whenever no number has leading zeros, because
// then running out first means being shorter), the order agrees with it.
TEST(NaturalOrderBefore, AgreesWithTheComparisonWhereThatIsConsistent) {
  const std::vector<std::u16string> names = generatedNames();
  for (NaturalOrder order :
       {NaturalOrder::Exact, NaturalOrder::CaseInsensitive, NaturalOrder::NonUmlautedCaseInsensitive}) {
    for (const std::u16string& a : names)
      for (const std::u16string& b : names) {
        const int raw = compareNaturally(a, b, order);
        if (raw == 0 || (a.size() != b.size() && (hasLeadingZero(a) || hasLeadingZero(b)))) continue;
        EXPECT_EQ(naturalOrderBefore(a, b, order), raw < 0) << narrow(a) << " / " << narrow(b);
      }
  }
  EXPECT_TRUE(naturalOrderBefore(u"a01", u"a1a"));   // a tie of the comparison, broken
  EXPECT_TRUE(naturalOrderBefore(u"a001", u"a1b"));  // the shorter sequence first
  EXPECT_TRUE(naturalOrderBefore(u"x7", u"x007"));   // equal sequences: length
  EXPECT_TRUE(naturalOrderBefore(u"Report", u"report", NaturalOrder::CaseInsensitive));  // then code units
  EXPECT_FALSE(naturalOrderBefore(u"report", u"Report", NaturalOrder::CaseInsensitive));
}

TEST(SortByLastPathComponent, SortsTheNamesOfAFolder) {
  std::vector<std::u16string> names = {u"IMG_10.jpg", u"img_9.jpg", u"IMG_9a.jpg", u"IMG_009.jpg",
                                       u"IMG_1.jpg",  u"a1c",       u"a1bxx",      u"a001"};
  sortByLastPathComponent(names, NaturalOrder::CaseInsensitive);
  // Equal sequences (9 and 009) go by length.
  const std::vector<std::u16string> want = {u"a001",      u"a1bxx",       u"a1c",        u"IMG_1.jpg",
                                            u"img_9.jpg", u"IMG_009.jpg", u"IMG_9a.jpg", u"IMG_10.jpg"};
  EXPECT_EQ(names, want);
}

// Enough names for the key sort's byte buckets, with stems longer than the
// 16 key bytes a record carries, duplicates, leading zeros, wrapped numbers
// and letters outside ASCII; it must agree with a comparison sort by
// naturalOrderBefore.
TEST(SortByLastPathComponent, AgreesWithTheComparisonOnLargeLists) {
  const std::u16string_view stems[] = {u"IMG_2024-01-05_", u"img_2024-01-05_", u"track07 - Part ", u"\u00C9t\u00E9 ",
                                       u"a",                u"",                u"x\u4E2D\U0001F600", u"0"};
  const std::u16string_view tails[] = {u"",     u".jpg", u".JPG", u"a",  u"b.txt", u"_1", u"00", u"\u00E9",
                                       u"007", u"18446744073709551617"};
  std::mt19937 random(5);
  // A few names that agree on their first 16 key bytes and differ just after.
  std::vector<std::u16string> names = {u"abcdefghijklmnopB", u"abcdefghijklmnopA1", u"abcdefghijklmnopA",
                                       u"abcdefghijklmnop", u"abcdefghijklmnopA0"};
  for (int k = 0; k < 3000; ++k) {
    std::u16string n(stems[random() % std::size(stems)]);
    if (random() % 4) n += utf16FromUtf8(std::to_string(random() % (random() % 2 ? 100 : 100000)));
    n += tails[random() % std::size(tails)];
    if (random() % 3 == 0) n += stems[random() % std::size(stems)];
    names.push_back(n);
  }
  for (NaturalOrder order :
       {NaturalOrder::Exact, NaturalOrder::CaseInsensitive, NaturalOrder::NonUmlautedCaseInsensitive}) {
    SCOPED_TRACE(static_cast<int>(order));
    std::vector<std::u16string> want = names;
    std::sort(want.begin(), want.end(),
              [order](const std::u16string& a, const std::u16string& b) { return naturalOrderBefore(a, b, order); });
    std::vector<std::u16string> got = names;
    sortByLastPathComponent(got, order);
    EXPECT_EQ(got, want);
    std::vector<std::u16string_view> views(names.begin(), names.end());
    sortByLastPathComponent(views, order);
    EXPECT_TRUE(std::equal(views.begin(), views.end(), want.begin(), want.end()));
  }
}

// Large lists are split by samples over threads; the buckets must join into
// the same order, duplicates and all, however many there are.
TEST(SortByLastPathComponent, ThreadedSortAgreesWithTheComparison) {
  std::mt19937 random(7);
  std::vector<std::u16string> names;
  const std::u16string_view stems[] = {u"IMG_", u"img_", u"IMG_2024-01-", u"Scan ", u"\u00E9t\u00E9 "};
  for (int k = 0; k < 6000; ++k) {
    std::u16string n(stems[random() % std::size(stems)]);
    n += utf16FromUtf8(std::to_string(random() % 2000));
    n += random() % 2 ? u".jpg" : u".JPG";
    names.push_back(std::move(n));
  }
  std::vector<std::u16string> want = names;
  std::sort(want.begin(), want.end(), [](const std::u16string& a, const std::u16string& b) {
    return naturalOrderBefore(a, b, NaturalOrder::CaseInsensitive);
  });
  for (unsigned parts : {2u, 3u, 16u}) {
    SCOPED_TRACE(parts);
    std::vector<std::u16string> got = names;
    natural_order_internal::sortByLastPathComponentInParts(got, NaturalOrder::CaseInsensitive, parts);
    EXPECT_TRUE(got == want);
  }
  // And the public sort past the size where it splits.
  std::vector<std::u16string> many;
  for (int k = 0; k < 140000; ++k) many.push_back(names[static_cast<std::size_t>(k) % names.size()]);
  sortByLastPathComponent(many, NaturalOrder::CaseInsensitive);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](const std::u16string& a, const std::u16string& b) {
    return naturalOrderBefore(a, b, NaturalOrder::CaseInsensitive);
  }));
}

}  // namespace
}  // namespace quillora
