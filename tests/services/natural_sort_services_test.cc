// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/natural_sort_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "quillora/files/natural_order.h"
#include "quillora/text/line_model.h"

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// Pins the natural order of lines down twice: by small written examples in both directions, and by
// large random texts compared with a plain sort that calls naturalOrderBefore itself. The in-place
// and the copying function have to agree with that reference, and so with each other. Line
// contents move while terminators stay at their positions, a rule that examples and reference
// share. The services are tested last, for their plain output and their failure message.
TEST(NaturallySortedLines, NumbersAsNumbersCaseIgnored) {
  struct Case {
    const char* what;
    // Descending is the exact reverse of the ascending contents, ties included: A, a, B, b becomes
    // b, B, a, A. Equal lines thus have one fixed order and not the order of the input.
    std::u16string_view in, ascending, descending;
  } cases[] = {
      {"numbers by value", u"file 10\nfile 9\nfile 100\n", u"file 9\nfile 10\nfile 100\n",
       u"file 100\nfile 10\nfile 9\n"},
      {"case ignored, equal lines in a fixed order", u"b\nB\nA\na\n", u"A\na\nB\nb\n", u"b\nB\na\nA\n"},
      {"leading zeros: the shorter first", u"x007\nx7\n", u"x7\nx007\n", u"x007\nx7\n"},
      {"a number against a letter", u"a1c\na01b\n", u"a01b\na1c\n", u"a1c\na01b\n"},
      {"terminators stay in place", u"b\r\na\n", u"a\r\nb\n", u"b\r\na\n"},
      {"a last line without terminator", u"b\na", u"a\nb", u"b\na"},
      {"inconsistent for the plain comparison, ordered here", u"a001\na1bxx\na1c\n", u"a001\na1bxx\na1c\n",
       u"a1c\na1bxx\na001\n"},
      {"numbers past 64 bits do not break the order", u"n99999999999999999999999\nn1\n",
       u"n1\nn99999999999999999999999\n", u"n99999999999999999999999\nn1\n"},
      {"one line", u"only", u"only", u"only"},
      {"empty", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(naturallySortedLines(c.in, false), c.ascending);
    EXPECT_EQ(naturallySortedLines(c.in, true), c.descending);
  }
}

// The order by the comparison itself, over copies of the lines: what the
// sort by keys and offsets must reproduce.
std::u16string sortedByComparison(std::u16string_view text, bool descending) {
  // Both lists are views into text. lines keeps the terminators at their original places, while
  // contents holds the lines without them and is the one that gets sorted.
  std::vector<std::u16string_view> lines, contents;
  forEachLine(text, [&](std::u16string_view line) {
    lines.push_back(line);
    contents.push_back(line.substr(0, line.size() - feedOfLine(line).size()));
  });
  // std::sort is not stable, so the comparison has to order lines that differ only in case or
  // leading zeros by itself. Identical lines may change places unnoticed.
  std::sort(contents.begin(), contents.end(), [](std::u16string_view a, std::u16string_view b) {
    return naturalOrderBefore(a, b, NaturalOrder::CaseInsensitive);
  });
  if (descending) std::reverse(contents.begin(), contents.end());
  std::u16string out;
  // Sorted content i receives the terminator of original line i: "b\r\na\n" becomes "a\r\nb\n".
  for (std::size_t i = 0; i < lines.size(); ++i) out.append(contents[i]).append(feedOfLine(lines[i]));
  return out;
}

// Random lines rich in ties (case, leading zeros, repeats), digit runs and
// all three terminators; enough of them for the sort's threads and its
// passes over long shared key prefixes.
TEST(NaturallySortedLines, SameOrderAsTheComparisonOnRandomLines) {
  // A fixed seed. The generator's sequence is laid down by the standard and is used through
  // remainders, not through library distributions, so a failure can be repeated with the same
  // text.
  std::mt19937 rng(18);
  const std::u16string_view alphabet = u"aAbB0012 9_.\u00e9\u00c9\u0436";
  const std::u16string_view feeds[] = {u"\n", u"\r", u"\r\n"};
  for (const std::size_t count : {0u, 1u, 7u, 300u, 70000u, 200000u}) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
      if (rng() % 4 == 0) text.append(u"IMG_2024-01-05_track ");  // a long shared stem
      // Zero to eight characters, so empty lines occur as well.
      const std::size_t length = rng() % 9;
      for (std::size_t k = 0; k < length; ++k) text.push_back(alphabet[rng() % alphabet.size()]);
      // Lines before the last need a terminator to remain separate lines; the last one gets it
      // about half the time, so both forms of text end are met.
      if (i + 1 < count || rng() % 2) text.append(feeds[rng() % 3]);
    }
    SCOPED_TRACE(count);
    for (const bool descending : {false, true}) {
      std::u16string inPlace = text;
      sortLinesNaturally(inPlace, descending);
      // Computed from text, which is untouched because the in-place sort worked on a copy.
      const std::u16string expected = sortedByComparison(text, descending);
      ASSERT_EQ(inPlace, expected);
      ASSERT_EQ(naturallySortedLines(text, descending), expected);
    }
  }
}

// A lone surrogate keeps the text from being held as UTF-8 while the result
// is built; it is sorted all the same.
TEST(NaturallySortedLines, LoneSurrogate) {
  std::u16string text = u"b2\nb10\n";
  text.append(1, char16_t{0xD800}).append(u"\na1\n");
  std::u16string expected = u"a1\nb2\nb10\n";
  expected.append(1, char16_t{0xD800}).append(u"\n");
  EXPECT_EQ(naturallySortedLines(text, false), expected);
}

using NaturalSortServices = ServiceFixture;

TEST_F(NaturalSortServices, PlainOut) {
  // Case is ignored and 2 is less than 12, so IMG2 comes first; by plain code units img12 would
  // follow it for its letters alone.
  expectPlainResult("doSortNaturalAscendingService", u"img12\nIMG2\n", u"IMG2\nimg12\n");
  expectPlainResult("doSortNaturalDescendingService", u"img2\nimg12\n", u"img12\nimg2\n");
  ServiceResult styled = runStyled("doSortNaturalAscendingService", testing::styledText(u"b10\nb9"));
  EXPECT_EQ(styled.types, testing::plainOnly());
  EXPECT_EQ(styled.plain, u"b9\nb10");
  for (const char* handler : {"doSortNaturalAscendingService", "doSortNaturalDescendingService"})
    expectFailureWithoutText(handler, u"Error: Couldn't sort lines of string.");
}

}  // namespace
}  // namespace quillora
