// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/listings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

using Names = std::vector<std::u16string>;

// A folder of every kind of entry.
class MixedFolder : public ::testing::Test {
 protected:
  // Both folder links and file links point at real entries, while dangling names a target that is
  // never created and fifo is neither a regular file nor a folder. Together they show how a
  // listing sorts entries into kinds. The fatal assertion stops a test from running on a folder
  // without its fifo.
  void SetUp() override {
    dir_.file("f/a.txt");
    dir_.file("f/b.JPG");
    dir_.file("f/.hidden-file");
    dir_.folder("f/sub");
    dir_.file("f/sub/deep.jpg");
    fs::create_symlink(dir_ / "f/sub", dir_ / "f/to-folder");
    fs::create_symlink(dir_ / "f/a.txt", dir_ / "f/to-file");
    fs::create_symlink(dir_ / "f/none", dir_ / "f/dangling");
    ASSERT_EQ(::mkfifo((dir_ / "f/fifo").c_str(), 0600), 0);
  }
  std::u16string f() const { return dir_.u16("f"); }
  // GoogleTest builds a new fixture for each test, so every test starts from its own folder.
  ScratchFolder dir_;
};

TEST_F(MixedFolder, ListingsByKind) {
  // Vector equality also pins the order of the names. The eight entries split into five files and
  // two folders below, with dangling left over: links are sorted by what they lead to, so one that
  // leads nowhere appears only here.
  EXPECT_EQ(directoryContentsAtPath(f(), false),
            (Names{u".hidden-file", u"a.txt", u"b.JPG", u"dangling", u"fifo", u"sub", u"to-file", u"to-folder"}));
  EXPECT_EQ(directoryFilesAtPath(f(), false), (Names{u".hidden-file", u"a.txt", u"b.JPG", u"fifo", u"to-file"}));
  EXPECT_EQ(directoryFoldersAtPath(f(), false), (Names{u"sub", u"to-folder"}));
  // Passing true returns each name joined to the folder's path instead of the bare name.
  EXPECT_EQ(directoryFoldersAtPath(f(), true), (Names{f() + u"/sub", f() + u"/to-folder"}));
  EXPECT_EQ(_directoryContentsAtPath(f(), true, false, false), Names{});
  EXPECT_EQ(directoryContentsAtPath(f() + u"/a.txt", false), Names{});  // a file lists nothing
  EXPECT_EQ(directoryFilesAtPath(dir_.u16("missing"), false), Names{});
}

TEST_F(MixedFolder, ListingsByExtensionIgnoreCase) {
  // The match ignores case, so "jpg" finds b.JPG. It stays in this folder: sub/deep.jpg is absent
  // from the result.
  EXPECT_EQ(directoryContentsAtPathWithExtension(f(), u"jpg"), Names{u"b.JPG"});
  EXPECT_EQ(directoryContentsAtPathWithExtension(f(), u"TXT", true), Names{f() + u"/a.txt"});
  // No extension matches nothing, not even entries such as sub and fifo that have none.
  EXPECT_EQ(directoryContentsAtPathWithExtension(f(), std::nullopt), Names{});
}

TEST_F(MixedFolder, DeepListingsOfOneKind) {
  const Names files = deepDirectoryFilesAtPath(f());
  // Membership is checked rather than the whole list, so this test does not fix the order of the
  // deep listing.
  EXPECT_NE(std::find(files.begin(), files.end(), f() + u"/sub/deep.jpg"), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), f() + u"/sub"), files.end());
  const Names folders = deepDirectoryFoldersAtPath(f());
  // The linked folder is listed itself. Since sub holds no folders, this result would be the same
  // whether or not the walk enters the link.
  EXPECT_EQ(folders, (Names{f() + u"/sub", f() + u"/to-folder"}));
}

TEST(DirectoryContainsFiles, VisibleOnesOnlyWhenAsked) {
  ScratchFolder dir;
  dir.file("mac/.DS_Store");
  EXPECT_TRUE(directoryContainsFilesAtPath(dir.u16("mac"), false));
  EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("mac"), true));
  dir.file("listed/secret.txt");
  // The two names end in different line breaks, CRLF and LF. Both must come back bare, and the
  // final break must not add an empty name. A listed name need not exist in the folder, as with
  // "other".
  dir.file("listed/.hidden", "secret.txt\r\nother\n");
  EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("listed"), true));  // named in .hidden
  EXPECT_EQ(hiddenNamesInFolder(dir.u16("listed")), (Names{u"secret.txt", u"other"}));
  dir.file("nested/a/b/c/file");
  EXPECT_TRUE(directoryContainsFilesAtPath(dir.u16("nested"), true));
  dir.folder("folders/a/b");
  dir.folder("folders/c");
  EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("folders"), false));
  EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("missing"), false));
  // Until now this tree held only folders and answered false, so the link has to be added after
  // that check. The file it leads to lies several levels below the link's target.
  fs::create_symlink(dir / "nested", dir / "folders/c/link-to-files");
  EXPECT_TRUE(directoryContainsFilesAtPath(dir.u16("folders"), true));  // links are followed
}

