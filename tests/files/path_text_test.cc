#include "files/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

TEST(PathIsInDirectory, ByComponentPrefix) {
  struct Case {
    std::u16string_view path, folder;
    bool want;
  } cases[] = {
      {u"/a/b", u"/a", true},
      {u"/a", u"/a", true},
      {u"/a/b", u"/a/", true},
      {u"/a/b", u"/a//", true},
      {u"/ab", u"/a", false},
      {u"/a", u"/a/b", false},
      {u"/a/b", u"/", false},
      {u"/a/b", u"//", false},
      {u"/a/b", u"", false},
      {u"", u"/a", false},
      {u"/A/b", u"/a", false},  // exact comparison
      {u"a/b", u"a", true},     // relative paths by the same rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + " in " + std::string(c.folder.begin(), c.folder.end()));
    EXPECT_EQ(pathIsInDirectory(c.path, c.folder), c.want);
  }
}

TEST(PathIsInDirectory, OneStringIsInItself) {
  const std::u16string p = u"/a";
  EXPECT_TRUE(pathIsInDirectory(p, p));
}

TEST(PathIsInDirectories, AnyFolderOfTheList) {
  const std::vector<std::u16string> folders = {u"/", u"/x", u"/a/"};
  EXPECT_TRUE(pathIsInDirectories(u"/a/b", folders));
  EXPECT_TRUE(pathIsInDirectories(u"/x", folders));
  EXPECT_FALSE(pathIsInDirectories(u"/y", folders));  // "/" holds nothing
  EXPECT_FALSE(pathIsInDirectories(u"/a", std::vector<std::u16string>{}));
}

}  // namespace
}  // namespace quillora
