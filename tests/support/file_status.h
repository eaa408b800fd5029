// SPDX-License-Identifier: Apache-2.0
// Test helpers: an entry's permission bits and modification time, read and
// set without following links.
//
//   EXPECT_EQ(testing::modeOf(path), 0644u);
//   testing::setModificationTime(path, 1'000'000'000);
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

namespace quillora::testing {

// The permission bits; 07777 + 1 when nothing is there.
inline mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 010000;
}

// Whole seconds; -1 when nothing is there.
inline time_t modificationTime(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

// Sets access and modification time; false when that fails.
inline bool setModificationTime(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace quillora::testing
