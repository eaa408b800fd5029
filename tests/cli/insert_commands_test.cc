// SPDX-License-Identifier: Apache-2.0
// The date, time and folder-listing services through `quillora run`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "quillora/platform/system/date_formatter.h"
#include "quillora/platform/text/utf.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::runQuillora;
using S = DateFormatterStyle;

// The output must be the style pair's text, in the locale the environment
// names, for one of the seconds the run took.
TEST(InsertCommands, DatesInTheUsersLocale) {
  struct Case {
    const char* handler;
    const char* lang;
    // The formatter's own name for the locale that lang selects; the two spellings differ most in
    // the last row, where C pairs with en_US_POSIX.
    const char* icuLocale;
    S date, time;
  };
  const Case cases[] = {
      {"doInsertTimeService", "de_DE.UTF-8", "de_DE", S::None, S::Medium},
      {"doInsertShortDateService", "de_DE.UTF-8", "de_DE", S::Short, S::None},
      {"doInsertLongDateService", "de_DE.UTF-8", "de_DE", S::Full, S::None},
      {"doInsertShortDateTimeService", "en_US.UTF-8", "en_US", S::Short, S::Medium},
      {"doInsertLongDateTimeService", "fr_FR.UTF-8", "fr_FR", S::Full, S::Medium},
      {"insert-short-date", "C", "en_US_POSIX", S::Short, S::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler + std::string(" ") + c.lang);
    // The expected text is formatted in this process, so it needs the same zone as the TZ handed
    // to the run.
    DateFormatter want(c.icuLocale, u"Pacific/Auckland");
    want.setDateStyle(c.date);
    want.setTimeStyle(c.time);
    // Whole seconds, so that the steps below reach the last one. For a run from 0.9 s to 2.1 s the
    // candidates are 0, 1 and 2; starting at 0.9 they would be 0.9 and 1.9, and a date taken in
    // second 2 would match nothing.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    auto r = runQuillora({"run", c.handler}, "the selection is replaced",
                         {std::string("LC_ALL=") + c.lang, "LC_TIME", "LANG", "TZ=Pacific/Auckland"});
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(r.status, 0) << r.err;
    bool matched = false;
    // The whole output is compared, so a leftover of the selection or an added line end fails too.
    for (auto t = before; t <= after && !matched; t += std::chrono::seconds(1))
      matched = r.out == utf8FromUtf16(want.stringFromDate(t));
    EXPECT_TRUE(matched) << r.out;
  }
}

class InsertPathCommand : public ::testing::Test {
 protected:
  // The parent folder must exist already: an ofstream creates none, and its failure would go
  // unnoticed here.
  void file(const fs::path& rel) { std::ofstream(root_ / rel) << "x"; }
  // A status other than 0 is recorded but does not stop the test, and the output is still
  // returned. An expected "" therefore stands for a successful run that inserts nothing.
  std::string run(const std::string& selection, const std::vector<std::string>& env = {}) {
    auto r = runQuillora({"run", "doInsertPathService"}, selection, env);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  testing::ScratchFolder scratch_{"quillora-tree"};
  // Bound to scratch_, so it must stay declared after it: members are initialised in declaration
  // order.
  const fs::path& root_ = scratch_.path();
};

TEST_F(InsertPathCommand, FolderListing) {
  file("a");
  file("b");
  fs::create_directory(root_ / "s");
  file("s/c");
  file(".hidden");
  fs::create_directory(root_ / "empty");
  const std::string r = root_.string();
  struct Case {
    const char* name;
    std::string selection, want;
  };
  // The listing is sorted by name, includes hidden files, leaves out the selected folder itself
  // and has no line end after its last path. The selection is not trimmed: with a line end
  // attached it lists nothing.
  const Case cases[] = {
      {"depth first, folder before its contents", r,
       r + "/.hidden\n" + r + "/a\n" + r + "/b\n" + r + "/empty\n" + r + "/s\n" + r + "/s/c"},
      {"a whole line with its line end", r + "\n", ""},
      {"a file", r + "/a", ""},
      {"an empty folder", r + "/empty", ""},
      {"a missing folder", r + "/missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.selection), c.want);
  }
}

TEST_F(InsertPathCommand, TildeIsTheHomeFolder) {
  fs::create_directory(root_ / "Documents");
  file("Documents/letter");
  // The paths come out with the home folder written out, not with the tilde.
  EXPECT_EQ(run("~/Documents", {"HOME=" + root_.string()}), root_.string() + "/Documents/letter");
}

TEST_F(InsertPathCommand, SymbolicLinksAndCycles) {
  fs::create_directory(root_ / "s");
  file("s/c");
  fs::create_symlink("s", root_ / "link");            // followed under its own path
  fs::create_symlink("gone", root_ / "dangling");     // left out
  fs::create_symlink("..", root_ / "s" / "parent");   // a cycle: listed, not entered again
  fs::create_directories(root_ / "deep" / "er");
  // The target is resolved from deep/er, so it leads back to deep, two levels up.
  fs::create_symlink("../../deep", root_ / "deep" / "er" / "loop");
  const std::string r = root_.string();
  // What stops the descent is a folder that is already open above the link, not one seen before: s
  // is listed in full twice, as link and as s, while parent and loop get a line of their own and
  // nothing beneath.
  EXPECT_EQ(run(r), r + "/deep\n" + r + "/deep/er\n" + r + "/deep/er/loop\n" + r + "/link\n" + r + "/link/c\n" + r +
                        "/link/parent\n" + r + "/s\n" + r + "/s/c\n" + r + "/s/parent");
}

// A suite name of its own, since GoogleTest does not allow TEST and TEST_F to share one.
TEST(InsertPathCommandFailure, NoTextIsTheServicesFailure) {
  auto r = runQuillora({"run", "doInsertPathService", "--type", "rtf"}, "not rtf");
  EXPECT_EQ(r.status, 4);
  // The input's fault is the one named, alone.
  EXPECT_EQ(r.err.rfind("quillora: standard input: the input is not readable RTF", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("Error: Couldn't"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillora
