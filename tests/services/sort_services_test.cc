// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "quillora/platform/text/unicode.h"
#include "quillora/services/sort_services.h"
#include "quillora/text/line_model.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Checks that sorting lines moves their contents while each position keeps its terminator, first
// by direct calls and then through the two sort services. A fixed table serves both. For random
// and large texts the expected result comes from the same sort given a pairwise comparison, or
// from sortedLineCopies, a plain stable sort of copied lines. Other tests cover a comparison that
// contradicts itself, lone surrogates, and lists whose lines are nearly all equal.
constexpr LineComparison kAscending = sortLocalizedCaseInsensitiveAscending;
constexpr LineComparison kDescending = sortLocalizedCaseInsensitiveDescending;

struct SortCase {
  const char* what;
  LineComparison comparison;
  std::u16string_view in, want;
};

// By position: c CRLF, b CR, a U+2029 becomes a CRLF, b CR, c U+2029. Where the input ends without
// a terminator, so does the result.
const SortCase kSortCases[] = {
    {"two lines", kAscending, u"b\na", u"a\nb"},
    {"terminators stay with their positions", kAscending, u"b\r\na\n", u"a\r\nb\n"},
    {"descending", kDescending, u"a\nc\nb", u"c\nb\na"},
    {"case is ignored", kAscending, u"Cherry\nbanana\nApple", u"Apple\nbanana\nCherry"},
    {"case is ignored, descending", kDescending, u"banana\nCherry\nApple\n", u"Cherry\nbanana\nApple\n"},
    {"one line with terminator", kAscending, u"only\n", u"only\n"},
    {"one line without terminator", kDescending, u"only", u"only"},
    {"last position keeps having no terminator", kAscending, u"c\na\r\nb", u"a\nb\r\nc"},
    {"mixed terminators by position", kAscending, u"c\r\nb\ra\u2029", u"a\r\nb\rc\u2029"},
    {"empty lines sort first", kAscending, u"b\n\na\n", u"\na\nb\n"},
    {"an attachment's U+FFFC stays the end of its position", kAscending, u"y\uFFFCx", u"x\uFFFCy"},
    {"empty", kAscending, u"", u""},
};

TEST(SortedLines, ContentsPermutedTerminatorsInPlace) {
  for (const SortCase& c : kSortCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sortedLines(c.in, c.comparison), c.want);
  }
}

TEST(SortedLines, EqualLinesKeepTheirOrder) {
  EXPECT_EQ(sortedLines(u"b\nAPPLE\napple\nApple\na", kAscending), u"a\nAPPLE\napple\nApple\nb");
  // Ties keep their input order in descending sorts too: apple stays before Apple. Reversing an
  // ascending result would swap them.
  EXPECT_EQ(sortedLines(u"apple\nb\nApple\n", kDescending), u"b\napple\nApple\n");
}

// Not one of the two localized comparisons, so sortedLines calls it pairwise.
int pairwise(std::u16string_view a, std::u16string_view b) { return compareLocalizedCaseInsensitive(a, b); }
// Negating leaves 0 as 0, so equal lines remain ties and a stable sort keeps their order.
int pairwiseDescending(std::u16string_view a, std::u16string_view b) { return -pairwise(a, b); }

// Lines that defeat a short key: long shared prefixes, case variants, accents,
// controls and terminators.
std::u16string randomLines(std::mt19937& rng, std::size_t count) {
  // The two long heads differ in case alone, so lines starting with them compare equal until the
  // tail decides.
  static const std::u16string_view heads[] = {u"", u"the quick brown fox jumps over ", u"THE QUICK BROWN FOX JUMPS OVER ",
                                              u"    if (x) {", u"\u00E9t\u00E9 ", u"etE "};
  static const std::u16string_view tails[] = {u"a", u"B", u"b", u"\u00E4", u"A", u"z", u"", u"1", u"10", u"\u0003", u" "};
  static const std::u16string_view ends[] = {u"\n", u"\r\n", u"\r", u"\u2028"};
  std::uniform_int_distribution<std::size_t> head(0, std::size(heads) - 1), tail(0, std::size(tails) - 1),
      end(0, std::size(ends) - 1), parts(0, 3);
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += heads[head(rng)];
    for (std::size_t p = parts(rng); p > 0; --p) text += tails[tail(rng)];
    // Each line but the last gets a terminator; the last gets one when parts draws 1, 2 or 3 out
    // of 0 to 3, so both kinds of ending occur.
    if (i + 1 < count || parts(rng) != 0) text += ends[end(rng)];
  }
  return text;
}

