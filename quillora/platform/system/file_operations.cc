// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Empties the folder open as `folder`, links and all, without following any
// link. False when something stayed.
bool emptyFolder(UniqueFd folder) {
  const int dir = folder.get();
  DIR* stream = ::fdopendir(dir);
  if (!stream) return false;
  (void)folder.release();  // the stream owns it now
  bool ok = true;
  std::vector<std::string> folders;
  while (const dirent* e = ::readdir(stream)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    bool isFolder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dir, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
      isFolder = S_ISDIR(st.st_mode);
    }
    if (isFolder) folders.emplace_back(n);
    else if (::unlinkat(dir, n, 0) != 0 && errno != ENOENT) ok = false;
  }
  // Folders after the stream is read, so that removing them does not upset it.
  for (const std::string& name : folders) {
    UniqueFd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (!emptyFolder(std::move(sub))) ok = false;
    if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
  }
  ::closedir(stream);
  return ok;
}

bool removeBytes(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return false;
  const bool emptied = emptyFolder(std::move(dir));
  return (::rmdir(path.c_str()) == 0 || errno == ENOENT) && emptied;
}

// Copies the bytes: copy_file_range where the kernel does it (reflinks on
// file systems that have them), read and write otherwise.
bool copyBytes(int in, int out) {
  bool ranges = true;
  for (;;) {
    if (ranges) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) return false;
      ranges = false;  // nothing was copied yet by the failing call: go on with plain reads
    }
    char buffer[1 << 16];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!writeAllBytes(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
  }
}

