// SPDX-License-Identifier: Apache-2.0
// What the services do with a table in styled text: characters-wise
// services keep every cell's block, services that rewrite lines, blanks or
// tabs take the table out and keep every character, and plain results give
// the cells TAB-separated and the rows as lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "quillora/text/attributed_editing.h"
#include "service_fixture.h"

namespace quillora::testing {
namespace {

// A provider whose selection is handed to it styled, as built here, and
// whose result is kept as it was written: the table reaches the handler
// without a trip through RTF.
class DirectProvider : public Quillora {
 public:
  using Quillora::getStringOfPboard;
  DirectProvider(Desktop& desktop, AttributedText selection) : Quillora(desktop), selection_(std::move(selection)) {}

  PasteboardText getStringOfPboard(Pasteboard&, bool attributed, DocumentAttributes*) override {
    didPerformService();
    if (attributed) return selection_;
    return selection_.string();
  }
  void _writeString(PasteboardText text, Pasteboard&) override { result = std::move(text); }

  PasteboardText result;

 private:
  AttributedText selection_;
};

TextTableBlock cell(std::int64_t table, std::int64_t row, std::int64_t column) {
  TextTableBlock b;
  b.table.identity = table;
  b.row = row;
  b.column = column;
  b.width = 72;
  b.borders[static_cast<int>(TextBlockEdge::Top)] = {TextBorderStyle::Single, 0.5, std::nullopt};
  return b;
}

Attributes inBlocks(std::vector<TextTableBlock> blocks, bool bold = false) {
  ParagraphStyle style;
  style.textBlocks = std::move(blocks);
  style.textLists = {TextList{u"{decimal}.", 1, false, 1}};  // a list item around the table
  Attributes a{{std::string(NSParagraphStyleAttributeName), style}};
  if (bold) a.set(NSFontAttributeName, Font{u"Helvetica", 12, true});
  return a;
}

// Two rows of two cells; the last cell holds a table of one row of two
// cells, whose row ends before the outer cell's own terminator.
AttributedText twoLevelTable() {
  const TextTableBlock a1 = cell(1, 0, 0), b1 = cell(1, 0, 1), a2 = cell(1, 1, 0), b2 = cell(1, 1, 1);
  AttributedText t;
  t.append(u"before  \n", {});
  t.append(u"one\t", inBlocks({a1}, true));
  t.append(u"two  words\n", inBlocks({b1}));
  t.append(u"three\t", inBlocks({a2}));
  t.append(u"x\t", inBlocks({b2, cell(2, 0, 0)}));
  t.append(u"y\n", inBlocks({b2, cell(2, 0, 1)}, true));
  t.append(u"\n", inBlocks({b2}));
  t.append(u"after", {});
  return t;
}

std::vector<TextTableBlock> blocksAt(const AttributedText& t, std::size_t i) {
  const ParagraphStyle* s = t.attributesAtIndex(i).get<ParagraphStyle>(NSParagraphStyleAttributeName);
  return s ? s->textBlocks : std::vector<TextTableBlock>{};
}

std::u16string visible(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') out += c;
  return out;
}

class TableServices : public ServiceFixture {
 protected:
  PasteboardText serve(std::string_view handler, const AttributedText& selection) {
    DirectProvider p(desktop, selection);
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});  // styled: nothing lends plain text
    pb.setData("{\\rtf1 unused}", NSRTFPboardType);
    Quillora::Error error;
    EXPECT_TRUE(p.performService(handler, pb, u"", error)) << handler;
    EXPECT_FALSE(error) << handler;
    return std::move(p.result);
  }
};

TEST_F(TableServices, CharacterServicesKeepEveryBlock) {
  const AttributedText in = twoLevelTable();
  struct Case {
    std::string_view handler;
    std::u16string_view want;
  };
  const Case cases[] = {
      {"doUpperService", u"BEFORE  \nONE\tTWO  WORDS\nTHREE\tX\tY\n\nAFTER"},
      {"doCapitalizeWordsService", u"Before  \nOne\tTwo  Words\nThree\tX\tY\n\nAfter"},
      {"doRemoveQuotesService", in.string()},
      {"doNormalizeNFDService", in.string()},
  };
  for (const Case& c : cases) {
    PasteboardText got = serve(c.handler, in);
    const auto* styled = std::get_if<AttributedText>(&got);
    ASSERT_TRUE(styled) << c.handler;
    EXPECT_EQ(styled->string(), c.want) << c.handler;
    ASSERT_EQ(styled->length(), in.length()) << c.handler;
    // Every character keeps all it had: its cells, its list, its font.
    for (std::size_t i = 0; i < in.length(); ++i)
      EXPECT_EQ(styled->attributesAtIndex(i), in.attributesAtIndex(i)) << c.handler << " at " << i;
  }
}

