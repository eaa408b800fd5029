/*
 * Writes a file by filling a temporary one in the same folder and renaming it over the target.
 * create checks the target and opens the temporary file, the caller writes through fd(), and
 * commit sets permissions, syncs, closes and renames, in that order. fd_ and temporary_ record
 * what is still owed, a descriptor to close and a name to unlink; the destructor settles whatever
 * commit has not cleared. writeFileAtomically runs the whole sequence for bytes already in memory.
 */
#include "host/platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace quillora {

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "x" gives ".", "/x" gives "/" and "a/x" gives "a"; without the middle case the root would come
  // out empty.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A new hidden name beside the target, opened exclusively. Created 0666 so
// that the kernel applies the umask, as for any new file.
int createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long n =
        seed ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (int i = 0; i < 8; ++i, n /= 36) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    // With at most 200 bytes of the name kept, the leaf is at most 1 + 200 + 1 + 8 = 210 bytes,
    // under the usual Linux limit of 255.
    temporary = folderOf(path) + "/." + name.substr(0, 200) + "." + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; other errors return at once with errno as
    // open left it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<AtomicFile> AtomicFile::create(const std::string& path) {
  if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return std::nullopt;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return std::nullopt;
    }
  } else if (errno != ENOENT) {
    return std::nullopt;
  }
  std::string temporary;
  const int fd = createTemporary(path, temporary);
  if (fd < 0) return std::nullopt;
  return AtomicFile(path, std::move(temporary), fd);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
  // Leaves the source nothing to close or unlink; otherwise its destructor would delete the file
  // this object is still writing.
  other.fd_ = -1;
  other.temporary_.clear();
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool AtomicFile::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  struct stat st {};
  bool ok = true;
  // The file being replaced keeps its permissions.
  if (::lstat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
      ok = false;
    } else {
      ok = ::fchmod(fd_, st.st_mode & 07777) == 0;
    }
  }
  // The bytes must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  ok = ok && ::fsync(fd_) == 0;
  int error = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // Cleared even when close failed, so that the destructor does not close a number that may by
  // then belong to another file.
  fd_ = -1;
  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = error;
    return false;
  }
  temporary_.clear();
  // Make the rename itself durable.
  const int dfd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  std::optional<AtomicFile> file = AtomicFile::create(path);
  if (!file) return false;
  if (!writeAll(file->fd(), bytes)) {
    // Saved because the close and unlink in the destructor may overwrite errno.
    const int error = errno;
    file.reset();  // removes the temporary file
    errno = error;
    return false;
  }
  return file->commit();
}

}  // namespace quillora
