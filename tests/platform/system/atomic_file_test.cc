// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quillora/platform/system/detail/atomic_file.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  static void put(const fs::path& p, std::string_view contents) { std::ofstream(p, std::ios::binary) << contents; }
  static std::string get(const fs::path& p) { return testing::ScratchFolder::get(p); }
  static std::vector<std::string> names(const fs::path& folder) { return testing::ScratchFolder::names(folder); }
  // Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
  // and keeps the permission and special bits. A path that can't be read gives 0.
  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }

  // Has to be declared before `dir_`, which is bound to its path during construction.
  testing::ScratchFolder scratch_{"quillora-atomic"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(AtomicFileTest, NewAndReplacedFilesTakeTheRightMode) {
  // The umask belongs to the whole process, so it's put back straight after the write. A new file
  // gets 0666 without the bits in 027, which is 0640.
  mode_t old = umask(027);
  ASSERT_EQ(writeFileAtomically(dir_ / "new.txt", "fresh"), std::nullopt);
  umask(old);
  EXPECT_EQ(get(dir_ / "new.txt"), "fresh");
  EXPECT_EQ(modeOf(dir_ / "new.txt"), 0640u);

  // The old text is longer than the new one, so writing over it in place without truncating would
  // leave a tail. The odd mode 0751 can't come from a default, so finding it afterwards shows it
  // was carried over.
  put(dir_ / "old.txt", "previous contents, longer than the new");
  chmod((dir_ / "old.txt").c_str(), 0751);
  ASSERT_EQ(writeFileAtomically(dir_ / "old.txt", "short"), std::nullopt);
  EXPECT_EQ(get(dir_ / "old.txt"), "short");
  EXPECT_EQ(modeOf(dir_ / "old.txt"), 0751u);
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(AtomicFileTest, WritesInPiecesAndNothingBeforeCommit) {
  put(dir_ / "f", "old");
  AtomicFile file;
  ASSERT_EQ(file.open(dir_ / "f"), std::nullopt);
  ASSERT_EQ(file.write("one "), std::nullopt);
  ASSERT_EQ(file.write("two"), std::nullopt);
  // Both pieces are written by now, yet a reader of the path still sees the old contents until
  // commit.
  EXPECT_EQ(get(dir_ / "f"), "old");
  ASSERT_EQ(file.commit(), std::nullopt);
  EXPECT_EQ(get(dir_ / "f"), "one two");
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  put(dir_ / "f", "old");
  {
    // Leaving the scope without a commit is what abandons the write; the destructor has to clean
    // up.
    AtomicFile file;
    ASSERT_EQ(file.open(dir_ / "f"), std::nullopt);
    ASSERT_EQ(file.write("half of the new"), std::nullopt);
  }
  EXPECT_EQ(get(dir_ / "f"), "old");
  EXPECT_EQ(names(dir_), std::vector<std::string>{"f"});
}

// A full disk, as a file-size limit: the write fails part way, and the old
// file must come through it whole.
TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileExactly) {
  // The old file's 3,000 bytes fit under the 4,096-byte limit set below, while the 10,000 new ones
  // don't, so the write fails after it has begun.
  const std::string old(3000, 'o');
  put(dir_ / "f", old);
  struct sigaction ignore {}, saved {};
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write return EFBIG instead.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit was {};
  getrlimit(RLIMIT_FSIZE, &was);
  rlimit small = was;
  // Lowering just the soft limit lets the process raise it again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int error = 0;
  auto wrong = writeFileAtomically(dir_ / "f", std::string(10000, 'n'), {}, &error);
  // The limit and the signal handling are restored before the checks, because a failed assertion
  // returns at once and the limit would then hold for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &was);
  sigaction(SIGXFSZ, &saved, nullptr);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(error, EFBIG);
  EXPECT_NE(wrong->find("f"), std::string::npos) << *wrong;
  EXPECT_EQ(get(dir_ / "f"), old);
  EXPECT_EQ(names(dir_), std::vector<std::string>{"f"});
}

TEST_F(AtomicFileTest, NeverWritesThroughALink) {
  put(dir_ / "outside", "keep");
  fs::create_symlink(dir_ / "outside", dir_ / "soft");
  fs::create_hard_link(dir_ / "outside", dir_ / "hard");
  fs::create_directory(dir_ / "folder");

  int error = 0;
  // A symbolic link as the target is refused outright, neither followed nor replaced.
  auto soft = writeFileAtomically(dir_ / "soft", "EVIL", {}, &error);
  ASSERT_TRUE(soft);
  EXPECT_EQ(error, ELOOP);
  EXPECT_TRUE(fs::is_symlink(dir_ / "soft"));
  EXPECT_TRUE(writeFileAtomically(dir_ / "folder", "x"));
  // The trailing slash leaves no file name to write to.
  EXPECT_TRUE(writeFileAtomically(dir_ / "dir/", "x"));

  // A hard link is a second name: the new file replaces this name only.
  ASSERT_EQ(writeFileAtomically(dir_ / "hard", "new"), std::nullopt);
  EXPECT_EQ(get(dir_ / "hard"), "new");
  EXPECT_EQ(get(dir_ / "outside"), "keep");
}

TEST_F(AtomicFileTest, BackupKeepsTheOldFile) {
  put(dir_ / "f", "v1");
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "v2", {.backupSuffix = ".bak"}), std::nullopt);
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "v3", {.backupSuffix = ".bak"}), std::nullopt);
  EXPECT_EQ(get(dir_ / "f"), "v3");
  // One backup is kept: the second write replaced "v1" in it with "v2", the contents just before
  // "v3".
  EXPECT_EQ(get(dir_ / "f.bak"), "v2");
  // A new file has nothing to back up.
  ASSERT_EQ(writeFileAtomically(dir_ / "g", "g1", {.backupSuffix = "~"}), std::nullopt);
  EXPECT_FALSE(fs::exists(dir_ / "g~"));
  // The suffix becomes part of a file name, so one with a slash is refused, and that must happen
  // before the target is replaced, since "v3" is still there.
  EXPECT_TRUE(writeFileAtomically(dir_ / "f", "v4", {.backupSuffix = "/../x"}));
  EXPECT_EQ(get(dir_ / "f"), "v3");
}

