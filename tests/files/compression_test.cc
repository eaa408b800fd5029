// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/compression.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <sstream>

#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/system/file_metadata.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::readFile;
using testing::ScratchFolder;

// Exercises zip archives from creation to unpacking, together with the file helpers tested beside
// them: removal, dates, launching programs, backup rotation and wildcard listing. Each test starts
// from a new scratch folder with a small Project tree and a log sink, so it can check what was
// written and what was reported. Archives are listed with the external unzip program, not with the
// library under test. That listing leaves out names under __MACOSX/, so the tests compare only the
// files a user put in.
std::vector<std::string> unzipNames(const std::string& archive) {
  ProgramResult r = runProgram({"unzip", "-Z1", archive}, ProgramOptions().capture().quiet());
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("__MACOSX/")) names.push_back(line);
  return names;
}

class CompressionTest : public ::testing::Test {
 protected:
  // The tree has one file at the top and one in a subfolder, so the listings show both plain
  // entries and a folder entry.
  void SetUp() override {
    dir.file("Project/a.txt", "alpha");
    dir.file("Project/sub/b.txt", "beta");
  }
  ScratchFolder dir;
  std::vector<std::u16string> log;
  // Declared after log, so it is destroyed before the vector its lambda appends to. Each line is
  // copied, as the view need not outlive the call.
  LogSinkScope capture{[this](std::u16string_view line) { log.emplace_back(line); }};
};

// Without the last argument the entries start inside the folder; with true they carry the folder's
// own name in front. The vectors are compared in order, so the sequence of entries is checked too.
TEST_F(CompressionTest, FolderContentsOrTheFolderItself) {
  ASSERT_TRUE(compressFileAtPath(dir.u16("Project"), dir.u16("c.zip")));
  EXPECT_EQ(unzipNames(dir / "c.zip"), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
  ASSERT_TRUE(compressFileAtPath(dir.u16("Project"), dir.u16("p.zip"), true));
  EXPECT_EQ(unzipNames(dir / "p.zip"),
            (std::vector<std::string>{"Project/", "Project/a.txt", "Project/sub/", "Project/sub/b.txt"}));
  EXPECT_FALSE(compressFileAtPath(dir.u16("missing"), dir.u16("m.zip")));
  EXPECT_FALSE(compressFileAtPath(u"", dir.u16("m.zip")));
  EXPECT_FALSE(compressFileAtPath(dir.u16("Project"), u""));
}

TEST_F(CompressionTest, AFolderKeepsItsCommentsLabelsAndTypeCodesElsewhere) {
  const std::u16string a = dir.u16("Project/a.txt");
  ASSERT_TRUE(setCommentAtPath(u"the first", a));
  ASSERT_TRUE(setLabelAtPath(2, a));
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), a));
  ASSERT_TRUE(setLabelAtPath(7, dir.u16("Project/sub")));
  ASSERT_TRUE(compressFileAtPath(dir.u16("Project"), dir.u16("p.zip"), true));
  // Unpacking into a separate scratch folder makes sure the values read back belong to the new
  // copies and not to the originals.
  ScratchFolder elsewhere;
  ASSERT_TRUE(decompressFileAtPath(dir.u16("p.zip"), elsewhere.u16("here")));
  const std::u16string copy = elsewhere.u16("here/Project/a.txt");
  EXPECT_EQ(readFile(elsewhere / "here/Project/a.txt"), "alpha");
  EXPECT_EQ(commentAtPath(copy), u"the first");
  EXPECT_EQ(labelAtPath(copy), 2);
  EXPECT_EQ(typeCodeAtPath(copy), fourCharCode("TEXT"));
  EXPECT_EQ(labelAtPath(elsewhere.u16("here/Project/sub")), 7);
}

