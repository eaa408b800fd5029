// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/path_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

// Checks path functions that work on the text of a path, with no file behind it. Tables pair each
// input with the expected answer for every function under test, and narrow turns the UTF-16 input
// into UTF-8 for the failure trace. The tilde tests set HOME first, since the expected results
// depend on it.
std::string narrow(std::u16string_view s) { return utf8FromUtf16(s); }

TEST(PathComponents, LeadingAndTrailingSlashAreComponents) {
  struct Case {
    std::u16string_view path;
    std::vector<std::u16string> want;
  } cases[] = {
      {u"", {}},
      {u"/", {u"/"}},
      {u"/tmp/scratch", {u"/", u"tmp", u"scratch"}},
      {u"tmp//scratch/", {u"tmp", u"scratch", u"/"}},
      {u"//", {u"/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(pathComponents(c.path), c.want);
  }
}

TEST(PathComponents, LastComponentAndExtension) {
  // A trailing slash is ignored and one extension is taken at a time, so "/a/b.tar.gz/" gives "gz"
  // and "/a/b.tar". The leading dot of ".bashrc" starts no extension; the final dot of "a." gives
  // an empty one but is still deleted.
  struct Case {
    std::u16string_view path, last, extension, withoutExtension, parent;
  } cases[] = {
      {u"/a/b.txt", u"b.txt", u"txt", u"/a/b", u"/a"},
      {u"/a/b.tar.gz/", u"b.tar.gz", u"gz", u"/a/b.tar", u"/a"},
      {u"/a", u"a", u"", u"/a", u"/"},
      {u"/", u"/", u"", u"/", u"/"},
      {u"b", u"b", u"", u"b", u""},
      {u"", u"", u"", u"", u""},
      {u"/x/.bashrc", u".bashrc", u"", u"/x/.bashrc", u"/x"},
      {u"/x/a.", u"a.", u"", u"/x/a", u"/x"},
      {u"/x.d/a", u"a", u"", u"/x.d/a", u"/x.d"},
      {u"//a//b", u"b", u"", u"//a//b", u"//a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(lastPathComponent(c.path), c.last);
    EXPECT_EQ(pathExtension(c.path), c.extension);
    EXPECT_EQ(stringByDeletingPathExtension(c.path), c.withoutExtension);
    EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.parent);
  }
  EXPECT_EQ(stringByAppendingPathExtension(u"/a/b/", u"txt"), u"/a/b.txt");
  // The root cannot lose its slash, so the extension follows it directly.
  EXPECT_EQ(stringByAppendingPathExtension(u"/", u"txt"), u"/.txt");
}

TEST(StandardizingPath, LexicalCleanUp) {
  testing::ScopedEnvironment env;
  env.set("HOME", "/home/ann");
  struct Case {
    std::u16string_view in, want;
  } cases[] = {
      {u"", u""},
      {u"/", u"/"},
      {u"/a/./b//c/../d/", u"/a/b/d"},
      {u"/../a", u"/a"},
      {u"/a/../..", u"/"},
      {u"../a/../../b", u"../../b"},
      {u"a/..", u"."},
      {u"~/x/../y", u"/home/ann/y"},
  };
  // A ".." cancels the name before it, cannot climb above the root, and stays when no name is
  // left: in "../a/../../b" the a goes and "../../b" remains.
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.in));
    EXPECT_EQ(stringByStandardizingPath(c.in), c.want);
  }
}

TEST(AbbreviatingWithTilde, OnlyTheHomeFolderItself) {
  testing::ScopedEnvironment env;
  // The trailing slash must not spoil the match, and "/home/annex" must not match by its first
  // letters.
  env.set("HOME", "/home/ann/");
  EXPECT_EQ(stringByAbbreviatingWithTildeInPath(u"/home/ann"), u"~");
  EXPECT_EQ(stringByAbbreviatingWithTildeInPath(u"/home/ann/Mail/x"), u"~/Mail/x");
  EXPECT_EQ(stringByAbbreviatingWithTildeInPath(u"/home/annex"), u"/home/annex");
  EXPECT_EQ(stringByAbbreviatingWithTildeInPath(u"/srv"), u"/srv");
}

}  // namespace
}  // namespace quillora
