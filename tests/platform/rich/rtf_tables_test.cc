// SPDX-License-Identifier: Apache-2.0
// Tables read from RTF and written back: cells, rows, merges, nesting and
// the looks of cells survive a round trip, and what LibreOffice writes reads
// as the table it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

// Reduces a table to one line of text, so that its whole shape can be compared as a string. RTF
// goes through read(), and cells() turns the blocks of each run into that line, while blockOver()
// picks out a single cell when its widths, borders or colours matter. The list from cases() drives
// both the reading test and the round trip, and other tests fetch single inputs from it by label
// through rtfOf(). The later tests start from RTF of their own or from blocks set by hand, which
// reach the writer without having passed the reader.
AttributedText read(std::string_view rtf) {
  RTFReadError error;
  auto text = readRTF(rtf, nullptr, nullptr, &error);
  EXPECT_TRUE(text) << error.message;
  // A failed read has been recorded by now and gives an empty text, so the calling test goes on to
  // its own checks. The check above is an EXPECT because ASSERT can't be used in a function that
  // returns a value.
  return text ? *text : AttributedText();
}

std::string escapedText(std::u16string_view s) {
  std::string out;
  for (char16_t u : s) {
    // TAB ends a cell and LINE FEED ends a row's last cell, so both must be visible in the
    // expected strings. Other characters, CR among them, pass through as they are.
    if (u == u'\t') out += "\\t";
    else if (u == u'\n') out += "\\n";
    else out += utf8FromUtf16(std::u16string(1, u));
  }
  return out;
}

// Each stretch of characters with the same blocks: where its cells are
// (table.row.column, spans when more than one, outermost first) and its
// characters; "-" outside tables.
std::string cells(const AttributedText& text) {
  std::string out;
  std::vector<TextTableBlock> last;
  std::u16string chars;
  // Tells "no stretch begun yet" from "a stretch outside tables", since `last` is empty in both.
  bool first = true;
  // Writes out the stretch collected so far. It does nothing before the first run, so a text
  // without runs gives an empty string and not "[- ]".
  auto flush = [&] {
    if (first) return;
    std::string where;
    // A cell of table 2 inside column 1 of table 1 comes out as "1.0.1/2.0.0". The identity is the
    // table's number, and rows and columns count from 0.
    for (const TextTableBlock& b : last) {
      if (!where.empty()) where += "/";
      where += std::to_string(b.table.identity) + "." + std::to_string(b.row) + "." + std::to_string(b.column);
      // Rows come before columns: "+1x2" is one row high and two columns wide.
      if (b.rowSpan > 1 || b.columnSpan > 1) where += "+" + std::to_string(b.rowSpan) + "x" + std::to_string(b.columnSpan);
    }
    out += "[" + (where.empty() ? std::string("-") : where) + " " + escapedText(chars) + "]";
  };
  for (std::size_t r = 0; r < text.runCount(); ++r) {
    AttributedText::Run run = text.run(r);
    // Null when the run has no paragraph style, which counts the same as a style without blocks.
    const ParagraphStyle* p = run.attributes->get<ParagraphStyle>(NSParagraphStyleAttributeName);
    std::vector<TextTableBlock> blocks = p ? p->textBlocks : std::vector<TextTableBlock>{};
    // Runs that differ only in other ways, such as font, join the stretch before them. This is
    // also why two cells with equal blocks next to each other couldn't be told apart here.
    if (first || blocks != last) {
      flush();
      chars.clear();
      last = blocks;
      first = false;
    }
    chars += text.string().substr(run.range.location, run.range.length);
  }
  // No change of blocks follows the last stretch, so it has to be written here.
  flush();
  return out;
}

// Gives the innermost cell around `needle`, as a style lists its blocks outermost first. Without
// any block it records a failure and returns a default one, so the checks that follow fail too
// instead of reading past an empty list.
TextTableBlock blockOver(const AttributedText& text, std::u16string_view needle) {
  const Attributes a = testing::attributesOver(text, needle);
  const ParagraphStyle* p = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
  EXPECT_TRUE(p && !p->textBlocks.empty()) << utf8FromUtf16(std::u16string(needle));
  return p && !p->textBlocks.empty() ? p->textBlocks.back() : TextTableBlock{};
}

// Leaves the document's group open: whoever appends a body must also append the closing brace. The
// lone semicolon at the start of the colour table is entry 0, the automatic colour, so red is 1
// and blue is 2 in \brdrcf, \clcfpat and \clcbpat.
constexpr std::string_view kHead = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\f0 ";