// Without the last argument a second call replaces the archive, so a.txt is gone after sub is
// packed. With true the new entry follows those already there.
TEST_F(CompressionTest, CompressFilesReplacesOrAppends) {
  const std::u16string project = dir.u16("Project");
  ASSERT_TRUE(compressFiles({u"a.txt"}, project, dir.u16("n.zip")));
  ASSERT_TRUE(compressFiles({u"sub"}, project, dir.u16("n.zip")));
  EXPECT_EQ(unzipNames(dir / "n.zip"), (std::vector<std::string>{"sub/", "sub/b.txt"}));
  ASSERT_TRUE(compressFiles({u"a.txt"}, project, dir.u16("n.zip"), true));
  EXPECT_EQ(unzipNames(dir / "n.zip"), (std::vector<std::string>{"sub/", "sub/b.txt", "a.txt"}));

  struct Case {
    const char* name;
    std::vector<std::u16string> names;
    std::u16string folder, destination;
  } refused[] = {
      {"no names", {}, project, dir.u16("x.zip")},
      {"no folder", {u"a.txt"}, u"", dir.u16("x.zip")},
      {"no destination", {u"a.txt"}, project, u""},
      {"folder is a file", {u"a.txt"}, dir.u16("Project/a.txt"), dir.u16("x.zip")},
      {"missing folder", {u"a.txt"}, dir.u16("none"), dir.u16("x.zip")},
      {"missing name", {u"a.txt", u"none"}, project, dir.u16("x.zip")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(compressFiles(c.names, c.folder, c.destination));
    // A refusal leaves no archive behind, not even in the last row, where one of the two names
    // does exist.
    EXPECT_FALSE(::access((dir / "x.zip").c_str(), F_OK) == 0);
  }
}

TEST_F(CompressionTest, ADestinationThatCannotBeRemovedStopsBeforeArchiving) {
  // Not even root may remove this one.
  EXPECT_FALSE(compressFiles({u"a.txt"}, dir.u16("Project"), u"/proc/version"));
  // Guards the read of log[0], and the count of one shows that nothing else was reported after the
  // failed removal.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], u"Couldn't remove path /proc/version");
}

TEST_F(CompressionTest, Unpacking) {
  ASSERT_TRUE(compressFileAtPath(dir.u16("Project"), dir.u16("p.zip")));
  // Neither new nor new/folder exists yet; unpacking creates both.
  ASSERT_TRUE(decompressFileAtPath(dir.u16("p.zip"), dir.u16("new/folder")));
  EXPECT_EQ(readFile(dir / "new/folder/sub/b.txt"), "beta");
  EXPECT_FALSE(decompressFileAtPath(dir.u16("missing.zip"), dir.u16("x")));
  EXPECT_FALSE(decompressFileAtPath(u"", dir.u16("x")));
  EXPECT_FALSE(decompressFileAtPath(dir.u16("p.zip"), u""));
  // The bound can be set; a small one refuses the archive and writes nothing.
  dir.file("big/zeros", std::string(4 << 20, '\0'));
  ASSERT_TRUE(compressFileAtPath(dir.u16("big"), dir.u16("big.zip")));
  // The bound is 1 << 20, or 1,048,576, against a file of 4 << 20, or 4,194,304, zero bytes.
  EXPECT_FALSE(decompressFileAtPath(dir.u16("big.zip"), dir.u16("bounded"), 1 << 20));
  EXPECT_FALSE(::access((dir / "bounded/zeros").c_str(), F_OK) == 0);
}

// The two functions differ on a missing file: removePath counts it as done, while unlinkFileAtPath
// answers false.
TEST_F(CompressionTest, RemovePathAndUnlink) {
  EXPECT_TRUE(removePath(dir.u16("missing")));
  EXPECT_TRUE(removePath(dir.u16("Project")));
  EXPECT_FALSE(::access((dir / "Project").c_str(), F_OK) == 0);
  // A link goes, its target stays.
  const std::string target = dir.file("target/keep", "k");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(removePath(dir.u16("link")));
  EXPECT_EQ(readFile(target), "k");
  EXPECT_FALSE(removePath(u""));
  // Nothing so far was logged, including the refusal of the empty path.
  EXPECT_TRUE(log.empty());

  dir.file("f", "x");
  EXPECT_TRUE(unlinkFileAtPath(dir.u16("f")));
  EXPECT_FALSE(unlinkFileAtPath(dir.u16("f")));
  EXPECT_FALSE(unlinkFileAtPath(u""));
  // A lone surrogate has no file system form. Of the three failed unlinks only this one is logged,
  // hence the single line expected.
  const std::u16string lone = dir.u16("a") + u'\xD800';
  EXPECT_FALSE(unlinkFileAtPath(lone));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with(u"getFileSystemRepresentation '" + dir.u16("a")));
}

TEST_F(CompressionTest, Dates) {
  struct stat st {};
  ASSERT_EQ(::stat((dir / "Project/a.txt").c_str(), &st), 0);
  std::optional<Date> modified = fileModificationDateAtPath(dir.u16("Project/a.txt"));
  ASSERT_TRUE(modified);
  // The time passes through a double, so it is compared to within a millisecond, not exactly.
  EXPECT_NEAR(modified->timeIntervalSince1970(), st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9, 1e-3);
  EXPECT_EQ(fileModificationDateAtPath(dir.u16("missing")), std::nullopt);
  EXPECT_EQ(fileModificationDateAtPath(u""), std::nullopt);
  // A creation date may be absent, in which case there is nothing to compare.
  if (std::optional<Date> created = fileCreationDateAtPath(dir.u16("Project/a.txt"))) {
    EXPECT_LE(created->timeIntervalSinceReferenceDate, modified->timeIntervalSinceReferenceDate + 1e-3);
  }

  const std::string older = dir.file("older", "o"), newer = dir.file("newer", "n");
  // Access and modification time, both 1000 seconds after the start of 1970, so the order doesn't
  // depend on how quickly the two files were written.
  struct timespec times[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), times, 0), 0);
  // Answers whether the first path sorts before the second: the newer file does, and a missing
  // file comes after an existing one whichever way round they are given.
  EXPECT_TRUE(sortByModificationDate(dir.u16("newer"), dir.u16("older")));
  EXPECT_FALSE(sortByModificationDate(dir.u16("older"), dir.u16("newer")));
  EXPECT_TRUE(sortByModificationDate(dir.u16("older"), dir.u16("missing")));
  EXPECT_FALSE(sortByModificationDate(dir.u16("missing"), dir.u16("older")));
}

