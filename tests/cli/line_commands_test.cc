// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/cli/run_quillora.h"

namespace quillora {
namespace {

using testing::runQuillora;

// The environment of a run that asks for one language and collation.
std::vector<std::string> locale(const std::string& name) { return {"LANGUAGE=", "LC_ALL=" + name}; }

TEST(RunCommand, LineServicesFromStandardInput) {
  // A CR LF pair counts as one line end: removal turns it into a single space, and the Windows
  // conversion does not double it. Trimming works on each line, not just on the ends of the text.
  // Sorting moves the lines' contents while the line ends keep their places, so "b\r\na\n" becomes
  // "a\r\nb\n", and a final line end adds no empty line to the sort.
  struct Case {
    const char* handler;
    std::string in, want;
  } cases[] = {
      {"doUnixLineEndingsService", "a\r\nb\rc", "a\nb\nc"},
      {"doWindowsLineEndingsService", "a\nb\r\nc", "a\r\nb\r\nc"},
      {"doMacintoshLineEndingsService", "a\n\nb", "a\r\rb"},
      {"doRemoveLineEndingsService", "a\r\nb\n", "a b "},
      {"unix-line-endings", "\xEF\xBB\xBF" "ab", "\nab"},  // a leading BOM is a line end
      {"doTrimLeftService", " \ta \n  b", "a \nb"},
      {"doTrimRightService", " a \t\r\nb ", " a\r\nb"},
      {"doTrimService", " a \n\tb\t", "a\nb"},
      {"trim", "  \n", "\n"},
      {"doSortAscendingService", "Cherry\nbanana\nApple", "Apple\nbanana\nCherry"},
      {"doSortDescendingService", "a\nc\nb\n", "c\nb\na\n"},
      {"sort-ascending", "b\r\na\n", "a\r\nb\n"},
      {"doUnixLineEndingsService", "", ""},
  };
  for (const Case& c : cases) {
    // The input is part of the trace because some handlers appear in more than one row.
    SCOPED_TRACE(std::string(c.handler) + " " + c.in);
    // Even in this locale the sort is not by code point, which would put Cherry before banana.
    auto r = runQuillora({"run", c.handler}, c.in, locale("C.UTF-8"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

TEST(RunCommand, LineServicesTurnRichTextIntoPlainText) {
  // The first space after \f0 ends the control word and the second is text, so the characters are
  // " pear tree  \napple\n". Each \par gives a line end.
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0  pear {\\b tree}  \\par apple\\par}";
  struct Case {
    const char* handler;
    std::string want;
  } cases[] = {
      {"doTrimService", "pear tree\napple\n"},
      {"doSortDescendingService", "apple\n pear tree  \n"},
      {"doWindowsLineEndingsService", " pear tree  \r\napple\r\n"},
  };
  // Descending order puts apple first because the other line still begins with its space, which
  // sorts before letters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // No --type is given: the input is taken as RTF all the same.
    auto r = runQuillora({"run", c.handler}, rtf, locale("C.UTF-8"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

// Every service of the family on the edge-case texts, once as plain text and
// once as RTF: the styled selection must give what its characters give.
TEST(RunCommand, StyledSelectionsGiveWhatTheirCharactersGive) {
  const char* handlers[] = {"doRemoveLineEndingsService", "doMacintoshLineEndingsService",
                            "doUnixLineEndingsService",   "doWindowsLineEndingsService",
                            "doTrimLeftService",          "doTrimRightService",
                            "doTrimService",              "doSortAscendingService",
                            "doSortDescendingService"};
  // Fifteen texts with nine handlers, each run twice, start the program 270 times; a new row adds
  // 18 runs.
  const std::u16string_view texts[] = {
      u"a\r\nb\rc",         u"a\nb",           u"a\n\nb",          u"a\r\nb\n",        u"\uFEFFab",
      u"b\r\na\n",          u"Cherry\nbanana\nApple", u" \ta \n  b",   u" a \t\r\nb ",      u"  \t\n",
      u"\u00A0a\u00A0\n",   u"a \u0003b",      u"\n",              u"x\u2028y\u2029z\f!", u"",
  };
  for (std::u16string_view chars : texts) {
    // One font over the whole length, so the text is styled without any change of style inside it.
    const AttributedText styled{std::u16string(chars), {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}}};
    const std::optional<Data> rtf = RTFFromRange(styled, {0, styled.length()});
    // Fatal, like the check on back below, because both optionals are dereferenced afterwards.
    ASSERT_TRUE(rtf);
    const std::optional<AttributedText> back = initWithRTF(*rtf);
    ASSERT_TRUE(back);
    for (const char* handler : handlers) {
      SCOPED_TRACE(std::string(handler) + " " + utf8FromUtf16(chars));
      auto rich = runQuillora({"run", handler, "--type", "rtf"}, *rtf, locale("C.UTF-8"));
      // The plain run gets the characters read back from the RTF, not chars itself. Whatever
      // writing and reading RTF does to a character then reaches both runs alike, and a difference
      // can only come from how the service treats the two types.
      auto plain = runQuillora({"run", handler}, utf8FromUtf16(back->string()), locale("C.UTF-8"));
      EXPECT_EQ(rich.status, 0) << rich.err;
      EXPECT_EQ(rich.out, plain.out);
    }
  }
}

TEST(RunCommand, SortingFollowsTheUsersCollation) {
  // Swedish puts o-umlaut after z; German files it with o.
  const std::string in = "\xC3\xB6l\nzebra\nora\n";
  auto sv = runQuillora({"run", "sort-ascending"}, in, locale("sv_SE.UTF-8"));
  EXPECT_EQ(sv.out, "ora\nzebra\n\xC3\xB6l\n");
  // Filed with o, the umlaut word is decided by its second letter: l comes before r, so it
  // precedes ora.
  auto de = runQuillora({"run", "sort-ascending"}, in, locale("de_DE.UTF-8"));
  EXPECT_EQ(de.out, "\xC3\xB6l\nora\nzebra\n");
}

TEST(RunCommand, StatisticsAlertWithLocalisedLabels) {
  auto en = runQuillora({"run", "statistics"}, "one two", locale("C"));
  EXPECT_EQ(en.status, 0);
  EXPECT_EQ(en.out, "one two");  // statistics writes nothing: the selection goes on
  // The alert goes to standard error, apart from the text on standard output. Characters leaves
  // spaces out: 6 and 1 make the total of 7.
  EXPECT_NE(en.err.find("Statistics\n\nCharacters:6\nSpaces:1\nTotal:7\n\nWords:2\nLines:1\n"), std::string::npos)
      << en.err;
  auto de = runQuillora({"run", "statistics"}, "a b\n", locale("de_DE.UTF-8"));
  EXPECT_EQ(de.status, 0);
  EXPECT_NE(de.err.find("Statistik"), std::string::npos) << de.err;
  // Of "a b\n" only the two letters count as characters, neither the space nor the line end.
  EXPECT_NE(de.err.find("Zeichen:2\n"), std::string::npos) << de.err;
  // The final line end does not open a second line.
  EXPECT_NE(de.err.find("Zeilen:1\n"), std::string::npos) << de.err;
}

TEST(RunCommand, LineServicesReportUnreadableSelections) {
  struct Case {
    const char* handler;
    // The service's own failure text, which must not appear: the loop checks that only the reading
    // error is reported.
    std::string message;
  } cases[] = {
      {"doTrimService", "Error: Couldn't trim string."},
      {"doSortDescendingService", "Error: Couldn't sort lines of string."},
      {"doMacintoshLineEndingsService", "Error: Couldn't convert line endings of string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    auto r = runQuillora({"run", c.handler, "--type", "rtf"}, "not rtf at all");
    EXPECT_EQ(r.status, 4);
    // Nothing is passed through on failure, so unreadable input never reaches standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find(c.message), std::string::npos) << r.err;
    // rfind with position 0 matches only at the start, so no other message may come before this
    // one.
    EXPECT_EQ(r.err.rfind("quillora: standard input: the input is not readable RTF", 0), 0u) << r.err;
  }
  // Statistics has no message of its own: it shows nothing, and the reason
  // the input could not be read is the command's.
  auto r = runQuillora({"run", "statistics", "--type", "rtf"}, "not rtf at all");
  EXPECT_EQ(r.status, 4);
  // The alert's heading stands for the whole alert: without it, no counts were shown for input
  // that could not be read.
  EXPECT_EQ(r.err.find("Statistics"), std::string::npos);
  EXPECT_NE(r.err.find("not readable RTF"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillora
