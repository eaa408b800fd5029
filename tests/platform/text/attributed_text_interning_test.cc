// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/exception.h"
#include "tests/support/styled_pieces.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

using testing::bold;
using testing::pieces;
using testing::red;

Attributes withNumber(const char* name, double v) { return {{std::string(name), v}}; }

TEST(AttributedTextInterning, EqualDictionariesAreOneObject) {
  // Built apart, in runs that do not touch.
  AttributedText t = pieces({{u"ab", bold()}, {u"cd", red()}, {u"ef", bold()}, {u"gh", {}}});
  ASSERT_EQ(t.runCount(), 4u);
  EXPECT_EQ(t.run(0).attributes, t.run(2).attributes);
  EXPECT_NE(t.run(0).attributes, t.run(1).attributes);

  // An edit that arrives at an existing dictionary finds it.
  t.addAttribute(NSForegroundColorAttributeName, Color{1, 0, 0, 1}, {6, 2});
  EXPECT_EQ(t.run(3).attributes, t.run(1).attributes);

  // 0.0 and -0.0 are equal values, so their dictionaries are one and the runs join.
  AttributedText z = pieces({{u"ab", withNumber("Kern", 0.0)}, {u"cd", withNumber("Kern", -0.0)}});
  EXPECT_EQ(z.runCount(), 1u);
}

