// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillora {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesOnceWhoeverEndsUpHoldingIt) {
  int raw = -1;
  {
    UniqueFd a(openNull());
    raw = a.get();
    ASSERT_TRUE(a);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    UniqueFd c;
    c = std::move(b);
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));

  UniqueFd d(openNull());
  const int kept = d.release();
  EXPECT_FALSE(d);
  EXPECT_TRUE(isOpen(kept));
  ::close(kept);
}

// A failed open holds nothing; closing it answers false rather than closing -1.
TEST(UniqueFd, AFailedOpenHoldsNothing) {
  UniqueFd none(::open("/nonexistent/quillora", O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(none);
  EXPECT_EQ(none.get(), -1);
  EXPECT_FALSE(none.close());
}

// The reason of a failure that made a function return early must survive
// the close on the way out.
TEST(UniqueFd, ClosingKeepsErrno) {
  const int raw = openNull();
  {
    UniqueFd fd(raw);
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(isOpen(raw));
  UniqueFd fd(openNull());
  const int first = fd.get();
  fd.reset(openNull());
  EXPECT_FALSE(isOpen(first));  // the new one was opened before the old one closed
  EXPECT_TRUE(fd.close());
  EXPECT_FALSE(fd);
}

// Both ends are owned and close-on-exec, the extra flags reach both, and
// what one end takes the other gives.
TEST(UniqueFd, MakePipeOwnsBothEnds) {
  int readRaw = -1, writeRaw = -1;
  {
    UniqueFd read, write;
    ASSERT_TRUE(makePipe(read, write, O_NONBLOCK));
    readRaw = read.get();
    writeRaw = write.get();
    for (int end : {readRaw, writeRaw}) {
      EXPECT_EQ(::fcntl(end, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      EXPECT_EQ(::fcntl(end, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    }
    char c = 0;
    EXPECT_EQ(::read(read.get(), &c, 1), -1);  // empty and non-blocking
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(::write(write.get(), "K", 1), 1);
    ASSERT_EQ(::read(read.get(), &c, 1), 1);
    EXPECT_EQ(c, 'K');
  }
  EXPECT_FALSE(isOpen(readRaw));
  EXPECT_FALSE(isOpen(writeRaw));

  UniqueFd read, write;
  ASSERT_TRUE(makePipe(read, write));
  EXPECT_EQ(::fcntl(read.get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_FALSE(makePipe(read, write, -1));  // flags the kernel refuses: nothing changes hands
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(read);
  EXPECT_TRUE(write);
}

}  // namespace
}  // namespace quillora