TEST(SortedLines, CollationKeysOrderLikeThePairwiseComparison) {
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::u16string text = randomLines(rng, 200);
    // The same text is sorted along two paths, picked by which comparison is passed. Comparing
    // whole results also checks the order of lines that tie.
    EXPECT_EQ(sortedLines(text, kAscending), sortedLines(text, pairwise));
    EXPECT_EQ(sortedLines(text, kDescending), sortedLines(text, pairwiseDescending));
  }
}

// Large lists are keyed and sorted in slices on several threads and merged.
TEST(SortedLines, SlicedSortOfALargeListOrdersLikeThePairwiseComparison) {
  std::mt19937 rng(123);
  const std::u16string text = randomLines(rng, 100'000);
  const std::u16string want = sortedLines(text, pairwise);
  EXPECT_EQ(sortedLines(text, kAscending), want);
  EXPECT_EQ(sortedLines(text, kDescending), sortedLines(text, pairwiseDescending));
}

// Copies of the lines sorted by the pairwise comparison, each position then
// given back its own terminator: the rule as it reads, for sizes on both
// sides of the threaded path.
std::u16string sortedLineCopies(std::u16string_view text, LineComparison comparison) {
  std::vector<std::u16string> contents;
  std::vector<std::u16string_view> feeds;
  // feeds holds views into text, and contents holds copies without the terminator. An unterminated
  // last line has an empty feed.
  forEachLine(text, [&](std::u16string_view line) {
    feeds.push_back(feedOfLine(line));
    contents.emplace_back(line.substr(0, line.size() - feeds.back().size()));
  });
  // Comparisons see each line with the terminator it had in the input; the output then joins the
  // contents with the terminator of the new position.
  std::vector<std::u16string> whole(contents.size());
  for (std::size_t i = 0; i < contents.size(); ++i) whole[i] = contents[i] + std::u16string(feeds[i]);
  // Sorts indices, so contents and feeds stay in input order. For b CRLF, a LF the order is 1, 0
  // and the result a CRLF, b LF.
  std::vector<std::size_t> order(contents.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return comparison(whole[a], whole[b]) < 0; });
  std::u16string out;
  for (std::size_t i = 0; i < order.size(); ++i) out += contents[order[i]] + std::u16string(feeds[i]);
  return out;
}

