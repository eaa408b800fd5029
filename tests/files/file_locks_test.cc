// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/file_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/file_status.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchFolder;

// Checks the three marks a file can carry against change, and the lock files that let one process
// at a time hold a data file. The marks are the owner's permission bits, the immutable flag and a
// type code for busy. Lock files are property lists beside the data file that record user name and
// process number; taking one must be a single step, and releasing one asks for both values to
// match. Child processes made with fork play the other holders, since a lock counts by process.
std::u16string u16(const std::string& s) { return utf16FromUtf8(s); }

// Clears an immutable flag a test set, so that the scratch folder can go.
struct ImmutableGuard {
  std::u16string path;
  // An immutable file cannot be removed, so the flag must go before the folder does. Declare a
  // guard after the ScratchFolder: locals are destroyed in reverse order, and this then runs
  // first.
  ~ImmutableGuard() { (void)setFileImmutable(false, path); }
};

TEST(FileLocked, MissingOwnerReadOrWriteLocks) {
  ScratchFolder dir;
  const std::string file = dir.file("f");
  // A file counts as locked unless the owner has both read and write, that is unless mode & 0600
  // equals 0600. So 0644 is unlocked, while 0400 and 0200 each lack one bit and are locked.
  struct Case {
    mode_t mode;
    bool locked;
  } cases[] = {{0600, false}, {0644, false}, {0400, true}, {0200, true}, {0000, true}, {0700, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    EXPECT_EQ(isFileLockedAtPath(u16(file)), c.locked);
  }
  // A path with nothing behind it is not locked, so false does not mean that the file exists.
  EXPECT_FALSE(isFileLockedAtPath(dir.u16("missing")));
  EXPECT_FALSE(isFileLockedAtPath(u""));
}

TEST(FileLocked, UnlockingGivesTheOwnerReadAndWrite) {
  ScratchFolder dir;
  const std::string file = dir.file("f", "x");
  // Unlocking adds the missing owner bits: 0400 becomes 0600.
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  EXPECT_TRUE(setFileLocked(false, u16(file)));
  EXPECT_EQ(testing::modeOf(file), 0600u);
  EXPECT_FALSE(isFileLockedAtPath(u16(file)));
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  // Locking may also set the immutable flag where the process has the right to, so the guard is in
  // place before the call.
  const ImmutableGuard guard{u16(file)};
  EXPECT_TRUE(setFileLocked(true, u16(file)));
  EXPECT_EQ(testing::modeOf(file), 0464u);  // only the owner's write bit goes
  EXPECT_TRUE(isFileLockedAtPath(u16(file)));
  EXPECT_TRUE(setFileLocked(false, u16(file)));
  // Unlocking gives back exactly the mode from before the lock and leaves no immutable flag
  // behind.
  EXPECT_EQ(testing::modeOf(file), 0664u);
  EXPECT_FALSE(isFileImmutableAtPath(u16(file)));
  EXPECT_FALSE(setFileLocked(true, dir.u16("missing")));
}

TEST(FileImmutable, SetWhereTheProcessMay) {
  ScratchFolder dir;
  const std::string file = dir.file("f", "x");
  EXPECT_TRUE(setFileImmutable(false, u16(file)));  // already so: nothing to do
  EXPECT_FALSE(isFileImmutableAtPath(u16(file)));
  const ImmutableGuard guard{u16(file)};
  // Setting the flag needs a privilege and a file system that has it. Without them the rest of the
  // test has nothing to check, so it is skipped and not failed.
  if (!setFileImmutable(true, u16(file))) GTEST_SKIP() << "no CAP_LINUX_IMMUTABLE, or no flag on this file system";
  EXPECT_TRUE(isFileImmutableAtPath(u16(file)));
  EXPECT_TRUE(isFileLockedAtPath(u16(file)));  // immutable alone locks, whatever the mode
  // The owner's read and write bits are still set, so the lock reported above can come only from
  // the flag.
  EXPECT_EQ(testing::modeOf(file) & 0600, 0600u);
  // The error_code form is used because a failed removal is the expected result here and must not
  // throw.
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::remove(file, ec));  // not even root removes it
  EXPECT_TRUE(setFileImmutable(false, u16(file)));
  EXPECT_FALSE(isFileImmutableAtPath(u16(file)));
}

TEST(FileImmutable, OnlyRegularFilesAndFolders) {
  ScratchFolder dir;
  // A FIFO and a link to it are refused without privilege playing a part, so unlike the test above
  // this one needs no skip.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(isFileImmutableAtPath(dir.u16("fifo")));
  EXPECT_FALSE(setFileImmutable(true, dir.u16("fifo")));  // and no open that could block
  fs::create_symlink(dir / "fifo", dir / "link");
  EXPECT_FALSE(setFileImmutable(true, dir.u16("link")));
  EXPECT_FALSE(setFileImmutable(true, dir.u16("missing")));
}

