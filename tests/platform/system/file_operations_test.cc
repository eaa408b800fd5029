// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_operations.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/support/file_status.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchFolder;

// Runs the remove, copy and move calls on real files in a scratch folder, then looks at what is
// left on disk. Each test builds its own tree, passes UTF-16 paths to the call and reads the
// outcome back through std::filesystem, lstat or the file's contents. Where a link itself matters,
// the checks use lstat or symlink_status, which do not follow it. Tests that take write permission
// from a folder give it back, since an ordinary user cannot unlink entries without it.
std::u16string u16(const std::string& s) { return utf16FromUtf8(s); }

struct stat lstatOf(const std::string& path) {
  // Zeroed so that a failed lstat leaves defined fields. The failure is reported by EXPECT because
  // ASSERT cannot return from a function with a value.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(FileSystemRepresentation, RefusesTextThatNamesNoFile) {
  EXPECT_EQ(fileSystemRepresentation(u"/tmp/\u00E9"), "/tmp/\xC3\xA9");
  // The length of 8 keeps the NUL and the b in the view. Built from the pointer alone it would end
  // at "/tmp/a", a good path.
  EXPECT_EQ(fileSystemRepresentation(std::u16string_view(u"/tmp/a\0b", 8)), std::nullopt);
  EXPECT_EQ(fileSystemRepresentation(u"/tmp/\xD800x"), std::nullopt);
}

TEST(RemoveItem, TakesTheTreeButNothingItsLinksPointAt) {
  ScratchFolder dir;
  const std::string keep = dir.file("outside/keep.txt", "kept");
  dir.file("tree/a/b/c.txt", "x");
  dir.file("tree/d.txt", "y");
  fs::create_symlink(dir / "outside", dir / "tree/a/to-outside");
  fs::create_symlink(dir / "outside/keep.txt", dir / "tree/file-link");
  fs::create_symlink(dir / "missing", dir / "tree/dangling");
  if (::geteuid() != 0) {  // permissions do not hold back root
    // Unlinking c.txt needs write permission on b, not on the file itself, so the removal has to
    // report failure here.
    ASSERT_EQ(::chmod((dir / "tree/a/b").c_str(), 0500), 0);  // read-only inside: its file stays
    EXPECT_FALSE(removeItemAtPath(dir.u16("tree")));
    EXPECT_TRUE(fs::exists(dir / "tree/a/b/c.txt"));
    ASSERT_EQ(::chmod((dir / "tree/a/b").c_str(), 0700), 0);
  }
  EXPECT_TRUE(removeItemAtPath(dir.u16("tree")));
  // exists() on the path alone would follow a link; the status of the entry itself shows that
  // nothing is left under the name.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
  EXPECT_EQ(readFile(keep), "kept");
  EXPECT_FALSE(removeItemAtPath(dir.u16("tree")));  // nothing there
  EXPECT_FALSE(removeItemAtPath(u""));

  fs::create_symlink(dir / "outside", dir / "link-to-folder");
  EXPECT_TRUE(removeItemAtPath(dir.u16("link-to-folder")));
  EXPECT_EQ(readFile(keep), "kept");
}

