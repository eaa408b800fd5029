// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class FileContents : public ::testing::Test {
 protected:
  static std::string get(const fs::path& p) { return testing::ScratchFolder::get(p); }
  testing::ScratchFolder scratch_{"quillora-contents"};
  const fs::path& dir_ = scratch_.path();
};

// Opening a FIFO waits for a writer; the reader used to hang there before
// it could see that the FIFO is no file.
TEST_F(FileContents, ReaderRefusesWhatIsNoFileWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  alarm(30);  // a hang fails the test instead of stalling the suite
  EXPECT_FALSE(FileReader::open(dir_ / "fifo"));
  alarm(0);
  EXPECT_FALSE(FileReader::open(dir_ / "folder"));
  std::ofstream(dir_ / "file") << "text";
  auto reader = FileReader::open(dir_ / "file");
  ASSERT_TRUE(reader);
  char buffer[16];
  auto piece = reader->read(buffer);
  ASSERT_TRUE(piece);
  EXPECT_EQ(*piece, "text");
}

TEST_F(FileContents, ReplacingALinkReplacesTheLinkNotItsTarget) {
  std::ofstream(dir_ / "target") << "keep";
  fs::create_symlink(dir_ / "target", dir_ / "link");
  ASSERT_TRUE(replaceFileAtomically(dir_ / "link", "new"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(get(dir_ / "link"), "new");
  EXPECT_EQ(get(dir_ / "target"), "keep");
  EXPECT_FALSE(replaceFileAtomically(dir_ / "missing" / "x", "y"));
}

}  // namespace
}  // namespace quillora