TEST(AttributedTextInterning, EditsThatMakeNeighboursEqualJoinThem) {
  Attributes boldRed = bold();
  boldRed.set(NSForegroundColorAttributeName, Color{1, 0, 0, 1});
  struct Case {
    const char* name;
    void (*edit)(AttributedText&);
    bool red;  // the one run left is also red
  };
  // Start: "ab" bold, "cd" bold and red, "ef" bold.
  const Case cases[] = {
      {"removing the difference", [](AttributedText& t) { t.removeAttribute(NSForegroundColorAttributeName, {2, 2}); },
       false},
      {"adding it to both sides",
       [](AttributedText& t) {
         t.addAttribute(NSForegroundColorAttributeName, Color{1, 0, 0, 1}, {0, 2});
         t.addAttribute(NSForegroundColorAttributeName, Color{1, 0, 0, 1}, {4, 2});
       },
       true},
      {"setting it away", [](AttributedText& t) { t.setAttributes(bold(), {2, 2}); }, false},
      {"deleting the run between", [](AttributedText& t) { t.mutableString().deleteCharactersInRange({2, 2}); }, false},
      {"setting across all three", [](AttributedText& t) { t.setAttributes(bold(), {1, 4}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedText t = pieces({{u"ab", bold()}, {u"cd", boldRed}, {u"ef", bold()}});
    ASSERT_EQ(t.runCount(), 3u);
    c.edit(t);
    ASSERT_EQ(t.runCount(), 1u);
    EXPECT_EQ(*t.run(0).attributes, c.red ? boldRed : bold());
  }
}

TEST(AttributedTextInterning, CopiesShareDictionariesAndStayApart) {
  AttributedText t = pieces({{u"ab", bold()}, {u"cd", red()}, {u"ef", bold()}});
  AttributedText copy = t;
  EXPECT_EQ(copy, t);
  for (std::size_t i = 0; i < t.runCount(); ++i) EXPECT_EQ(copy.run(i).attributes, t.run(i).attributes);

  // A new dictionary in the copy is not seen by the original.
  copy.addAttribute(NSUnderlineStyleAttributeName, std::int64_t{1}, {0, 6});
  EXPECT_EQ(*t.run(0).attributes, bold());
  EXPECT_NE(copy, t);

  // Texts built apart compare by value.
  EXPECT_EQ(t, pieces({{u"ab", bold()}, {u"cd", red()}, {u"ef", bold()}}));
  EXPECT_NE(t, pieces({{u"ab", bold()}, {u"cd", bold()}, {u"ef", bold()}}));

  // A piece of a text and a text put together from pieces share the dictionaries too.
  AttributedText joined = t.attributedSubstringFromRange({0, 3});
  joined.appendAttributedString(t.attributedSubstringFromRange({3, 3}));
  EXPECT_EQ(joined, t);
  EXPECT_EQ(joined.run(2).attributes, t.run(2).attributes);
}

// A piece shares the dictionaries of the whole; once it stores one of its
// own it keeps only those it uses, and the whole is left as it was.
TEST(AttributedTextInterning, EditedPieceOfATextWithManyDictionaries) {
  AttributedText t;
  auto numbered = [](std::int64_t i) { return Attributes{{std::string(NSUnderlineStyleAttributeName), i}}; };
  for (std::int64_t i = 0; i < 300; ++i) t.append(u"ab", numbered(i));
  const AttributedText whole = t;
  AttributedText piece = t.attributedSubstringFromRange({21, 4});  // b of run 10, runs 11 and 12, a of run 12
  ASSERT_EQ(piece.runCount(), 3u);
  EXPECT_EQ(piece.run(1).attributes, t.run(11).attributes);

  piece.addAttribute(NSForegroundColorAttributeName, Color{1, 0, 0, 1}, {1, 2});
  Attributes redEleven = numbered(11);
  redEleven.set(NSForegroundColorAttributeName, Color{1, 0, 0, 1});
  EXPECT_EQ(piece, pieces({{u"b", numbered(10)}, {u"ab", redEleven}, {u"a", numbered(12)}}));
  piece.appendAttributedString(t.attributedSubstringFromRange({598, 2}));
  EXPECT_EQ(*piece.run(3).attributes, numbered(299));
  EXPECT_EQ(t, whole);
}

TEST(AttributedTextInterning, AppendingATextToItself) {
  AttributedText t = pieces({{u"ab", bold()}, {u"cd", red()}});
  t.appendAttributedString(t);
  EXPECT_EQ(t, pieces({{u"ab", bold()}, {u"cd", red()}, {u"ab", bold()}, {u"cd", red()}}));
  t.replaceCharactersInRange({2, 4}, t);
  EXPECT_EQ(t, pieces({{u"abab", bold()}, {u"cd", red()}, {u"ab", bold()}, {u"cdcd", red()}}));
}

TEST(AttributedTextInterning, FromRunsBuildsMaximalRuns) {
  const std::vector<Attributes> dictionaries = {bold(), red(), bold()};
  // An empty run is dropped; the equal dictionaries 0 and 2 join what meets.
  const AttributedText::RunSpec runs[] = {{0, 0}, {2, 1}, {2, 0}, {4, 2}, {5, 1}};
  AttributedText t = AttributedText::fromRuns(u"abcdefg", dictionaries, runs);
  EXPECT_EQ(t, pieces({{u"ab", bold()}, {u"cde", bold()}, {u"fg", red()}}));
  EXPECT_EQ(t.runCount(), 2u);

  // Without runs, the characters get no attributes.
  AttributedText plain = AttributedText::fromRuns(u"ab", dictionaries, {});
  ASSERT_EQ(plain.runCount(), 1u);
  EXPECT_TRUE(plain.run(0).attributes->empty());
  EXPECT_TRUE(AttributedText::fromRuns(u"", dictionaries, std::span(runs, 1)).empty());
}

TEST(AttributedTextInterning, FromRunsRefusesRunsThatDoNotFit) {
  const std::vector<Attributes> dictionaries = {bold()};
  struct Case {
    const char* name;
    std::vector<AttributedText::RunSpec> runs;
  };
  const Case cases[] = {
      {"first run not at 0", {{1, 0}}},
      {"starts going backwards", {{0, 0}, {3, 0}, {2, 0}}},
      {"start beyond the text", {{0, 0}, {5, 0}}},
      {"no such dictionary", {{0, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW((void)AttributedText::fromRuns(u"abcd", dictionaries, c.runs), PlatformException);
  }
}

}  // namespace
}  // namespace quillora
