// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/text/utf.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::runQuillora;

// Runs the quillora command through runQuillora and checks what comes back: exit status, standard
// output and standard error. The first tests feed text or RTF to the run subcommand on standard
// input or through files and compare the changed text, styles, tables and lists. One table of bad
// calls pins the statuses and diagnostics. The rest cover a start with no arguments, the help,
// version and list output, and defaults kept between runs in a shared scratch folder.
TEST(RunCommand, CaseServicesFromStandardInput) {
  struct Case {
    const char* handler;
    std::string in, want;
  };
  // The sharp s becomes two letters, so output can be longer than input; its literal is split
  // because the hex escape would otherwise swallow the following e. The Greek row expects the
  // final form of sigma at the word's end. In the 3.5 row the first letter after the point, the i
  // of "is", is expected as a capital. A leading byte order mark must come through unchanged.
  const Case cases[] = {
      {"doUpperService", "hello wORLD\n", "HELLO WORLD\n"},
      {"upper", "stra\xC3\x9F" "e", "STRASSE"},
      {"doLowerService", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {"doCapitalizeWordsService", "hello world", "Hello World"},
      {"doCapitalizeSentencesService", "THIS IS LOUD! OK?", "This is loud! Ok?"},
      {"doCapitalizeSentencesService", "version 3.5 is out", "Version 3.5 Is out"},
      {"doUpperService", "\xEF\xBB\xBFkeep the mark", "\xEF\xBB\xBFKEEP THE MARK"},
      {"doUpperService", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + c.in);
    auto r = runQuillora({"run", c.handler}, c.in);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

// No --type is given here, so the RTF has to be recognised from its own first characters.
TEST(RunCommand, StyledInputComesBackStyled) {
  auto r = runQuillora({"run", "doUpperService"}, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs28 plain {\\b bold}}");
  ASSERT_EQ(r.status, 0) << r.err;
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(r.out.rfind("{\\rtf1", 0), 0u);
  // Letters of the text change while control words must not: an upper-cased \b would no longer be
  // the bold switch.
  EXPECT_NE(r.out.find("PLAIN"), std::string::npos);
  EXPECT_NE(r.out.find("\\b"), std::string::npos);
}

// A table comes back a table: its rows, cells and their looks, the text upper-cased.
TEST(RunCommand, StyledTableComesBackATable) {
  // The first row merges two cells sideways and fills the first with colour 1. The second and
  // third rows merge their right-hand cells downwards. A merged-away cell still has its own empty
  // \cell, so each row keeps two cell ends.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red255\\green0\\blue0;}\\f0 "
      "\\trowd\\clmgf\\clcbpat1\\cellx2000\\clmrg\\cellx4000\\pard\\intbl wide\\cell\\cell\\row"
      "\\trowd\\cellx2000\\clvmgf\\cellx4000\\pard\\intbl left\\cell tall\\cell\\row"
      "\\trowd\\cellx2000\\clvmrg\\cellx4000\\pard\\intbl below\\cell\\cell\\row\\pard after\\par}";
  auto r = runQuillora({"run", "upper", "--type", "rtf"}, rtf);
  ASSERT_EQ(r.status, 0) << r.err;
  // These fragments pin the exact order the writer uses: colour before merge flag, then the cell
  // edge. The filled cell's colour is also expected on the cell merged into it, though the input
  // sets it once. Later rows go straight from \cellx4000 to their text, without repeating
  // \pard\intbl.
  for (const char* want : {"\\trowd\\clcbpat1\\clmgf\\cellx2000\\clcbpat1\\clmrg\\cellx4000\\pard\\intbl WIDE\\cell\\cell\\row",
                           "\\trowd\\cellx2000\\clvmgf\\cellx4000 LEFT\\cell TALL\\cell\\row",
                           "\\trowd\\cellx2000\\clvmrg\\cellx4000 BELOW\\cell\\cell\\row\\pard AFTER"}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
  }
}

TEST(RunCommand, BadUsageAndInputWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string in;
    int status;
    // A fragment that must occur somewhere in standard error, not the whole message.
    std::string errHas;
  };
  // Status 2 stands for a faulty command line, 4 for input that cannot be opened or read. In the
  // nesting row the prefix takes 7 bytes and its brace is level 1, so level 257 is the 256th added
  // brace, at offset 7 + 255 = 262. The container row passes the length 10 explicitly because its
  // last byte is a NUL, which would otherwise end the string.
  const Case cases[] = {
      {"unknown handler", {"run", "doNothingService"}, "x", 2, "unknown service"},
      {"invalid UTF-8 names the offset and --encoding", {"run", "upper"}, "ab\xFF", 4, "byte offset 2); name its encoding with --encoding"},
      {"unreadable file", {"run", "upper", "--in", "/nonexistent/file"}, "", 4, "cannot open /nonexistent/file"},
      {"unreadable RTF says why", {"run", "upper", "--type", "rtf"}, "no rtf", 4,
       "quillora: standard input: the input is not readable RTF: does not begin with"},
      {"RTF nested too deep", {"run", "upper"}, "{\\rtf1 " + std::string(300, '{') + "x", 4, "groups nested deeper than 256 (byte offset 262)"},
      {"corrupt RTFD container", {"run", "upper"}, std::string("QRTFD\r\n\x1a\x01\x00", 10), 4, "not a readable RTFD container: header cut short"},
      {"unknown option", {"run", "upper", "--bogus"}, "", 2, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runQuillora(c.args, c.in);
    EXPECT_EQ(r.status, c.status);
    // A failed run must leave standard output empty, so a pipeline receives no partial result.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    // Every diagnostic line names the program; the hint to the help is coreutils' own.
    std::istringstream lines(r.err);
    // A blank line fails as well, since it has neither prefix.
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.starts_with("quillora: ") || line.starts_with("Try 'quillora")) << line;
  }
}

TEST(RunCommand, InAndOutFiles) {
  const testing::ScratchFolder dir("quillora-run");
  const std::string in = dir / "in.txt", out = dir / "out.txt";
  FILE* f = fopen(in.c_str(), "w");
  fputs("file text", f);
  // Closing flushes the buffered text to disk; the command would otherwise find an empty file.
  fclose(f);
  auto r = runQuillora({"run", "upper", "--in", in, "--out", out});
  ASSERT_EQ(r.status, 0) << r.err;
  f = fopen(out.c_str(), "r");
  // Zero-filled, and larger than the single expected line, so one fgets call takes in the whole
  // result.
  char buf[64] = {};
  ASSERT_TRUE(fgets(buf, sizeof buf, f));
  fclose(f);
  EXPECT_STREQ(buf, "FILE TEXT");
}

// Neither arguments nor input are given; the alert's text is looked for on standard error, and the
// run must end by itself with status 0.
TEST(Provider, StartedDirectlyShowsTheLaunchAlertAndQuits) {
  auto r = runQuillora({}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Quillora"), std::string::npos);
  EXPECT_NE(r.err.find("(default)"), std::string::npos);
}

TEST(Cli, HelpVersionList) {
  auto help = runQuillora({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: quillora"), std::string::npos);
  auto version = runQuillora({"--version"});
  // Only the prefix up to the space is compared, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("quillora (Quillora) ", 0), 0u) << version.out;
  auto list = runQuillora({"list"});
  // The trailing space keeps a longer name that merely begins with "upper" from matching.
  EXPECT_NE(list.out.find("upper "), std::string::npos);
}

TEST(Cli, DefaultsReadAndWrite) {
  const testing::ScratchFolder home("quillora-defaults");
  // Every run below gets this same configuration folder, which is how a value written by one
  // process reaches the next, and the user's own settings stay out of the test.
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + home.path().string()};
  EXPECT_EQ(runQuillora({"defaults", "write", "TabulatorWidth", "8"}, "", env).status, 0);
  auto r = runQuillora({"defaults", "read", "TabulatorWidth"}, "", env);
  EXPECT_EQ(r.out, "8\n");
  // Every launch reads, clamps and writes the width back.
  EXPECT_EQ(runQuillora({"defaults", "write", "TabulatorWidth", "500"}, "", env).status, 0);
  // The upper-cased text is of no interest here; this run is made for its launch, which brings 500
  // down to 99.
  EXPECT_EQ(runQuillora({"run", "upper"}, "x", env).status, 0);
  EXPECT_EQ(runQuillora({"defaults", "read", "TabulatorWidth"}, "", env).out, "99\n");
}

// A service changes the characters of a list's items, markers included,
// and keeps the lists: their kinds, levels and which items share one.
TEST(RunCommand, StyledListsStayLists) {
  // List 5 has two levels, lettered and bulleted, and both items reach it through \ls1, differing
  // in \ilvl. Each item also carries its marker as literal \listtext.
  const std::string in =
      "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\*\\listtable{\\list{\\listlevel\\levelnfc4{\\leveltext\\'02\\'00.;}}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid5}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}\n"
      "{\\listtext a.\\tab}\\ls1\\ilvl0 first\\par\n"
      "{\\listtext\\u8226\\'95\\tab}\\ls1\\ilvl1 inner\\par\n"
      "\\pard after}";
  auto r = runQuillora({"run", "upper", "--type", "rtf"}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  // Reading the output back with readRTF checks the list structure itself, independent of how the
  // writer spells it.
  std::optional<AttributedText> out = readRTF(r.out);
  ASSERT_TRUE(out) << r.out;
  // Markers and their tabs are part of the string, so "a." becomes "A." while the bullet has no
  // case to change.
  EXPECT_EQ(out->string(), u"A.\tFIRST\n\u2022\tINNER\nAFTER");
  // Gives the lists around the word's first character, outermost first, each as marker format, "#"
  // and identity.
  auto listsAt = [&](std::u16string_view word) {
    const auto* style = out->attributesAtIndex(out->string().find(word), nullptr)
                            .get<ParagraphStyle>(NSParagraphStyleAttributeName);
    std::vector<std::u16string> formats;
    // Text without a paragraph style yields an empty result, the same as a style without lists.
    if (style)
      for (const TextList& l : style->textLists) formats.push_back(l.markerFormat + u"#" + utf16FromUtf8(std::to_string(l.identity)));
    return formats;
  };
  EXPECT_EQ(listsAt(u"FIRST"), (std::vector<std::u16string>{u"{lower-alpha}.#1"}));
  // Both entries carry identity 1, the one FIRST has, so the inner item is a deeper level of the
  // same list. The source's id 5 is not kept as the identity.
  EXPECT_EQ(listsAt(u"INNER"), (std::vector<std::u16string>{u"{lower-alpha}.#1", u"{disc}#1"}));
  EXPECT_TRUE(listsAt(u"AFTER").empty());
  // The upper-cased marker is still the fallback word processors draw again.
  EXPECT_NE(r.out.find("{\\listtext A.\\tab}"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quillora
