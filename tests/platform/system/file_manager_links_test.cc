// SPDX-License-Identifier: Apache-2.0
// The typed listing and the resolution of symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Covers each pairing of kind and link. The kind describes what a link leads to, while isLink
// describes the entry itself, so "to-folder" is a Folder with isLink true. The wanted rows also
// fix the order: sorted by name.
TEST(DirectoryEntries, KindsWithLinksFollowed) {
  ScratchFolder dir;
  dir.file("f/a.txt");
  dir.folder("f/sub");
  fs::create_symlink(dir / "f/sub", dir / "f/to-folder");
  fs::create_symlink(dir / "f/a.txt", dir / "f/to-file");
  fs::create_symlink(dir / "f/none", dir / "f/dangling");
  // A FIFO exists but is neither a folder nor a regular file, so this row shows that NonFolder
  // means more than plain files.
  ASSERT_EQ(::mkfifo((dir / "f/fifo").c_str(), 0600), 0);
  const std::vector<DirectoryEntry> entries = directoryEntriesAtPath(dir.u16("f"));
  struct Want {
    std::u16string_view name;
    EntryKind kind;
    bool isLink;
  } want[] = {
      {u"a.txt", EntryKind::NonFolder, false},   {u"dangling", EntryKind::Missing, true},
      {u"fifo", EntryKind::NonFolder, false},    {u"sub", EntryKind::Folder, false},
      {u"to-file", EntryKind::NonFolder, true},  {u"to-folder", EntryKind::Folder, true},
  };
  // This has to stop the test on a mismatch, because the loop below indexes want by the size of
  // entries.
  ASSERT_EQ(entries.size(), std::size(want));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(utf8FromUtf16(want[k].name));
    EXPECT_EQ(entries[k].name, want[k].name);
    EXPECT_EQ(entries[k].kind, want[k].kind);
    EXPECT_EQ(entries[k].isLink, want[k].isLink);
  }
  // A file and a missing path both give an empty list, so a caller can't tell them from an empty
  // folder by the result.
  EXPECT_TRUE(directoryEntriesAtPath(dir.u16("f/a.txt")).empty());
  EXPECT_TRUE(directoryEntriesAtPath(dir.u16("missing")).empty());
}

TEST(ResolvingSymlinks, ComponentByComponent) {
  ScratchFolder dir;
  // The scratch folder may itself be reached through a link, so the wanted paths are built from
  // its canonical form.
  const std::string real = fs::canonical(dir.path()).string();
  dir.folder("a/b");
  dir.file("a/b/file");
  fs::create_symlink(dir / "a/b", dir / "abs");      // absolute target
  fs::create_symlink("a/b", dir / "rel");            // relative target
  // Resolved from the folder that holds the link: a/b/.. is a, and b/file below it gives a/b/file.
  fs::create_symlink("../b/file", dir / "a/b/up");   // through ".."
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  struct Case {
    std::string in, want;
  } cases[] = {
      {dir / "abs/file", real + "/a/b/file"},
      {dir / "rel/file", real + "/a/b/file"},
      {dir / "rel/up", real + "/a/b/file"},
      {dir / "rel/../b", real + "/a/b"},  // ".." from where the link leads
      {dir / "abs/missing/x", real + "/a/b/missing/x"},
      {dir / "a/./b//", real + "/a/b"},
      {"/", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(utf8FromUtf16(stringByResolvingSymlinksInPath(utf16FromUtf8(c.in))), c.want);
  }
  // A cycle comes back unresolved instead of looping.
  EXPECT_EQ(utf8FromUtf16(stringByResolvingSymlinksInPath(dir.u16("loop1/x"))), dir / "loop1/x");
  EXPECT_EQ(stringByResolvingSymlinksInPath(u"a/../b"), u"b");  // relative: text only
  testing::ScopedEnvironment env;
  // The tilde is expanded before links are resolved: ~/rel becomes real/rel, and rel leads to a/b.
  env.set("HOME", real);
  EXPECT_EQ(utf8FromUtf16(stringByResolvingSymlinksInPath(u"~/rel")), real + "/a/b");
}

}  // namespace
}  // namespace quillora