TEST(DirectoryContainsFiles, LinkCyclesEnd) {
  ScratchFolder dir;
  dir.folder("tree/a/b");
  // The link up leads back to the root of the tree, and self resolves relative to its own folder,
  // so ../a is tree/a again. A walk that followed them without noticing would never finish, and
  // with no file anywhere it cannot stop early.
  fs::create_symlink(dir / "tree", dir / "tree/a/b/up");
  fs::create_symlink("../a", dir / "tree/a/self");
  fs::create_symlink(dir / "tree/a/dangling-target", dir / "tree/a/dangling");
  EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("tree"), false));
  // Root can read a folder whatever its mode bits say, so the unreadable case only means something
  // for other users.
  if (::geteuid() != 0) {
    dir.file("locked/inner/file");
    // The check that follows is non-fatal, so the mode is restored even when it does not hold.
    ASSERT_EQ(::chmod((dir / "locked/inner").c_str(), 0), 0);
    EXPECT_FALSE(directoryContainsFilesAtPath(dir.u16("locked"), false));  // unreadable: nothing in it
    ::chmod((dir / "locked/inner").c_str(), 0700);
  }
}

// A volume is named by the component after the user under /media and /run/media, but directly
// after /mnt. So "/media/ann/" names none yet and counts as mounted, while
// "/mnt/no-such-quillora-volume/a" does name one and needs a mount.
TEST(VolumeMounted, OnlyPathsUnderTheMountRootsNeedAMount) {
  struct Case {
    std::u16string_view path;
    bool want;
  } cases[] = {
      {u"", true},
      {u"/home/ann/x", true},
      {u"/media/ann", true},  // too short to name a volume
      {u"/media/ann/", true},
      {u"/mnt", true},
      {u"/media/ann/NoSuchQuilloraVolume/x", false},
      {u"/run/media/ann/NoSuchQuilloraVolume", false},
      {u"/mnt/no-such-quillora-volume/a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.path));
    EXPECT_EQ(isVolumeMountedAtPath(c.path), c.want);
  }
}

TEST(Aliases, NoneOnLinuxAndFoldersAreNeverResolved) {
  ScratchFolder dir;
  dir.folder("folder");
  const std::u16string file = utf16FromUtf8(dir.file("file"));
  // One flag is reused throughout, so each false after a folder's true proves that the call wrote
  // it rather than left it alone.
  bool isFolder = false;
  EXPECT_EQ(resolveAlias(dir.u16("folder"), true, &isFolder), dir.u16("folder"));
  EXPECT_TRUE(isFolder);
  EXPECT_EQ(resolveAlias(file, false, &isFolder), file);
  EXPECT_FALSE(isFolder);
  EXPECT_EQ(resolveAlias(dir.u16("missing"), false, &isFolder), dir.u16("missing"));
  EXPECT_FALSE(isAliasFileAtPath(dir.u16("folder"), &isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_FALSE(isAliasFileAtPath(file, &isFolder));
  EXPECT_FALSE(isFolder);

  FSRef ref;
  EXPECT_TRUE(getAliasFSRef(&ref, file, &isFolder));
  EXPECT_FALSE(getAliasFSRef(&ref, u"", &isFolder));
  std::vector<std::u16string> lines;
  // The sink is installed only now, so the count below covers just the call with the unpaired
  // surrogate, which has no valid UTF-8 form.
  LogSinkScope capture([&lines](std::u16string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(getAliasFSRef(&ref, u"/tmp/\xD800", &isFolder));
  ASSERT_EQ(lines.size(), 1u);
  // A match of rfind at position 0 is a prefix test; the rest of the message is left open.
  EXPECT_EQ(lines[0].rfind(u"getFileSystemRepresentation '/tmp/", 0), 0u);
}

TEST(Links, ResolvedForOnePathOrEveryComponent) {
  ScratchFolder dir;
  // The scratch folder's own path may pass through a link, which the resolver would also replace,
  // so the expected path starts from the canonical form.
  const std::string real = fs::canonical(dir.path()).string();
  dir.file("a/b/file");
  fs::create_symlink(dir / "a", dir / "to-a");
  fs::create_symlink("b", dir / "a/to-b");
  EXPECT_TRUE(isSymbolicLinkAtPath(dir.u16("to-a")));
  EXPECT_FALSE(isSymbolicLinkAtPath(dir.u16("a")));
  EXPECT_TRUE(isDirectoryAtPath(dir.u16("to-a")));
  EXPECT_FALSE(isDirectoryAtPath(dir.u16("a/b/file")));
  EXPECT_FALSE(isDirectoryAtPath(dir.u16("missing")));
  const std::u16string want = utf16FromUtf8(real + "/a/b/file");
  // Two links are replaced on the way: to-a gives a/to-b/file, then to-b, relative to a, gives
  // a/b/file.
  EXPECT_EQ(stringByResolvingLinksInPath(dir.u16("to-a/to-b/file")), want);
  EXPECT_EQ(stringByResolvingLinkOfPath(dir.u16("to-a/to-b/file")), want);
  EXPECT_EQ(stringByResolvingLinksInPath(u""), u"");
  EXPECT_EQ(stringByResolvingLinksInPath(u"/"), u"/");
}

TEST(CustomIcons, IconFilesDirectoryEntriesAndTheFinderBit) {
  ScratchFolder dir;
  testing::ScopedEnvironment env;
  // Pointing HOME at the scratch folder makes Documents a direct child of home. The other folders
  // sit one level deeper under Projects, so that rule cannot answer for them.
  env.set("HOME", dir.path());
  dir.folder("Documents");
  dir.folder("Tool.app");
  dir.file("Projects/Site/Icon\r");
  dir.file("Projects/Kde/.directory", "[Desktop Entry]\nIcon=folder-red\n");
  dir.file("Projects/Other/.directory", "[Desktop Entry]\nName=x\n[Other]\nIcon=nope\n");
  dir.folder("Projects/Plain");
  struct Case {
    const char* path;
    bool want;
  } cases[] = {
      {"Documents", true},          // directly in the home folder
      {"Tool.app", false},          // a package without an icon file
      {"Projects/Site", true},      // "Icon\r"
      {"Projects/Kde", true},       // .directory names an icon
      {"Projects/Other", false},    // only another group does
      {"Projects/Plain", false},
      {"missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(existsCustomIconForPath(dir.u16(c.path)), c.want);
  }
  EXPECT_TRUE(existsCustomIconForPath(u"/usr"));  // directly in "/"
  const std::u16string file = utf16FromUtf8(dir.file("Projects/icon.png"));
  EXPECT_FALSE(existsCustomIconForPath(file));
  // The same file answers false before this call and true after it, so the flag alone makes the
  // difference.
  ASSERT_TRUE(setFinderFlagsAtPath(kHasCustomIcon, kHasCustomIcon, file));
  EXPECT_TRUE(existsCustomIconForPath(file));
  EXPECT_FALSE(existsCustomIconForPath(u""));
}

TEST(FileTypeForWorkspace, FoldersAndKnownTypeCodes) {
  ScratchFolder dir;
  dir.folder("folder");
  const std::u16string plain = utf16FromUtf8(dir.file("plain"));
  const std::u16string typed = utf16FromUtf8(dir.file("typed"));
  const std::u16string unknown = utf16FromUtf8(dir.file("unknown"));
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), typed));
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("????"), unknown));
  EXPECT_EQ(fileTypeForWorkspace(*fileAttributesAtPath(dir.u16("folder"))), u"'fldr'");
  EXPECT_EQ(fileTypeForWorkspace(*fileAttributesAtPath(plain)), std::nullopt);
  EXPECT_EQ(fileTypeForWorkspace(*fileAttributesAtPath(typed)), u"'TEXT'");
  EXPECT_EQ(fileTypeForWorkspace(*fileAttributesAtPath(unknown)), std::nullopt);
  EXPECT_EQ(fileTypeForWorkspace(PropertyList::dictionary()), std::nullopt);
  EXPECT_EQ(fileAttributesAtPath(dir.u16("missing")), std::nullopt);
  const PropertyList attributes = *fileAttributesAtPath(typed);
  EXPECT_EQ(*attributes.objectForKey(NSFileType).asText(), NSFileTypeRegular);
  EXPECT_EQ(attributes.objectForKey(NSFileSize).integerValue(), 0);
}

}  // namespace
}  // namespace quillora