TEST(CopyItem, KeepsModesTimesAndAttributesOfFiles) {
  ScratchFolder dir;
  const std::string from = dir.file("a.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(from.c_str(), 0751), 0);
  ASSERT_TRUE(testing::setModificationTime(from, 1'000'000'000));
  // Not every file system takes user attributes. Where setting one fails, the attribute checks
  // below are skipped instead of failing the test.
  const bool attributes = ::setxattr(from.c_str(), "user.xdg.comment", "note", 4, 0) == 0;
  ASSERT_TRUE(copyItemAtPath(u16(from), dir.u16("b.sh")));
  const struct stat st = lstatOf(dir / "b.sh");
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(readFile(dir / "b.sh"), "#!/bin/sh\n");
  if (attributes) {
    // The attribute is stored as 4 bytes without a terminator; the zeroed buffer supplies the one
    // EXPECT_STREQ needs.
    char value[16] = {};
    EXPECT_EQ(::getxattr((dir / "b.sh").c_str(), "user.xdg.comment", value, sizeof value), 4);
    EXPECT_STREQ(value, "note");
  }
  EXPECT_EQ(testing::hiddenEntries(dir.path()), 0);  // no temporary file left beside it
}

TEST(CopyItem, CopiesLinksAsLinksAndFoldersWhole) {
  ScratchFolder dir;
  dir.file("src/sub/deep.txt", "deep");
  dir.file("outside/secret.txt", "secret");
  fs::create_symlink("../outside", dir / "src/up");
  fs::create_symlink("sub/deep.txt", dir / "src/rel");
  // With mode 0555 the copy can pass only if deep.txt is put into dst/sub before that folder gets
  // its final mode.
  ASSERT_EQ(::chmod((dir / "src/sub").c_str(), 0555), 0);
  // Adding an entry changes a folder's modification time, so the copy has to set the time after
  // filling the folder.
  ASSERT_TRUE(testing::setModificationTime(dir / "src/sub", 1'200'000'000));
  ASSERT_TRUE(copyItemAtPath(dir.u16("src"), dir.u16("dst")));
  EXPECT_EQ(readFile(dir / "dst/sub/deep.txt"), "deep");
  EXPECT_EQ(fs::read_symlink(dir / "dst/up"), "../outside");  // the link, not the folder
  EXPECT_EQ(fs::read_symlink(dir / "dst/rel"), "sub/deep.txt");
  const struct stat sub = lstatOf(dir / "dst/sub");
  EXPECT_EQ(sub.st_mode & 07777, 0555u);
  EXPECT_EQ(sub.st_mtim.tv_sec, 1'200'000'000);
  ::chmod((dir / "src/sub").c_str(), 0700);
  ::chmod((dir / "dst/sub").c_str(), 0700);
}

TEST(CopyItem, NeverOverwritesUnlessAskedAndNeverAFolder) {
  ScratchFolder dir;
  const std::string from = dir.file("new.txt", "new");
  const std::string to = dir.file("old.txt", "old");
  // Without the third argument an existing target is a refusal, and the old contents stay.
  EXPECT_FALSE(copyItemAtPath(u16(from), u16(to)));
  EXPECT_EQ(readFile(to), "old");
  EXPECT_TRUE(copyItemAtPath(u16(from), u16(to), true));
  EXPECT_EQ(readFile(to), "new");
  // A link at the target is replaced as an entry: what it points to stays.
  const std::string victim = dir.file("victim.txt", "victim");
  fs::create_symlink(victim, dir / "link.txt");
  EXPECT_TRUE(copyItemAtPath(u16(from), dir.u16("link.txt"), true));
  EXPECT_EQ(readFile(victim), "victim");
  EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
  dir.folder("folder");
  // Asking to overwrite covers files and links but not a folder, not even an empty one.
  EXPECT_FALSE(copyItemAtPath(u16(from), dir.u16("folder"), true));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(CopyItem, RefusesSpecialFilesAndMissingSources) {
  ScratchFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, so the type has to be known before any
  // such open.
  EXPECT_FALSE(copyItemAtPath(dir.u16("fifo"), dir.u16("copy")));  // and does not block on it
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy")));
  dir.file("tree/ok.txt", "ok");
  ASSERT_EQ(::mkfifo((dir / "tree/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(copyItemAtPath(dir.u16("tree"), dir.u16("tree-copy")));
  EXPECT_FALSE(fs::exists(dir / "tree-copy"));  // all or nothing
  EXPECT_FALSE(copyItemAtPath(dir.u16("missing"), dir.u16("x")));
}

TEST(MoveItem, RenamesWithoutReplacing) {
  ScratchFolder dir;
  const std::string a = dir.file("a/x.txt", "x");
  dir.file("taken", "t");
  EXPECT_FALSE(moveItemAtPath(dir.u16("a"), dir.u16("taken")));
  EXPECT_EQ(readFile(dir / "taken"), "t");
  // The refused move above must have left the folder in place, or this one would have no source.
  EXPECT_TRUE(moveItemAtPath(dir.u16("a"), dir.u16("b")));
  EXPECT_EQ(readFile(dir / "b/x.txt"), "x");
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_FALSE(moveItemAtPath(dir.u16("a"), dir.u16("c")));
}

}  // namespace
}  // namespace quillora
