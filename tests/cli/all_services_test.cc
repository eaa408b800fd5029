// SPDX-License-Identifier: Apache-2.0
// Every handler through `quillora run`: plain input, styled input and an
// empty pasteboard, checking the kind written, the text and the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::Outcome;
using testing::runQuillora;

// What came out on standard output, told from its first bytes.
enum class Kind { Plain, Rtf, Nothing };

Kind kindOf(const Outcome& r) {
  // Empty output is tested first: it would otherwise count as Plain, and the cases that expect
  // nothing written could not be told apart.
  if (r.out.empty()) return Kind::Nothing;
  return r.out.rfind("{\\rtf", 0) == 0 ? Kind::Rtf : Kind::Plain;
}

// One handler's expectations for three runs: plain, styled and empty input. `want` is compared
// exactly; when it is empty, `shape` must be a pattern, because it goes straight into std::regex.
// `styled` gives the kind alone, as the styled text itself is not compared.
struct ServiceCase {
  const char* handler;
  std::string in;       // plain input
  std::string want;     // plain output; empty: checked by `shape`
  const char* shape;    // a pattern the output must match when `want` is empty
  Kind styled;          // what styled input comes back as
  const char* failure;  // the message for an empty pasteboard; nullptr: none
};

// Runs the program with its own configuration folder and a small tree of files. The fixture is
// built anew for each test, so a default written in one does not reach another.
class AllServices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ / "tree" / "sub");
    ASSERT_TRUE(replaceFileAtomically(home_ / "tree" / "a.txt", "a"));
    ASSERT_TRUE(replaceFileAtomically(home_ / "tree" / "sub" / "b.txt", "b"));
    // The messages are compared word for word, so the language is pinned to English and the locale
    // to UTF-8.
    env_ = {"XDG_CONFIG_HOME=" + (home_ / "config").string(), "LANGUAGE=en", "LC_ALL=C.UTF-8"};
  }
  Outcome run(const std::vector<std::string>& args, const std::string& in = {}) { return runQuillora(args, in, env_); }

  testing::ScratchFolder scratch_{"quillora-all"};
  // A reference into `scratch_`, so it has to be declared after it: members are initialised in
  // order of declaration.
  const std::filesystem::path& home_ = scratch_.path();
  std::vector<std::string> env_;
};

