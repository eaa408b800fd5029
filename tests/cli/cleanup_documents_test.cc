// SPDX-License-Identifier: Apache-2.0
// The cleanup and tab services on real documents through `quillora run`,
// with the results read back by real programs (LibreOffice, pandoc). The
// documents are in tests/fixtures/cleanup (see its README): quoted mail in
// the desktop's own RTF dialect, an RTFD folder with two pictures, and a word
// processor's RTF with an embedded picture and a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quillora/platform/rich/rich_text.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/rtf_test_support.h"
#include "tests/support/real_readers.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::flattened;
using testing::inside;
using testing::installed;
using testing::readBytes;
using testing::runQuillora;
using testing::ScratchFolder;

fs::path fixture(const std::string& name) { return fs::path(QUILLORA_TEST_FIXTURES) / "cleanup" / name; }

constexpr std::string_view kReformattedMail =
    "Re: Ferry times\n"
    "On 3 March, Ada Lind wrote:\n\n"
    "The harbour opens at six, and the first ferry leaves a little later than usual because of the tide.\n\n"
    "Bring the signed forms with you, and the caf\xC3\xA9 stays open.\n\n"
    "Thanks, the timetable is online.";

class CleanupDocuments : public ::testing::Test {
 protected:
  // Runs the service on a document; the result goes to `out` in the work folder.
  fs::path serve(const std::string& handler, const fs::path& in, const std::string& out) {
    const fs::path result = dir_.path() / out;
    testing::Outcome r = runQuillora({"run", handler, "--in", in.string(), "--out", result.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return result;
  }

  // LibreOffice's conversion of `document` into `format`.
  std::string libreOffice(const fs::path& document, const std::string& format, const std::string& extension) {
    const fs::path out = testing::convertWithLibreOffice(dir_.path(), {document}, format);
    return readBytes(out / (document.stem().string() + "." + extension));
  }

  // The paragraphs LibreOffice reads, one per line, without its byte-order
  // mark and final line end. Its text export puts a U+2006 SIX-PER-EM SPACE
  // before each space of a run of spaces; those are dropped.
  std::string libreOfficeText(const fs::path& document) {
    std::string text = libreOffice(document, "txt:Text (encoded):UTF8", "txt");
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    for (std::size_t at; (at = text.find("\xE2\x80\x86")) != std::string::npos;) text.erase(at, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  std::string pandocHtml(const fs::path& document) {
    const fs::path out = dir_.path() / "pandoc.html";
    EXPECT_EQ(testing::run({"pandoc", "-f", "rtf", "-t", "html", document.string()}, out), 0);
    return flattened(readBytes(out));
  }

  static std::optional<AttributedText> readRTF(const fs::path& file) { return initWithRTF(readBytes(file)); }

  ScratchFolder dir_;
};

TEST_F(CleanupDocuments, ReformatsQuotedMailOfTheDesktop) {
  const fs::path out = serve("doReformatService", fixture("desktop-mail.rtf"), "mail.rtf");
  const std::optional<AttributedText> result = readRTF(out);
  ASSERT_TRUE(result);
  EXPECT_EQ(utf8FromUtf16(result->string()), kReformattedMail);
  // The subject keeps its bold face and size, the quote its colour.
  const Font* subject = result->attributesAtIndex(0).get<Font>(NSFontAttributeName);
  ASSERT_NE(subject, nullptr);
  EXPECT_TRUE(fontHasTraits(*subject, NSBoldFontMask));
  EXPECT_EQ(subject->pointSize, 14);
  EXPECT_TRUE(result->attributesAtIndex(result->string().find(u"harbour")).contains(NSForegroundColorAttributeName));

  if (installed("soffice")) {
    EXPECT_EQ(libreOfficeText(out), kReformattedMail);
  }
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  const std::string html = pandocHtml(out);
  EXPECT_NE(html.find("<p>The harbour opens at six, and the first ferry leaves a little later than usual because "
                      "of the tide.</p>"),
            std::string::npos)
      << html;
  EXPECT_TRUE(inside(html, "strong", "Re: Ferry times"));
  EXPECT_TRUE(inside(html, "strong", "signed forms"));
  EXPECT_NE(html.find("<a href=\"https://ferry.example.net/times?day=3\">timetable</a>"), std::string::npos) << html;
}

TEST_F(CleanupDocuments, RemovesTheLinkOfTheDesktopWithItsUnderlineAndColour) {
  const fs::path out = serve("doRemoveLinksService", fixture("desktop-mail.rtf"), "mail.rtf");
  const std::optional<AttributedText> result = readRTF(out);
  ASSERT_TRUE(result);
  const std::optional<AttributedText> before = readRTF(fixture("desktop-mail.rtf"));
  ASSERT_TRUE(before);
  EXPECT_EQ(result->string(), before->string());
  const std::size_t link = result->string().find(u"timetable");
  ASSERT_NE(link, std::u16string::npos);
  for (std::size_t i = link; i < link + 9; ++i) {
    const Attributes& a = result->attributesAtIndex(i);
    EXPECT_FALSE(a.contains(NSLinkAttributeName) || a.contains(NSUnderlineStyleAttributeName) ||
                 a.contains(NSForegroundColorAttributeName))
        << i;
  }
  // The colour of the quote, which is no link, stays.
  EXPECT_TRUE(result->attributesAtIndex(result->string().find(u"harbour")).contains(NSForegroundColorAttributeName));

  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  const std::string html = pandocHtml(out);
  EXPECT_EQ(html.find("<a "), std::string::npos) << html;
  EXPECT_EQ(html.find("<u>"), std::string::npos) << html;
  EXPECT_NE(html.find("Thanks, the timetable is online."), std::string::npos) << html;
}

TEST_F(CleanupDocuments, RemovesTheWordProcessorsPicture) {
  const fs::path in = fixture("wordprocessor-bulletin.rtf");
  const fs::path out = serve("doRemoveAttachmentsService", in, "bulletin.rtf");
  // No attachment is left, so the result is RTF, not RTFD.
  EXPECT_TRUE(readBytes(out).starts_with("{\\rtf"));
  const std::optional<AttributedText> result = readRTF(out);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->containsAttachments());
  EXPECT_EQ(result->string().find(u'\uFFFC'), std::u16string::npos);

  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ASSERT_NE(libreOffice(in, "html", "html").find("<img"), std::string::npos);  // the reader sees the picture
  const std::string html = flattened(libreOffice(out, "html", "html"));
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(html.find("The new buoy marks the channel entrance."), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"https://harbour.example.org/tides?season=spring\""), std::string::npos) << html;
}

// A styled result with a picture goes to an .rtf file, and to standard
// output, as RTF with the picture inside: it once went out as Quillora's own
// RTFD container, which no word processor opens.
TEST_F(CleanupDocuments, StyledResultWithAPictureIsRTFForOtherPrograms) {
  const fs::path in = fixture("wordprocessor-bulletin.rtf");
  const fs::path out = serve("doUpperService", in, "out.rtf");
  const std::string rtf = readBytes(out);
  ASSERT_TRUE(rtf.starts_with("{\\rtf1")) << rtf.substr(0, 16);
  EXPECT_NE(rtf.find("\\pngblip\\picw6\\pich6\\picwgoal120\\pichgoal120"), std::string::npos);  // 90 twips at 133 %
  const std::optional<AttributedText> result = readRTF(out);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->containsAttachments());

  testing::Outcome toStdout = runQuillora({"run", "upper", in.string()});
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, rtf);
  // The container only when asked for.
  testing::Outcome data = runQuillora({"run", "upper", in.string(), "--out-type", "rtfd-data"});
  EXPECT_TRUE(data.out.starts_with("QRTFD")) << data.out.substr(0, 16);

  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string html = flattened(libreOffice(out, "html", "html"));
  EXPECT_NE(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(html.find("THE NEW BUOY MARKS THE CHANNEL ENTRANCE."), std::string::npos) << html;
}

// A file that is no picture goes into the RTF too, as word processors embed
// one: readers show its name in its place, and Quillora reads it back.
TEST_F(CleanupDocuments, OtherAttachmentsAreKeptInRTF) {
  const fs::path folder = dir_.path() / "memo.rtfd";
  fs::create_directory(folder);
  std::ofstream(folder / "TXT.rtf") << "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 see {{\\NeXTGraphic notes.txt}\\'ac} here}";
  std::ofstream(folder / "notes.txt") << "some notes";
  const fs::path out = serve("doUpperService", folder, "memo.rtf");
  EXPECT_TRUE(readBytes(out).starts_with("{\\rtf1"));
  const fs::path back = serve("doLowerService", out, "back.rtfd");
  EXPECT_EQ(readBytes(back / "notes.txt"), "some notes");

  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  EXPECT_NE(flattened(libreOffice(out, "html", "html")).find("notes.txt"), std::string::npos);
  EXPECT_EQ(libreOfficeText(out), "SEE notes.txt HERE");
}

TEST_F(CleanupDocuments, RemovesTheWordProcessorsLink) {
  const fs::path in = fixture("wordprocessor-bulletin.rtf");
  // The picture stays, so the result is RTFD: a folder with its TXT.rtf.
  const fs::path out = serve("doRemoveLinksService", in, "bulletin.rtfd");
  ASSERT_TRUE(fs::is_directory(out));
  const std::optional<AttributedText> result = readRTF(out / "TXT.rtf");
  const std::optional<AttributedText> before = readRTF(in);
  ASSERT_TRUE(result && before);
  EXPECT_EQ(result->string(), before->string());
  const std::size_t link = result->string().find(u"harbour office page");
  ASSERT_NE(link, std::u16string::npos);
  EXPECT_TRUE(before->attributesAtIndex(link).contains(NSLinkAttributeName));
  EXPECT_FALSE(result->attributesAtIndex(link).contains(NSLinkAttributeName));
  EXPECT_FALSE(result->attributesAtIndex(link).contains(NSForegroundColorAttributeName));

  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string html = flattened(libreOffice(out / "TXT.rtf", "html", "html"));
  EXPECT_EQ(html.find("href=\"https://harbour"), std::string::npos) << html;
  EXPECT_NE(html.find("The tide tables for the spring are on the harbour office page now."), std::string::npos)
      << html;
}

TEST_F(CleanupDocuments, RemovingTheAttachmentsOfAnRTFDGivesRTF) {
  const fs::path out = serve("doRemoveAttachmentsService", fixture("desktop-postcard.rtfd"), "postcard.rtf");
  ASSERT_TRUE(fs::is_regular_file(out));
  EXPECT_TRUE(readBytes(out).starts_with("{\\rtf"));
  constexpr std::string_view kText = "The buoy  marks the channel, and  the second one the quay.\nGreetings from the harbour.";
  const std::optional<AttributedText> result = readRTF(out);
  ASSERT_TRUE(result);
  EXPECT_EQ(utf8FromUtf16(result->string()), kText);

  if (installed("soffice")) {
    EXPECT_EQ(libreOfficeText(out), kText);
  }
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  EXPECT_TRUE(inside(pandocHtml(out), "strong", "Greetings"));
}

TEST(TabCommands, TheWidthComesFromTheUserDefaults) {
  ScratchFolder home;
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + home.path().string()};
  ASSERT_EQ(runQuillora({"defaults", "write", "TabulatorWidth", "8"}, "", env).status, 0);
  struct Case {
    const char* handler;
    std::string in, want;
  } cases[] = {
      {"detab", "a\tb\n\tc", "a       b\n        c"},
      {"entab", "a       b\n        c", "a\tb\n\tc"},
      {"shift-left", "\t\tx\n          y", "\tx\n  y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    testing::Outcome r = runQuillora({"run", c.handler}, c.in, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

}  // namespace
}  // namespace quillora
