// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/finder_comments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/desktop/run_loop.h"
#include "quillora/platform/system/file_metadata.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using std::chrono::milliseconds;
using testing::ScratchFolder;

// Tests comments and colour labels on files, written at once or deferred in batches, and the
// lookup of single resource values by key. Deferred writes gather in tables reached through free
// functions, outside the fixture; a batch runs once the LocalDesktop's clock has passed its delay,
// or when flushDeferredCalls is called. The fixture moves that clock by hand, so the batch times
// can be checked to the millisecond without waiting. The tables outlive a single test, and so each
// test has to end with them empty.
LocalDesktop::Options quiet() {
  LocalDesktop::Options o;
  o.systemLog = false;
  return o;
}

// Deferred writes run on the simulated clock of a LocalDesktop.
class FinderCommentsTest : public ::testing::Test {
 protected:
  // The flush comes first because some tests may end with writes pending; left in the shared
  // tables, they would run during a later test, against files that are gone.
  void TearDown() override {
    flushDeferredCalls();
    EXPECT_EQ(fileComments().count(), 0u);
    EXPECT_EQ(containerComments().count(), 0u);
    EXPECT_EQ(finderLabels().count(), 0u);
  }
  // Moves the simulated clock on by ms and runs what falls due on the way; the timing tests depend
  // on no real time passing.
  void runFor(milliseconds ms) { desktop.runUntilDate(desktop.now() + ms); }
  // Makes a one-byte file in the scratch folder and returns its path in the form the functions
  // under test take.
  std::u16string file(const std::string& name) {
    dir.file(name, "x");
    return dir.u16(name);
  }
  // Counts the paths that have a comment by now, which tells how many batches have run.
  std::size_t commented(const std::vector<std::u16string>& paths) {
    return static_cast<std::size_t>(std::count_if(paths.begin(), paths.end(),
                                                  [](auto& p) { return finderComment(p).has_value(); }));
  }

  // Members are destroyed in reverse order, so the desktop goes before the folder that its
  // deferred writes refer to.
  ScratchFolder dir;
  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quiet()};
};

TEST_F(FinderCommentsTest, AtOnce) {
  const std::u16string f = file("f");
  EXPECT_EQ(finderComment(f), std::nullopt);
  ASSERT_TRUE(setFinderComment(u"now", f));
  EXPECT_EQ(finderComment(f, false), u"now");
  // An absent comment removes the one that is there.
  ASSERT_TRUE(setFinderComment(std::nullopt, f));
  EXPECT_EQ(finderComment(f), std::nullopt);
  EXPECT_FALSE(setFinderComment(u"x", dir.u16("missing")));
  EXPECT_FALSE(setFinderComment(u"x", u""));
  EXPECT_EQ(finderComment(u""), std::nullopt);
}

TEST_F(FinderCommentsTest, ThirtyDeferredCommentsInBatchesOf25And5) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < 30; ++i) {
    paths.push_back(file("f" + std::to_string(i)));
    // The comments differ from file to file, cA, cB and so on, so that a comment written to the
    // wrong path would show.
    ASSERT_TRUE(setFinderComment(u"c" + std::u16string(1, char16_t(u'A' + i)), paths.back(), true));
    // The 30 calls take 300 ms on the clock, longer than the 200 ms delay, and still nothing is
    // written, because each call starts the delay afresh.
    runFor(milliseconds(10));  // each call withdraws the batch and schedules it anew
  }
  EXPECT_EQ(commented(paths), 0u);
  // The clock already stands 10 ms after the last call: 10 + 189 = 199 ms, one short of the delay.
  // The 2 ms below bring it to 201 and the first 25 appear.
  runFor(milliseconds(189));  // 0.2 s after the last call, not yet
  EXPECT_EQ(commented(paths), 0u);
  runFor(milliseconds(2));
  EXPECT_EQ(commented(paths), 25u);
  EXPECT_EQ(finderComment(paths[0]), u"cA");  // the table's order: the first 25 first
  EXPECT_EQ(finderComment(paths[29]), std::nullopt);
  // The first batch ran at 200 ms, so the second is due at 400. The clock goes from 201 to 399
  // here, and the last millisecond below sets it off.
  runFor(milliseconds(198));  // the rest 0.2 s after the first batch ran
  EXPECT_EQ(commented(paths), 25u);
  runFor(milliseconds(1));
  EXPECT_EQ(commented(paths), 30u);
}

TEST_F(FinderCommentsTest, TheLaterDeferredCommentForAPathWins) {
  const std::u16string f = file("f");
  ASSERT_TRUE(setFinderComment(u"first", f, true));
  ASSERT_TRUE(setFinderComment(u"second", f, true));
  // The table is keyed by path: the second comment replaces the first instead of queueing behind
  // it.
  EXPECT_EQ(fileComments().count(), 1u);
  runFor(milliseconds(250));
  EXPECT_EQ(finderComment(f), u"second");
  // An absent comment is kept as the empty text, and removes the comment.
  ASSERT_TRUE(setFinderComment(std::nullopt, f, true));
  // The table has to hold some value for the path, or the wish to remove the comment would be lost
  // before the batch runs.
  EXPECT_EQ(*fileComments().objectForKey(f).asText(), u"");
  runFor(milliseconds(250));
  EXPECT_EQ(finderComment(f), std::nullopt);
}

