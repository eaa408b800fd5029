// SPDX-License-Identifier: Apache-2.0
// `quillora run` as users of coreutils and sed expect it: files as operands,
// "-" and "--", -i, chains, per-call tab width, --encoding, --json, help for
// every command and one table of exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/services/quillora.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/strict_json.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runQuillora;

// Runs the quillora program with arguments and standard input, then checks its exit status, both
// outputs and the files it touched. Tests write their input into a scratch folder with put, hand
// its path to run and read files back with get. Settings live in the same folder through env_, so
// what one call stores the next call of that test can see. The checks in German go straight to
// runQuillora with an environment of their own. Larger groups are tables of cases, looped over
// with a trace that names the failing one.
class RunConventions : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args, const std::string& in = {}) { return runQuillora(args, in, env_); }
  fs::path put(const std::string& name, std::string_view s) { return scratch_.put(name, s); }
  static std::string get(const fs::path& p) { return testing::ScratchFolder::get(p); }

  // Members are initialised in the order they are declared: dir_ refers to the path scratch_
  // holds, and env_ is built from dir_, so neither may move up.
  testing::ScratchFolder scratch_{"quillora-conventions"};
  const fs::path& dir_ = scratch_.path();
  // Settings are read from and written to the scratch folder, not the user's own, and the messages
  // compared below are asked for in English.
  std::vector<std::string> env_{"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "LANGUAGE=en", "LC_ALL=C.UTF-8"};
};

TEST_F(RunConventions, FilesAsOperandsInOrderLikeCat) {
  const std::string a = put("a.txt", "one\n").string(), b = put("b.txt", "two\n").string();
  put("-x", "dash\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string in, want;
  } cases[] = {
      {"two files", {"run", "upper", a, b}, "", "ONE\nTWO\n"},
      {"options after the files", {"run", a, "upper"}, "", ""},  // the first operand is the service
      {"- is standard input", {"run", "upper", a, "-", b}, "in\n", "ONE\nIN\nTWO\n"},
      {"--in and --out -", {"run", "upper", "--in", a, "--out", "-"}, "", "ONE\n"},
      {"-- ends the options", {"run", "upper", "--", (dir_ / "-x").string()}, "", "DASH\n"},
      {"--in=FILE", {"run", "--in=" + a, "upper"}, "", "ONE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run(c.args, c.in);
    // An empty want marks a case that must be refused with status 2; the others need status 0 and
    // the exact output.
    if (c.want.empty()) {
      EXPECT_EQ(r.status, 2) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, c.want);
    }
  }
  // A missing file is reported, and the others still go through.
  Outcome r = run({"run", "upper", a, (dir_ / "missing").string(), b});
  // Both good files are converted although the one between them cannot be read; the failure shows
  // only in the status and on standard error.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "ONE\nTWO\n");
  EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
}

TEST_F(RunConventions, BadUsageIsRefusedBeforeAnythingRuns) {
  // Both texts are in lower case, so an upper that ran and wrote to either file would show in the
  // last two checks: x would have become X.
  const std::string a = put("a.txt", "x").string(), b = put("b.txt", "y").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"--in twice", {"run", "upper", "--in", a, "--in", b}, "--in given more than once"},
      {"--out twice", {"run", "upper", "--out", a, "--out", b}, "--out given more than once"},
      {"--out with two inputs", {"run", "upper", a, b, "--out", "c"}, "use -i"},
      {"-i on standard input", {"run", "upper", "-i"}, "-i needs the FILEs"},
      {"-i with -", {"run", "upper", "-i", "-"}, "cannot rewrite standard input"},
      {"-i with --out", {"run", "upper", "-i", a, "--out", b}, "exclude each other"},
      {"statistics in mid-chain", {"run", "statistics,upper", a}, "may only come last"},
      {"--json without statistics", {"run", "upper", "--json", a}, "--json prints the counts"},
      {"tab width out of range", {"run", "detab", "--tab-width", "1", a}, "from 2 to 99"},
      {"tab width not a number", {"run", "detab", "--tab-width=4x", a}, "from 2 to 99"},
      {"unknown encoding", {"run", "upper", "--encoding", "klingon", a}, "unknown encoding 'klingon'"},
      {"unknown output type", {"run", "upper", "--out-type", "pdf", a}, "rtfd-data"},
      {"a value for a flag", {"run", "upper", "--strict=yes", a}, "'--strict' takes no value"},
      {"an ambiguous abbreviation", {"run", "upper", "--ou", a}, "'--ou' is ambiguous: --out, --out-type"},
      {"a missing value", {"run", "upper", a, "--out"}, "'--out' needs a value"},
      {"no service", {"run"}, "missing SERVICE"},
      {"an empty name in a chain", {"run", "upper,,trim", a}, "empty service name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try 'quillora run --help'"), std::string::npos) << r.err;
  }
  EXPECT_EQ(get(a), "x");
  EXPECT_EQ(get(b), "y");
}

