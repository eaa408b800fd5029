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
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return FileReader(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

std::optional<std::string_view> FileReader::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
    if (n >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(n));
    if (errno != EINTR) return std::nullopt;
  }
}

bool FileReader::rewind() { return ::lseek(fd_.get(), 0, SEEK_SET) == 0; }

bool replaceFileAtomically(const fs::path& target, std::string_view bytes, mode_t newFileMode) {
  return !writeFileAtomically(target, bytes, {.newFileMode = newFileMode, .backupSuffix = std::nullopt, .replaceLink = true});
}

}  // namespace quillora
