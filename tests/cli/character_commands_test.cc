// SPDX-License-Identifier: Apache-2.0
// Quote, rotation and encoding services through `quillora run`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/styled_pieces.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::runQuillora;

// A bundle with no catalogues: every key stands for itself. One for the
// process, removed when it ends.
std::string untranslatedBundle() {
  // The folder is made on the first call and shared by the tests that follow, while the put below
  // runs on each call and writes the same content again.
  static const testing::ScratchFolder dir("quillora-bare-bundle");
  dir.put("Info", "CFBundleName = Quillora\n");
  return dir.path().string();
}

TEST(CharacterCommands, PlainSelections) {
  // With no translation to choose other marks, the smart quotes come out as the untranslated pair:
  // low opening, high closing.
  const std::vector<std::string> bare{"QUILLORA_RESOURCES=" + untranslatedBundle()};
  // LC_ALL and LANGUAGE outrank LANG when a message language is chosen, so a value inherited from
  // the caller could decide the quotes; here they are listed as names without a value.
  const std::vector<std::string> german{"LANG=de_DE.UTF-8", "LC_ALL", "LANGUAGE"};
  const std::vector<std::string> english{"LANG=en_US.UTF-8", "LC_ALL", "LANGUAGE"};
  struct Case {
    const char* handler;
    std::string in, want;
    // The default lets rows that do not depend on language leave the environment out.
    std::vector<std::string> env = {};
  };
  const Case cases[] = {
      {"doStraightQuotesService", "\u201CHi\u201D", "\"Hi\""},
      {"doStraightQuotesService", "\u00ABx\u00BB \u2018x\u2019 \u00B4`", "\"x\" 'x' ''"},
      {"doStraightQuotesService", "\u201A\u2039\u203A", "\u201A\u2039\u203A"},
      {"doSmartQuotesService", "\"a\" \"b\"", "\u201Ea\u201D \u201Eb\u201D", bare},
      {"doSmartQuotesService", "it's", "it\u2019s", bare},
      {"doSmartQuotesService", "\"a\" \"b\" \"c", "\u201Ea\u201D \u201Eb\u201D \u201Ec", bare},
      {"doSmartQuotesService", "\"one\n\"two", "\u201Eone\n\u201Dtwo", bare},
      {"doSmartQuotesService", "\u201Calready\u201D", "\u201Calready\u201D", bare},
      {"doSmartQuotesService", "\"ja\"", "\u201Eja\u201C", german},
      {"doSmartQuotesService", "\"yes\"", "\u201Cyes\u201D", english},
      {"doRotateService", "Hello", "Uryyb"},
      {"rotate", "z Z 0-9 .,! \u00E9\u00C5", "m M 0-9 .,! \u00E9\u00C5"},
      {"doMac2WindowsService", "\u00E9", "\u00C8"},
      {"doWindows2MacService", "\u00E9", "\u017D"},
      {"doMac2WindowsService", "ASCII stays\r\n", "ASCII stays\r\n"},
      {"doWindows2MacService", "ASCII stays\r\n", "ASCII stays\r\n"},
      {"doMac2WindowsService", "\u4E00", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + c.in);
    auto r = runQuillora({"run", c.handler}, c.in, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

// The input mixes double quotes, single quotes, an apostrophe and a line break, so the straight
// service has to undo every mark the smart one puts in, the low opening quote included.
TEST(CharacterCommands, SmartThenStraightGivesTheTextBack) {
  const std::vector<std::string> bare{"QUILLORA_RESOURCES=" + untranslatedBundle()};
  const std::string in = "\"quoted\" and 'single' it's\n\"next\"";
  auto smart = runQuillora({"run", "doSmartQuotesService"}, in, bare);
  // Stops here on failure, because the next run takes this output as its input.
  ASSERT_EQ(smart.status, 0) << smart.err;
  auto straight = runQuillora({"run", "doStraightQuotesService"}, smart.out, bare);
  EXPECT_EQ(straight.out, in);
  // Rotation moves letters by 13 of 26 places, so a second pass restores them.
  auto twice = runQuillora({"run", "rotate"}, runQuillora({"run", "rotate"}, in).out);
  EXPECT_EQ(twice.out, in);
}

TEST(CharacterCommands, StyledSelections) {
  using testing::bold;
  using testing::pieces;
  using testing::red;
  const std::vector<std::string> bare{"QUILLORA_RESOURCES=" + untranslatedBundle()};
  struct Case {
    const char* handler;
    AttributedText in;
    std::u16string want;
    // True where the service answers with RTF, false where styled input comes back as plain text.
    bool styled;
  };
  // Quotes and word carry different attributes, so a replacement that took its style from the
  // neighbouring word would show.
  const Case cases[] = {
      {"doStraightQuotesService", pieces({{u"\u201C", bold()}, {u"Hi", red()}, {u"\u201D", bold()}}), u"\"Hi\"", true},
      {"doSmartQuotesService", pieces({{u"\"", bold()}, {u"Hi", red()}, {u"\"", bold()}}), u"\u201EHi\u201D", true},
      {"doRotateService", pieces({{u"Hello", bold()}}), u"Uryyb", false},
      {"doMac2WindowsService", pieces({{u"\u00E9", bold()}}), u"\u00C8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // The range covers the whole text, and the RTF goes in without --type.
    auto r = runQuillora({"run", c.handler}, *RTFFromRange(c.in, {0, c.in.length()}), bare);
    ASSERT_EQ(r.status, 0) << r.err;
    // Plain results are compared as raw UTF-8 bytes; there are no attributes left to look at.
    if (!c.styled) {
      EXPECT_EQ(r.out, utf8FromUtf16(c.want));
      continue;
    }
    auto out = initWithRTF(r.out);
    ASSERT_TRUE(out) << r.out;
    EXPECT_EQ(out->string(), c.want);
    // Each replaced quote is bold like the quote it replaced; the word stays red.
    const Font* first = out->attributesAtIndex(0).get<Font>(NSFontAttributeName);
    // The result has four characters, quote, H, i, quote, so index 3 is the closing one.
    const Font* last = out->attributesAtIndex(3).get<Font>(NSFontAttributeName);
    // Both pointers must be set before the checks below dereference them.
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(fontHasTraits(*first, NSBoldFontMask));
    EXPECT_TRUE(fontHasTraits(*last, NSBoldFontMask));
    // Tests that the word has a colour at all, not which one.
    EXPECT_TRUE(out->attributesAtIndex(1).contains(NSForegroundColorAttributeName));
  }
}

TEST(CharacterCommands, EmptyAndMissingSelections) {
  struct Case {
    const char* handler;
    // The service's own complaint, which must not appear: it is searched for to prove its absence.
    const char* message;
  };
  // An empty text and a missing one differ: the first succeeds and writes an empty result, the
  // second fails with status 4 before any result exists.
  const Case cases[] = {
      {"doStraightQuotesService", "Error: Couldn't convert quotes of string."},
      {"doSmartQuotesService", "Error: Couldn't convert quotes of string."},
      {"doRotateService", "Error: Couldn't rotate string."},
      {"doMac2WindowsService", "Error: Couldn't convert encoding of string."},
      {"doWindows2MacService", "Error: Couldn't convert encoding of string."},
  };
  const testing::ScratchFolder dir("quillora-empty");
  const std::string out = dir / "out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // Clears the file left by the previous row; otherwise the existence check could pass on old
    // output.
    fs::remove(out);
    auto empty = runQuillora({"run", c.handler, "--out", out}, "");
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(fs::exists(out)) << "an empty text is written back";
    EXPECT_EQ(fs::file_size(out), 0u);

    // Unreadable RTF and nothing else: no text on the pasteboard.
    auto none = runQuillora({"run", c.handler, "--type", "rtf"}, "not rtf");
    EXPECT_EQ(none.status, 4);
    // Nothing may be printed in place of the unreadable input, not even the original bytes.
    EXPECT_EQ(none.out, "");
    // The input's fault alone, not the service's message before it.
    EXPECT_EQ(none.err.rfind("quillora: standard input: the input is not readable RTF", 0), 0u) << none.err;
    EXPECT_EQ(none.err.find(c.message), std::string::npos) << none.err;
  }
}

// The character is byte 81 in Mac Roman, and Windows-1252 assigns nothing to that byte, so no
// converted text comes about. The run still counts as a success, with no message.
TEST(CharacterCommands, BytesWindows1252LacksWriteNothingAndSayNothing) {
  const testing::ScratchFolder dir("quillora-w2m");
  const std::string out = dir / "out.txt";
  fs::remove(out);
  auto r = runQuillora({"run", "doWindows2MacService", "--out", out}, "\u00C5");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // A missing file, as opposed to an empty one, shows that the service left its result unset.
  EXPECT_FALSE(fs::exists(out)) << "nothing was written";
}

}  // namespace
}  // namespace quillora