TEST(SortedLines, AgreesWithSortingCopiesOfTheLines) {
  std::mt19937 rng(31);
  for (std::size_t count : {0, 1, 2, 7, 300, 120'000}) {
    SCOPED_TRACE(count);
    const std::u16string text = randomLines(rng, count);
    const std::u16string want = sortedLineCopies(text, pairwise);
    EXPECT_EQ(sortedLines(text, kAscending), want);
    EXPECT_EQ(sortedLines(text, kDescending), sortedLineCopies(text, pairwiseDescending));
    // In place the lines pass through UTF-8 on their way to the result.
    std::u16string inPlace = text;
    sortLines(inPlace, kAscending);
    EXPECT_EQ(inPlace, want);
    // Starts again from the unsorted text, since the call before has sorted inPlace.
    inPlace = text;
    sortLines(inPlace, pairwise);
    EXPECT_EQ(inPlace, want);
  }
}

// A lone surrogate has no UTF-8 form: sorting in place must keep it as it is.
// A comparison that answers at random, as one reading a changing value would.
std::mt19937 inconsistentAnswers(23);
int inconsistent(std::u16string_view, std::u16string_view) {
  // Maps 0, 1, 2 to -1, 0, 1. The cast comes before the subtraction because the generator's type
  // is unsigned and 0 - 1 would wrap.
  return static_cast<int>(inconsistentAnswers() % 3) - 1;
}

// Gives 0 for identical lines alone, so sorting by it yields the same text from any order of the
// same lines.
int byUnits(std::u16string_view a, std::u16string_view b) { return a.compare(b); }

TEST(SortedLines, AnInconsistentComparisonPermutesTheLines) {
  std::mt19937 rng(5);
  for (const std::size_t count : {0u, 1u, 2u, 8u, 9u, 24u, 25u, 100u, 1000u, 3000u}) {
    SCOPED_TRACE(count);
    std::u16string text = randomLines(rng, count);
    if (!text.empty() && text.back() != u'\n') text += u'\n';  // every line then ends alike
    // A CRLF turns into two line feeds and so into an extra empty line; both sorts below start
    // from the text after this change.
    for (char16_t& c : text)
      if (c == u'\r' || c == u'\u2028') c = u'\n';
    const std::u16string sorted = sortedLines(text, inconsistent);
    ASSERT_EQ(sorted.size(), text.size());
    // The same lines: sorted by a total order, both read alike.
    EXPECT_EQ(sortedLines(sorted, byUnits), sortedLines(text, byUnits));
  }
}

TEST(SortedLines, InPlaceKeepsLoneSurrogates) {
  const char16_t high = 0xD800, low = 0xDC00, lastHigh = 0xDBFF;
  // The first text has a lone high surrogate at the start of a line and a lone low one before a
  // CRLF. The second sets a lone high surrogate beside a proper pair in the next line.
  const std::u16string cases[] = {
      u"b\n" + std::u16string(1, high) + u"a\na" + std::u16string(1, low) + u"\r\n",
      std::u16string(1, lastHigh) + u"\n" + std::u16string{lastHigh, low} + u"z\nA",
  };
  for (const std::u16string& text : cases) {
    std::u16string inPlace = text;
    sortLines(inPlace, kAscending);
    EXPECT_EQ(inPlace, sortedLineCopies(text, pairwise));
  }
}

// Splitters drawn from a list of nearly one line must still split it.
TEST(SortedLines, SlicedSortOfNearlyEqualLines) {
  std::u16string text;
  // Gives 80 lines of Same, 81 of a and 79,839 of same. Same and same tie when case is ignored, so
  // their input order must hold across the slices, and each CRLF must stay at its position.
  for (int i = 0; i < 80'000; ++i) text += i % 1000 == 7 ? u"Same\r\n" : i % 999 == 0 ? u"a\n" : u"same\n";
  EXPECT_EQ(sortedLines(text, kAscending), sortedLines(text, pairwise));
  EXPECT_EQ(sortedLines(text, kDescending), sortedLines(text, pairwiseDescending));
}

TEST_F(ServiceFixture, SortServicesWritePlainText) {
  for (const SortCase& c : kSortCases) {
    SCOPED_TRACE(c.what);
    // The table holds function pointers; comparing them picks the handler that matches the case.
    const char* handler = c.comparison == kAscending ? "doSortAscendingService" : "doSortDescendingService";
    testing::ServiceResult r = runPlain(handler, c.in);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, testing::plainOnly());
    EXPECT_EQ(r.plain, c.want);
  }
}

TEST_F(ServiceFixture, SortServicesTakeStyledTextAsItsCharacters) {
  const AttributedText styled = testing::styledText(u"pear tree\napple pie\nBanana split");
  // Makes sure the trip through RTF leaves the characters as they were, so the results below can
  // be stated from the original text.
  ASSERT_EQ(charactersAfterCodec(styled), styled.string());
  testing::ServiceResult r = runStyled("doSortAscendingService", styled);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.types, testing::plainOnly());
  EXPECT_EQ(r.plain, u"apple pie\nBanana split\npear tree");
  // U+FFFC ends the first line, so b moves ahead of it and a after it. The plain result has the
  // character but not the attached file.
  r = runStyled("doSortDescendingService", testing::textWithAttachment(u"a", u"b"));
  EXPECT_EQ(r.plain, u"b\uFFFCa");
}

TEST_F(ServiceFixture, SortServicesFailWithoutText) {
  for (std::string_view handler : {"doSortAscendingService", "doSortDescendingService"}) {
    SCOPED_TRACE(std::string(handler));
    // The fixture's run expects performService to return true here as well; the failure comes back
    // in error.
    testing::ServiceResult r = runWithoutText(handler);
    EXPECT_EQ(r.error, u"Error: Couldn't sort lines of string.");
    EXPECT_EQ(r.types, std::vector<std::string>{"public.png"});
  }
}

}  // namespace
}  // namespace quillora
