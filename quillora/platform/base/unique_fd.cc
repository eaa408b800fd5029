// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillora {

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) {
    const int error = errno;
    // Not retried on EINTR: on Linux the descriptor is gone whatever close answers.
    (void)::close(fd_);
    errno = error;
  }
  fd_ = fd < 0 ? -1 : fd;
}

bool UniqueFd::close() noexcept {
  if (fd_ < 0) return false;
  return ::close(release()) == 0;
}

bool makePipe(UniqueFd& read, UniqueFd& write, int extraFlags) noexcept {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | extraFlags) != 0) return false;
  read.reset(ends[0]);
  write.reset(ends[1]);
  return true;
}

}  // namespace quillora