TEST_F(AtomicFileTest, FolderIsSwappedInWholeAndStaleFilesGo) {
  fs::path target = dir_ / "out.rtfd";
  {
    AtomicFolder folder;
    ASSERT_EQ(folder.open(target), std::nullopt);
    ASSERT_EQ(folder.writeFile("TXT.rtf", "one"), std::nullopt);
    ASSERT_EQ(folder.writeFile("old.png", "stale"), std::nullopt);
    ASSERT_EQ(folder.commit(), std::nullopt);
  }
  // A mode set by hand on the finished folder, to be found again on its replacement at the end.
  chmod(target.c_str(), 0750);
  put(dir_ / "outside", "keep");
  // Both links sit in the old folder and lead to `outside`, so a write that reused existing
  // entries would change a file elsewhere.
  fs::create_hard_link(dir_ / "outside", target / "linked.png");
  fs::create_symlink(dir_ / "outside", target / "soft.png");
  {
    AtomicFolder folder;
    ASSERT_EQ(folder.open(target), std::nullopt);
    ASSERT_EQ(folder.writeFile("TXT.rtf", "two"), std::nullopt);
    // Succeeds although the target has a link of this name, because files are gathered in a
    // separate folder until commit.
    ASSERT_EQ(folder.writeFile("soft.png", "EVIL"), std::nullopt);
    // A second file of the same name is an error. The folder then goes out of scope without a
    // commit.
    EXPECT_TRUE(folder.writeFile("soft.png", "twice"));
  }
  // The failed build above changed nothing.
  EXPECT_EQ(get(target / "TXT.rtf"), "one");
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"out.rtfd", "outside"}));
  {
    AtomicFolder folder;
    ASSERT_EQ(folder.open(target), std::nullopt);
    ASSERT_EQ(folder.writeFile("TXT.rtf", "two"), std::nullopt);
    ASSERT_EQ(folder.writeFile("soft.png", "new picture"), std::nullopt);
    ASSERT_EQ(folder.commit(), std::nullopt);
  }
  // The new folder holds just the two files written to it, so "old.png" and "linked.png" are gone
  // and "soft.png" is a regular file.
  EXPECT_EQ(names(target), (std::vector<std::string>{"TXT.rtf", "soft.png"}));
  EXPECT_EQ(get(target / "soft.png"), "new picture");
  EXPECT_EQ(get(dir_ / "outside"), "keep");
  EXPECT_EQ(modeOf(target), 0750u);
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"out.rtfd", "outside"}));
}