// Holds a font table, a bold run, an escaped accented letter, a double space and two paragraphs,
// so that many handlers find something to change.
const char* kRtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 {\\b b\\'e9}  a\\par\n  c\\par\n}";

TEST_F(AllServices, EveryHandlerFromTheCommandLine) {
  const std::string tree = (home_ / "tree").string();
  // Rows follow the order of Quillora::handlers(), as the loop pairs them by index. The tab rows
  // show a default width of four: eight spaces become two tabs, and one tab becomes four spaces.
  // The date and time rows depend on the clock, so they ask for no more than a digit.
  const std::vector<ServiceCase> cases = {
      {"doUpperService", "abc\n", "ABC\n", nullptr, Kind::Rtf, "Error: Couldn't upper case string."},
      {"doLowerService", "ABC", "abc", nullptr, Kind::Rtf, "Error: Couldn't lower case string."},
      {"doCapitalizeWordsService", "hello world", "Hello World", nullptr, Kind::Rtf, "Error: Couldn't capitalize string."},
      {"doCapitalizeSentencesService", "hello. world", "Hello. World", nullptr, Kind::Plain, "Error: Couldn't capitalize string."},
      {"doShiftLeftService", "\tabc\n    def\n", "abc\ndef\n", nullptr, Kind::Plain, "Error: Couldn't shift left string."},
      {"doShiftRightService", "a\nb\n", "\ta\n\tb\n", nullptr, Kind::Plain, "Error: Couldn't shift right string."},
      {"doEntabService", "        x\n", "\t\tx\n", nullptr, Kind::Rtf, "Error: Couldn't de/encode tabs of string."},
      {"doDetabService", "\tx\n", "    x\n", nullptr, Kind::Rtf, "Error: Couldn't de/encode tabs of string."},
      {"doTrimLeftService", "  a  \n", "a  \n", nullptr, Kind::Plain, "Error: Couldn't trim string."},
      {"doTrimRightService", "  a  \n", "  a\n", nullptr, Kind::Plain, "Error: Couldn't trim string."},
      {"doTrimService", "  a  \n", "a\n", nullptr, Kind::Plain, "Error: Couldn't trim string."},
      // Statistics writes nothing, so the selection goes on as it came.
      {"doStatisticsService", "a b\n", "a b\n", nullptr, Kind::Rtf, nullptr},
      {"doSortAscendingService", "b\na\nc\n", "a\nb\nc\n", nullptr, Kind::Plain, "Error: Couldn't sort lines of string."},
      {"doSortDescendingService", "b\na\nc\n", "c\nb\na\n", nullptr, Kind::Plain, "Error: Couldn't sort lines of string."},
      {"doInsertTimeService", "x", "", "[0-9]", Kind::Plain, nullptr},
      {"doInsertShortDateService", "x", "", "[0-9]", Kind::Plain, nullptr},
      {"doInsertLongDateService", "x", "", "[0-9]", Kind::Plain, nullptr},
      {"doInsertShortDateTimeService", "x", "", "[0-9]", Kind::Plain, nullptr},
      {"doInsertLongDateTimeService", "x", "", "[0-9]", Kind::Plain, nullptr},
      {"doInsertPathService", tree, "", "a\\.txt[\\s\\S]*b\\.txt", Kind::Plain, "Error: Couldn't insert contents of path."},
      {"doReformatService", "> a\n> b\n", "", "a b", Kind::Rtf, "Error: Couldn't reformat string."},
      {"doRemoveAttachmentsService", "abc", "abc", nullptr, Kind::Rtf, "Error: Couldn't remove attachments of string."},
      {"doRemoveLinksService", "abc", "abc", nullptr, Kind::Rtf, "Error: Couldn't remove links of string."},
      {"doRemoveMultipleSpacesService", "a   b", "a b", nullptr, Kind::Rtf, "Error: Couldn't remove multiple spaces of string."},
      {"doRemoveMultipleFeedsService", "a\n\n\nb", "a\nb", nullptr, Kind::Rtf, "Error: Couldn't remove multiple feeds of string."},
      {"doRemoveQuotesService", "> a <b>", " a b", nullptr, Kind::Rtf, "Error: Couldn't remove quotes of string."},
      {"doRemoveLineEndingsService", "a\nb\r\nc", "a b c", nullptr, Kind::Plain, "Error: Couldn't convert line endings of string."},
      {"doMacintoshLineEndingsService", "a\nb\r\nc", "a\rb\rc", nullptr, Kind::Plain, "Error: Couldn't convert line endings of string."},
      {"doUnixLineEndingsService", "a\rb\r\nc", "a\nb\nc", nullptr, Kind::Plain, "Error: Couldn't convert line endings of string."},
      {"doWindowsLineEndingsService", "a\nb\rc", "a\r\nb\r\nc", nullptr, Kind::Plain, "Error: Couldn't convert line endings of string."},
      {"doStraightQuotesService", "\xE2\x80\x9C" "a" "\xE2\x80\x9D", "\"a\"", nullptr, Kind::Rtf, "Error: Couldn't convert quotes of string."},
      {"doSmartQuotesService", "\"a\"", "\xE2\x80\x9C" "a" "\xE2\x80\x9D", nullptr, Kind::Rtf, "Error: Couldn't convert quotes of string."},
      {"doRotateService", "Hello", "Uryyb", nullptr, Kind::Plain, "Error: Couldn't rotate string."},
      {"doMac2WindowsService", "\xC3\xA9", "\xC3\x88", nullptr, Kind::Plain, "Error: Couldn't convert encoding of string."},
      {"doWindows2MacService", "\xC3\xA9", "\xC5\xBD", nullptr, Kind::Plain, "Error: Couldn't convert encoding of string."},
  };
  // A handler added without a row here stops the test at once, before the lookup by index.
  ASSERT_EQ(cases.size(), Quillora::handlers().size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ServiceCase& c = cases[i];
    SCOPED_TRACE(c.handler);
    ASSERT_EQ(Quillora::handlers()[i].name, c.handler) << "catalogue order";

    Outcome plain = run({"run", c.handler}, c.in);
    EXPECT_EQ(plain.status, 0) << plain.err;
    // An empty `want` selects the pattern, which may match anywhere in the output.
    if (c.want.empty()) {
      EXPECT_TRUE(std::regex_search(plain.out, std::regex(c.shape))) << plain.out;
    } else {
      EXPECT_EQ(plain.out, c.want);
    }
    // Plain input does not turn into RTF in this catalogue. The library's handlers are not held to
    // this, since two of them build RTF from plain text.
    EXPECT_EQ(kindOf(plain) == Kind::Rtf, false);

    Outcome styled = run({"run", c.handler, "--type", "rtf"}, kRtf);
    EXPECT_EQ(styled.status, 0) << styled.err;
    // The five date and time handlers, which replace the selection with plain text even when it
    // was styled. doInsertPathService shares the prefix but reads its input as a path, so it is
    // left out.
    bool inserts = std::string_view(c.handler).starts_with("doInsert") && std::string_view(c.handler) != "doInsertPathService";
    // For the path handler the styled run checks the exit status and nothing more.
    if (std::string_view(c.handler) != "doInsertPathService") {
      EXPECT_EQ(static_cast<int>(kindOf(styled)), static_cast<int>(inserts ? Kind::Plain : c.styled)) << styled.out;
    }

    // `--type none` stands for a pasteboard without any type, which differs from an empty string
    // of text.
    Outcome empty = run({"run", c.handler, "--type", "none"});
    if (c.failure) {
      EXPECT_EQ(empty.status, 1);
      // The whole of standard error is compared, so an extra warning would fail as well.
      EXPECT_EQ(empty.err, "quillora: " + std::string(c.failure) + "\n");
      EXPECT_EQ(empty.out, "");
    } else {
      EXPECT_EQ(empty.status, 0) << empty.err;
      // The handlers without a failure message split in two: the date and time ones need no input
      // and still write text, while statistics must not produce plain output.
      EXPECT_EQ(kindOf(empty) == Kind::Plain, inserts);
    }
  }
}

// The second catalogue, by handler name and by alias; every one of these
// fails on an empty pasteboard.
TEST_F(AllServices, EveryLibraryHandlerFromTheCommandLine) {
  // Some rows carry a rule in their data. Natural order compares numbers by value, so f10 follows
  // F9. Removing duplicates keeps the first of equal lines: from b, a, b, B the exact form leaves
  // b, a, B, and the one ignoring case leaves b, a. The summary pattern, one sentence and then
  // exactly two more, fixes the default length at three.
  const std::vector<ServiceCase> cases = {
      {"doUnwrapMailService", "one\ntwo\n\nthree\n", "one two\n\nthree", nullptr, Kind::Plain,
       "Error: Couldn't unwrap string."},
      {"doSummarizeService", "Rain fell. Rain fell on the town. The town slept.", "", "^[^.]*\\.( [^.]*\\.){2}$",
       Kind::Plain, "Error: Couldn't summarize string."},
      {"doSortNaturalAscendingService", "f10\nF9\nf9a\n", "F9\nf9a\nf10\n", nullptr, Kind::Plain,
       "Error: Couldn't sort lines of string."},
      {"doSortNaturalDescendingService", "f10\nF9\nf9a\n", "f10\nf9a\nF9\n", nullptr, Kind::Plain,
       "Error: Couldn't sort lines of string."},
      {"doRemoveDuplicateLinesService", "b\na\nb\nB\n", "b\na\nB\n", nullptr, Kind::Plain,
       "Error: Couldn't remove duplicate lines of string."},
      {"doRemoveDuplicateLinesIgnoringCaseService", "b\na\nb\nB\n", "b\na\n", nullptr, Kind::Plain,
       "Error: Couldn't remove duplicate lines of string."},
      {"doRemoveDiacriticsService", "Caf\xC3\xA9 e\xCC\x81", "Cafe e", nullptr, Kind::Rtf,
       "Error: Couldn't remove diacritics of string."},
      {"doTransliterateToAsciiService", "Caf\xC3\xA9 Stra\xC3\x9F" "e", "Cafe Stra e", nullptr, Kind::Plain,
       "Error: Couldn't transliterate string."},
      {"doNormalizeNFCService", "e\xCC\x81", "\xC3\xA9", nullptr, Kind::Rtf, "Error: Couldn't normalize string."},
      {"doNormalizeNFDService", "\xC3\xA9", "e\xCC\x81", nullptr, Kind::Rtf, "Error: Couldn't normalize string."},
      {"doExpandLigaturesService", "\xEF\xAC\x81" "x", "fix", nullptr, Kind::Rtf,
       "Error: Couldn't expand ligatures of string."},
      {"doEncodeBase64Service", "hi\n", "aGkK", nullptr, Kind::Plain, "Error: Couldn't Base64-encode string."},
      {"doDecodeBase64Service", "aGkK\n", "hi\n", nullptr, Kind::Nothing, "Error: Couldn't Base64-decode string."},
      {"doMakeLinksClickableService", "see www.a.example", "", "^\\{\\\\rtf[\\s\\S]*HYPERLINK \"http://www\\.a\\.example\"",
       Kind::Rtf, "Error: Couldn't make links clickable in string."},
      {"doConvertHTMLService", "<p>a <b>bold</b> word</p>", "", "^\\{\\\\rtf[\\s\\S]*\\\\b bold\\\\b0 +word",
       Kind::Rtf, "Error: Couldn't convert HTML string."},
  };
  // The short names users type, in the same order.
  const char* const aliases[] = {"unwrap-mail",
                                 "summarize",
                                 "sort-natural-ascending",
                                 "sort-natural-descending",
                                 "remove-duplicate-lines",
                                 "remove-duplicate-lines-ignoring-case",
                                 "remove-diacritics",
                                 "transliterate-to-ascii",
                                 "normalize-nfc",
                                 "normalize-nfd",
                                 "expand-ligatures",
                                 "encode-base64",
                                 "decode-base64",
                                 "make-links-clickable",
                                 "convert-html"};
  ASSERT_EQ(cases.size(), Quillora::libraryHandlers().size());
  // The aliases are matched to the rows by index, so both lists must grow together.
  ASSERT_EQ(std::size(aliases), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ServiceCase& c = cases[i];
    SCOPED_TRACE(c.handler);
    ASSERT_EQ(Quillora::libraryHandlers()[i].name, c.handler) << "catalogue order";

    // The full handler name and the alias must give the same result.
    for (const std::string& name : {std::string(c.handler), std::string(aliases[i])}) {
      Outcome plain = run({"run", name}, c.in);
      EXPECT_EQ(plain.status, 0) << plain.err;
      if (c.want.empty()) {
        EXPECT_TRUE(std::regex_search(plain.out, std::regex(c.shape))) << plain.out;
      } else {
        EXPECT_EQ(plain.out, c.want);
      }
    }

    // Kind::Nothing: the styled text's characters are nothing the service takes.
    Outcome styled = run({"run", c.handler, "--type", "rtf"}, kRtf);
    // Base64 decoding is the Kind::Nothing row: given the styled text it must exit with 1 and
    // write nothing, where the other rows exit with 0.
    EXPECT_EQ(styled.status, c.styled == Kind::Nothing ? 1 : 0) << styled.err;
    EXPECT_EQ(static_cast<int>(kindOf(styled)), static_cast<int>(c.styled)) << styled.out;

    Outcome empty = run({"run", c.handler, "--type", "none"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "quillora: " + std::string(c.failure) + "\n");
    EXPECT_EQ(empty.out, "");
  }
}

// The second catalogue on input that is empty, large, not UTF-8 or not
// readable RTF: every handler answers with an exit status, and where it
// fails the --out file is left as it was.
TEST_F(AllServices, LibraryHandlersTakeBadInputWithoutHarm) {
  std::string large;
  // Mixes something for many of the handlers: a precomposed and a combining accent, a ligature, a
  // link, HTML tags, Base64-like text, numbers, both kinds of line ending, a quoted line and a
  // blank one.
  const std::string piece =
      "Caf\xC3\xA9 e\xCC\x81 \xEF\xAC\x81 www.a.example <b>bold</b> YQ== file 10, file 9. Rain fell!\r\n> quoted\n\n";
  while (large.size() < (4u << 20)) large += piece;
  // A `status` of -1 accepts success or the service's own failure, as the outcome depends on the
  // handler. A fixed status applies to input refused for every handler, and `errorHas` must then
  // be set because it is searched for. In both invalid UTF-8 inputs "ab" fills offsets 0 and 1, so
  // the error names offset 2. The nested RTF opens 301 groups, past the limit of 256.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    int status;            // -1: 0 or a failure of the service
    const char* errorHas;  // for a fixed status
  } inputs[] = {
      {"empty", "", {}, -1, nullptr},
      {"4 MiB of everything", large, {}, -1, nullptr},
      {"not UTF-8", "ab\xFF\n", {}, 4, "byte offset 2"},
      {"a cut sequence at the end", "ab\xE2\x82", {}, 4, "byte offset 2"},
      {"RTF nested too deep", "{\\rtf1 " + std::string(300, '{') + "x", {}, 4, "nested deeper than 256"},
      {"not RTF, read as RTF", "no rtf", {"--type", "rtf"}, 4, "not readable RTF"},
  };
  const std::filesystem::path in = home_ / "input", out = home_ / "output.txt";
  for (const auto& handler : Quillora::libraryHandlers()) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(handler.name) + ", " + input.what);
      ASSERT_TRUE(replaceFileAtomically(in, input.bytes));
      // Written again before each run, so that a result left by the previous handler cannot pass
      // for an untouched file.
      ASSERT_TRUE(replaceFileAtomically(out, "kept"));
      std::vector<std::string> args = {"run", std::string(handler.name), "--in", in.string(), "--out", out.string()};
      args.insert(args.end(), input.options.begin(), input.options.end());
      const Outcome r = run(args);
      // HTML source is bytes whose encoding the page names: without a name,
      // bytes that are not UTF-8 read as windows-1252, as in browsers.
      const bool htmlReadsBytes = handler.name == "doConvertHTMLService" && input.errorHas &&
                                  std::string_view(input.errorHas) == "byte offset 2";
      if (htmlReadsBytes) {
        EXPECT_EQ(r.status, 0) << r.err;
      } else if (input.status >= 0) {
        EXPECT_EQ(r.status, input.status) << r.err;
        EXPECT_NE(r.err.find(input.errorHas), std::string::npos) << r.err;
      } else {
        // Status 1 counts only together with a service message, so a crash or a usage error does
        // not slip through as an ordinary failure.
        EXPECT_TRUE(r.status == 0 || (r.status == 1 && r.err.starts_with("quillora: Error: Couldn't"))) << r.status << r.err;
      }
      std::ifstream written(out, std::ios::binary);
      const std::string now((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
      // On success the content is not checked, since it differs by handler; the point here is that
      // a failure leaves the old file whole.
      if (r.status != 0) {
        EXPECT_EQ(now, "kept");
      }
      // With --out given, standard output stays empty, also when the run fails.
      EXPECT_EQ(r.out, "");
    }
  }
}

