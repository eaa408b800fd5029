// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/collapsing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/text/literal_edits.h"
#include "tests/text/styled_samples.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

using namespace std::string_view_literals;
using samples::fontOf;
using samples::pieces;

TEST(Collapsing, PlainRuns) {
  using Op = void (*)(std::u16string&);
  // The operations have a string and a styled overload; the pointer type Op selects the string
  // one.
  const Op spaces = removeMultipleSpaces;
  const Op feeds = removeMultipleFeeds;
  // The second argument keeps this function from fitting Op directly. The lambda captures nothing,
  // so it converts to the plain pointer.
  const Op white = [](std::u16string& s) { removeMultipleSpacesAndFeeds(s, true); };
  struct Case {
    const char* what;
    Op op;
    // The row with two NULs needs its sv suffix: without it the view would end after the a.
    std::u16string_view in, want;
  } cases[] = {
      {"runs at both ends and inside", spaces, u"  a   b ", u" a b "},
      {"a lone TAB becomes a space", spaces, u"a\tb", u"a b"},
      {"a lone no-break space too", spaces, u"a\u00A0b", u"a b"},
      {"NUL is a blank", spaces, u"a\0\0b"sv, u"a b"},
      {"feeds are no blanks", spaces, u"a\n\nb", u"a\n\nb"},
      {"white set joins the lines", white, u"a \n\n b", u"a b"},
      {"CR LF twice is one run", feeds, u"a\r\n\r\nb", u"a\nb"},
      {"a lone CR becomes LF", feeds, u"a\rb", u"a\nb"},
      {"a blank line breaks the run", feeds, u"a\n \nb", u"a\n \nb"},
      {"a leading U+FEFF becomes LF", feeds, u"\uFEFFab", u"\nab"},
      {"U+FFFC is a feed of plain text", feeds, u"a\n\uFFFC\nb", u"a\nb"},
      {"nothing to do", spaces, u"abc", u"abc"},
      {"empty", feeds, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The operations edit in place, so each row works on its own copy of the input view.
    std::u16string s(c.in);
    c.op(s);
    EXPECT_EQ(s, c.want);
  }
}

TEST(Removing, PlainUnits) {
  std::u16string s = u">> x";
  // Removal closes the gap but does not trim, so the blank behind the quote marks stays.
  removeCharacters(s, u'>');
  EXPECT_EQ(s, u" x");
  s = u"abc";
  removeCharacters(s, u'>');
  EXPECT_EQ(s, u"abc");

  // U+1F600 is stored as D83D DE00. Removing the unit D83D alone leaves DE00 behind as a lone
  // surrogate. The arrays carry no terminating NUL, so the views over them state their lengths.
  const char16_t high[] = {0xD83D}, lowLeft[] = {u'a', 0xDE00, u'b'};
  struct Case {
    const char* what;
    std::optional<std::u16string_view> units;
    std::u16string_view in, want;
  } cases[] = {
      {"every unit of the argument", u"ab", u"axbbya", u"xy"},
      {"absent argument", std::nullopt, u"axb", u"axb"},
      {"empty argument", u"", u"axb", u"axb"},
      {"a long argument takes the bitmap", u"0123456789abcdefghij", u"a1-z9-j", u"-z-"},
      {"surrogates match unit by unit", std::u16string_view(high, 1), u"a\U0001F600b",
       std::u16string_view(lowLeft, 3)},
      {"empty text", u"<>", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string t(c.in);
    removeCharactersOfString(t, c.units);
    EXPECT_EQ(t, c.want);
  }
}

TEST(Collapsing, StyledReplacementTakesTheRunsFirstAttributes) {
  // Three different fonts, so the comparison shows which unit of a run gave its attributes to the
  // replacement.
  const Attributes a = fontOf(12), b = fontOf(14), c = fontOf(18, true);
  // The blank run crosses two pieces: a space in b, then TAB and space in c. These three units
  // become one space in b.
  AttributedText t = pieces({{u"x", a}, {u" ", b}, {u"\t ", c}, {u"y", a}});
  removeMultipleSpaces(t);
  EXPECT_EQ(t, pieces({{u"x", a}, {u" ", b}, {u"y", a}}));

  // The remaining LF is the first one, with its attributes; an attachment
  // is no feed in styled text, so each LF around it is a run of its own.
  t = pieces({{u"a", a}, {u"\n", b}, {u"\n", c}, {u"b", a}});
  removeMultipleFeeds(t);
  EXPECT_EQ(t, pieces({{u"a", a}, {u"\n", b}, {u"b", a}}));
  // The same units as plain text collapse to a, LF, b, since U+FFFC counts as a feed there.
  t = pieces({{u"a\n\uFFFC\nb", a}});
  removeMultipleFeeds(t);
  EXPECT_EQ(t.string(), u"a\n\uFFFC\nb");

  t = pieces({{u">a", a}, {u">>", b}, {u"b<", c}});
  removeCharacters(t, u'>');
  removeCharacters(t, u'<');
  // The units in font b were all quote marks, so no trace of that font remains, while a and b keep
  // their own.
  EXPECT_EQ(t, pieces({{u"a", a}, {u"b", c}}));
}

TEST(Collapsing, OnePassMatchesTheEditWalk) {
  const std::uint8_t* space = spaceCharacterSetRep();
  const std::uint8_t* white = whiteCharacterSetRep();
  const auto inSpace = [&](char16_t u) { return isMember(space, u); };
  const auto inWhite = [&](char16_t u) { return isMember(white, u); };
  const auto isQuote = [](char16_t u) { return u == u'<' || u == u'>'; };
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // Long enough for the sixteen-unit steps of the scans.
    const std::u16string plain = samples::randomPlain(rng, 120);
    const AttributedText styled = samples::randomStyled(rng, 8);
    // The plain and the styled form of op against the edit walk; styled
    // feeds are attributed feeds.
    const auto check = [&](const char* what, auto op, auto inK, auto inStyledK, std::u16string_view x) {
      SCOPED_TRACE(what);
      std::u16string got = plain, want = plain;
      op(got);
      samples::literalCollapse(want, inK, x);
      ASSERT_EQ(got, want);
      AttributedText gotStyled = styled, wantStyled = styled;
      op(gotStyled);
      samples::literalCollapse(wantStyled, inStyledK, x);
      ASSERT_EQ(gotStyled, wantStyled);
    };
    check("spaces", [](auto& t) { removeMultipleSpaces(t); }, inSpace, inSpace, u" ");
    check("white", [](auto& t) { removeMultipleSpacesAndFeeds(t, true); }, inWhite, inWhite, u" ");
    // The two predicates differ over U+FFFC: it is a feed in plain text but not in styled text.
    check("feeds", [](auto& t) { removeMultipleFeeds(t); }, isFeedCharacter, isAttributedFeedCharacter, u"\n");
    // An empty replacement turns the collapse into a deletion of each run.
    check("quotes", [](auto& t) { removeCharactersOfString(t, u"<>"); }, isQuote, isQuote, u"");
    // A failed ASSERT inside check leaves just that lambda. Without this test the loop would go on
    // and report further rounds.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quillora
