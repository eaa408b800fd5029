// SPDX-License-Identifier: Apache-2.0
// HTML tables in styled text: where each cell is placed, what its box says,
// and which characters carry it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/rich/detail/html_tables.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/html_test_support.h"

namespace quillora {
namespace {

using testing::loadHTML;

// These tests feed HTML through `loadHTML` and check the table cells that come out in the
// paragraph style of the resulting attributed text. `blocksAt` reads the cells covering one
// character, and `blocksOver` first finds that character by searching the plain text. The first
// three tests walk arrays of cases, each pairing markup with the placement, per-character
// ownership or box it should give. The later ones build very large or deeply nested documents in
// memory, then work out by arithmetic which character to look at. No state passes between tests,
// since each loads its own text.
std::vector<TextTableBlock> blocksAt(const AttributedText& t, std::size_t at) {
  // A character with no paragraph style yields a null pointer, which the return below turns into
  // an empty list, so plain text and text outside a table look the same to callers.
  const ParagraphStyle* p = t.attributesAtIndex(at).get<ParagraphStyle>(NSParagraphStyleAttributeName);
  // The list is returned by value. Callers rely on this when they pass a temporary from `loadHTML`
  // and go on using the blocks after the text is gone.
  return p ? p->textBlocks : std::vector<TextTableBlock>{};
}

// The blocks over the first character of `needle`.
std::vector<TextTableBlock> blocksOver(const AttributedText& t, std::u16string_view needle) {
  // Only the first match counts, so a needle has to be text whose first appearance is in the cell
  // meant; an "x" in an earlier cell would be picked instead.
  const std::size_t at = t.string().find(needle);
  // A fatal ASSERT cannot be used in a function that returns a value. A missing needle is
  // therefore recorded here, and the empty list returned next makes the callers' size checks stop
  // the test.
  EXPECT_NE(at, std::u16string::npos) << utf8FromUtf16(needle) << " in " << utf8FromUtf16(t.string());
  return at == std::u16string::npos ? std::vector<TextTableBlock>{} : blocksAt(t, at);
}

// Where a cell is: its table, row, column, spans, whether its row heads the
// table, and how many tables it sits in.
struct Place {
  // Tables are numbered from 1, rows and columns from 0. The row counts through the whole table,
  // not within its group: the body row after a one-row thead is row 1.
  std::int64_t table, row, column, rowSpan, columnSpan;
  bool header;
  // Compared with the number of blocks over the character, one for each table around it, so "y" in
  // a table within a cell has depth 2.
  std::size_t depth;
};

// Columns are found by skipping those still held from above. In "spans from above in several
// columns", a holds column 0 and c holds 2 and 3 in row 1, so e lands in 1 and f in 4. One row
// later c has ended, so g takes 1 and h takes 2. Row spans are cut to the rows left in the group:
// rowspan=9 with two rows becomes 2, and the next group starts with column 0 free.
TEST(HTMLTables, CellsArePlacedAsTheTableModelPlacesThem) {
  struct Case {
    const char* name;
    std::string_view html;
    // Looked up in the loaded text rather than the markup, so letters in tag names cannot match.
    std::u16string_view cell;
    Place want;
  } cases[] = {
      {"rows and columns", "<table><tr><td>a<td>b<tr><td>c<td>d</table>", u"d", {1, 1, 1, 1, 1, false, 1}},
      {"a column span moves the cells after it", "<table><tr><td colspan=2>a<td>b</table>", u"b",
       {1, 0, 2, 1, 1, false, 1}},
      {"the spanning cell", "<table><tr><td colspan=2>a<td>b</table>", u"a", {1, 0, 0, 1, 2, false, 1}},
      {"a cell spanning down holds its column in the row below",
       "<table><tr><td rowspan=2>a<td>b<tr><td>c</table>", u"c", {1, 1, 1, 1, 1, false, 1}},
      {"spans from above in several columns",
       "<table><tr><td rowspan=3>a<td>b<td rowspan=2 colspan=2>c<td>d<tr><td>e<td>f<tr><td>g<td>h<td>i</table>",
       u"f", {1, 1, 4, 1, 1, false, 1}},
      {"a span that has ended frees its columns",
       "<table><tr><td rowspan=3>a<td>b<td rowspan=2 colspan=2>c<td>d<tr><td>e<td>f<tr><td>g<td>h<td>i</table>",
       u"h", {1, 2, 2, 1, 1, false, 1}},
      {"a cell reaching into a span from above keeps its place",
       "<table><tr><td>a<td rowspan=2>b<tr><td colspan=3>c<td>d</table>", u"d", {1, 1, 3, 1, 1, false, 1}},
      {"rowspan=0 reaches to the end of its group",
       "<table><tbody><tr><td rowspan=0>a<tr><td>b<tr><td>c</tbody><tbody><tr><td>e</table>", u"a",
       {1, 0, 0, 3, 1, false, 1}},
      {"no span reaches past its group",
       "<table><tbody><tr><td rowspan=9>a<tr><td>b</tbody><tbody><tr><td>e</table>", u"e",
       {1, 2, 0, 1, 1, false, 1}},
      {"a span is cut at the end of the group", "<table><tbody><tr><td rowspan=9>a<tr><td>b</tbody></table>", u"a",
       {1, 0, 0, 2, 1, false, 1}},
      {"spans are clamped as browsers clamp them",
       "<table><tr><td colspan=5000 rowspan=70000>a<td>b<tr><td>c<tr><td>d</table>", u"b",
       {1, 0, 1000, 1, 1, false, 1}},
      {"the clamped cell", "<table><tr><td colspan=5000 rowspan=70000>a<td>b<tr><td>c<tr><td>d</table>", u"a",
       {1, 0, 0, 3, 1000, false, 1}},
      {"spans that are no numbers are 1", "<table><tr><td colspan=x rowspan=-2>a<td colspan=0>b<td>c</table>", u"c",
       {1, 0, 2, 1, 1, false, 1}},
      {"a row of th heads the table", "<table><tr><th>h<th>i<tr><td>a</table>", u"i", {1, 0, 1, 1, 1, true, 1}},
      {"a row of both does not", "<table><tr><th>h<td>i</table>", u"h", {1, 0, 0, 1, 1, false, 1}},
      {"a row in thead does", "<table><thead><tr><td>h</thead><tbody><tr><td>a</table>", u"h",
       {1, 0, 0, 1, 1, true, 1}},
      {"rows after thead go on counting", "<table><thead><tr><td>h</thead><tbody><tr><td>a</table>", u"a",
       {1, 1, 0, 1, 1, false, 1}},
      {"tfoot is a group of its own", "<table><tbody><tr><td rowspan=2>a</tbody><tfoot><tr><td>f</table>", u"f",
       {1, 1, 0, 1, 1, false, 1}},
      {"a table in a cell", "<table><tr><td>a<td><table><tr><td>x<td>y</table></table>", u"y",
       {2, 0, 1, 1, 1, false, 2}},
      {"tables are numbered in the order they begin",
       "<table><tr><td>a<td><table><tr><td>x</table></table><table><tr><td>z</table>", u"z",
       {3, 0, 0, 1, 1, false, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttributedText t = loadHTML(c.html);
    const std::vector<TextTableBlock> blocks = blocksOver(t, c.cell);
    // Fatal, because `back()` on an empty list is undefined; the depths used here are 1 or 2, so a
    // match also proves there is a last block.
    ASSERT_EQ(blocks.size(), c.want.depth);
    // Blocks run from the outermost table inwards, which makes the last one the cell the text sits
    // in directly.
    const TextTableBlock& b = blocks.back();
    EXPECT_EQ(b.table.identity, c.want.table);
    EXPECT_EQ(b.row, c.want.row);
    EXPECT_EQ(b.column, c.want.column);
    EXPECT_EQ(b.rowSpan, c.want.rowSpan);
    EXPECT_EQ(b.columnSpan, c.want.columnSpan);
    EXPECT_EQ(b.headerRow, c.want.header);
  }
  // The outer cell of a nested one comes first.
  const std::vector<TextTableBlock> nested = blocksOver(loadHTML(cases[18].html), u"y");
  // Index 18 is the case "a table in a cell", so inserting a case ahead of it changes which
  // document is read here. Column 1 is the second outer cell, the one holding the inner table.
  EXPECT_EQ(nested[0].table.identity, 1);
  EXPECT_EQ(nested[0].column, 1);
}

// Every character of a cell carries it, the TAB or line end that ends it
// included; text outside the table carries none.
TEST(HTMLTables, EachCellsCharactersAndTerminatorCarryIt) {
  struct Case {
    const char* name;
    std::string_view html;
    std::u16string_view text;
    // Per character: the innermost cell as "row,column" of the table at that depth, or "-" for none.
    std::vector<std::string> cells;
  } cases[] = {
      {"an empty cell still owns its terminator",
       "<p>before</p><table><tr><td>a</td><td></td></tr><tr><td>c</td><td>d</td></tr></table>after",
       u"before\na\t\nc\td\nafter",
       {"-", "-", "-", "-", "-", "-", "-", "1:0,0", "1:0,0", "1:0,1", "1:1,0", "1:1,0", "1:1,1", "1:1,1", "-", "-",
        "-", "-", "-"}},
      {"a row that starts with an empty cell keeps its own line",
       "<p>before</p><table><tr><td></td><td>b</td></tr><tr><td></td><td>d</td></tr></table>",
       u"before\n\tb\n\td",
       {"-", "-", "-", "-", "-", "-", "-", "1:0,0", "1:0,1", "1:0,1", "1:1,0", "1:1,1"}},
      {"a cell of two paragraphs", "<table><tr><td><p>one</p><p>tw</p></td><td>x</td></tr></table>",
       u"one\ntw\tx", {"1:0,0", "1:0,0", "1:0,0", "1:0,0", "1:0,0", "1:0,0", "1:0,0", "1:0,1"}},
      {"a nested table's cells and the TAB after it",
       "<table><tr><td><table><tr><td>x<td>y</table></td><td>b</table>", u"x\ty\tb",
       {"1:0,0 2:0,0", "1:0,0 2:0,0", "1:0,0 2:0,1", "1:0,0", "1:0,1"}},
      {"a caption is outside the cells", "<table><caption>C</caption><tr><td>a</table>", u"C\na",
       {"-", "-", "1:0,0"}},
      {"an empty row writes nothing and takes no line end",
       "<table><tr><td>a</td></tr><tr><td></td></tr><tr><td>c</td></tr></table>", u"a\nc",
       {"1:0,0", "1:0,0", "1:2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttributedText t = loadHTML(c.html);
    // Checked first and fatally, since the per-character expectations mean nothing if the text
    // itself differs. Both sides become UTF-8 so that a failure prints readably.
    ASSERT_EQ(utf8FromUtf16(t.string()), utf8FromUtf16(c.text));
    // One entry is needed for each UTF-16 unit, line ends and TABs included; without this check a
    // short list would be indexed past its end below.
    ASSERT_EQ(c.cells.size(), t.length());
    for (std::size_t i = 0; i < t.length(); ++i) {
      std::string got;
      // Joins the blocks from outermost to innermost with a space between, so x in the nested
      // table gives "1:0,0 2:0,0".
      for (const TextTableBlock& b : blocksAt(t, i)) {
        if (!got.empty()) got += ' ';
        got += std::to_string(b.table.identity) + ":" + std::to_string(b.row) + "," + std::to_string(b.column);
      }
      EXPECT_EQ(got.empty() ? "-" : got, c.cells[i]) << "at " << i;
    }
  }
}

// Lengths are kept in points, at 0.75 to the CSS pixel: width=100 gives 75, cellpadding=4 gives 3
// and a row height of 40 gives 30. Cellspacing 6 is 4.5 points between cells, of which each side
// takes half, 2.25. A value on the cell beats one on the row, group or table, and CSS beats the
// matching attribute, so 'width: 2in' gives 144 in spite of width=100.
TEST(HTMLTables, CellBoxesWhereTheDocumentGivesThem) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, lime{0, 1, 0, 1};
  // One CSS pixel is 0.75 points, the width that border=1 and the keyword thin both come to. The
  // empty colour means that none was given, which is different from black.
  const TextBorder none{}, thin{TextBorderStyle::Single, 0.75, std::nullopt};
  // Edge arrays run left, top, right, bottom, unlike CSS, which starts at the top and goes
  // clockwise. 'padding: 1px 2px 3px 4px' is therefore expected as {3, 0.75, 1.5, 2.25}.
  auto all = [](const TextBorder& b) { return std::array<TextBorder, 4>{b, b, b, b}; };
  struct Case {
    const char* name;
    std::string_view html;  // the cell looked at holds "x"
    // A function for each case lets it check just the fields its markup affects. The lambdas hold
    // references to the colours, borders and `all` above, so they must not outlive this test body.
    std::function<void(const TextTableBlock&)> check;
  } cases[] = {
      {"no box said", "<table><tr><td>x</table>",
       [&](const TextTableBlock& b) {
         EXPECT_EQ(b.borders, all(none));
         EXPECT_EQ(b.padding, (std::array<double, 4>{}));
         // Zero stands for no width given; a percentage is expected to leave it at zero too.
         EXPECT_EQ(b.width, 0);
         EXPECT_FALSE(b.backgroundColor);
         EXPECT_EQ(b.verticalAlignment, TextBlockVerticalAlignment::Middle);  // as browsers draw cells
       }},
      {"border=1 draws each cell's edges", "<table border=1><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders, all(thin)); }},
      {"border=0 draws none", "<table border=0><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders, all(none)); }},
      {"a bare border attribute draws one", "<table border><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders, all(thin)); }},
      {"CSS border on the cell", "<table border=1><tr><td style='border: 2px dashed red'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders, all(TextBorder{TextBorderStyle::Dashed, 1.5, red})); }},
      {"one edge, its width a keyword", "<table><tr><td style='border-left: thin solid; border-bottom: double'>x</table>",
       [&](const TextTableBlock& b) {
         // Left and bottom are the first and last entries. The double border names no width, so it
         // gets CSS's medium, 3 pixels, which is 2.25 points.
         EXPECT_EQ(b.borders, (std::array<TextBorder, 4>{thin, none, none,
                                                         TextBorder{TextBorderStyle::Double, 2.25, std::nullopt}}));
       }},
      {"a border without a style is none", "<table border=1><tr><td style='border: 1px'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders, all(none)); }},
      {"an rgb() colour in a border", "<table><tr><td style='border: solid rgb(0, 0, 255) 1pt'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.borders[0], (TextBorder{TextBorderStyle::Single, 1, blue})); }},
      {"cellpadding", "<table cellpadding=4><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.padding, (std::array<double, 4>{3, 3, 3, 3})); }},
      {"CSS padding over cellpadding, in CSS's order",
       "<table cellpadding=4><tr><td style='padding: 1px 2px 3px 4px'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.padding, (std::array<double, 4>{3, 0.75, 1.5, 2.25})); }},
      {"padding of two values, then one edge", "<table><tr><td style='padding: 2pt 4pt; padding-top: 1pt'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.padding, (std::array<double, 4>{4, 1, 4, 2})); }},
      {"the cell's bgcolor", "<table bgcolor=blue><tr bgcolor=blue><td bgcolor=ff0000>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.backgroundColor, red); }},
      {"the row's background", "<table bgcolor=red><tr style='background-color: #00f'><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.backgroundColor, blue); }},
      {"the group's background", "<table><tbody style='background: lime'><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.backgroundColor, lime); }},
      {"the table's background", "<table bgcolor=#0000ff><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.backgroundColor, blue); }},
      {"width in pixels", "<table><tr><td width=100>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.width, 75); }},
      {"CSS width", "<table><tr><td width=100 style='width: 2in'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.width, 144); }},
      {"a percentage says nothing", "<table><tr><td width='50%' style='width: 20%'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.width, 0); }},
      {"valign of the cell", "<table><tr valign=bottom><td valign=top>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.verticalAlignment, TextBlockVerticalAlignment::Top); }},
      {"valign of the row", "<table><tr valign=bottom><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.verticalAlignment, TextBlockVerticalAlignment::Bottom); }},
      {"CSS vertical-align", "<table><thead valign=top><tr><td style='vertical-align: bottom'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.verticalAlignment, TextBlockVerticalAlignment::Bottom); }},
      {"cellspacing is twice the gap", "<table cellspacing=6><tr><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.cellGap, 2.25); }},
      {"the row's height is its least", "<table><tr height=40><td>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.rowHeight, 30); }},
      {"em counts the table's font size", "<table style='font-size: 20pt'><tr><td style='padding-left: 1em'>x</table>",
       [&](const TextTableBlock& b) { EXPECT_EQ(b.padding[0], 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextTableBlock> blocks = blocksOver(loadHTML(c.html), u"x");
    // Fatal, so that the check below does not index an empty list; none of these cases nests
    // tables, hence exactly one block.
    ASSERT_EQ(blocks.size(), 1u);
    c.check(blocks[0]);
  }
}

std::string repeated(std::string_view s, std::size_t n) {
  std::string out;
  // Reserving the full size up front avoids regrowing the string while tens of thousands of rows
  // are appended.
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// More rows than rowspan's bound: the first cell spans the most rows it
// may, and the rows below it start one column later until it ends.
TEST(HTMLTables, MoreRowsThanTheLongestSpan) {
  // Has to exceed the row span bound, so that some rows lie below the end of the clamped span.
  const std::size_t rows = 70000;
  const AttributedText t =
      loadHTML("<table><tr><td rowspan=65535>s<td>r" + repeated("<tr><td>r", rows - 1) + "</table>");
  // The first row is "s\tr\n", four characters, and each later row is "r\n", two, less the line
  // end missing after the last: 4 + 2 * 69999 - 1 = 140001. The index formula in `cellOfRow`
  // depends on this layout.
  ASSERT_EQ(t.string().size(), 1 + 2 * rows);  // "s\tr\nr\nr..."
  EXPECT_EQ(blocksAt(t, 0)[0].rowSpan, html_internal::kHTMLMaxRowSpan);
  // Row 0 has its "r" at index 2, after "s\t", and each row further down moves it by two, so row 1
  // is at index 4.
  auto cellOfRow = [&](std::size_t row) { return blocksAt(t, 2 * row + 2)[0]; };  // its "r"
  EXPECT_EQ(cellOfRow(65533).row, 65533);
  // Row 65533 is the last one under the span, which covers rows 0 to 65533, 65534 in total. The
  // markup asks for 65535, one more, so the row after it shows that the clamp took effect.
  EXPECT_EQ(cellOfRow(65533).column, 1);
  EXPECT_EQ(cellOfRow(65534).column, 0);
  EXPECT_EQ(cellOfRow(rows - 1).row, static_cast<std::int64_t>(rows - 1));
  EXPECT_EQ(cellOfRow(rows - 1).column, 0);
}

// Many spans open at once, ending in different rows, and each row below
// placed past all of them: placing a cell never walks the columns they hold.
TEST(HTMLTables, ManyOpenSpansAndManyRows) {
  // The span count must stay below the row count's scale only in the markup's size, not its
  // result; what matters is that row 9000 lies above the shortest span's end.
  const std::size_t spans = 2000, rows = 10000;
  std::string html = "<table><tr>";
  // Span i ends before row rows - i % 7: in the last row only every seventh still holds its column.
  for (std::size_t i = 0; i < spans; ++i) html += "<td rowspan=" + std::to_string(rows - i % 7) + ">s";
  html += repeated("<tr><td>r<td colspan=1000>w", rows - 1) + "</table>";
  const AttributedText t = loadHTML(html);
  // Row k > 0 is the line "r\tw" after the first row's 2000 cells.
  auto cellAt = [&](std::size_t row, std::size_t offset) { return blocksAt(t, 2 * spans + (row - 1) * 4 + offset)[0]; };
  // 2000 cells of two characters, then 9999 lines of four, less the final line end: 4000 + 39996 -
  // 1 = 43995. `cellAt` builds on the same layout and works from row 1 on; offset 0 is the "r" and
  // offset 2 the "w".
  ASSERT_EQ(t.length(), 2 * spans + (rows - 1) * 4 - 1);
  EXPECT_EQ(cellAt(9000, 0).row, 9000);
  // Columns 0 to 1999 are still held here, so the first free one is 2000.
  EXPECT_EQ(cellAt(9000, 0).column, static_cast<std::int64_t>(spans));
  EXPECT_EQ(cellAt(9000, 2).column, static_cast<std::int64_t>(spans + 1));
  EXPECT_EQ(cellAt(9000, 2).columnSpan, 1000);
  EXPECT_EQ(cellAt(rows - 1, 0).row, static_cast<std::int64_t>(rows - 1));
  // In row 9999 only spans with i % 7 == 0 remain, holding columns 0, 7, 14 and so on, which
  // leaves column 1 free.
  EXPECT_EQ(cellAt(rows - 1, 0).column, 1);
  // The wide cell needs only its first column free: it starts at 2 although its 1000 columns run
  // across column 7, which is still held.
  EXPECT_EQ(cellAt(rows - 1, 2).column, 2);
}

// Tables nested past the bound keep their text in the cell they sit in.
TEST(HTMLTables, DeepNestingKeepsTheOutermostBlocks) {
  // The tags are left open, so "deep" sits inside all 500 tables when the document ends.
  const AttributedText t = loadHTML(repeated("<table><tr><td>", 500) + "deep");
  const std::vector<TextTableBlock> blocks = blocksOver(t, u"deep");
  ASSERT_EQ(blocks.size(), html_internal::kHTMLMaxTableNesting);
  // The blocks kept are those of tables 1, 2, 3 and so on from the outside, so it is the inner
  // tables that give way at the bound.
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].table.identity, static_cast<std::int64_t>(i + 1));
}

// A table whose cells would each carry many blocks, more in all than the
// document's size allows, is kept as text of its cell; the next table is
// numbered on from the last one kept.
TEST(HTMLTables, ABudgetKeepsNestingFromMultiplyingMemory) {
  // One level under the nesting bound, so the table with 10000 cells would still be allowed by
  // depth. Its loss can then come only from the size budget.
  const std::size_t depth = html_internal::kHTMLMaxTableNesting - 1, cells = 10000;
  const std::string html = repeated("<table><tr><td>", depth) + "<table><tr>" + repeated("<td>x", cells) + "</table>" +
                           repeated("</table>", depth) + "<table><tr><td>after</table>";
  const AttributedText t = loadHTML(html);
  const std::size_t first = t.string().find(u'x');
  ASSERT_NE(first, std::u16string::npos);
  // The dropped table's cells are still separated by TABs in the text; only their blocks are
  // missing.
  EXPECT_EQ(t.string().substr(first, 4), u"x\tx\t");
  // Two characters past the first x is the second one, which would be in another column had the
  // table been kept.
  const std::vector<TextTableBlock> inner = blocksAt(t, first + 2);
  ASSERT_EQ(inner.size(), depth);
  // The innermost block belongs to the last enclosing table, so the big table added no level of
  // its own.
  EXPECT_EQ(inner.back().table.identity, static_cast<std::int64_t>(depth));
  const std::vector<TextTableBlock> after = blocksOver(t, u"after");
  ASSERT_EQ(after.size(), 1u);
  // The table that was dropped used up no number: the enclosing ones take 1 to `depth`, and this
  // one follows directly.
  EXPECT_EQ(after[0].table.identity, static_cast<std::int64_t>(depth + 1));
}

}  // namespace
}  // namespace quillora