TEST_F(AtomicFileTest, FolderTargetMustBeAFolderAndNoLink) {
  put(dir_ / "file", "x");
  fs::create_directory(dir_ / "real.rtfd");
  fs::create_directory_symlink(dir_ / "real.rtfd", dir_ / "link.rtfd");
  // Each refusal keeps its own errno: a plain file isn't a directory, a link isn't followed even
  // to a real folder, and a missing parent isn't created.
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"file", ENOTDIR}, {"link.rtfd", ELOOP}, {"missing/x.rtfd", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtomicFolder folder;
    EXPECT_TRUE(folder.open(dir_ / c.name));
    EXPECT_EQ(folder.errorNumber(), c.error);
  }
  AtomicFolder folder;
  ASSERT_EQ(folder.open(dir_ / "new.rtfd"), std::nullopt);
  // File names must be single components. The empty name and the two dot names would mean the
  // folder itself or its parent, and "a/b" would reach into a subfolder.
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_TRUE(folder.writeFile(bad, "x")) << bad;
  EXPECT_FALSE(fs::exists(dir_ / "new.rtfd"));
}

// A child writing `target` is killed part way through its write.
void killWriterOf(const fs::path& target) {
  // The pipe tells the parent when the child has written its data, so the kill lands between write
  // and commit without relying on a delay.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile file;
    // Both calls answer with an error when they fail, so a true result means trouble. The child
    // leaves through _exit, which runs no destructors and none of the test framework's exit code.
    if (file.open(target) || file.write(std::string(1 << 20, 'n'))) _exit(1);
    (void)!::write(ready[1], "w", 1);
    // Keeps the file open and uncommitted until the signal arrives.
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  // SIGKILL can't be caught, so the child's AtomicFile gets no chance to tidy up.
  kill(child, SIGKILL);
  int status = 0;
  // Once the child has been reaped its descriptors are closed, so the caller sees the folder in
  // its final state.
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
}

// Makes every file in `folder` but `except` an hour old.
void ageAllBut(const fs::path& folder, const std::string& except) {
  // Sets both access and modification time 3,600 seconds back, so that cleaning up by age can be
  // tested without waiting.
  const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const std::string& n : testing::ScratchFolder::names(folder))
    if (n != except) utimensat(AT_FDCWD, (folder / n).c_str(), old, AT_SYMLINK_NOFOLLOW);
}

TEST_F(AtomicFileTest, AKilledWriteLeavesNothing) {
  put(dir_ / "f", "old");
  // The temporary file has no name here where O_TMPFILE is supported, so the system frees it when
  // the process dies.
  killWriterOf(dir_ / "f");
  EXPECT_EQ(get(dir_ / "f"), "old");
  EXPECT_EQ(names(dir_), std::vector<std::string>{"f"});
}

// Where the file system has no O_TMPFILE, the temporary file has a name:
// a killed write leaves it, and the next write of that target removes it,
// but never a file that a running write holds, a fresh one, or another's.
class NamedTemporaryTest : public AtomicFileTest {
 protected:
  // The switch outlives the test object, so TearDown must turn it back on or later tests would run
  // with named files too.
  void SetUp() override { atomic_file_internal::useUnnamedTemporaryFiles(false); }
  void TearDown() override { atomic_file_internal::useUnnamedTemporaryFiles(true); }
};