struct Case {
  // Also the key rtfOf() looks a case up by, so renaming a label means changing the tests that
  // name it.
  const char* label;
  std::string rtf;
  std::string cells;  // as cells() describes the text read
};

// In the expected strings tables are numbered from 1 in the order they start. A cell merged into
// its neighbour has no entry of its own; in "merged columns" the numbering goes from column 0
// straight to column 2.
std::vector<Case> cases() {
  auto doc = [](std::string body) { return std::string(kHead) + body + "}"; };
  return {
      {"simple, definition first", doc("Before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                                       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row\\pard After\\par"),
       "[- Before\\n][1.0.0 A\\t][1.0.1 B\\n][1.1.0 C\\t][1.1.1 D\\n][- After\\n]"},
      {"definition at the row's end", doc("\\pard\\intbl A\\cell B\\cell{\\trowd\\trgaph108\\cellx1000\\cellx2000\\row}"),
       "[1.0.0 A\\t][1.0.1 B\\n]"},
      {"merged columns", doc("\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\pard\\intbl Wide\\cell\\cell C\\cell\\row"
                             "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row"),
       "[1.0.0+1x2 Wide\\t][1.0.2 C\\n][1.1.0 a\\t][1.1.1 b\\t][1.1.2 c\\n]"},
      // An empty merged cell has no characters; one with text keeps it, a paragraph of the cell it joins.
      {"merged columns keep the text of the merged cell",
       doc("\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"), "[1.0.0+1x2 A\\nB\\n]"},
      {"merged rows", doc("\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl Tall\\cell b1\\cell\\row"
                          "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl kept\\cell b2\\cell\\row"),
       "[1.0.0+2x1 Tall\\t][1.0.1 b1\\n][1.0.0+2x1 kept\\t][1.1.1 b2\\n]"},
      // The cell below would run on from the one it joins: one stretch, one cell; so it stays a cell.
      {"merged rows of one column", doc("\\trowd\\clvmgf\\cellx1000\\pard\\intbl Top\\cell\\row"
                                        "\\trowd\\clvmrg\\cellx1000\\pard\\intbl\\cell\\row"),
       "[1.0.0 Top\\n][1.1.0 \\n]"},
      // The nested table's last row end is its cell's terminator too.
      {"nested two levels",
       doc("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Outer\\cell\\pard\\intbl\\itap2 x\\nestcell y\\nestcell"
           "{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}{\\nonesttables x y\\par}"
           "\\pard\\intbl\\itap2 z\\nestcell w\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}"
           "\\pard\\intbl\\cell\\row\\pard After\\par"),
       "[1.0.0 Outer\\t][1.0.1/2.0.0 x\\t][1.0.1/2.0.1 y\\n][1.0.1/2.1.0 z\\t][1.0.1/2.1.1 w\\n][- After\\n]"},
      {"a nested table in a first cell",
       doc("\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\itap2 x\\nestcell y\\nestcell"
           "{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}\\pard\\intbl\\cell b\\cell\\row"),
       "[1.0.0/2.0.0 x\\t][1.0.0/2.0.1 y\\t][1.0.1 b\\n]"},
      {"borders, shading, padding",
       doc("\\trowd\\trleft-108\\trrh-400\\trhdr\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrb\\brdrdb\\brdrw30"
           "\\clcbpat2\\clpadl100\\clpadfl3\\clpadt40\\clpadft3\\cellx1000\\clbrdrl\\brdrdot\\clbrdrr\\brdrdash\\brdrw5"
           "\\clcfpat1\\clcbpat2\\clshdng10000\\clvertalb\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"),
       "[1.0.0 A\\t][1.0.1 B\\n]"},
      {"empty cells", doc("\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl\\cell\\cell\\cell\\row"),
       "[1.0.0 \\t][1.0.1 \\t][1.0.2 \\n]"},
      {"cell of several paragraphs",
       doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\par two\\par three\\cell\\pard\\intbl\\qc B\\cell\\row"),
       "[1.0.0 one\\ntwo\\nthree\\t][1.0.1 B\\n]"},
      {"two tables", doc("\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard between\\par"
                         "\\trowd\\cellx1000\\pard\\intbl B\\cell\\row"),
       "[1.0.0 A\\n][- between\\n][2.0.0 B\\n]"},
      // A note's paragraphs are the note's: the cell goes on after it, and \\cell in the note is a TAB.
      {"a note in a cell", doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A{\\footnote\\pard x\\cell y\\par}B\\cell C\\cell\\row"),
       "[1.0.0 A][-  x\\ty\\n][1.0.0 B\\t][1.0.1 C\\n]"},
      {"a cell left open at the row's end", doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\row"),
       "[1.0.0 A\\t][1.0.1 B\\n]"},
  };
}

