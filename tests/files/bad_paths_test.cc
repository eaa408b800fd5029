// SPDX-License-Identifier: Apache-2.0
// Paths the file system refuses or cannot hold: none of the operations may
// crash, loop or write anything, and each answers its false or none.
#include <gtest/gtest.h>
#include <limits.h>

#include <filesystem>
#include <string>

#include "quillora/files/file_creation.h"
#include "quillora/files/file_locks.h"
#include "quillora/files/listings.h"
#include "quillora/files/path_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

TEST(BadPaths, TextThatNamesNoFile) {
  ScratchFolder dir, source;
  source.file("a.txt", "a");
  const std::u16string folder = dir.u16();
  const std::u16string bad[] = {
      folder + std::u16string(u"/a\0b", 4),  // U+0000
      folder + u"/a\xD800",                  // a lone surrogate
      folder + u"/" + std::u16string(PATH_MAX, u'x'),
      folder + u"/" + std::u16string(256, u'n'),  // one byte past a name's limit
  };
  for (const std::u16string& p : bad) {
    SCOPED_TRACE(p.size());
    EXPECT_FALSE(createFile(p));
    EXPECT_FALSE(createPath(p));
    EXPECT_FALSE(writeData("x", p, false));
    EXPECT_FALSE(writeData("x", p, true));
    EXPECT_FALSE(createPathAndWriteObject(PropertyList::text(u"x"), p, true));
    EXPECT_EQ(lockFileAtPath(p, false), std::nullopt);
    EXPECT_FALSE(setFileLocked(true, p));
    EXPECT_FALSE(isFileLockedAtPath(p));
    EXPECT_EQ(permissionsAtPath(p, true), std::nullopt);
    EXPECT_TRUE(directoryContentsAtPath(p, true).empty());
    EXPECT_FALSE(directoryContainsFilesAtPath(p, false));
    EXPECT_FALSE(existsCustomIconForPath(p));
    EXPECT_FALSE(updatePath(source.u16(), p));
    (void)HFSPath(p);
    (void)stringByResolvingLinksInPath(p);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(BadPaths, NamesAtTheLimit) {
  ScratchFolder dir;
  const std::u16string name(255, u'n');  // exactly NAME_MAX bytes
  const std::u16string path = dir.u16() + u"/" + name;
  EXPECT_TRUE(createFile(path));
  // Its lock file would need a longer name: refused, not cut.
  EXPECT_EQ(lockFileAtPath(path, false), std::nullopt);
  const std::optional<std::u16string> free = nonExistingFilenameAtPath(path);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->substr(free->rfind(u'/') + 1), std::u16string(248, u'n') + u"-1");
  EXPECT_TRUE(createFile(*free));
  // A name cut to fit keeps within the limit whatever it is made of.
  const std::u16string fitted = stringByCreatingFileSystemRepresentationByAppendingExtension(
      std::u16string(300, u'\u00E9'), u"txt");
  EXPECT_TRUE(createFile(dir.u16() + u"/" + fitted));
}

}  // namespace
}  // namespace quillora
