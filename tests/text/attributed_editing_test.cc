// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/attributed_editing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/text/styled_samples.h"

namespace quillora {
namespace {

using samples::fontOf;
using samples::pieces;
using samples::with;

// The name doubles as the attachment's contents, so attachments called "1" and "2" differ in both
// fields and can't pass for one shared value when they stand side by side.
Attributes attachmentOf(const char* name) {
  return with(fontOf(12), NSAttachmentAttributeName, Attachment{name, std::make_shared<const std::string>(name)});
}

// Takes the base by value and overwrites any underline or colour it had. These three attributes
// are the ones literalRemoveLinks strips again, so removing the link from linked(base, url) gives
// back base only if base had no underline or colour of its own.
Attributes linked(Attributes a, std::u16string url) {
  a.set(NSLinkAttributeName, Link{std::move(url)});
  a.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  a.set(NSForegroundColorAttributeName, Color{0, 0, 1, 1});
  return a;
}

// The removal walks one edit at a time, as they are described.
void literalRemoveAttachments(AttributedText& t) {
  // Leaves before the fixing step, so a text without attachments keeps its attributes exactly as
  // they were.
  if (!t.containsAttachments()) return;
  // Fixing comes first because it takes the attachment off characters other than U+FFFC; the
  // letter "k" in the test table below loses its attachment here and survives the walk.
  t.fixAttributesInRange({0, t.length()});
  std::size_t n = t.length(), i = 0;
  while (i < n) {
    Range r;
    if (t.attribute(NSAttachmentAttributeName, i, &r, {i, n - i})) {
      if (t.string()[i] == u'\uFFFC') {
        // Index i stays put, since the next character slides into its place; only n is read again.
        // In "a", U+FFFC, U+FFFC, "b" the walk deletes twice at i = 1 while n goes 4, 3, 2, and
        // then finds "b" there.
        t.mutableString().deleteCharactersInRange({i, 1});
        n = t.length();
      } else {
        // Steps by one unit and not by the run, because a later unit of the same run may still be
        // U+FFFC.
        ++i;
      }
    } else {
      // An empty range would leave i unchanged and the loop would never end.
      if (r.length == 0) break;
      i = r.end();
    }
  }
}

// Only attributes change here, so n stays valid for the whole walk, unlike in the attachment walk.
void literalRemoveLinks(AttributedText& t) {
  const std::size_t n = t.length();
  t.fixAttributesInRange({0, n});
  for (std::size_t i = 0; i < n;) {
    Range r;
    // The range is filled in on a miss too, which lets the walk skip a stretch without links in
    // one step.
    const bool link = t.attribute(NSLinkAttributeName, i, &r, {i, n - i}) != nullptr;
    if (r.length == 0) break;
    if (link) {
      t.removeAttribute(NSLinkAttributeName, r);
      t.removeAttribute(NSUnderlineStyleAttributeName, r);
      t.removeAttribute(NSForegroundColorAttributeName, r);
    }
    i = r.end();
  }
}

// Rewrites the range run by run: copy the dictionary, change one name, put it back.
void literalSetAttribute(AttributedText& t, const std::optional<AttributeValue>& v, std::string_view name,
                         Range range) {
  // Cuts the range at the end of the text. With 8 characters, {5, 100} ends at 8, and {8, 1}
  // leaves nothing to do.
  const std::size_t end = std::min(range.location + range.length, t.length());
  if (end <= range.location) return;
  std::size_t i = range.location;
  while (i < end) {
    Range r;
    Attributes copy = t.attributesAtIndex(i, &r, {i, end - i});
    if (r.length == 0) break;
    if (v) copy.set(name, *v);
    else copy.remove(name);
    const std::size_t stop = std::min(r.end(), end);
    // This replaces the whole dictionary, so the copy has to start from the run's own attributes
    // or the others would be lost.
    t.setAttributes(copy, {i, stop - i});
    i = stop;
  }
}

TEST(RemoveAttachments, DeletesOnlyAttachmentCharacters) {
  const Attributes a = fontOf(12), b = fontOf(14, true);
  struct Case {
    const char* what;
    AttributedText in, want;
  } cases[] = {
      {"two adjacent attachments", pieces({{u"a", a}, {u"\uFFFC", attachmentOf("1")}, {u"\uFFFC", attachmentOf("2")},
                                           {u"b", b}}),
       pieces({{u"a", a}, {u"b", b}})},
      {"a U+FFFC without attachment stays",
       pieces({{u"x\uFFFC", a}, {u"\uFFFC", attachmentOf("1")}, {u"y", a}}), pieces({{u"x\uFFFCy", a}})},
      {"an attachment on a letter is fixed away, the letter stays",
       pieces({{u"k\uFFFC", attachmentOf("1")}, {u"z", a}}), pieces({{u"kz", a}})},
      {"no attachment: untouched", pieces({{u"a\uFFFC", a}, {u"b", b}}), pieces({{u"a\uFFFC", a}, {u"b", b}})},
      {"empty", AttributedText(), AttributedText()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeAttachments(c.in);
    EXPECT_EQ(c.in, c.want);
  }
  // A plain string has no attributes that could mark U+FFFC as an attachment, so both removals
  // leave it alone.
  std::u16string plain = u"a\uFFFCb";
  removeAttachments(plain);
  removeLinks(plain);
  EXPECT_EQ(plain, u"a\uFFFCb");
}

// The underline on "now" belongs to no link and must stay. Once "here" is back to the base style,
// it equals its neighbours and one run "click here " is expected.
TEST(RemoveLinks, TakesUnderlineAndColourOfTheLinkRunOnly) {
  const Attributes base = fontOf(12);
  const Attributes ownUnderline = with(base, NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  AttributedText t = pieces({{u"click ", base}, {u"here", linked(base, u"https://example.org/")}, {u" ", base},
                             {u"now", ownUnderline}});
  removeLinks(t);
  EXPECT_EQ(t, pieces({{u"click here ", base}, {u"now", ownUnderline}}));

  // Two neighbouring links with different targets are both removed.
  t = pieces({{u"ab", linked(base, u"https://a.example/")}, {u"cd", linked(base, u"https://b.example/")}});
  removeLinks(t);
  EXPECT_EQ(t, pieces({{u"abcd", base}}));

  AttributedText empty;
  removeLinks(empty);
  EXPECT_TRUE(empty.empty());
}

// Compares the library functions with the literal walks above on random texts. The fixed seed
// repeats the same inputs on a given standard library, so a reported round can be run again.
TEST(StyledRemovals, MatchTheEditWalkOnManyRuns) {
  std::mt19937 rng(3);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // Up to 80 pieces: both the in-place and the rebuilding paths run.
    const AttributedText in = samples::randomStyled(rng, 80);
    AttributedText got = in, want = in;
    removeAttachments(got);
    literalRemoveAttachments(want);
    ASSERT_EQ(got, want);
    got = want = in;
    removeLinks(got);
    literalRemoveLinks(want);
    ASSERT_EQ(got, want);

    // Location and length may each pass the end by up to two, which brings in cut, empty and
    // wholly outside ranges.
    std::uniform_int_distribution<std::size_t> pos(0, in.length() + 2);
    const std::size_t loc = pos(rng), len = pos(rng);
    const std::optional<AttributeValue> values[] = {std::nullopt, AttributeValue(ParagraphStyle{}),
                                                    AttributeValue(Font{u"Times", 9})};
    // Each value is tried under both names, so a font also lands under the paragraph style name:
    // the value's kind is not tied to the name.
    for (const auto& v : values) {
      for (std::string_view name : {NSFontAttributeName, NSParagraphStyleAttributeName}) {
        got = want = in;
        setAttribute(got, v, name, {loc, len});
        literalSetAttribute(want, v, name, {loc, len});
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST(SetAttribute, RangeCutAtTheEndAndAbsentValueRemoves) {
  const Attributes a = fontOf(12);
  AttributedText t = pieces({{u"abcdefgh", a}});
  setAttribute(t, AttributeValue(Color{1, 0, 0, 1}), NSForegroundColorAttributeName, {5, 100});
  EXPECT_EQ(t, pieces({{u"abcde", a}, {u"fgh", with(a, NSForegroundColorAttributeName, Color{1, 0, 0, 1})}}));
  const AttributedText before = t;
  setAttribute(t, AttributeValue(Color{0, 1, 0, 1}), NSForegroundColorAttributeName, {8, 1});
  EXPECT_EQ(t, before);
  // Without a name nothing is set, even though a value is given.
  setAttribute(t, AttributeValue(Color{0, 1, 0, 1}), std::nullopt, {0, 8});
  EXPECT_EQ(t, before);

  // Three different fonts go; the colour on each run stays.
  const Attributes red = {{std::string(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}};
  t = pieces({{u"a", with(red, NSFontAttributeName, Font{u"A", 10})},
              {u"b", with(red, NSFontAttributeName, Font{u"B", 11})},
              {u"c", with(red, NSFontAttributeName, Font{u"C", 12})}});
  // The runs differ only in their fonts, so removing these must also join the three runs into one.
  setAttribute(t, std::nullopt, NSFontAttributeName, {0, 3});
  EXPECT_EQ(t, pieces({{u"abc", red}}));

  AttributedText empty;
  setAttribute(empty, AttributeValue(std::int64_t{1}), NSUnderlineStyleAttributeName, {0, 5});
  EXPECT_TRUE(empty.empty());
}

TEST(RemoveAttribute, WholeTextAndAbsentName) {
  const Attributes a = fontOf(12);
  AttributedText t = pieces({{u"ab", with(a, NSUnderlineStyleAttributeName, std::int64_t{1})}, {u"cd", a}});
  removeAttribute(t, std::nullopt);
  // An absent name must change nothing; the two runs are still apart until the underline goes.
  EXPECT_EQ(t.runCount(), 2u);
  removeAttribute(t, NSUnderlineStyleAttributeName);
  EXPECT_EQ(t, pieces({{u"abcd", a}}));
}

TEST(AppendString, EveryKindOfItem) {
  const Attributes plain = fontOf(12), bold = fontOf(12, true);
  AttributedText t = pieces({{u"a", plain}, {u"b", bold}});
  // Unstyled text takes the attributes of the last character, here bold, not those of the first
  // run.
  appendString(t, u"xyz");
  EXPECT_EQ(t, pieces({{u"a", plain}, {u"bxyz", bold}}));

  AttributedText empty;
  // With no last character to take a style from, the text arrives without attributes.
  appendString(empty, u"xyz");
  EXPECT_EQ(empty, pieces({{u"xyz", {}}}));

  t = pieces({{u"a", plain}});
  // A styled item brings its own style, and the numbers after it continue in that bold. The absent
  // item and the empty PasteboardText add nothing.
  appendString(t, pieces({{u"B", bold}}));
  appendString(t, std::nullopt);
  appendString(t, PasteboardText());
  appendString(t, 42);
  appendString(t, -2.5);
  EXPECT_EQ(t, pieces({{u"a", plain}, {u"B42-2.5", bold}}));

  std::u16string s = u"n=";
  appendString(s, 7);
  // Appending to a plain string keeps the item's characters and drops its style.
  appendString(s, PasteboardText(pieces({{u";", bold}})));
  EXPECT_EQ(s, u"n=7;");
}

TEST(AppendFormat, FormatsAsPlainText) {
  const Attributes bold = fontOf(12, true);
  AttributedText t = pieces({{u"x", bold}});
  appendFormat(t, u" %d of %@", {3, u"four"});
  EXPECT_EQ(t, pieces({{u"x 3 of four", bold}}));
  // An absent format appends nothing, whatever the arguments.
  appendFormat(t, std::nullopt, {3});
  EXPECT_EQ(t.string(), u"x 3 of four");
  std::u16string s;
  appendFormat(s, u"%.1f%%", {99.5});
  EXPECT_EQ(s, u"99.5%");
}

}  // namespace
}  // namespace quillora
