// SPDX-License-Identifier: Apache-2.0
// Documents with tables, lists, a page set-up and a picture, taken through
// Quillora by way of real programs and judged by them:
//
//   CASE.html --LibreOffice--> CASE.rtf --quillora run upper--> CASE.upper.rtf
//   CASE.html --quillora run convert-html--> CASE.page.rtf
//
// LibreOffice opens every RTF again and writes HTML (and flat ODT for the
// page set-up), where the shape is counted; its reading of its own RTF is
// the measure for ours, and the fixtures' expected shapes prove the
// counting. pandoc reads our RTF for its tables. LibreOffice starts slowly,
// so the conversions run once per test program, each program call taking
// every file at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/document_shape.h"
#include "tests/support/real_readers.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::convertWithLibreOffice;
using testing::DocumentShape;
using testing::DocumentTexts;
using testing::flattened;
using testing::htmlShape;
using testing::htmlTexts;
using testing::installed;
using testing::PageLayout;
using testing::ScratchFolder;

// One fixture page (tests/fixtures/interop/NAME.html) and what it holds.
struct Case {
  std::string name;
  DocumentShape shape;
  // Words of the page in lower case; upper-cased runs hold them in upper case.
  std::vector<std::string> words;
  // Whether it goes through convert-html too (the HTML reader has no page set-up).
  bool convertHTML = true;
  // What pandoc sees of its tables: it fills merged cells into a full grid.
  int pandocTables = 0, pandocRows = 0, pandocCells = 0;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"table",
       {.tables = 1, .rows = 3, .cells = 7, .spans = "1x2 2x1", .shadedCells = 2},
       {"tides of the week", "port and day", "harbour", "tuesday", "five", "after the table"},
       true, 1, 3, 9},
      {"lists",
       {.lists = "1ul 2ol@5 3ul 1ol 2ul 3ol:a", .items = 11},
       {"what to pack", "warm clothes", "woollen socks", "grey pair", "thick jumper", "evening tide", "end of lists"}},
      {"page", {}, {"notes on the harbour"}, false},
      {"picture", {.pictures = "32x32"}, {"a red buoy", "in the bay"}},
  };
  return all;
}

// The page fixture's set-up: A5 (14.8 by 21 cm), margins 2, 1.5, 2.5 and 3 cm.
const PageLayout kPage{.width = 419.5, .height = 595.3, .top = 56.7, .bottom = 70.9, .left = 85.0, .right = 42.5};
constexpr const char* kTitle = "Harbour notes";
constexpr const char* kAuthor = "Mira Holt";

fs::path fixture(const std::string& name) { return fs::path(QUILLORA_TEST_FIXTURES) / "interop" / (name + ".html"); }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Quillora run as a user would, its messages kept for the failure.
::testing::AssertionResult quillora(const fs::path& work, const std::vector<std::string>& args) {
  std::vector<std::string> all = {QUILLORA_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  const int status = testing::run(all, work / "quillora.out", work / "quillora.err");
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "quillora " << args[0] << " " << args[1] << " exited with " << status << ": "
                                       << ScratchFolder::get(work / "quillora.err");
}

// Every conversion, made once on first use. The files of one program call
// lie side by side in work/lo with names of their own: CASE.rtf is
// LibreOffice's, CASE.upper.rtf and CASE.page.rtf ours, and CASE*.html and
// CASE*.fodt LibreOffice's reading of each.
class Conversions {
 public:
  const fs::path& lo() const { return lo_; }

  // LibreOffice's RTF of each page, upper-cased by Quillora, and each page
  // converted by Quillora; then LibreOffice's HTML and flat ODT of them all.
  void make() {
    if (made_) return;
    made_ = true;
    const fs::path work = dir_.path();
    std::vector<fs::path> pages;
    for (const Case& c : cases()) pages.push_back(fixture(c.name));
    lo_ = convertWithLibreOffice(work, pages, "rtf", "HTML (StarWriter)");
    std::vector<fs::path> rtf;
    for (const Case& c : cases()) {
      const fs::path own = lo_ / (c.name + ".rtf"), upperCased = lo_ / (c.name + ".upper.rtf");
      EXPECT_TRUE(quillora(work, {"run", "upper", "--type", "rtf", own.string(), "--out", upperCased.string()}))
          << c.name;
      rtf.insert(rtf.end(), {own, upperCased});
      if (c.convertHTML) {
        const fs::path page = lo_ / (c.name + ".page.rtf");
        EXPECT_TRUE(quillora(work, {"run", "convert-html", "--type", "plain", fixture(c.name).string(), "--out",
                                    page.string()}))
            << c.name;
        rtf.push_back(page);
      }
    }
    convertWithLibreOffice(work, rtf, "html");
    convertWithLibreOffice(work, {lo_ / "page.rtf", lo_ / "page.upper.rtf"}, "fodt");
  }

  // LibreOffice's HTML of `name`.rtf, white space flattened.
  std::string html(const std::string& name) const { return flattened(ScratchFolder::get(lo_ / (name + ".html"))); }

 private:
  ScratchFolder dir_;
  fs::path lo_;
  bool made_ = false;
};

class OfficeRoundTrip : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { conversions_.reset(); }

  void SetUp() override {
    if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    if (!conversions_) conversions_ = std::make_unique<Conversions>();
    conversions_->make();
  }

  static Conversions& made() { return *conversions_; }

 private:
  static inline std::unique_ptr<Conversions> conversions_;
};