// True means that the program ran and ended with status 0; another status, a program that can't be
// started and a missing working folder are all false.
TEST_F(CompressionTest, LaunchAndWaitUntilExit) {
  EXPECT_TRUE(launchAndWaitUntilExit("/bin/true", {}));
  EXPECT_FALSE(launchAndWaitUntilExit("/bin/sh", {"-c", "exit 3"}));
  EXPECT_FALSE(launchAndWaitUntilExit("/no/such/program", {}));
  EXPECT_FALSE(launchAndWaitUntilExit("", {}));
  // Arguments reach the program as they stand, in the working folder given.
  ASSERT_TRUE(launchAndWaitUntilExit("/bin/sh", {"-c", "pwd > \"$0\"", "out; rm -rf x"}, dir / "Project"));
  // The shell takes the argument after its script as $0, so the whole odd text becomes one file
  // name. The newline at the end of the expected path is the one pwd prints.
  EXPECT_EQ(readFile(dir / "Project/out; rm -rf x"), dir / "Project\n");
  EXPECT_FALSE(launchAndWaitUntilExit("/bin/true", {}, dir / "missing"));
}

TEST_F(CompressionTest, RotationKeepsTheNewestAndNamesTheNext) {
  const std::string folder = dir.folder("Backups");
  const char* names[] = {"Backup 1", "backup 2", "BACKUP 3", "Backup 4", "Backup 5"};
  for (int i = 0; i < 5; ++i) {
    const std::string p = dir.file(std::string("Backups/") + names[i], "x");
    // Sets times 100 seconds apart, from 1000000 to 1000400, so that the age follows the number in
    // the name and not the moment of creation.
    struct timespec times[2] = {{1000000 + i * 100, 0}, {1000000 + i * 100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
  // This is the newest file of all, but it lacks the prefix. If it were counted among the three to
  // keep, BACKUP 3 would be removed as well.
  dir.file("Backups/Other", "keep");
  // The clock is read on both sides of the call because the second may change during it; the name
  // must match one of the seconds in between.
  const std::time_t before = std::time(nullptr);
  std::optional<std::u16string> next = archiveDirectoryContentsAtPath(dir.u16("Backups"), u"Backup", 3);
  const std::time_t after = std::time(nullptr);
  ASSERT_TRUE(next);
  // The two oldest went, whatever the letter case of their names.
  EXPECT_EQ(directoryContentsAtPath(dir.u16("Backups"), u"*", false),
            (std::vector<std::u16string>{u"BACKUP 3", u"Backup 4", u"Backup 5", u"Other"}));
  // "Backup YYYY-MM-DD HH-MM-SS" of the local time now.
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local {};
    char stamp[32];
    ::localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "Backup %Y-%m-%d %H-%M-%S", &local);
    matched = matched || *next == std::u16string(stamp, stamp + std::strlen(stamp));
  }
  EXPECT_TRUE(matched) << std::string(next->begin(), next->end());

  // A count of 0 or an empty prefix is refused before anything is removed, as the four remaining
  // entries show below.
  EXPECT_EQ(archiveDirectoryContentsAtPath(dir.u16("Backups"), u"Backup", 0), std::nullopt);
  EXPECT_EQ(archiveDirectoryContentsAtPath(dir.u16("Backups"), u"", 3), std::nullopt);
  EXPECT_EQ(directoryContentsAtPath(dir.u16("Backups"), u"*", false).size(), 4u);
}

// The pattern ignores letter case, so A.TXT matches, and a leading dot doesn't hide a file from
// it. The last argument chooses between bare names and full paths. A missing pattern matches
// nothing, unlike an asterisk.
TEST_F(CompressionTest, WildcardListing) {
  dir.file("L/.hidden.txt");
  dir.file("L/A.TXT");
  dir.file("L/b.txt");
  dir.file("L/c.md");
  EXPECT_EQ(directoryContentsAtPath(dir.u16("L"), u"*.txt", false),
            (std::vector<std::u16string>{u".hidden.txt", u"A.TXT", u"b.txt"}));
  EXPECT_EQ(directoryContentsAtPath(dir.u16("L"), u"?.md", true), std::vector<std::u16string>{dir.u16("L/c.md")});
  EXPECT_TRUE(directoryContentsAtPath(dir.u16("L"), std::nullopt, false).empty());
  EXPECT_TRUE(directoryContentsAtPath(dir.u16("missing"), u"*", false).empty());
}

}  // namespace
}  // namespace quillora