TEST_F(NamedTemporaryTest, TheNextWriteRemovesWhatKilledWritesLeft) {
  put(dir_ / "f", "old");
  killWriterOf(dir_ / "f");
  killWriterOf(dir_ / "f");
  // The target plus one left-over from each killed writer. The second writer didn't remove the
  // first one's file, which was still fresh.
  ASSERT_EQ(names(dir_).size(), 3u);
  // A write moments after the kill cannot tell the left-over from a write
  // that is starting: it waits until it is older.
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "v2"), std::nullopt);
  EXPECT_EQ(names(dir_).size(), 3u);
  // Old enough now, and no process holds them, so the next write may delete both.
  ageAllBut(dir_, "f");
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "v3"), std::nullopt);
  EXPECT_EQ(get(dir_ / "f"), "v3");
  EXPECT_EQ(names(dir_), std::vector<std::string>{"f"});
}

TEST_F(NamedTemporaryTest, ARunningWriteAndOtherFilesAreLeftAlone) {
  put(dir_ / "f", "old");
  AtomicFile running;
  ASSERT_EQ(running.open(dir_ / "f"), std::nullopt);
  ASSERT_EQ(running.write("the running write"), std::nullopt);
  // Leaves a temporary file that belongs to "g", which writes to "f" have to ignore.
  killWriterOf(dir_ / "g");
  // Near misses of a temporary name for "f", which is ".f.", eight characters and ".tmp". In turn
  // they lack the ending, run past it, have a hyphen among the eight, and belong to a target named
  // "ff".
  const std::vector<std::string> kept = {".f.x", ".f.abcdefgh.tmpx", ".f.abcd-fgh.tmp", ".ff.abcdefgh.tmp"};
  for (const std::string& n : kept) put(dir_ / n, "not ours");
  // This ages the running write's file as well, so its age can't protect it, just the fact that
  // it's still held open.
  ageAllBut(dir_, "f");
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "v2"), std::nullopt);
  // The running write's file, the other target's and the names we never make stay.
  EXPECT_EQ(names(dir_).size(), 1 + kept.size() + 2);
  // The write that commits last wins, even though it was opened before "v2" was written.
  ASSERT_EQ(running.commit(), std::nullopt);
  EXPECT_EQ(get(dir_ / "f"), "the running write");
  ASSERT_EQ(writeFileAtomically(dir_ / "g", "g"), std::nullopt);
  // Committing turned the running write's file into "f", and writing "g" removed its left-over,
  // which leaves "f", "g" and the four near misses.
  EXPECT_EQ(names(dir_).size(), 2 + kept.size());
}

// Repeats the main promises with named temporary files, since that path creates and removes its
// files differently.
TEST_F(NamedTemporaryTest, WritesAreWholeOrNotAtAll) {
  put(dir_ / "f", "old");
  chmod((dir_ / "f").c_str(), 0640);
  {
    AtomicFile abandoned;
    ASSERT_EQ(abandoned.open(dir_ / "f"), std::nullopt);
    ASSERT_EQ(abandoned.write("half"), std::nullopt);
  }
  EXPECT_EQ(names(dir_), std::vector<std::string>{"f"});
  ASSERT_EQ(writeFileAtomically(dir_ / "f", "new", {.backupSuffix = ".bak"}), std::nullopt);
  EXPECT_EQ(get(dir_ / "f"), "new");
  EXPECT_EQ(get(dir_ / "f.bak"), "old");
  EXPECT_EQ(modeOf(dir_ / "f"), 0640u);
  fs::create_symlink(dir_ / "f", dir_ / "link");
  EXPECT_TRUE(writeFileAtomically(dir_ / "link", "evil"));
  // The abandoned, the successful and the refused write have all left no temporary name behind.
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"f", "f.bak", "link"}));
}

}  // namespace
}  // namespace quillora
