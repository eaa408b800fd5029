// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/layout_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/text/text_attributes.h"

namespace quillora {
namespace {

// Checks that temporary attributes lie beside a text without changing it, and that lookups report
// them as runs. Each test puts a LayoutManager over an AttributedText, adds or clears marks, then
// asks for the attributes at an index and the range over which they hold. That range is the widest
// one with equal attributes, so the expected ranges show how marks overlap, join and stop at the
// end of the text.
const Color kYellow{1, 1, 0};
const Color kRed{1, 0, 0};

Attributes background(Color c) { return {{std::string(NSBackgroundColorAttributeName), c}}; }
Attributes underline() { return {{std::string(NSUnderlineStyleAttributeName), std::int64_t{1}}}; }

TEST(LayoutManager, MarksMergeAndLeaveTheTextAlone) {
  const Attributes bold{{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}};
  AttributedText text(u"see Home page", bold);
  // Copied before any mark is set, so that a mark leaking into the text would show in the
  // comparison below.
  const AttributedText before = text;
  LayoutManager layout(text);

  // The text has 13 units. The marks cover units 4 to 7 and 6 to 10, which starts runs at 0, 4, 6,
  // 8 and 11, with both marks on 6 and 7.
  layout.addTemporaryAttributes(background(kYellow), {4, 4});
  layout.addTemporaryAttributes(underline(), {6, 5});  // overlaps the end of the first mark

  EXPECT_EQ(text, before);
  Range r;
  EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(0, &r).empty());
  EXPECT_EQ(r, (Range{0, 4}));
  EXPECT_EQ(layout.temporaryAttributesAtCharacterIndex(4, &r), background(kYellow));
  EXPECT_EQ(r, (Range{4, 2}));
  Attributes both = background(kYellow);
  both.set(NSUnderlineStyleAttributeName, std::int64_t{1});
  EXPECT_EQ(layout.temporaryAttributesAtCharacterIndex(7, &r), both);
  EXPECT_EQ(r, (Range{6, 2}));
  EXPECT_EQ(layout.temporaryAttributesAtCharacterIndex(9, &r), underline());
  EXPECT_EQ(r, (Range{8, 3}));
  EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(12, &r).empty());
  EXPECT_EQ(r, (Range{11, 2}));  // the last run ends with the text

  // An entry of the same name replaces the old one; what to draw is the
  // text's attributes with the marks over them.
  layout.addTemporaryAttributes(background(kRed), {0, 100});
  // The underline still starts at 6, so the run around 5 ends there although red now covers the
  // whole text. The font spans all units and adds no cut.
  Attributes draw = layout.drawingAttributesAtIndex(5, &r);
  EXPECT_EQ(*draw.get<Color>(NSBackgroundColorAttributeName), kRed);
  EXPECT_TRUE(draw.get<Font>(NSFontAttributeName)->bold);
  EXPECT_EQ(r, (Range{0, 6}));
}

TEST(LayoutManager, RunsStayMaximal) {
  AttributedText text(u"abcdefghij");
  LayoutManager layout(text);
  layout.addTemporaryAttributes(background(kYellow), {2, 2});
  layout.addTemporaryAttributes(background(kYellow), {4, 2});  // touches the first mark
  layout.addTemporaryAttributes(background(kYellow), {3, 2});  // inside both
  Range r;
  (void)layout.temporaryAttributesAtCharacterIndex(5, &r);
  EXPECT_EQ(r, (Range{2, 4}));

  layout.removeTemporaryAttribute(NSBackgroundColorAttributeName, {0, 10});
  EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(3, &r).empty());
  EXPECT_EQ(r, (Range{0, 10}));

  layout.addTemporaryAttributes(underline(), {1, 8});
  // Setting replaces what the range held, so an empty set clears the underline and units 1 to 8
  // join their bare neighbours.
  layout.setTemporaryAttributes({}, {1, 8});
  (void)layout.temporaryAttributesAtCharacterIndex(0, &r);
  EXPECT_EQ(r, (Range{0, 10}));
}

TEST(LayoutManager, RangesAreCutAtTheTextEnd) {
  AttributedText text(u"abc");
  LayoutManager layout(text);
  layout.addTemporaryAttributes(underline(), {2, 50});
  layout.addTemporaryAttributes(underline(), {3, 1});   // at the end: nothing
  layout.addTemporaryAttributes(underline(), {0, 0});   // empty: nothing
  layout.addTemporaryAttributes({}, {0, 3});            // empty set: nothing
  Range r;
  EXPECT_EQ(layout.temporaryAttributesAtCharacterIndex(2, &r), underline());
  EXPECT_EQ(r, (Range{2, 1}));
  EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(0, &r).empty());
  EXPECT_EQ(r, (Range{0, 2}));
  // An index equal to the length is accepted and yields an empty run at that place.
  EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(3, &r).empty());
  EXPECT_EQ(r, (Range{3, 0}));

  AttributedText empty;
  LayoutManager none(empty);
  none.addTemporaryAttributes(underline(), {0, 5});
  // The range argument may be left out.
  EXPECT_TRUE(none.temporaryAttributesAtCharacterIndex(0).empty());
  EXPECT_TRUE(none.drawingAttributesAtIndex(0).empty());
}

}  // namespace
}  // namespace quillora