// Suggestions come for aliases and handler names alike, letter case aside, and in a chain for the
// unknown link alone. A name near nothing gets a pointer to the list, and a service given as the
// command is pointed to run.
TEST_F(RunConventions, MistypedNamesGetASuggestion) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"run", "uper"}, "did you mean 'upper'?"},
      {{"run", "doUperService"}, "did you mean 'doUpperService'?"},
      {{"run", "TRIM-LEFT"}, "did you mean 'trim-left'?"},
      {{"run", "upper,trimm"}, "unknown service 'trimm'; did you mean 'trim'?"},
      {{"run", "zzzzzzzz"}, "unknown service 'zzzzzzzz' (see 'quillora list')"},
      {{"upper"}, "did you mean 'quillora run upper'?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(RunConventions, InPlaceRewritesEachFile) {
  const fs::path a = put("a.txt", "  alpha  \n"), b = put("b.txt", "beta\t\n");
  Outcome r = run({"run", "trim,upper", "--in-place", a.string(), b.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(get(a), "ALPHA\n");
  EXPECT_EQ(get(b), "BETA\n");
  // Without a value --in-place leaves no backup; the value given after = below is the suffix of
  // one.
  EXPECT_FALSE(fs::exists(dir_ / "a.txt~"));
  r = run({"run", "lower", "--in-place=~", a.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get(a), "alpha\n");
  // The backup holds what this call found, the ALPHA of the first rewrite, not the text the test
  // began with.
  EXPECT_EQ(get(dir_ / "a.txt~"), "ALPHA\n");
  // A styled file stays styled, in its own form.
  const fs::path rtf = put("s.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 {\\b bold} plain}");
  r = run({"run", "upper", "-i", rtf.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(get(rtf).starts_with("{\\rtf1")) << get(rtf);
  EXPECT_NE(get(rtf).find("BOLD"), std::string::npos);
}

TEST_F(RunConventions, ChainKeepsStylesBetweenServices) {
  // Upper gives "  A  B   C  ", trim makes it "A  B   C", and the last service leaves one space in
  // each gap.
  Outcome r = run({"run", "upper,trim,remove-multiple-spaces"}, "  a  b   c  \n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A B C\n");
  // Styles survive a chain of kind-keeping services.
  r = run({"run", "upper,remove-multiple-spaces"}, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 {\\b bold}   plain}");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\\rtf1")) << r.out;
  EXPECT_NE(r.out.find("\\b BOLD"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" PLAIN"), std::string::npos) << r.out;
  // Three spaces before plain went in; that they are gone shows the second service worked on the
  // styled text as well.
  EXPECT_EQ(r.out.find("   PLAIN"), std::string::npos) << r.out;
  // A failing link ends the chain with its message; the rest do not run.
  r = run({"run", "upper,trim", "--type", "none"});
  EXPECT_EQ(r.status, 1);
  // The whole of standard error is compared, so a message from trim after the one from upper would
  // fail the test.
  EXPECT_EQ(r.err, "quillora: Error: Couldn't upper case string.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(RunConventions, TabWidthForOneCallLeavesTheStoredDefault) {
  Outcome stored = run({"defaults", "write", "TabulatorWidth", "8"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  // Kept to compare the stored file byte for byte after the call that brings its own width.
  const std::string before = get(dir_ / "config" / "quillora" / "defaults");
  Outcome r = run({"run", "detab", "--tab-width", "3"}, "\tx\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "   x\n");
  EXPECT_EQ(get(dir_ / "config" / "quillora" / "defaults"), before);
  // Without the option the stored width is back: the tab at the start of the line becomes 8
  // spaces, where the call above made 3.
  r = run({"run", "detab"}, "\tx\n");
  EXPECT_EQ(r.out, "        x\n");
}

TEST_F(RunConventions, EncodingInAndOut) {
  // E9 and C9 are the small and capital e with acute in Latin-1, one byte each, so the result must
  // leave in the encoding it came in and not in UTF-8.
  const std::string latin1 = "caf\xE9\n";
  Outcome r = run({"run", "upper", "--encoding", "latin1"}, latin1);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CAF\xC9\n");
  // Unchanged, the bytes go on exactly as they came.
  r = run({"run", "windows2mac", "--encoding", "latin1"}, "\xC5 x");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\xC5 x");
  // A result the encoding cannot hold is refused, nothing written.
  const fs::path out = put("out.txt", "before");
  r = run({"run", "smart-quotes", "--encoding", "latin1", "--out", out.string()}, "\"q\"");
  // The opening curly quote, U+201C, has no place in Latin-1. The result has to be encoded before
  // the file named by --out is replaced, or its old text would be lost.
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("U+201C"), std::string::npos) << r.err;
  EXPECT_EQ(get(out), "before");
  // Input that is not valid in the encoding names the place.
  r = run({"run", "upper", "--encoding", "utf-8"}, "ok\xC3");
  // C3 opens a two-byte sequence and nothing follows it. The offset counts from 0: o is 0, k is 1,
  // the lone byte is 2.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("byte offset 2"), std::string::npos) << r.err;
}

TEST_F(RunConventions, StatisticsAsJson) {
  Outcome r = run({"run", "statistics", "--json"}, "one two\nthree\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The words have 3 + 3 + 5 = 11 letters; spaces are the blank and the two line ends, 3; together
  // 14.
  EXPECT_EQ(r.out, "{\"characters\": 11, \"spaces\": 3, \"total\": 14, \"words\": 3, \"lines\": 2}\n");
  EXPECT_EQ(r.err, "") << "no alert";
  const std::string a = put("a \"q\".txt", "x").string();
  r = run({"run", "upper,statistics", "--json", a});
  ASSERT_EQ(r.status, 0) << r.err;
  // With a file as input the object opens with its path, a key the call on standard input did not
  // have. The quotes in the name come back with a backslash before them.
  EXPECT_EQ(r.out, "{\"file\": \"" + (dir_ / "a \\\"q\\\".txt").string() +
                       "\", \"characters\": 1, \"spaces\": 0, \"total\": 1, \"words\": 1, \"lines\": 1}\n");
}

// A file name may hold any bytes; the JSON stays valid UTF-8 and the exact
// name comes back from "path_bytes".
TEST_F(RunConventions, StatisticsAsJsonIsValidForAnyFileName) {
  // The first name and the one with control characters are valid UTF-8. The others hold a lone E9,
  // a sequence cut after two of its three bytes, FF FE, which UTF-8 never uses, and the encoded
  // surrogate U+D800.
  const char* const names[] = {"plain \xC3\xA9.txt", "latin1 \xE9.txt", "cut \xE2\x82.txt", "ctl \x01\x1B[31m.txt",
                               "\xFF\xFE", "surrogate \xED\xA0\x80.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = put(name, "x y").string();
    const Outcome r = run({"run", "statistics", "--json", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::strictJsonProblem(r.out), std::nullopt) << r.out;
    // This goes by the first word of the name, so another valid name in the list needs its prefix
    // added here.
    const bool utf8 = std::string_view(name).starts_with("plain") || std::string_view(name).starts_with("ctl");
    const std::size_t at = r.out.find("\"path_bytes\": \"");
    // The key path_bytes may appear just when the name is not valid UTF-8, so its absence must
    // equal utf8.
    ASSERT_EQ(at == std::string::npos, utf8) << r.out;
    if (!utf8) {
      const std::u16string digits = *encodedBase64Data(path);
      // 15 is the length of the key, colon, space and opening quote searched for above. One
      // character more than the digits is taken, so that the closing quote shows nothing follows
      // them.
      EXPECT_EQ(r.out.substr(at + 15, digits.size() + 1), std::string(digits.begin(), digits.end()) + "\"") << r.out;
      // EF BF BD is U+FFFD, which stands in the readable path for what could not be decoded.
      EXPECT_NE(r.out.find("\xEF\xBF\xBD"), std::string::npos) << r.out;
    }
  }
}

// A file name is outside text too: the messages that name it escape what a
// terminal would act on, and stay one line.
TEST_F(RunConventions, MessagesEscapeControlCharactersInNames) {
  const std::string missing = (dir_ / "\x1B]0;title\x07\n\xC2\x9B\xFF").string();
  const Outcome r = run({"run", "upper", missing});
  EXPECT_EQ(r.status, 4);
  // The byte that is no UTF-8 is U+FFFD by then: the message was made in UTF-16.
  EXPECT_NE(r.err.find("\\x1b]0;title\\x07\\x0a\\xc2\\x9b\xEF\xBF\xBD"), std::string::npos) << r.err;
  // The line end inside the name is shown as \x0a, so the one left is the end of the message.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
}

TEST_F(RunConventions, EveryCommandHasItsOwnHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {{"--help"}, "Usage: quillora [COMMAND]"},
      {{"-h"}, "Usage: quillora [COMMAND]"},
      {{"run", "--help"}, "Usage: quillora run SERVICE"},
      {{"run", "upper", "-h", "x"}, "Usage: quillora run SERVICE"},
      {{"list", "--help"}, "Usage: quillora list"},
      {{"menu", "--help"}, "Usage: quillora menu"},
      {{"defaults", "--help"}, "Usage: quillora defaults"},
      {{"install-desktop", "--help"}, "Usage: quillora install-desktop"},
      {{"uninstall-desktop", "-h"}, "Usage: quillora uninstall-desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // With position 0 rfind can match at the start alone, which makes this a test for a prefix.
    EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << r.out;
  }
  Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("quillora (Quillora) ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (C) "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("\nLicense: "), std::string::npos) << version.out;
}

TEST_F(RunConventions, TitlesHelpAndErrorsSpeakTheUsersLanguage) {
  // These calls go past run, whose env_ asks for English.
  const std::vector<std::string> german{"LANG=de_DE.UTF-8", "LANGUAGE=de", "LC_ALL"};
  Outcome list = runQuillora({"list"}, "", german);
  // The literal is broken after \x9F because b is a hex digit and would be read into the escape.
  EXPECT_NE(list.out.find("  upper                   Gro\xC3\x9F" "buchstaben"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Setzt jeden Buchstaben in Gro\xC3\x9F" "buchstaben."), std::string::npos) << list.out;
  Outcome help = runQuillora({"run", "--help"}, "", german);
  EXPECT_EQ(help.out.rfind("Aufruf: quillora run DIENST", 0), 0u) << help.out;
  Outcome error = runQuillora({"run", "uper"}, "", german);
  EXPECT_NE(error.err.find("unbekannter Dienst \xE2\x80\x9Euper\xE2\x80\x9C; meinten Sie"), std::string::npos) << error.err;
  // The handlers' own messages stay as the services word them.
  Outcome failed = runQuillora({"run", "upper", "--type", "none"}, "", german);
  EXPECT_EQ(failed.err, "quillora: Error: Couldn't upper case string.\n");
}

TEST_F(RunConventions, ListAsJsonAndNames) {
  Outcome r = run({"list", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::strictJsonProblem(r.out), std::nullopt);
  EXPECT_EQ(r.out.rfind("[\n  {\"handler\": \"doUpperService\", \"alias\": \"upper\", \"title\": \"Upper Case\", "
                        "\"description\": \"Turns every letter into upper case.\", \"group\": \"Case\", "
                        "\"keepsStyles\": true, \"catalogue\": \"services\"},\n", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("{\"handler\": \"doTrimService\", \"alias\": \"trim\", \"title\": \"Trim Both Sides\", "
                       "\"description\": \"Removes the blanks at both ends of every line. Tables become lines of "
                       "TAB-separated cells.\", \"group\": \"Trimming\", "
                       "\"keepsStyles\": false, \"catalogue\": \"services\"}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"handler\": \"doRemoveDiacriticsService\", \"alias\": \"remove-diacritics\", "
                       "\"title\": \"Remove Diacritics\", "
                       "\"description\": \"Takes accents and other marks off the letters, keeping styles.\", "
                       "\"group\": \"Characters\", \"keepsStyles\": true, \"catalogue\": \"library\"}"),
            std::string::npos)
      << r.out;
  const auto all = static_cast<std::ptrdiff_t>(Quillora::allHandlers().size());
  // One object stands for one handler, so opening braces count handlers as long as no title or
  // description holds one. The cast above matches the signed result of std::count.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), all);
  Outcome names = run({"list", "--names"});
  EXPECT_EQ(names.out.rfind("doUpperService\nupper\ndoLowerService\nlower\n", 0), 0u) << names.out;
  // A handler takes two lines, its own name and then its alias, hence twice the count.
  EXPECT_EQ(std::count(names.out.begin(), names.out.end(), '\n'), 2 * all);
  EXPECT_NE(names.out.find("\ndoWindows2MacService\nwindows2mac\ndoUnwrapMailService\nunwrap-mail\n"), std::string::npos);
}

// The second catalogue follows the 35 under its own heading, in the user's
// language, and its longer names keep the columns of the 35 as they were.
TEST_F(RunConventions, ListShowsTheSecondCatalogueUnderItsHeading) {
  Outcome r = run({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The spaces between the columns are part of the search, so a changed column width would fail
  // here.
  const std::size_t last35 = r.out.find("  windows2mac             Encoding: Windows to Mac      Re-reads");
  const std::size_t heading = r.out.find("\n\nMore services, built on the text library\n"
                                         "========================================\n\nMail and Summaries\n"
                                         "  unwrap-mail ");
  ASSERT_NE(last35, std::string::npos) << r.out;
  ASSERT_NE(heading, std::string::npos) << r.out;
  EXPECT_LT(last35, heading);
  std::size_t services = 0;
  // From the heading on, a line indented by two spaces is a service; headings and group names
  // stand at the margin. Searching on from at + 1 keeps the same line from being found twice.
  for (std::size_t at = heading; (at = r.out.find("\n  ", at + 1)) != std::string::npos;) ++services;
  EXPECT_EQ(services, Quillora::libraryHandlers().size());
  const std::vector<std::string> german{"LANG=de_DE.UTF-8", "LANGUAGE=de", "LC_ALL"};
  Outcome de = runQuillora({"list"}, "", german);
  EXPECT_NE(de.out.find("\n\nWeitere Dienste, auf der Textbibliothek aufgebaut\n====="), std::string::npos) << de.out;
}

}  // namespace
}  // namespace quillora
