// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "quillora/platform/system/atomic_file.h"

namespace quillora {

namespace fs = std::filesystem;

std::optional<FileReader> FileReader::open(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO would wait for a writer before the check
  // below could refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return FileReader(fd, static_cast<std::uint64_t>(st.st_size));
}

FileReader::FileReader(FileReader&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> FileReader::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(n));
    if (errno != EINTR) return std::nullopt;
  }
}

bool FileReader::rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

bool replaceFileAtomically(const fs::path& target, std::string_view bytes, mode_t newFileMode) {
  return !writeFileAtomically(target, bytes, {.newFileMode = newFileMode, .backupSuffix = std::nullopt, .replaceLink = true});
}

}  // namespace quillora
