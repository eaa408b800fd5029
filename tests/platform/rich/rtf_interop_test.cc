// SPDX-License-Identifier: Apache-2.0
// RTF that Quillora writes, read by real programs: LibreOffice, pandoc and
// unrtf. Each test skips when its program is not installed (scripts/setup
// installs them all).
//
// What each reader is asked for is what it can do: pandoc splits surrogate
// pairs and ignores font sizes in its HTML; unrtf writes Latin-1, shows '?'
// for other characters and prints a link's target instead of its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/text/text_attributes.h"
#include "tests/support/rtf_test_support.h"
#include "tests/support/real_readers.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::convertWithLibreOffice;
using testing::readBytes;
using testing::rtfFixture;
using testing::styled;
using testing::flattened;
using testing::inside;
using testing::installed;
using testing::run;
using testing::ScratchFolder;
using testing::with;

Attributes font(double size, bool bold = false, bool italic = false) {
  return with({{std::string(NSFontAttributeName), Font{u"Helvetica", size, bold, italic}}});
}

// The document every reader is given.
AttributedText document() {
  return styled({{u"Tide Table\n", font(18, true)},
                 {u"Normal words, "},
                 {u"heavy words", font(12, true)},
                 {u", "},
                 {u"leaning words", font(12, false, true)},
                 {u" and "},
                 {u"tiny words", font(8)},
                 {u", a "},
                 {u"tide link", with({{std::string(NSLinkAttributeName), Link{u"https://example.org/tides?port=3"}}})},
                 {u" here.\nCafé, Жук, 日本, \U0001F600 end."}});
}

constexpr std::string_view kDocumentText =
    "Tide Table\nNormal words, heavy words, leaning words and tiny words, a tide link here.\n"
    "Café, Жук, 日本, 😀 end.";

class RTFInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    AttributedText t = document();
    rtf_ = dir_.path() / "doc.rtf";
    ASSERT_TRUE(replaceFileAtomically(rtf_, *RTFFromRange(t, {0, t.length()})));
  }

  // LibreOffice converts into `format`.
  std::string libreOffice(const std::string& format, const std::string& extension) {
    return readBytes(convertWithLibreOffice(dir_.path(), {rtf_}, format) / ("doc." + extension));
  }

  std::string output(const std::vector<std::string>& args) {
    fs::path out = dir_.path() / "out";
    EXPECT_EQ(run(args, out), 0) << args[0];
    return readBytes(out);
  }

  ScratchFolder dir_;
  fs::path rtf_;
};

TEST_F(RTFInterop, LibreOfficeReadsTheText) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::string text = libreOffice("txt:Text (encoded):UTF8", "txt");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  EXPECT_EQ(text, kDocumentText);
}

TEST_F(RTFInterop, LibreOfficeSeesBoldItalicSizesAndLink) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::string html = flattened(libreOffice("html", "html"));
  EXPECT_TRUE(inside(html, "b", "Tide Table"));
  EXPECT_TRUE(inside(html, "b", "heavy words"));
  EXPECT_TRUE(inside(html, "i", "leaning words"));
  EXPECT_FALSE(inside(html, "b", "Normal words,"));
  EXPECT_FALSE(inside(html, "i", "heavy words"));
  EXPECT_TRUE(std::regex_search(html, std::regex("font-size: 18pt\"[^<]*>(<[^>]*>)*Tide Table"))) << html;
  EXPECT_TRUE(std::regex_search(html, std::regex("font-size: 8pt\"[^<]*>(<[^>]*>)*tiny words"))) << html;
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("Жук"), std::string::npos);
  EXPECT_NE(html.find("😀"), std::string::npos);
}

TEST_F(RTFInterop, PandocSeesBoldItalicAndLink) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  std::string html = flattened(output({"pandoc", "-f", "rtf", "-t", "html", rtf_.string()}));
  EXPECT_TRUE(inside(html, "strong", "heavy words"));
  EXPECT_TRUE(inside(html, "em", "leaning words"));
  EXPECT_FALSE(inside(html, "strong", "leaning words"));
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
  // Everything but the emoji, whose surrogate halves pandoc reads one by one.
  EXPECT_NE(html.find("Café, Жук, 日本, "), std::string::npos) << html;
  EXPECT_NE(html.find(" end."), std::string::npos) << html;
}

