/*
 * Checks that writing a file replaces it whole or not at all. Each test works in its own
 * ScratchFolder and looks at three things: the bytes, the mode bits and the number of directory
 * entries, which shows up a leftover temporary file. The last test drives AtomicFile directly and
 * lets it go out of scope uncommitted.
 */
#include "host/platform/system/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::readFile;
using testing::ScratchFolder;

std::size_t entries(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, ReplacesWholeAndKeepsThePermissions) {
  ScratchFolder dir;
  const std::string p = dir.file("f", "old");
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(p, "new bytes"));
  EXPECT_EQ(readFile(p), "new bytes");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file left
}

TEST(AtomicFile, NewFileTakesTheUmask) {
  ScratchFolder dir;
  const mode_t old = ::umask(027);
  // The result is kept so that the process-wide umask is restored before an assertion can leave
  // the test. With umask 027, 0666 becomes 0640.
  const bool ok = writeFileAtomically(dir / "n", "x");
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "n").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, NeverThroughALinkNorOverAFolder) {
  ScratchFolder dir;
  const std::string target = dir.file("target", "keep");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  errno = 0;
  EXPECT_FALSE(writeFileAtomically(dir / "link", "x"));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(readFile(target), "keep");
  dir.folder("d");
  EXPECT_FALSE(writeFileAtomically(dir / "d", "x"));
  EXPECT_FALSE(writeFileAtomically(dir / "missing/f", "x"));
  // The three entries are target, link and d, so none of the refused writes left anything behind.
  EXPECT_EQ(entries(dir.path()), 3u);
}

TEST(AtomicFile, UncommittedLeavesNothing) {
  ScratchFolder dir;
  const std::string p = dir.file("f", "old");
  {
    std::optional<AtomicFile> out = AtomicFile::create(p);
    ASSERT_TRUE(out);
    ASSERT_EQ(::write(out->fd(), "partial", 7), 7);
    EXPECT_EQ(entries(dir.path()), 2u);
  }
  EXPECT_EQ(readFile(p), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace quillora
