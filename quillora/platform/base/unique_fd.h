// SPDX-License-Identifier: Apache-2.0
// The one owner of a file descriptor: closed on every path out, moved but
// never copied.
//
//   UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
//   if (!fd) return std::nullopt;
//   ... ::read(fd.get(), ...)
//   return fd.close();   // where the close's own answer counts (after a write)
#pragma once

#include "quillora/platform/base/export.h"

namespace quillora {

// A file descriptor with one owner, closed when that owner goes; moves, never copies.
class QUILLORA_API UniqueFd {
 public:
  UniqueFd() noexcept = default;
  // Takes `fd`; a negative one (a failed open) holds nothing.
  explicit UniqueFd(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // The descriptor, or -1 when nothing is held; still owned by this.
  [[nodiscard]] int get() const noexcept { return fd_; }
  // Whether a descriptor is held.
  [[nodiscard]] explicit operator bool() const noexcept { return fd_ >= 0; }

  // Gives the descriptor up, holding nothing after.
  [[nodiscard]] int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes what it holds and takes `fd`. errno is left as it was, so that a
  // failure reported after an early return keeps its reason.
  void reset(int fd = -1) noexcept;

  // Closes now and says whether that worked (false also when nothing was
  // held): where a write's data may fail only at the close. errno tells why.
  [[nodiscard]] bool close() noexcept;

 private:
  int fd_ = -1;
};

// Makes a pipe whose two ends, close-on-exec, go to `read` and `write`;
// `extraFlags` as for pipe2 (O_NONBLOCK). False, with errno, when it cannot.
[[nodiscard]] QUILLORA_API bool makePipe(UniqueFd& read, UniqueFd& write, int extraFlags = 0) noexcept;

}  // namespace quillora