const std::string& rtfOf(std::string_view label) {
  // Kept for the whole run because callers get a reference into it; a local list would be gone by
  // the time they read it.
  static const std::vector<Case> all = cases();
  for (const Case& c : all) {
    if (c.label == label) return c.rtf;
  }
  // A misspelt label fails the test, and the first case stands in so that there is still something
  // to return.
  ADD_FAILURE() << label;
  return all.front().rtf;
}

TEST(RTFTables, ReadAsCells) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cells(read(c.rtf)), c.cells);
  }
}

TEST(RTFTables, RoundTripKeepsTextAndBlocks) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    AttributedText first = read(c.rtf);
    // The range is a start and a length, here the whole text.
    const std::string written = writeRTF(first, {0, first.length()});
    AttributedText again = read(written);
    // Compared with the first reading and not with the RTF, whose wording may differ from what the
    // writer chooses. This check gives a short message when the shape is wrong; the equality below
    // it also covers attributes that cells() leaves out, such as borders and fonts.
    EXPECT_EQ(cells(again), cells(first)) << written;
    EXPECT_TRUE(again == first) << written << "\n" << testing::describeRuns(again) << "\n"
                                << testing::describeRuns(first);
  }
}

TEST(RTFTables, LooksOfCellsAreRead) {
  AttributedText t = read(rtfOf("borders, shading, padding"));
  const TextTableBlock a = blockOver(t, u"A");
  // Twips become points at 20 to the point: \trleft-108 is -5.4. The sign of \trrh-400 is kept as
  // well, since in RTF a negative height means exactly that height and a positive one at least
  // that height.
  EXPECT_EQ(a.rowLeft, -5.4);
  EXPECT_EQ(a.rowHeight, -20);
  EXPECT_TRUE(a.headerRow);
  // \cellx gives a right edge, not a width. The first cell runs from the row's left edge at -5.4
  // to 50 points, so it is 55.4 wide; B below runs from 1000 to 2000 twips and is 50 wide.
  EXPECT_EQ(a.width, 1000 / 20.0 + 5.4);
  EXPECT_EQ(a.verticalAlignment, TextBlockVerticalAlignment::Middle);
  const auto edge = [](TextBlockEdge e) { return static_cast<std::size_t>(e); };
  // \brdrw10 is 10 twips, half a point, and \brdrcf1 is the red entry. The bottom border names no
  // colour, so it must come back with none rather than with black.
  EXPECT_EQ(a.borders[edge(TextBlockEdge::Top)], (TextBorder{TextBorderStyle::Single, 0.5, Color{1, 0, 0, 1}}));
  EXPECT_EQ(a.borders[edge(TextBlockEdge::Bottom)], (TextBorder{TextBorderStyle::Double, 1.5, std::nullopt}));
  // Only the second cell has a \clbrdrl. Properties count for the next \cellx alone, so B's must
  // not show up on A.
  EXPECT_EQ(a.borders[edge(TextBlockEdge::Left)].style, TextBorderStyle::None);
  EXPECT_EQ(a.backgroundColor, (Color{0, 0, 1, 1}));
  // \clpadl100 is 5 points, and \clpadfl3 says that the number is in twips.
  EXPECT_EQ(a.padding[edge(TextBlockEdge::Left)], 5);
  EXPECT_EQ(a.padding[edge(TextBlockEdge::Top)], 2);
  const TextTableBlock b = blockOver(t, u"B");
  EXPECT_EQ(b.width, 50);
  EXPECT_EQ(b.borders[edge(TextBlockEdge::Left)].style, TextBorderStyle::Dotted);
  EXPECT_EQ(b.borders[edge(TextBlockEdge::Right)], (TextBorder{TextBorderStyle::Dashed, 0.25, std::nullopt}));
  // \clshdng counts in hundredths of a percent, so 10000 lets the red \clcfpat1 cover the blue
  // \clcbpat2 completely.
  EXPECT_EQ(b.backgroundColor, (Color{1, 0, 0, 1}));  // all pattern colour
  EXPECT_EQ(b.verticalAlignment, TextBlockVerticalAlignment::Bottom);
  // Half shading: the pattern colour over the background colour at half strength, in 1/255 steps.
  AttributedText half = read(std::string(kHead) + "\\trowd\\clcfpat1\\clcbpat2\\clshdng5000\\cellx900\\intbl H\\cell\\row}");
  // Half of 255 is 127.5, which rounds to 128 for red and for blue alike, so the expected value is
  // 128 / 255 and not 0.5.
  EXPECT_EQ(blockOver(half, u"H").backgroundColor, (Color{128 / 255.0, 0, 128 / 255.0, 1}));
}

