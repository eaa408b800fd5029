// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/tabs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/text/literal_edits.h"
#include "tests/text/styled_samples.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/detail/tabs.h"

namespace quillora {
namespace {

using namespace std::string_view_literals;
using samples::fontOf;
using samples::pieces;

// A TAB at column c becomes width - c % width spaces: after "ab" at width 4 that is 4 - 2 = 2, and
// on a stop, as after "abcd", a full 4. Columns count code units, so a surrogate pair moves the
// column by two.
TEST(DecodeTabs, ReachesTheNextStop) {
  struct Case {
    const char* what;
    std::u16string_view in;
    unsigned width;
    std::u16string_view want;
  } cases[] = {
      {"TAB at column 0", u"\tx", 4, u"    x"},
      {"TAB after two units", u"ab\tx", 4, u"ab  x"},
      {"TAB on a stop spans a full width", u"abcd\tx", 4, u"abcd    x"},
      {"CR LF resets the column", u"a\r\n\tb", 4, u"a\r\n    b"},
      {"U+FFFC is a feed of plain text", u"abc\uFFFC\tx", 4, u"abc\uFFFC    x"},
      {"a surrogate pair takes two columns", u"\U0001F600\tx", 4, u"\U0001F600  x"},
      {"width 8", u"a\tb", 8, u"a       b"},
      {"TABs anywhere in the line", u"a\tb\tc", 4, u"a   b   c"},
      {"width 1", u"a\t\tb", 1, u"a  b"},
      {"no TAB: unchanged", u"a b", 4, u"a b"},
      {"empty", u"", 4, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string s(c.in);
    decodeTabs(s, c.width);
    EXPECT_EQ(s, c.want);
    // The TAB already in the target must stay a TAB, and the appended text must count its columns
    // from 0, not from the end of the prefix.
    std::u16string appended = u"prefix\t";
    appendDecodingTabs(appended, c.in, c.width);
    EXPECT_EQ(appended, u"prefix\t" + std::u16string(c.want));
  }
}

// A TAB replaces blanks only where their run reaches a stop. At width 4, six spaces give one TAB
// for columns 0 to 3 and keep two; the lone space of "abc d" fills column 3, so it ends on a stop
// and turns into a TAB too.
TEST(EncodeTabs, BlankRunsThatReachAStop) {
  struct Case {
    const char* what;
    std::u16string_view in;
    std::u16string_view want;
  } cases[] = {
      {"four spaces", u"    x", u"\tx"},
      {"six spaces keep two", u"      x", u"\t  x"},
      {"eight spaces, two stops", u"        x", u"\t\tx"},
      {"mid-line run to a stop", u"a   b", u"a\tb"},
      {"a single space ending on a stop", u"abc d", u"abc\td"},
      {"a run short of the stop stays", u"a  b", u"a  b"},
      {"space and TAB reach the stop together", u"ab \tc", u"ab\tc"},
      {"blanks before a line end", u"ab  \n", u"ab\t\n"},
      {"no-break space and NUL are blanks", u"a\u00A0\0 b"sv, u"a\tb"},
      {"feed breaks the run", u"ab\n  c", u"ab\n  c"},
      {"U+FFFC resets the column", u"a\uFFFC    b", u"a\uFFFC\tb"},
      {"no blanks", u"abcdefgh", u"abcdefgh"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string s(c.in);
    encodeTabs(s, 4);
    EXPECT_EQ(s, c.want);
    // If the column counted this unit, four spaces would start at column 1 and come out as a TAB
    // and a space instead of one TAB.
    std::u16string appended = u"p";
    appendEncodingTabs(appended, c.in, 4);
    EXPECT_EQ(appended, u"p" + std::u16string(c.want));
  }
}

// Columns of the units that are not blanks, by the column rule of the tab
// operations.
std::vector<std::pair<char16_t, std::size_t>> columnsOfNonBlanks(std::u16string_view s, unsigned w) {
  const std::uint8_t* space = spaceCharacterSetRep();
  std::vector<std::pair<char16_t, std::size_t>> out;
  std::size_t c = 0;
  for (char16_t u : s) {
    if (u == u'\t') c += w - c % w;
    else if (isFeedCharacter(u)) { out.push_back({u, c}); c = 0; }
    else {
      // A blank moves the column but is not recorded, so texts compare equal whichever blanks fill
      // the gaps.
      if (!isMember(space, u)) out.push_back({u, c});
      ++c;
    }
  }
  return out;
}

// The round trip cannot give the text itself back, since a TAB forgets which blanks it replaced:
// at width 4, 'a', NBSP, NUL, space, 'b' returns with three plain spaces. What must hold is that
// 'b' is still at column 4.
TEST(Tabs, DecodeAfterEncodePutsEveryNonBlankBackAtItsColumn) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string in = samples::randomPlain(rng, 40);
    const unsigned w = 1 + round % 9;
    std::u16string s = in;
    encodeTabs(s, w);
    decodeTabs(s, w);
    SCOPED_TRACE(::testing::Message() << "round " << round << " width " << w);
    ASSERT_EQ(columnsOfNonBlanks(s, w), columnsOfNonBlanks(in, w));
    for (char16_t u : s) ASSERT_NE(u, u'\t');
  }
}

TEST(Tabs, OnePassMatchesTheEditWalk) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const unsigned w = 1 + round % 8;
    SCOPED_TRACE(::testing::Message() << "round " << round << " width " << w);
    const std::u16string plain = samples::randomPlain(rng, 40);
    const AttributedText styled = samples::randomStyled(rng, 8);
    const auto check = [&](auto op, auto literal, auto text) {
      // Both start as copies of the same text, so the two results differ only if the operations
      // do.
      auto got = text, want = text;
      op(got, w);
      literal(want, w);
      ASSERT_EQ(got, want);
    };
    // Wrapped in generic lambdas because decodeTabs takes both plain and styled text, and a bare
    // name that stands for several functions cannot be deduced as an argument.
    const auto decode = [](auto& t, unsigned width) { decodeTabs(t, width); };
    const auto encode = [](auto& t, unsigned width) { encodeTabs(t, width); };
    const auto literalDecode = [](auto& t, unsigned width) { samples::literalDecodeTabs(t, width); };
    const auto literalEncode = [](auto& t, unsigned width) { samples::literalEncodeTabs(t, width); };
    check(decode, literalDecode, plain);
    check(encode, literalEncode, plain);
    check(decode, literalDecode, styled);
    check(encode, literalEncode, styled);
    // A failed ASSERT inside check leaves only the lambda, so the loop has to be stopped here.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Long stretches of plain ASCII with the units that matter dropped in
// sparsely, so that TABs, feeds and blank runs fall at every place of a 16-
// and 32-unit block, and the result sizing meets results far larger than
// the text (wide stops, TAB after TAB).
std::u16string blockText(std::mt19937& rng, std::size_t length) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(samples::kSampleUnits) - 1);
  // Drawn once per text, so some texts are nearly plain and others crowded with special units.
  const int special = std::uniform_int_distribution<int>(1, 40)(rng);
  std::u16string s(length, u'a');
  for (char16_t& c : s) {
    const int p = percent(rng);
    // With special at 5, p from 0 to 4 draws a sample unit, 5 to 14 a space, and the rest a
    // printable ASCII unit from '!' to 'z', since p % 90 is at most 89.
    c = p < special ? samples::kSampleUnits[pick(rng)] : p < special + 10 ? u' ' : char16_t(u'!' + p % 90);
  }
  return s;
}