// The user attributes (the metadata store's type codes, comments, tags,
// forks). Best effort: a file system without them takes the bytes alone.
void copyUserAttributes(int in, int out) {
  const ssize_t size = ::flistxattr(in, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = ::flistxattr(in, names.data(), names.size());
  if (got <= 0) return;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    at += std::char_traits<char>::length(name) + 1;
    if (std::string_view(name).substr(0, 5) != "user.") continue;
    const ssize_t length = ::fgetxattr(in, name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t read = ::fgetxattr(in, name, value.data(), value.size());
    if (read >= 0) (void)::fsetxattr(out, name, value.data(), static_cast<std::size_t>(read), 0);
  }
}

void setTimes(const char* path, const struct stat& st, bool link) {
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)::utimensat(AT_FDCWD, path, times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

// A copied folder's own permissions and times, given once the whole copy
// stands: a read-only folder must first be filled, and a failed copy must
// still be removable.
struct FolderAttributes {
  std::string path;
  struct stat st;
};

// Writes a copy of the entry at `from` (whose lstat is `st`) under the new
// name `to`, created exclusively; folders' attributes go to `folders`,
// innermost first.
bool copyEntry(const std::string& from, const struct stat& st, const std::string& to,
               std::vector<FolderAttributes>& folders) {
  if (S_ISLNK(st.st_mode)) {
    std::string target(static_cast<std::size_t>(st.st_size > 0 && st.st_size < PATH_MAX ? st.st_size : PATH_MAX) + 1,
                       '\0');
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
    target.resize(static_cast<std::size_t>(n));
    if (::symlink(target.c_str(), to.c_str()) != 0) return false;
    setTimes(to.c_str(), st, true);
    return true;
  }
  if (S_ISREG(st.st_mode)) {
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!in || ::fstat(in.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return false;
    bool ok = copyBytes(in.get(), out.get());
    if (ok) {
      copyUserAttributes(in.get(), out.get());
      const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
      ok = ::fchmod(out.get(), opened.st_mode & 0777) == 0 && ::futimens(out.get(), times) == 0 &&
           ::fsync(out.get()) == 0;
    }
    ok = out.close() && ok;
    if (!ok) ::unlink(to.c_str());
    return ok;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = EINVAL;  // devices, FIFOs, sockets
    return false;
  }
  if (::mkdir(to.c_str(), 0700) != 0) return false;
  bool ok = true;
  if (DIR* dir = ::opendir(from.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      const char* n = e->d_name;
      if (!(n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) names.emplace_back(n);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
      const std::string source = from + "/" + name;
      struct stat entry {};
      if (::lstat(source.c_str(), &entry) != 0) {
        if (errno == ENOENT) continue;  // vanished meanwhile
        ok = false;
        break;
      }
      if (!copyEntry(source, entry, to + "/" + name, folders)) {
        ok = false;
        break;
      }
    }
  } else {
    ok = false;
  }
  if (ok) folders.push_back({to, st});
  return ok;
}

// The copy of `from` under the new name `to`, complete with its folders'
// attributes, or nothing at `to`.
bool copyTree(const std::string& from, const struct stat& st, const std::string& to) {
  std::vector<FolderAttributes> folders;
  bool ok = copyEntry(from, st, to, folders);
  // Innermost first: a folder's time is set after its entries are done.
  for (const FolderAttributes& f : folders) {
    if (!ok) break;
    ok = ::chmod(f.path.c_str(), f.st.st_mode & 07777) == 0;
    setTimes(f.path.c_str(), f.st, false);
  }
  if (!ok) {
    const int error = errno;
    for (const FolderAttributes& f : folders) ::chmod(f.path.c_str(), 0700);
    removeBytes(to);
    errno = error;
  }
  return ok;
}

// Renames a finished copy into place; without `replace` only where nothing
// is.
bool putInPlace(const std::string& temporary, const std::string& to, bool replace) {
  if (replace) return ::rename(temporary.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: the check and the rename are two steps.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(temporary.c_str(), to.c_str()) == 0;
}

bool copyBytesPath(const std::string& from, const std::string& to, bool replace) {
  struct stat st {}, existing {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (::lstat(to.c_str(), &existing) == 0 && (!replace || S_ISDIR(existing.st_mode))) {
    errno = S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryNameBeside(to);
    if (copyTree(from, st, temporary)) {
      if (putInPlace(temporary, to, replace)) return true;
      const int error = errno;
      removeBytes(temporary);
      errno = error;
      return false;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::optional<std::string> fileSystemRepresentation(std::u16string_view path) {
  if (path.find(u'\0') != std::u16string_view::npos || !isWellFormedUtf16(path)) return std::nullopt;
  return utf8FromUtf16(path);
}

std::optional<std::string> contentsOfSmallFile(const std::string& path, std::size_t maxBytes, bool followLinks) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);  // a file that shrank while read
  return bytes;
}

bool removeItemAtFileSystemPath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos && removeBytes(path);
}

bool copyItemAtFileSystemPath(const std::string& from, const std::string& to, bool replace) {
  if (from.empty() || to.empty() || from.find('\0') != std::string::npos || to.find('\0') != std::string::npos)
    return false;
  return copyBytesPath(from, to, replace);
}

bool moveItemAtFileSystemPath(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || from.find('\0') != std::string::npos || to.find('\0') != std::string::npos)
    return false;
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {  // no flag on this file system
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  if (errno != EXDEV) return false;
  return copyBytesPath(from, to, false) && removeBytes(from);
}

bool removeItemAtPath(std::u16string_view path) {
  const std::optional<std::string> bytes = fileSystemRepresentation(path);
  return bytes && removeItemAtFileSystemPath(*bytes);
}

bool copyItemAtPath(std::u16string_view from, std::u16string_view to, bool replace) {
  const std::optional<std::string> source = fileSystemRepresentation(from), target = fileSystemRepresentation(to);
  return source && target && copyItemAtFileSystemPath(*source, *target, replace);
}

bool moveItemAtPath(std::u16string_view from, std::u16string_view to) {
  const std::optional<std::string> source = fileSystemRepresentation(from), target = fileSystemRepresentation(to);
  return source && target && moveItemAtFileSystemPath(*source, *target);
}

}  // namespace quillora