// A page's own <meta> charset decides how its bytes read, also from a file
// or standard input; an encoding given on the command line still wins.
TEST_F(AllServices, ConvertHtmlReadsThePageInItsOwnCharset) {
  std::ifstream page(std::filesystem::path(QUILLORA_TEST_FIXTURES) / "html" / "cyrillic-1251.html", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  // An unreadable fixture gives an empty string, and this stops the test there instead of in a
  // confusing comparison later.
  ASSERT_FALSE(bytes.empty());
  const std::filesystem::path in = home_ / "page.html";
  ASSERT_TRUE(replaceFileAtomically(in, bytes));
  const std::string heading = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBB\xD0\xB8\xD0\xB2\xD1\x8B";  // "Приливы"
  const std::string upper = "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9B\xD0\x98\xD0\x92\xD0\xAB";
  // The three ways in: a file argument, standard input into a chain of two services, and a file
  // with its encoding named on the command line. `want` refers to the strings above, which outlive
  // the array. The runs take place while the array is being filled, and the checks follow.
  const struct {
    Outcome r;
    const std::string& want;
  } cases[] = {
      {run({"run", "convert-html", "--out-type", "plain", in.string()}), heading},
      {run({"run", "convert-html,upper", "--out-type", "plain"}, bytes), upper},
      {run({"run", "convert-html", "--out-type", "plain", "--encoding", "windows-1251", in.string()}), heading},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.r.status, 0) << c.r.err;
    EXPECT_NE(c.r.out.find(c.want), std::string::npos) << c.r.out;
    EXPECT_EQ(c.r.out.find("\xEF\xBF\xBD"), std::string::npos) << c.r.out;  // no U+FFFD
  }
}