TEST(RTFTables, LibreOfficeTableReadsWithItsSpans) {
  AttributedText t = read(testing::readBytes(testing::rtfFixture("libreoffice-table.rtf")));
  // The last row starts at column 1 because Tall spans both rows and the empty cell under it has
  // no characters to show. C is column 1 in its row although it stands above column 2.
  EXPECT_EQ(cells(t), "[- Before\\n][1.0.0 Wide header\\t][1.0.1 C\\n][1.1.0+2x1 Tall\\t][1.1.1 b1\\t][1.1.2 c1\\n]"
                      "[1.2.1 b2\\t][1.2.2 c2\\n][- After\\n]");
  // LibreOffice writes a cell spanning columns as one wider cell.
  EXPECT_EQ(blockOver(t, u"Wide header").width, 1864 / 20.0 - blockOver(t, u"Wide header").rowLeft);
  // Checks only that there is a colour, not which one.
  EXPECT_TRUE(blockOver(t, u"Wide header").backgroundColor);
  EXPECT_EQ(blockOver(t, u"Tall").borders[static_cast<std::size_t>(TextBlockEdge::Left)].style,
            TextBorderStyle::Double);
  EXPECT_EQ(blockOver(t, u"Tall").padding[static_cast<std::size_t>(TextBlockEdge::Left)], 3);
  EXPECT_TRUE(blockOver(t, u"c1").backgroundColor);
  AttributedText again = read(writeRTF(t, {0, t.length()}));
  EXPECT_TRUE(again == t);
}

// Cells whose terminators a service changed or removed still end where their block ends.
TEST(RTFTables, EditedTerminatorsStillEndTheirCells) {
  AttributedText t = read(rtfOf("simple, definition first"));
  AttributedText edited = t;
  // The first TAB in the text is the one that ends A's cell.
  const std::size_t tab = t.string().find(u'\t');
  edited.replaceCharactersInRange({tab, 1}, u"X");  // A's TAB is now text of the cell
  const std::string written = writeRTF(edited, {0, edited.length()});
  // With the TAB gone, only the change from A's block to B's tells the writer where to put \cell.
  EXPECT_NE(written.find("AX\\cell"), std::string::npos) << written;
  // Reading puts a TAB back after AX, so the result is one character longer than the edited text
  // and can't be compared with it for equality.
  EXPECT_EQ(cells(read(written)), "[- Before\\n][1.0.0 AX\\t][1.0.1 B\\n][1.1.0 C\\t][1.1.1 D\\n][- After\\n]");
}

// A CR before a cell's line end makes one line end with it (CR LF), not a
// paragraph of its own, so the text reads back as the CR LF reads.
TEST(RTFTables, CRLFEndingACellIsOneLineEnd) {
  const AttributedText t = read(std::string(kHead) + "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\'0d\\cell b\\'0d\\cell\\row}");
  // The reader keeps the CR and adds the cell's own terminator, TAB for the first cell and LINE
  // FEED for the last. The rest of the test depends on exactly this text.
  ASSERT_EQ(t.string(), u"a\r\tb\r\n");
  const std::string written = writeRTF(t, {0, t.length()});
  // In the first cell the CR stands before a TAB, so it is a line end of its own and comes back as
  // LINE FEED. In the last cell CR and LINE FEED merge into one.
  EXPECT_EQ(cells(read(written)), "[1.0.0 a\\n\\t][1.0.1 b\\n]") << written;
}

// Nesting words out of place still give a text that writes and reads back
// with the same characters (inputs found by fuzzing).
TEST(RTFTables, MisplacedNestingReadsBackAlike) {
  // None of these groups is closed, and cells end without a \trowd or an \intbl before them.
  // read() still expects a text from each.
  for (std::string_view rtf : {"{\\rtf\\itap2\\par\\cell", "{\\rtf\\itap2 a\\par b\\cell\\row", "{\\rtf\\itap3 x\\nestrow\\cell",
                               "{\\rtf\\cellx\\clmrg\\cellx\\cell\t\\row", "{\\rtf\\nestcell\\row^\\row"}) {
    SCOPED_TRACE(rtf);
    const AttributedText first = read(rtf);
    const std::string written = writeRTF(first, {0, first.length()});
    // Compares characters only; which blocks they lie in may change on the way.
    EXPECT_EQ(escapedText(read(written).string()), escapedText(first.string())) << written;
  }
}

