/*
 * Reads regular files in chunks and replaces files whole. FileReader owns one descriptor: open
 * admits only regular files, read fills the caller's buffer and returns an empty view at the end,
 * and rewind allows another pass. replaceFileAtomically writes a temporary file beside the target,
 * syncs it and renames it over the target, so a failure in any step up to the rename leaves the
 * old contents in place.
 */
#include "host/platform/system/file_contents.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillora {

namespace fs = std::filesystem;

std::optional<FileReader> FileReader::open(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The size is the one at opening and does not follow later changes to the file.
  return FileReader(fd, static_cast<std::uint64_t>(st.st_size));
}

FileReader::FileReader(FileReader&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  // Without this test a self-move would close the descriptor and then lose it.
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
    // The view points into the caller's buffer, so the next read into that buffer overwrites it.
    // It may be shorter than the buffer before the end of the file.
    if (n >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(n));
    if (errno != EINTR) return std::nullopt;
  }
}

bool FileReader::rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file ".NAME.XXXXXXXX" beside the target, made here (O_EXCL: never an
// existing file or link); the kernel applies the umask to `mode`.
int createTemporary(const fs::path& dir, const std::string& name, mode_t mode, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned char random[8];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string leaf = "." + name + ".";
    // The -1 leaves out the terminating NUL, so 62 characters remain: byte 63 gives index 1, 'b'.
    for (unsigned char r : random) leaf += kLetters[r % (sizeof kLetters - 1)];
    path = (dir / leaf).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool replaceFileAtomically(const fs::path& target, std::string_view bytes, mode_t newFileMode) {
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // A bare name such as "notes" has no parent path; its temporary file goes in the current folder.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string tmp;
  const int fd = createTemporary(dir, name, newFileMode, tmp);
  if (fd < 0) return false;
  bool ok = true;
  // Only a regular file hands its permissions on; a link is replaced as if
  // nothing were there.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename changes the folder, so the folder is synced too.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace quillora