// Tables and lists come out as word processors copy them: cells split by
// TAB, a line per row (a nested table's rows on the line of its cell), the
// caption on a line of its own, and each item's marker before a TAB.
TEST_F(AllServices, ConvertHtmlTablesAndLists) {
  // The end tags of cells, rows and items are mostly left out, as HTML allows, so the parser has
  // to supply them.
  const std::string page =
      "<table border=1><caption>Tides</caption>"
      "<thead><tr><th>Day<th>High<th>Low</thead>"
      "<tr><td rowspan=2>Mon<td>05:12<td>11:30"
      "<tr><td colspan=2><table><tr><td>a<td>b</table>"
      "</table>"
      "<ol start=3><li>Pier<li value=7>Board<ul><li>hood</ul><li>Walk</ol>";
  // "Mon" spans two rows but is printed once, and the second row starts directly with its nested
  // cells "a" and "b". The numbering begins at 3, jumps to 7 through `value`, and goes on to 8
  // after the bulleted list nested inside item 7.
  const std::string want =
      "Tides\nDay\tHigh\tLow\nMon\t05:12\t11:30\na\tb\n"
      "3.\tPier\n7.\tBoard\n\xE2\x97\xA6\thood\n8.\tWalk";
  const Outcome plain = run({"run", "convert-html", "--out-type", "plain"}, page);
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Trailing newlines are removed first, so the comparison does not depend on how many end the
  // output.
  std::string got = plain.out;
  while (!got.empty() && got.back() == '\n') got.pop_back();
  EXPECT_EQ(got, want);
  // Styled, and kept through the next service of the chain.
  const Outcome styled = run({"run", "convert-html,upper"}, page);
  EXPECT_EQ(styled.status, 0) << styled.err;
  EXPECT_EQ(kindOf(styled), Kind::Rtf);
  // The capitals show that the second service ran, and the kind checked before shows that it kept
  // the styling.
  EXPECT_NE(styled.out.find("BOARD"), std::string::npos) << styled.out;
}

