// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/volumes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

// A folder passes only at the right depth under its root: /media/ann/USB is a mount folder, while
// /media/ann above it and a subfolder below it are not. A doubled slash, a trailing slash on a
// bare root and an embedded NUL are turned down as well.
TEST(Volumes, MountFoldersLieDirectlyInAMountRoot) {
  struct Case {
    // The last row gives its length, 8, by hand: made from the literal alone, the view would stop
    // at the NUL and read /mnt/a.
    std::u16string_view folder;
    bool want;
  } cases[] = {
      {u"/media/ann/USB", true},   {u"/run/media/ann/My Disk", true}, {u"/mnt/backup", true},
      {u"/media/ann", false},      {u"/media/ann/USB/sub", false},    {u"/mnt", false},
      {u"/mnt/", false},           {u"/home/ann", false},             {u"/media//USB", false},
      {std::u16string_view(u"/mnt/a\0b", 8), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.folder));
    EXPECT_EQ(isVolumeMountFolder(c.folder), c.want);
  }
}

TEST(Volumes, MountPointsAreMountsNotMereFolders) {
  EXPECT_TRUE(isMountPoint(u"/"));
  EXPECT_TRUE(isMountPoint(u"/proc"));
  const testing::ScratchFolder dir("quillora-vol");
  const std::string folder = dir.folder("plain");
  EXPECT_FALSE(isMountPoint(utf16FromUtf8(folder)));
  rmdir(folder.c_str());
  EXPECT_FALSE(isMountPoint(utf16FromUtf8(folder)));  // gone
  EXPECT_FALSE(isMountPoint(u""));
}

TEST(Volumes, EveryListedVolumeIsNamedByItsFolder) {
  EXPECT_FALSE(rootVolumeName().empty());
  for (const MountedVolume& v : mountedVolumes()) {
    SCOPED_TRACE(utf8FromUtf16(v.mountPoint));
    EXPECT_TRUE(isVolumeMountFolder(v.mountPoint));
    // The slash makes the name match the whole last component, not just its tail.
    EXPECT_TRUE(v.mountPoint.ends_with(u"/" + v.name));
  }
}

}  // namespace
}  // namespace quillora