TEST(RTFTables, TenThousandRows) {
  std::string rtf(kHead);
  // No paragraph stands between the rows, so all of them must join table 1, with the row number
  // counting on to 9999.
  for (int r = 0; r < 10000; ++r) {
    rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl Row " + std::to_string(r) +
           "\\cell second cell\\cell third\\cell\\row\n";
  }
  rtf += "}";
  AttributedText t = read(rtf);
  // Each of the names looked for occurs once in the text, which "Row 1" would not, being part of
  // "Row 10" as well.
  EXPECT_EQ(blockOver(t, u"Row 9999").row, 9999);
  EXPECT_EQ(blockOver(t, u"Row 0").table.identity, 1);
  const std::string written = writeRTF(t, {0, t.length()});
  AttributedText again = read(written);
  EXPECT_TRUE(again == t);
  EXPECT_EQ(blockOver(again, u"Row 5000").row, 5000);
}

// As the HTML reader makes them: a nested table's last cell has no
// terminator of its own, its cell's TAB or line end follows.
TEST(RTFTables, NestedTablesOnTheLineOfTheirCell) {
  auto cell = [](std::vector<TextTableBlock> blocks) {
    ParagraphStyle p;
    p.textBlocks = std::move(blocks);
    return testing::with({{std::string(NSParagraphStyleAttributeName), p}});
  };
  TextTableBlock outer0, outer1, inner0, inner1;
  // A shared identity is what makes two blocks cells of one table; the blocks are otherwise told
  // apart by their column.
  outer0.table.identity = outer1.table.identity = 1;
  outer1.column = 1;
  inner0.table.identity = inner1.table.identity = 2;
  inner1.column = 1;
  // Tries the nested table in the first cell, where a TAB follows it, and in the last, where a
  // LINE FEED ends the row as well.
  for (bool last : {false, true}) {
    SCOPED_TRACE(last);
    const TextTableBlock& holder = last ? outer1 : outer0;
    AttributedText t = last ? testing::styled({{u"a\t", cell({outer0})},
                                               {u"x\t", cell({holder, inner0})},
                                               {u"y", cell({holder, inner1})},
                                               {u"\n", cell({holder})}})
                            : testing::styled({{u"x\t", cell({holder, inner0})},
                                               {u"y", cell({holder, inner1})},
                                               {u"\t", cell({holder})},
                                               {u"b\n", cell({outer1})}});
    const std::string written = writeRTF(t, {0, t.length()});
    AttributedText again = read(written);
    // No extra terminator may appear after y. The cases above read such a terminator as part of
    // the nested cell, while here it lies in the holder alone, so only the characters and y's
    // table are compared.
    EXPECT_EQ(again.string(), t.string()) << written;
    EXPECT_EQ(blockOver(again, u"y").table.identity, 2) << written;
  }
}

TEST(RTFTables, TablesWithoutWidthsGetSome) {
  ParagraphStyle cell;
  cell.textBlocks.push_back(TextTableBlock{});
  AttributedText t = testing::styled({{u"a\n", testing::with({{std::string(NSParagraphStyleAttributeName), cell}})}});
  const std::string written = writeRTF(t, {0, t.length()});
  // A block without a width still needs a right edge: it gets 1440 twips, which is 72 points or
  // one inch. The LINE FEED after "a" is the cell's terminator and becomes \cell, with no \par of
  // its own.
  EXPECT_NE(written.find("\\trowd\\cellx1440\\pard\\intbl a\\cell\\row"), std::string::npos) << written;
}

TEST(RTFTables, BadCellsAreRefused) {
  ParagraphStyle cell;
  cell.textBlocks.push_back(TextTableBlock{});
  // A cell covers at least one column. A span of 0 makes the writer throw rather than write a row
  // without that cell.
  cell.textBlocks[0].columnSpan = 0;
  AttributedText t = testing::styled({{u"a\n", testing::with({{std::string(NSParagraphStyleAttributeName), cell}})}});
  EXPECT_THROW(writeRTF(t, {0, t.length()}), PlatformException);
}

}  // namespace
}  // namespace quillora
