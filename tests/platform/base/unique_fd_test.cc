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

}  // namespace
}  // namespace quillora