TEST_F(RTFInterop, UnrtfSeesTheText) {
  if (!installed("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  std::string text = output({"unrtf", "--text", rtf_.string()});
  EXPECT_NE(text.find("Tide Table\nNormal words, heavy words, leaning words and tiny words, a "), std::string::npos)
      << text;
  EXPECT_NE(text.find(" here.\nCaf\xE9, "), std::string::npos) << text;  // Latin-1
}

// The RTF document inside an RTFD stays readable by the same programs; the
// attachment shows there as its name and character, as in the desktop's own.
TEST_F(RTFInterop, RTFDDocumentStaysReadable) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  AttributedText t = document();
  t.append(u"\uFFFC", with({{std::string(NSAttachmentAttributeName),
                             Attachment{"square.png", std::make_shared<const std::string>(
                                                          readBytes(rtfFixture("square.png")))}}}));
  fs::path folder = dir_.path() / "doc.rtfd";
  ASSERT_EQ(writeRTFDFolder(*RTFDFromRange(t, {0, t.length()}), folder), std::nullopt);
  EXPECT_EQ(readBytes(folder / "square.png"), readBytes(rtfFixture("square.png")));
  std::string html = flattened(output({"pandoc", "-f", "rtf", "-t", "html", (folder / "TXT.rtf").string()}));
  EXPECT_TRUE(inside(html, "strong", "heavy words"));
  EXPECT_TRUE(inside(html, "em", "leaning words"));
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
}

// LibreOffice's own footnote, endnote and comment, read, upper-cased run by
// run (as a case service does, every character keeping its attributes) and
// written: LibreOffice and pandoc see the notes again, as notes, with the
// new text.
class RTFNotesInterop : public ::testing::Test {
 protected:
  void SetUp() override { rtf_ = upperCased("libreoffice-notes.rtf"); }

  // The fixture read, upper-cased and written into the test's folder.
  fs::path upperCased(const std::string& fixture) {
    std::optional<AttributedText> t = readRTF(readBytes(rtfFixture(fixture)));
    EXPECT_TRUE(t) << fixture;
    if (!t) return {};
    for (std::size_t r = 0; r < t->runCount(); ++r) {
      const Range range = t->run(r).range;
      std::u16string part = t->string().substr(range.location, range.length);
      for (char16_t& u : part)
        if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
      t->replaceCharactersInRange(range, part);
    }
    fs::path rtf = dir_.path() / fixture;
    EXPECT_TRUE(replaceFileAtomically(rtf, writeRTF(*t, {0, t->length()}))) << rtf;
    return rtf;
  }

  std::string libreOfficeHTML(const fs::path& rtf) {
    const fs::path out = convertWithLibreOffice(dir_.path(), {rtf}, "html");
    return flattened(readBytes(out / (rtf.stem().string() + ".html")));
  }

  ScratchFolder dir_;
  fs::path rtf_;
};

TEST_F(RTFNotesInterop, LibreOfficeSeesTheNotes) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string html = libreOfficeHTML(rtf_);
  EXPECT_TRUE(std::regex_search(html, std::regex("ALPHA BRAVO<a class=\"sdfootnoteanc\"[^>]*><sup>1</sup></a> ECHO")))
      << html;
  // Each note's text in the note's own block at the end.
  for (const auto& [block, text] : {std::pair<std::string, std::string>{"<div id=\"sdfootnote1\">", "CHARLIE DELTA FOOTNOTE."},
                                    {"<div id=\"sdendnote1\">", "INDIA JULIET ENDNOTE."}}) {
    const std::size_t at = html.find(block);
    ASSERT_NE(at, std::string::npos) << block << html;
    EXPECT_NE(html.find(text, at), std::string::npos) << text << html;
  }
  EXPECT_NE(html.find("ROMEO SIERRA COMMENT."), std::string::npos) << html;  // a comment, shown as one
  EXPECT_NE(html.find("LIMA MIKE NOVEMBER BOX."), std::string::npos) << html;
  EXPECT_EQ(html.find("CHARLIE DELTA FOOTNOTE. ECHO"), std::string::npos) << html;  // not in the body
}

// The header, the text box, the shape's picture and the nested cells, once each.
TEST_F(RTFNotesInterop, LibreOfficeSeesHeaderShapesAndNestedCellsOnce) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string html = libreOfficeHTML(upperCased("shapes-and-nesting.rtf"));
  const std::size_t header = html.find("<div title=\"header\">");
  ASSERT_NE(header, std::string::npos) << html;
  EXPECT_EQ(html.find("RUNNING HEAD"), html.find("RUNNING HEAD", header)) << html;
  for (const std::string word : {"BOXED WORDS", "CURVED TITLE", "INNER ONE", "INNER TWO"}) {
    const std::size_t at = html.find(word);
    EXPECT_NE(at, std::string::npos) << word << html;
    EXPECT_EQ(html.find(word, at + 1), std::string::npos) << word << html;
  }
  EXPECT_TRUE(std::regex_search(html, std::regex("<img [^>]*width=\"6\" height=\"6\""))) << html;
}

TEST_F(RTFNotesInterop, PandocSeesTheNotes) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  fs::path out = dir_.path() / "out.html";
  ASSERT_EQ(run({"pandoc", "-f", "rtf", "-t", "html", rtf_.string()}, out), 0);
  const std::string html = flattened(readBytes(out));
  EXPECT_TRUE(std::regex_search(html, std::regex("ALPHA BRAVO<a href=\"#fn1\"[^>]*><sup>1</sup></a> ECHO"))) << html;
  EXPECT_TRUE(std::regex_search(html, std::regex("<li id=\"fn1\"[^>]*><p>CHARLIE DELTA FOOTNOTE\\."))) << html;
  EXPECT_TRUE(std::regex_search(html, std::regex("<li id=\"fn2\"[^>]*><p>INDIA JULIET ENDNOTE\\."))) << html;
}

}  // namespace
}  // namespace quillora