TEST_F(FinderCommentsTest, FoldersAndFilesGoInTablesOfTheirOwn) {
  const std::u16string f = file("f");
  dir.folder("d");
  const std::u16string folder = dir.u16("d");
  ASSERT_TRUE(setFinderComment(u"file", f, true));
  ASSERT_TRUE(setFinderComment(u"folder", folder, true));
  // Each table holds just its own entry, and one delay is enough for both to be written.
  EXPECT_EQ(fileComments().count(), 1u);
  EXPECT_EQ(containerComments().count(), 1u);
  runFor(milliseconds(250));
  EXPECT_EQ(finderComment(f), u"file");
  EXPECT_EQ(finderComment(folder), u"folder");
  EXPECT_FALSE(setFinderComment(u"x", dir.u16("missing"), true));
}

TEST_F(FinderCommentsTest, TwelveDeferredLabelsInBatchesOf10And2) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < 12; ++i) {
    paths.push_back(file("l" + std::to_string(i)));
    // Labels run from 1 to 7 and start again, so none is 0, the value that means no label: i = 5
    // gives 6, i = 7 gives 1.
    ASSERT_TRUE(setFinderLabel(1 + i % 7, paths.back(), true));
  }
  auto labelled = [&] {
    return std::count_if(paths.begin(), paths.end(), [](auto& p) { return finderLabel(p) != 0; });
  };
  // No time passes between the calls, so the first ten are due at 200 ms and the other two at 400;
  // the clock is read at 201 and 401.
  runFor(milliseconds(201));
  EXPECT_EQ(labelled(), 10);
  runFor(milliseconds(200));
  EXPECT_EQ(labelled(), 12);
  EXPECT_EQ(finderLabel(paths[5]), 6);
  // A label shows as a tag too: number 6 reads back as Red.
  EXPECT_EQ(tagsAtPath(paths[5]), std::vector<std::u16string>{u"Red"});
}

TEST_F(FinderCommentsTest, LabelsAtOnceAndWhatIsRefused) {
  const std::u16string f = file("f");
  ASSERT_TRUE(setFinderLabel(2, f));
  EXPECT_EQ(finderLabel(f), 2);
  // Label 8 is out of range. An empty path is refused at once even for a deferred call, while a
  // bad number is found only when the batch runs.
  EXPECT_FALSE(setFinderLabel(8, f));
  EXPECT_FALSE(setFinderLabel(1, u""));
  EXPECT_FALSE(setFinderLabel(1, u"", true));
  EXPECT_FALSE(setFinderLabel(1, dir.u16("missing")));
  EXPECT_EQ(finderLabel(dir.u16("missing")), 0);
  // Deferred, a bad label answers true and is refused when its batch runs.
  EXPECT_TRUE(setFinderLabel(-1, f, true));
  runFor(milliseconds(250));
  // The refused label must not disturb the one set earlier.
  EXPECT_EQ(finderLabel(f), 2);
}

TEST_F(FinderCommentsTest, FlushWritesWhatIsPendingBeforeTheProcessEnds) {
  std::vector<std::u16string> paths;
  // Forty is more than one batch of 25, and the clock is not moved, so the flush must go on until
  // the table is empty and not run just one batch.
  for (int i = 0; i < 40; ++i) {
    paths.push_back(file("f" + std::to_string(i)));
    ASSERT_TRUE(setFinderComment(u"c", paths.back(), true));
  }
  flushDeferredCalls();
  EXPECT_EQ(commented(paths), 40u);
}

TEST(ResourceValues, KeysOfAnEntry) {
  ScratchFolder dir;
  dir.file("f", "12345");
  ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
  // The error starts out set, so the check after the call proves that success clears it.
  std::error_code error = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(getResourceForKey(NSURLFileSizeKey, dir.u16("f"), &error).unsignedIntegerValue(), 5u);
  EXPECT_FALSE(error);
  // The link points at a regular file, so true here shows that the key looks at the link itself.
  EXPECT_EQ(getResourceForKey(NSURLIsSymbolicLinkKey, dir.u16("l")).asBoolean(), true);
  EXPECT_EQ(getResourceForKey(NSURLIsSymbolicLinkKey, dir.u16("f")).asBoolean(), false);
  EXPECT_EQ(getResourceForKey(NSURLIsDirectoryKey, dir.u16()).asBoolean(), true);
  EXPECT_EQ(*getResourceForKey(NSURLNameKey, dir.u16("f")).asText(), u"f");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  std::optional<Date> modified = getResourceForKey(NSURLContentModificationDateKey, dir.u16("f")).asDate();
  ASSERT_TRUE(modified);
  // The date is kept as a floating-point number of seconds, so the nanoseconds of the file system
  // are compared within a millisecond.
  EXPECT_NEAR(modified->timeIntervalSince1970(), st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9, 1e-3);
  ASSERT_TRUE(setLabelAtPath(3, dir.u16("f")));
  // The label set above reads back by number, and the same call gave the file one tag.
  EXPECT_EQ(getResourceForKey(NSURLLabelNumberKey, dir.u16("f")).intValue(), 3);
  EXPECT_EQ(getResourceForKey(NSURLTagNamesKey, dir.u16("f")).count(), 1u);

  EXPECT_TRUE(getResourceForKey(NSURLNameKey, dir.u16("missing"), &error).isNone());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  // An unknown key has an error of its own, distinct from that of a missing file.
  EXPECT_TRUE(getResourceForKey("NSURLNoSuchKey", dir.u16("f"), &error).isNone());
  EXPECT_EQ(error, std::errc::invalid_argument);
  EXPECT_TRUE(getResourceForKey(NSURLNameKey, u"", &error).isNone());
  // An empty path gives no value but also no error; the invalid_argument left by the call before
  // must have been cleared.
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace quillora
