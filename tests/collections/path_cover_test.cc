// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/path_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/files/path_text.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using Paths = std::vector<std::u16string>;

// The walk that defines the result: for each survivor p in order, every
// other element inside p goes; i follows p when an element before it goes.
Paths quadraticCover(Paths paths) {
  std::size_t n = paths.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string p = paths[i];
    for (std::size_t j = 0; j < n;) {
      if (j != i && pathIsInDirectory(paths[j], p)) {
        paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(j));
        --n;
        if (j < i) --i;
      } else {
        ++j;
      }
    }
  }
  return paths;
}

TEST(MinimumCoverOfPaths, KeepsThePathsNotInsideAnother) {
  struct Case {
    const char* what;
    Paths in, want;
  } cases[] = {
      {"folders cover what is below them", {u"/a", u"/a/b", u"/c", u"/a/b/d"}, {u"/a", u"/c"}},
      {"a container later in the list", {u"/a/b", u"/c", u"/a"}, {u"/c", u"/a"}},
      {"a repeat goes, the first stays", {u"/x", u"/a/", u"/a", u"/a"}, {u"/x", u"/a/"}},
      {"a longer name is no child", {u"/a", u"/ab", u"/a-b", u"/a/b"}, {u"/a", u"/ab", u"/a-b"}},
      {"/ and the empty path name no folder", {u"/", u"/a", u"", u"/", u""}, {u"/", u"/a", u"", u"/", u""}},
      {"relative paths", {u"a/b", u"a", u"b"}, {u"a", u"b"}},
      {"one path", {u"/a"}, {u"/a"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paths v = c.in;
    minimumCoverOfPaths(v);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(quadraticCover(c.in), c.want);
  }
}

TEST(MinimumCoverOfPaths, AgreesWithTheDefiningWalk) {
  // Short paths over few units, so that containers, repeats, trailing and
  // doubled slashes and the units on either side of "/" ("-" and "0") meet.
  std::mt19937 random(7);
  const char16_t units[] = {u'/', u'a', u'b', u'-', u'0'};
  for (int round = 0; round < 400; ++round) {
    Paths paths(random() % 12);
    for (auto& p : paths) {
      p = u"/";
      for (std::size_t k = random() % 6; k > 0; --k) p += units[random() % 5];
    }
    Paths fast = paths;
    minimumCoverOfPaths(fast);
    ASSERT_EQ(fast, quadraticCover(paths)) << "round " << round;
  }
}

}  // namespace
}  // namespace quillora