// The measure first: LibreOffice's reading of its own RTF has the shape the
// fixtures were written with, so the counting counts what is there.
TEST_F(OfficeRoundTrip, LibreOfficeKeepsItsOwnShapes) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string own = made().html(c.name);
    EXPECT_EQ(htmlShape(own), c.shape);
    // The words of cells and items are found, so comparing them compares something.
    const DocumentTexts words = htmlTexts(own);
    EXPECT_EQ(words.cells.empty(), c.shape.cells == 0) << words;
    EXPECT_EQ(words.items.empty(), c.shape.items == 0) << words;
  }
}

// Upper-cased by Quillora, each document keeps its tables (rows, cells,
// merged and shaded cells), its lists (kinds, levels, first numbers) and its
// picture at its size, with all its words in upper case, each cell's and
// item's where they were (a marker written into an item's text shows here).
TEST_F(OfficeRoundTrip, UpperCasedRTFKeepsTablesListsAndPictures) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string own = made().html(c.name), ours = made().html(c.name + ".upper");
    EXPECT_EQ(htmlShape(ours), htmlShape(own));
    const DocumentTexts words = htmlTexts(own);
    EXPECT_EQ(htmlTexts(ours), (DocumentTexts{upper(words.cells), upper(words.items)}));
    for (const std::string& word : c.words) {
      EXPECT_NE(ours.find(upper(word)), std::string::npos) << upper(word) << " in\n" << ours;
      EXPECT_EQ(ours.find(word), std::string::npos) << word << " in\n" << ours;
    }
  }
}

// Paper size, margins, title and author survive Quillora's reading and writing.
TEST_F(OfficeRoundTrip, UpperCasedRTFKeepsThePageSetUp) {
  const std::string own = ScratchFolder::get(made().lo() / "page.fodt");
  const std::string ours = ScratchFolder::get(made().lo() / "page.upper.fodt");
  ASSERT_EQ(testing::pageLayout(own), kPage) << own;
  EXPECT_EQ(testing::pageLayout(ours), kPage) << ours;
  for (const std::string& html : {made().html("page"), made().html("page.upper")}) {
    EXPECT_EQ(testing::firstText(html, "title"), kTitle);
    EXPECT_EQ(testing::htmlMeta(html, "author"), kAuthor);
  }
}

// A page converted by Quillora's HTML reader and written as RTF opens in
// LibreOffice with the page's tables, lists and pictures, each cell and
// item with the words LibreOffice's own reading of the page gives it.
TEST_F(OfficeRoundTrip, ConvertedPagesOpenWithTheirTablesAndLists) {
  for (const Case& c : cases()) {
    if (!c.convertHTML) continue;
    SCOPED_TRACE(c.name);
    const std::string html = made().html(c.name + ".page");
    EXPECT_EQ(htmlShape(html), c.shape);
    EXPECT_EQ(htmlTexts(html), htmlTexts(made().html(c.name)));
    for (const std::string& word : c.words) EXPECT_NE(html.find(word), std::string::npos) << word << " in\n" << html;
  }
}

// What pandoc makes of an RTF file: its HTML, counted.
DocumentShape pandocShape(const fs::path& rtf) {
  const fs::path html = fs::path(rtf).replace_extension(".pandoc.html");
  EXPECT_EQ(testing::run({"pandoc", "-f", "rtf", "-t", "html", rtf.string()}, html), 0) << rtf;
  return htmlShape(ScratchFolder::get(html));
}

// pandoc sees as many tables, rows and cells in the upper-cased RTF as in
// LibreOffice's own, and as many as the case table says it sees there.
TEST_F(OfficeRoundTrip, PandocReadsTheUpperCasedTables) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const DocumentShape own = pandocShape(made().lo() / (c.name + ".rtf"));
    const DocumentShape ours = pandocShape(made().lo() / (c.name + ".upper.rtf"));
    EXPECT_EQ((std::vector<int>{own.tables, own.rows, own.cells}),
              (std::vector<int>{c.pandocTables, c.pandocRows, c.pandocCells}))
        << own;
    EXPECT_EQ((std::vector<int>{ours.tables, ours.rows, ours.cells}), (std::vector<int>{own.tables, own.rows, own.cells}))
        << ours;
  }
}

// pandoc reads the tables of the RTF that convert-html writes, as many
// tables, rows and cells as in LibreOffice's RTF of the page (the case
// table's counts); this needs no LibreOffice.
TEST(PandocInterop, ReadsTheTablesOfOurRTF) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  ScratchFolder dir;
  for (const Case& c : cases()) {
    if (!c.convertHTML) continue;
    SCOPED_TRACE(c.name);
    const fs::path rtf = dir.path() / (c.name + ".rtf");
    ASSERT_TRUE(quillora(dir.path(), {"run", "convert-html", "--type", "plain", fixture(c.name).string(), "--out",
                                      rtf.string()}));
    const DocumentShape seen = pandocShape(rtf);
    EXPECT_EQ((std::vector<int>{seen.tables, seen.rows, seen.cells}),
              (std::vector<int>{c.pandocTables, c.pandocRows, c.pandocCells}))
        << seen;
  }
}

}  // namespace
}  // namespace quillora