TEST_F(AllServices, SummaryLengthFromTheDefaults) {
  // Stored by one process and read by the next through the configuration folder that `env_` names.
  ASSERT_EQ(run({"defaults", "write", "SummarySentences", "1"}).status, 0);
  Outcome r = run({"run", "summarize"}, "Rain fell. Rain fell on the town. The town slept.");
  EXPECT_EQ(r.status, 0) << r.err;
  // regex_match has to cover the whole output, so a second sentence after the first full stop
  // would fail.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("[^.]*\\."))) << r.out;
}

// A menu title's parts are split at '/': a translation must have the parts
// of its English key, or the menu shows only what follows its own '/'.
TEST(ServiceDefinitions, EveryTranslatedTitleKeepsItsMenuParts) {
  Bundle bundle(Bundle::defaultRoot());
  // Without any language the loop below would pass without checking anything.
  ASSERT_FALSE(bundle.localizations().empty());
  const std::vector<ServiceDefinition> definitions = bundle.allServiceDefinitions();
  // Strictly more, which shows that the library's definitions are in the list and their titles are
  // checked too.
  ASSERT_GT(definitions.size(), bundle.serviceDefinitions().size());  // the library's too
  for (const std::string& language : bundle.localizations()) {
    SCOPED_TRACE(language);
    for (const ServiceDefinition& d : definitions) {
      // A title without a translation falls back to its key, whose slashes then match by
      // definition.
      const std::u16string title = bundle.localizedStringForKeyInLanguage(d.menuTitle, language).value_or(d.menuTitle);
      // Counting is enough to compare the parts: a key with one slash has two parts, and a
      // translation with none would have a single one.
      EXPECT_EQ(std::count(title.begin(), title.end(), u'/'), std::count(d.menuTitle.begin(), d.menuTitle.end(), u'/'))
          << d.handler << ": " << utf8FromUtf16(title);
    }
  }
}

// The desktop's menu and the provider must agree on every handler and its order.
TEST(ServiceDefinitions, MatchTheHandlerTable) {
  Bundle bundle(Bundle::defaultRoot());
  const auto& definitions = bundle.serviceDefinitions();
  // An assertion and not an expectation, because the loop indexes both lists with the same
  // counter.
  ASSERT_EQ(definitions.size(), Quillora::handlers().size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    SCOPED_TRACE(definitions[i].handler);
    // Comparing position by position catches handlers that swapped places, which comparing the
    // sets of names would miss.
    EXPECT_EQ(definitions[i].handler, Quillora::handlers()[i].name);
    EXPECT_EQ(definitions[i].port, "Quillora");
    EXPECT_FALSE(definitions[i].menuTitle.empty());
  }
}

}  // namespace
}  // namespace quillora