// Reformatting, collapsing blanks or feeds and entab/detab rewrite the
// separators: the result has no table left, keeps every visible character
// and the other attributes (the list, the bold).
TEST_F(TableServices, SeparatorRewritingServicesTakeTheTableOut) {
  const AttributedText in = twoLevelTable();
  for (std::string_view handler : {"doReformatService", "doRemoveMultipleSpacesService",
                                   "doRemoveMultipleFeedsService", "doEntabService", "doDetabService"}) {
    PasteboardText got = serve(handler, in);
    const auto* styled = std::get_if<AttributedText>(&got);
    ASSERT_TRUE(styled) << handler;
    EXPECT_EQ(visible(styled->string()), visible(in.string())) << handler;
    bool bold = false, listed = false;
    for (std::size_t i = 0; i < styled->length(); ++i) {
      EXPECT_TRUE(blocksAt(*styled, i).empty()) << handler << " at " << i;
      const Attributes& a = styled->attributesAtIndex(i);
      bold = bold || a.contains(NSFontAttributeName);
      const ParagraphStyle* s = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
      listed = listed || (s && !s->textLists.empty());
    }
    EXPECT_TRUE(bold && listed) << handler;
  }
}

// Services that answer plain text see the table as word processors copy
// it: cells TAB-separated, rows as lines. Row-wise services keep a row
// whole.
TEST_F(TableServices, PlainResultsSeeRowsAsLines) {
  const TextTableBlock b0 = cell(1, 0, 0), c0 = cell(1, 0, 1), a0 = cell(1, 1, 0), a1 = cell(1, 1, 1);
  AttributedText table;
  table.append(u"bravo \t", inBlocks({b0}));
  table.append(u"2\n", inBlocks({c0}));
  table.append(u" alpha\t", inBlocks({a0}));
  table.append(u"1\n", inBlocks({a1}));
  struct Case {
    std::string_view handler;
    std::u16string_view want;
  };
  const Case cases[] = {
      {"doSortAscendingService", u" alpha\t1\nbravo \t2\n"},
      {"doSortNaturalAscendingService", u" alpha\t1\nbravo \t2\n"},
      {"doRemoveDuplicateLinesService", u"bravo \t2\n alpha\t1\n"},
      {"doTrimService", u"bravo \t2\nalpha\t1\n"},
      {"doUnixLineEndingsService", u"bravo \t2\n alpha\t1\n"},
      {"doRemoveLineEndingsService", u"bravo \t2  alpha\t1 "},
      {"doShiftRightService", u"\tbravo \t2\n\t alpha\t1\n"},
      {"doRotateService", u"oenib \t2\n nycun\t1\n"},
  };
  for (const Case& c : cases) {
    PasteboardText got = serve(c.handler, table);
    const auto* plain = std::get_if<std::u16string>(&got);
    ASSERT_TRUE(plain) << c.handler;
    EXPECT_EQ(*plain, c.want) << c.handler;
  }
}

TEST(RemoveTables, CellsBecomeLinesAndNothingElseChanges) {
  AttributedText t = twoLevelTable();
  const AttributedText before = t;
  ASSERT_TRUE(removeTables(t));
  EXPECT_EQ(t.string(), before.string());
  for (std::size_t i = 0; i < t.length(); ++i) {
    EXPECT_TRUE(blocksAt(t, i).empty());
    Attributes want = before.attributesAtIndex(i);
    if (const ParagraphStyle* s = want.get<ParagraphStyle>(NSParagraphStyleAttributeName)) {
      ParagraphStyle flat = *s;
      flat.textBlocks.clear();
      want.set(NSParagraphStyleAttributeName, flat);
    }
    EXPECT_EQ(t.attributesAtIndex(i), want) << i;
  }
  // No table: left exactly as it was.
  AttributedText plain = styledText(u"no table here");
  const AttributedText same = plain;
  EXPECT_FALSE(removeTables(plain));
  EXPECT_EQ(plain, same);
}

// Larger than any run or cell count a pass might special-case: one pass
// over ten thousand cells.
TEST(RemoveTables, ManyCells) {
  AttributedText t;
  for (std::int64_t r = 0; r < 5000; ++r) {
    t.append(u"cell\t", inBlocks({cell(1, r, 0)}));
    t.append(u"cell\n", inBlocks({cell(1, r, 1)}, true));
  }
  const std::u16string chars = t.string();
  ASSERT_TRUE(removeTables(t));
  EXPECT_EQ(t.string(), chars);
  EXPECT_LE(t.runCount(), 10000u);
  for (std::size_t k = 0; k < t.runCount(); ++k) {
    const ParagraphStyle* s = t.run(k).attributes->get<ParagraphStyle>(NSParagraphStyleAttributeName);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->textBlocks.empty());
  }
}

}  // namespace
}  // namespace quillora::testing
