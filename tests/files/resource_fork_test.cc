// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/resource_fork.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::readFile;
using testing::ScratchFolder;

constexpr FourCharCode kText = fourCharCode("TEXT");

// Opening for reading must not create anything, so it is tried first, while the file is missing.
// Opening for writing makes the file with empty data and stores a fork at once, before any
// resource is added.
TEST(ResourceFork, WritingMakesTheFileAndAnEmptyForkThatReadsBack) {
  ScratchFolder dir;
  const std::u16string path = dir.u16("new.webloc");
  EXPECT_EQ(ResourceFork::initForReadingAtPath(path), std::nullopt);
  std::optional<ResourceFork> fork = ResourceFork::resourceForkForWritingAtPath(path);
  ASSERT_TRUE(fork);
  EXPECT_EQ(readFile(dir / "new.webloc"), "");
  std::optional<ResourceFork> read = ResourceFork::initForReadingAtPath(path);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->map().empty());
}

// The writing fork stays open throughout, and the separate read below sees its changes, so each
// change reaches the file right away without a close or flush.
TEST(ResourceFork, AddReplaceRemoveAndReadBack) {
  ScratchFolder dir;
  dir.file("f", "data");
  const std::u16string path = dir.u16("f");
  std::optional<ResourceFork> fork = ResourceFork::initForWritingAtPath(path);
  ASSERT_TRUE(fork);
  ASSERT_TRUE(fork->addData("first", kText, 256));
  ASSERT_TRUE(fork->addData("second", kText, 256));  // same type and ID: replaced
  ASSERT_TRUE(fork->addData("other", kText, 300));
  EXPECT_EQ(fork->dataForType(kText, 256), "second");

  std::optional<ResourceFork> read = ResourceFork::initForReadingAtPath(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->map().count(kText), 2u);
  EXPECT_EQ(read->dataForType(kText, 256), "second");
  EXPECT_EQ(read->dataForTypeAtIndex(kText), "second");
  // Indexes count from 1 within a type, and 1 is the default. The replaced resource left no second
  // entry, so index 2 is ID 300.
  EXPECT_EQ(read->dataForTypeAtIndex(kText, 2), "other");
  EXPECT_EQ(read->dataForType(kText, 1), std::nullopt);
  // A fork opened for reading changes nothing.
  EXPECT_FALSE(read->addData("x", kText, 1));

  ASSERT_TRUE(fork->removeType(kText, 256));
  EXPECT_TRUE(fork->removeType(kText, 256));  // nothing there: fine
  // Opened afresh, because the fork read earlier may hold the old contents. ID 300 is still
  // stored.
  EXPECT_EQ(ResourceFork::initForReadingAtPath(path)->dataForType(kText, 256), std::nullopt);
  EXPECT_EQ(readFile(dir / "f"), "data");
}

// A Pascal string has one length byte in front, which caps the text at 255 and makes the longest
// resource 256 bytes. Text that is too long is refused, not cut, and nothing is stored.
TEST(ResourceFork, PascalStringsUpTo255Units) {
  ScratchFolder dir;
  std::optional<ResourceFork> fork = ResourceFork::initForWritingAtPath(dir.u16("s"));
  ASSERT_TRUE(fork);
  EXPECT_FALSE(fork->addString(std::u16string(256, u'a'), kText, 1));
  EXPECT_EQ(fork->dataForType(kText, 1), std::nullopt);
  ASSERT_TRUE(fork->addString(std::u16string(255, u'a'), kText, 1));
  EXPECT_EQ(fork->dataForType(kText, 1)->size(), 256u);
  ASSERT_TRUE(fork->addString(u"caf\u00E9", kText, 2));
  // The accented letter becomes a single "?", so the length byte is 4. The literal is split
  // because "\x04caf" would be read as one long hex escape.
  EXPECT_EQ(fork->dataForType(kText, 2), std::string("\x04" "caf?"));
}

// Each case fails for a different reason; the 256-byte name is one over the usual limit of 255 for
// a path component.
TEST(ResourceFork, WhereNoForkCanBeOpened) {
  ScratchFolder dir;
  dir.folder("folder");
  struct Case {
    const char* name;
    std::u16string path;
  } cases[] = {
      {"missing folder", dir.u16("no/such/file")},
      {"a folder", dir.u16("folder")},
      {"name too long", dir.u16(std::string(256, 'n'))},
      {"empty", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResourceFork::initForWritingAtPath(c.path), std::nullopt);
  }
  // A fork that is not a resource map is someone's data: neither read nor replaced.
  const std::string odd = dir.file("odd", "x");
  // Writes raw bytes as the fork, bypassing the resource map, to get a fork that exists but cannot
  // be parsed.
  ASSERT_TRUE(setResourceForkAtPath("not a resource map", dir.u16("odd")));
  EXPECT_EQ(ResourceFork::initForReadingAtPath(dir.u16("odd")), std::nullopt);
  EXPECT_EQ(ResourceFork::initForWritingAtPath(dir.u16("odd")), std::nullopt);
  EXPECT_EQ(resourceForkAtPath(dir.u16("odd")), "not a resource map");
}

// The reference follows one particular file, not its name. After the rename "a" still exists but
// is a different file, so looking up the path must fail even though something is there.
TEST(FSRef, GoesStaleWhenTheEntryIsReplaced) {
  ScratchFolder dir;
  const std::string file = dir.file("a", "1");
  FSRef ref;
  EXPECT_FALSE(getFSRef(&ref, dir.u16("missing")));
  // A null destination is reported as failure, even for a file that exists.
  EXPECT_FALSE(getFSRef(nullptr, dir.u16("a")));
  ASSERT_TRUE(getFSRef(&ref, dir.u16("a")));
  EXPECT_EQ(getPathFromFSRef(ref), dir.u16("a"));
  dir.file("other", "2");  // made while the first lives, so it cannot reuse its inode
  ASSERT_EQ(::rename((dir / "other").c_str(), file.c_str()), 0);
  EXPECT_EQ(getPathFromFSRef(ref), std::nullopt);
}

}  // namespace
}  // namespace quillora