TEST(FileBusy, TheTypeCodeBrok) {
  ScratchFolder dir;
  const std::u16string file = u16(dir.file("f"));
  EXPECT_FALSE(isFileBusyAtPath(file));
  ASSERT_TRUE(setFileBusy(true, file));
  EXPECT_TRUE(isFileBusyAtPath(file));
  // Busy is stored as the file's type code, the four characters brok. Clearing it leaves code 0,
  // so a file marked busy does not keep another type code at the same time.
  EXPECT_EQ(typeCodeAtPath(file), 0x62726F6Bu);
  ASSERT_TRUE(setFileBusy(false, file));
  EXPECT_FALSE(isFileBusyAtPath(file));
  EXPECT_EQ(typeCodeAtPath(file), 0u);
  EXPECT_FALSE(setFileBusy(true, dir.u16("missing")));
}

TEST(LockFile, OneHolderUntilReleased) {
  ScratchFolder dir;
  // The folder sub does not exist yet. The caller passes the data file's path and gets back the
  // lock file's path, which is what unlockFileAtPath takes.
  const std::u16string data = dir.u16("sub/db");
  const std::optional<std::u16string> lock = lockFileAtPath(data, false);
  ASSERT_TRUE(lock);
  EXPECT_EQ(*lock, data + u".lock");  // the folder is made
  const PropertyList record = propertyListWithData(readFile(utf8FromUtf16(*lock)));
  ASSERT_TRUE(record.asDictionary());
  EXPECT_EQ(record.objectForKey(u"processNumber").integerValue(), ::getpid());
  EXPECT_NE(record.objectForKey(u"userName").asText(), nullptr);
  // Holding is not counted: even the process that has the lock gets nothing on a second try.
  EXPECT_EQ(lockFileAtPath(data, false), std::nullopt);  // held
  EXPECT_TRUE(unlockFileAtPath(*lock));
  EXPECT_FALSE(fs::exists(utf8FromUtf16(*lock)));
  EXPECT_FALSE(unlockFileAtPath(*lock));  // nothing to release
  EXPECT_TRUE(lockFileAtPath(data, false));
}

TEST(LockFile, AnotherProcesssLockIsNotOurs) {
  ScratchFolder dir;
  const std::u16string data = dir.u16("db");
  const pid_t child = ::fork();
  // The child takes the lock and ends by _exit, so the lock file stays although its process is
  // gone. Exit status 0 means that it got the lock.
  if (child == 0) ::_exit(lockFileAtPath(data, false) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(unlockFileAtPath(data + u".lock"));  // same user, other process
  // The holder has ended, yet the lock still counts. Only the override argument, true, takes it
  // over, and then the record is this process's and can be released.
  EXPECT_EQ(lockFileAtPath(data, false), std::nullopt);
  EXPECT_EQ(lockFileAtPath(data, true), data + u".lock");  // override replaces it
  EXPECT_TRUE(unlockFileAtPath(data + u".lock"));
}

TEST(LockFile, WhatIsNoLockDictionaryIsNoLock) {
  ScratchFolder dir;
  // The name is free as far as locking goes, since the content is no dictionary; the garbage is
  // replaced by a real record.
  const std::string garbage = dir.file("db.lock", "not a property list");
  EXPECT_TRUE(lockFileAtPath(dir.u16("db"), false));
  EXPECT_TRUE(propertyListWithData(readFile(garbage)).asDictionary());
  // A lock held by another user name cannot be released here.
  PropertyList other = PropertyList::dictionary();
  other.setObjectForKey(PropertyList::text(u"someone-else"), u"userName");
  // The process number is this process's own, so only the user name can be the reason for the
  // refusal. Together with the test above, this shows that both must match.
  other.setObjectForKey(PropertyList::integer(::getpid()), u"processNumber");
  const std::string lock = dir.file("x.lock", *dataWithPropertyList(other, PropertyListFormat::xml));
  EXPECT_FALSE(unlockFileAtPath(u16(lock)));
  EXPECT_TRUE(fs::exists(lock));
  // Nor does a lock file that is a link count.
  fs::create_symlink(dir / "db.lock", dir / "y.lock");
  // db.lock is a valid lock of this very process, so the link is the only ground for refusing.
  EXPECT_FALSE(unlockFileAtPath(dir.u16("y.lock")));
  EXPECT_TRUE(fs::exists(dir / "db.lock"));
}

// Checking and then writing lets two racers both win; the lock is taken in
// one step, so exactly one of many does.
TEST(LockFile, ExactlyOneOfManyRacersWins) {
  ScratchFolder dir;
  const std::u16string data = dir.u16("contended");
  for (int round = 0; round < 5; ++round) {
    // The pipe is a starting gate. Nothing is written to it; read returns only when the last write
    // end is closed.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < 8; ++k) {
      const pid_t pid = ::fork();
      // A child must close its inherited write end before it reads. If one copy stayed open,
      // neither this child nor its siblings would see the end of the pipe, and the test would
      // hang.
      if (pid == 0) {
        ::close(go[1]);
        char c;
        (void)::read(go[0], &c, 1);  // all start together
        ::_exit(lockFileAtPath(data, false) ? 0 : 1);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // releases every child at once
    // Every child is waited for before counting, so no racer from this round can still be running
    // when the next one starts.
    int winners = 0;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      winners += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(winners, 1) << "round " << round;
    // The winner's process is gone, and unlockFileAtPath would refuse a lock of another process,
    // so the file is removed directly to free the name for the next round.
    fs::remove(utf8FromUtf16(data + u".lock"));
  }
}

}  // namespace
}  // namespace quillora
