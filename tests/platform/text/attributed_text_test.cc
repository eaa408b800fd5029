// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/exception.h"
#include "tests/support/styled_pieces.h"

#include <gtest/gtest.h>

#include <random>

namespace quillora {
namespace {

using testing::bold;
using testing::pieces;
using testing::red;

// Builds styled text from pieces, edits it by range, and compares characters, runs and attributes
// with what the edit should leave. Edits come in two ways: through the text's own methods, and
// through mutableString(), which takes bare characters and leaves the text to choose their
// attributes. The early tests each pin one rule on a few units. The last one replays random edits
// on the text and on a plain per-unit model and compares the two after each step. Ranges are
// {location, length} in UTF-16 units.
TEST(AttributedText, RunsStayMaximal) {
  AttributedText t = pieces({{u"ab", bold()}, {u"cd", bold()}, {u"ef", red()}});
  ASSERT_EQ(t.runCount(), 2u);
  EXPECT_EQ(t.run(0).range, (Range{0, 4}));
  t.setAttributes(bold(), {4, 2});
  EXPECT_EQ(t.runCount(), 1u);
}

TEST(AttributedText, InheritanceRule) {
  struct Case {
    const char* name;
    Range range;
    std::u16string_view with;
    std::u16string_view want;
    // The runs expected to carry attributes after the edit; an empty list means the whole text is
    // plain. For {1, 2} replaced by "XY", the first replaced unit is the plain "b", so "XY" is
    // plain and only "d" stays bold, now at {3, 1}.
    std::vector<Range> boldRanges;
  };
  // Start: "ab" plain, "cd" bold.
  const Case cases[] = {
      {"replacing takes the first replaced unit's attributes", {1, 2}, u"XY", u"aXYd", {{3, 1}}},
      {"replacing inside a styled run keeps the style", {2, 1}, u"XY", u"abXYd", {{2, 3}}},
      {"insertion takes the unit before", {2, 0}, u"X", u"abXcd", {{3, 2}}},
      {"insertion inside a run extends it", {3, 0}, u"X", u"abcXd", {{2, 3}}},
      {"insertion at the start takes the unit after", {0, 0}, u"X", u"Xabcd", {{3, 2}}},
      {"appending takes the last unit", {4, 0}, u"X", u"abcdX", {{2, 3}}},
      {"deleting a whole run drops it", {2, 2}, u"", u"ab", {}},
      {"deleting across runs keeps both sides", {1, 2}, u"", u"ad", {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedText t = pieces({{u"ab", {}}, {u"cd", bold()}});
    t.mutableString().replaceCharactersInRange(c.range, c.with);
    EXPECT_EQ(t.string(), c.want);
    std::vector<Range> got;
    for (std::size_t i = 0; i < t.runCount(); ++i)
      if (!t.run(i).attributes->empty()) got.push_back(t.run(i).range);
    EXPECT_EQ(got, c.boldRanges);
  }
}

TEST(AttributedText, EmptyTextGetsNoAttributes) {
  AttributedText t;
  // There is no unit before or after to inherit from, so the new characters form one run with an
  // empty dictionary.
  t.mutableString().appendString(u"abc");
  ASSERT_EQ(t.runCount(), 1u);
  EXPECT_TRUE(t.run(0).attributes->empty());
  // Emptying the text must leave no run at all, not one run of length zero.
  t.mutableString().setString(u"");
  EXPECT_EQ(t.runCount(), 0u);
}

TEST(AttributedText, LongestEffectiveRangeOfOneAttribute) {
  // Colour spans two runs that differ in font.
  AttributedText t = pieces({{u"ab", red()}, {u"cd", {}}});
  Attributes redBold = red();
  // Only the font sets this dictionary apart from red(), so the runs differ while the colour value
  // is the same in both.
  redBold.set(NSFontAttributeName, Font{u"Helvetica", 12, true});
  t.append(u"ef", redBold);
  t.setAttributes(red(), {2, 2});  // now: red | red | red+bold
  Range r;
  // Index 5 lies in the red and bold run, yet the range reaches back to 0, because only the value
  // of the asked attribute is compared across runs.
  ASSERT_NE(t.attribute(NSForegroundColorAttributeName, 5, &r), nullptr);
  EXPECT_EQ(r, (Range{0, 6}));
  (void)t.attribute(NSForegroundColorAttributeName, 5, &r, {3, 2});
  // The fourth argument bounds the reported range: {0, 6} is cut to {3, 2}.
  EXPECT_EQ(r, (Range{3, 2}));
  // An absent attribute has a range too: the stretch over which it is absent, here the whole text.
  EXPECT_EQ(t.attribute(NSLinkAttributeName, 1, &r), nullptr);
  EXPECT_EQ(r, (Range{0, 6}));
}

TEST(AttributedText, FixAttributesKeepsAttachmentsOnObjectCharactersOnly) {
  Attachment a{"dot.png", std::make_shared<const std::string>("PNG")};
  // The constructor gives the attachment to all three units, but only index 1 holds U+FFFC, the
  // object replacement character.
  AttributedText t(u"x\uFFFCy", {{std::string(NSAttachmentAttributeName), a}});
  ASSERT_TRUE(t.containsAttachments());
  t.fixAttributesInRange({0, t.length()});
  EXPECT_EQ(t.attribute(NSAttachmentAttributeName, 0), nullptr);
  EXPECT_NE(t.attribute(NSAttachmentAttributeName, 1), nullptr);
  EXPECT_EQ(t.attribute(NSAttachmentAttributeName, 2), nullptr);
  t.removeAttribute(NSAttachmentAttributeName, {0, 3});
  EXPECT_FALSE(t.containsAttachments());
}

TEST(AttributedText, SubstringAndAppendKeepRuns) {
  AttributedText t = pieces({{u"ab", {}}, {u"cd", bold()}, {u"ef", red()}});
  AttributedText sub = t.attributedSubstringFromRange({1, 4});
  EXPECT_EQ(sub, pieces({{u"b", {}}, {u"cd", bold()}, {u"e", red()}}));
  // The cut at 3 falls inside the bold run "cd", so the append has to join its two halves again
  // for the texts to be equal.
  AttributedText joined = t.attributedSubstringFromRange({0, 3});
  joined.appendAttributedString(t.attributedSubstringFromRange({3, 3}));
  EXPECT_EQ(joined, t);
}

TEST(AttributedText, IndexOutOfBoundsRaises) {
  // Valid indices are 0 and 1; an index equal to the length already raises.
  AttributedText t(u"ab");
  EXPECT_THROW((void)t.attributesAtIndex(2), PlatformException);
}

// Each pass leaves the previous dictionaries unused; the text drops them on
// the way, and neither it nor a copy taken before loses track of its own.
TEST(AttributedText, DictionariesLeftBehindByEditsAreDroppedSafely) {
  AttributedText t;
  // Alternating styles keep neighbours different, so run i stays at {2 * i, 2} throughout.
  for (int i = 0; i < 10; ++i) t.append(u"ab", i % 2 ? bold() : red());
  const AttributedText before = t;
  for (std::int64_t pass = 1; pass <= 500; ++pass) {
    // Each pass brings a value not used before, so the dictionaries of the pass before fall out of
    // use.
    t.addAttribute(NSUnderlineStyleAttributeName, pass, {0, t.length()});
    // {4, 2} is exactly run 2, which therefore ends without an underline while the other nine end
    // with 500.
    t.removeAttribute(NSUnderlineStyleAttributeName, {4, 2});
  }
  ASSERT_EQ(t.runCount(), 10u);
  for (std::size_t i = 0; i < t.runCount(); ++i) {
    Attributes want = i % 2 ? bold() : red();
    if (i != 2) want.set(NSUnderlineStyleAttributeName, std::int64_t{500});
    EXPECT_EQ(*t.run(i).attributes, want) << "run " << i;
  }
  for (std::size_t i = 0; i < before.runCount(); ++i) EXPECT_EQ(*before.run(i).attributes, i % 2 ? bold() : red());
}

// Random edits against a model that stores attributes per unit. Underline
// values are drawn from a wide range, so that many dictionaries come and go
// and the table of distinct ones is compacted on the way.
TEST(AttributedText, RandomEditsMatchPerUnitModel) {
  const Attributes palette[] = {{}, bold(), red(), {{std::string(NSLinkAttributeName), Link{u"https://a.example"}}}};
  struct Model {
    std::u16string chars;
    std::vector<Attributes> units;
  };
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(12345);
  // Gives 0 to n - 1, and 0 for n == 0, so pick(n + 1) can also give n, the position at the end.
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // A failed ASSERT returns from this lambda only and the test runs on, so the where string is
  // what tells which step went wrong first.
  auto check = [](const AttributedText& t, const Model& m, const std::string& where) {
    ASSERT_EQ(t.string(), m.chars) << where;
    for (std::size_t i = 0; i < m.chars.size(); ++i) {
      Range r;
      ASSERT_EQ(t.attributesAtIndex(i, &r), m.units[i]) << where << " at " << i;
      ASSERT_TRUE(r.contains(i));
    }
    for (std::size_t i = 0; i + 1 < t.runCount(); ++i) {
      ASSERT_NE(*t.run(i).attributes, *t.run(i + 1).attributes) << where << ": runs not maximal";
      ASSERT_EQ(t.run(i).range.end(), t.run(i + 1).range.location) << where;
    }
    // Interned: equal attributes anywhere in the text are one object.
    for (std::size_t i = 0; i < t.runCount(); ++i) {
      for (std::size_t j = i + 1; j < t.runCount(); ++j) {
        // Equality by value and by pointer must agree both ways: equal dictionaries are not stored
        // twice, and different ones do not share an object.
        ASSERT_EQ(*t.run(i).attributes == *t.run(j).attributes, t.run(i).attributes == t.run(j).attributes)
            << where << ": runs " << i << " and " << j;
      }
    }
  };
  for (int round = 0; round < 200; ++round) {
    AttributedText t;
    Model m;
    AttributedText snapshot;  // a copy taken on the way must not see later edits
    Model snapshotModel;
    for (int step = 0; step < 60; ++step) {
      std::size_t n = m.chars.size();
      std::size_t loc = pick(n + 1);
      // Bounded by what follows loc, so the range fits the text; it may be empty.
      std::size_t len = pick(n - loc + 1);
      const Attributes& a = palette[pick(4)];
      const std::size_t op = pick(9);
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step) + " op " +
                                std::to_string(op) + " range " + std::to_string(loc) + "+" + std::to_string(len);
      switch (op) {
        case 0: {  // character edit through the view
          std::u16string with(pick(4), static_cast<char16_t>(u'a' + pick(26)));
          // Taken before the model is edited, in the order of the inheritance rule: first replaced
          // unit, unit before, unit after, nothing.
          Attributes inherited = len > 0 ? m.units[loc] : loc > 0 ? m.units[loc - 1] : n > 0 ? m.units[0] : Attributes{};
          t.mutableString().replaceCharactersInRange({loc, len}, with);
          m.chars.replace(loc, len, with);
          m.units.erase(m.units.begin() + loc, m.units.begin() + loc + len);
          m.units.insert(m.units.begin() + loc, with.size(), inherited);
          break;
        }
        case 1:
          t.setAttributes(a, {loc, len});
          for (std::size_t i = loc; i < loc + len; ++i) m.units[i] = a;
          break;
        case 2:
          t.removeAttribute(NSFontAttributeName, {loc, len});
          for (std::size_t i = loc; i < loc + len; ++i) m.units[i].remove(NSFontAttributeName);
          break;
        case 3: {
          // About half the draws give 1, so that equal dictionaries also meet and join; the rest
          // spread over 0 to 499.
          const auto style = static_cast<std::int64_t>(pick(2) == 0 ? 1 : pick(500));
          t.addAttribute(NSUnderlineStyleAttributeName, style, {loc, len});
          for (std::size_t i = loc; i < loc + len; ++i) m.units[i].set(NSUnderlineStyleAttributeName, style);
          break;
        }
        case 4: {
          std::u16string s(pick(3), u'z');
          t.append(s, a);
          m.chars += s;
          m.units.insert(m.units.end(), s.size(), a);
          break;
        }
        case 5: {  // a piece of the text, checked against the model's slice
          AttributedText sub = t.attributedSubstringFromRange({loc, len});
          Model slice{m.chars.substr(loc, len), {m.units.begin() + loc, m.units.begin() + loc + len}};
          check(sub, slice, where + " substring");
          break;
        }
        case 6: {  // a piece of the text appended to it, through a shared table
          AttributedText sub = t.attributedSubstringFromRange({loc, len});
          t.appendAttributedString(sub);
          m.chars += m.chars.substr(loc, len);
          // Copied first, because inserting a vector's own elements into itself through its
          // iterators is undefined.
          const std::vector<Attributes> piece(m.units.begin() + loc, m.units.begin() + loc + len);
          m.units.insert(m.units.end(), piece.begin(), piece.end());
          break;
        }
        case 7: {  // styled text of its own table put in; it keeps its attributes
          Attributes mixed = palette[pick(4)];
          mixed.set(NSUnderlineStyleAttributeName, static_cast<std::int64_t>(pick(3)));
          AttributedText with;
          // Both parts may have length 0, so the replacement can be empty and act as a deletion.
          with.append(std::u16string(pick(3), u'y'), mixed);
          with.append(std::u16string(pick(3), u'x'), a);
          t.replaceCharactersInRange({loc, len}, with);
          m.chars.replace(loc, len, with.string());
          m.units.erase(m.units.begin() + loc, m.units.begin() + loc + len);
          // Each insert goes in at loc and pushes the earlier ones right, so walking backwards
          // leaves the units in order.
          for (std::size_t i = with.length(); i-- > 0;) m.units.insert(m.units.begin() + loc, with.attributesAtIndex(i));
          break;
        }
        case 8:
          snapshot = t;
          snapshotModel = m;
          ASSERT_EQ(snapshot, t) << where;
          break;
      }
      check(t, m, where);
    }
    // Checked only after all 60 steps, so the edits made since the copy have had their chance to
    // leak into it.
    check(snapshot, snapshotModel, "round " + std::to_string(round) + " snapshot");
  }
}

}  // namespace
}  // namespace quillora