TEST(Tabs, BlocksOfPlainUnitsMatchTheEditWalk) {
  std::mt19937 rng(23);
  for (int round = 0; round < 2000; ++round) {
    const unsigned w = round % 5 == 0 ? 99 : 1 + round % 9;
    const std::u16string in = blockText(rng, std::uniform_int_distribution<std::size_t>(0, 300)(rng));
    SCOPED_TRACE(::testing::Message() << "round " << round << " width " << w);
    std::u16string decoded = in, encoded = in, wantDecoded = in, wantEncoded = in;
    decodeTabs(decoded, w);
    encodeTabs(encoded, w);
    samples::literalDecodeTabs(wantDecoded, w);
    samples::literalEncodeTabs(wantEncoded, w);
    ASSERT_EQ(decoded, wantDecoded);
    ASSERT_EQ(encoded, wantEncoded);
    ASSERT_EQ(decodedTabsLength(in, w), wantDecoded.size());
    // Every kernel this machine runs, appended after what is there: the
    // column still starts at 0.
    using tabs_internal::Kernel;
    for (Kernel k : {Kernel::Scalar, Kernel::Sse2, Kernel::Avx2}) {
      if (!tabs_internal::kernelSupported(k)) continue;
      SCOPED_TRACE(::testing::Message() << "kernel " << static_cast<int>(k));
      // Each prefix ends in a unit its operation would rewrite: the TAB must not be expanded, and
      // the space must not join a blank run that opens the appended text.
      std::u16string onto = u"x\t", ontoEncoded = u"x ";
      tabs_internal::appendDecodingTabsWith(k, onto, in, w);
      tabs_internal::appendEncodingTabsWith(k, ontoEncoded, in, w);
      ASSERT_EQ(onto, u"x\t" + wantDecoded);
      ASSERT_EQ(ontoEncoded, u"x " + wantEncoded);
      ASSERT_EQ(tabs_internal::decodedTabsLengthWith(k, in, w), wantDecoded.size());
    }
  }
  // TAB after TAB at the widest stop: the result is 99 times the text.
  const std::u16string tabs(1000, u'\t');
  std::u16string wide = tabs;
  // Each TAB starts on a stop, since the one before it ended there, so each gives 99 spaces.
  decodeTabs(wide, 99);
  EXPECT_EQ(wide, std::u16string(99000, u' '));
  EXPECT_EQ(decodedTabsLength(tabs, 99), 99000u);
}

TEST(Tabs, InsertedUnitsTakeTheAttributesOfWhatTheyReplace) {
  const Attributes plain = fontOf(12), bold = fontOf(12, true), big = fontOf(18);
  AttributedText t = pieces({{u"ab", plain}, {u"\t", bold}, {u"x", big}});
  // The TAB at column 2 gives two spaces, both bold like the TAB, not plain or big like its
  // neighbours.
  decodeTabs(t, 4);
  EXPECT_EQ(t, pieces({{u"ab", plain}, {u"  ", bold}, {u"x", big}}));

  // The TAB takes the first blank's attributes, whatever the others had.
  t = pieces({{u"a", plain}, {u" ", bold}, {u"  ", big}, {u"b", plain}});
  encodeTabs(t, 4);
  EXPECT_EQ(t, pieces({{u"a", plain}, {u"\t", bold}, {u"b", plain}}));
}

}  // namespace
}  // namespace quillora
