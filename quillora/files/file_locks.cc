// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/file_locks.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "quillora/files/file_creation.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/base/user_database.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// The flags are only asked of regular files and folders: opening a device
// or a FIFO could have effects of its own.
UniqueFd openForFlags(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return UniqueFd();
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

std::optional<int> inodeFlags(const std::string& path) {
  const UniqueFd fd = openForFlags(path);
  int flags = 0;
  if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return std::nullopt;
  return flags;
}

// Sets or clears the immutable flag; errno tells why not.
bool setImmutableFlag(const std::string& path, bool immutable) {
  const UniqueFd fd = openForFlags(path);  // its close keeps errno
  if (!fd) return false;
  int flags = 0;
  bool ok = ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0;
  if (ok && ((flags & FS_IMMUTABLE_FL) != 0) != immutable) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
  }
  return ok;
}

// Refusals that mean "this process or file system has no immutable flag to
// give", as opposed to a failure to change one that is set.
bool noFlagToSet(int error) {
  return error == EPERM || error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == EACCES;
}

std::u16string loginName() {
  if (const std::optional<UserEntry> entry = userWithId(::geteuid()); entry && !entry->name.empty())
    return utf16FromUtf8(entry->name);
  return utf16FromUtf8(std::to_string(::geteuid()));  // a user the database does not know
}

// A lock file is a few hundred bytes; a larger one is no lock of ours.
constexpr std::size_t kMaximumLockSize = 64 * 1024;

// The lock dictionary at path (not through a link), or none.
PropertyList readLock(const std::string& path) {
  const std::optional<std::string> bytes = contentsOfSmallFile(path, kMaximumLockSize, false);
  if (!bytes) return {};
  PropertyList value = propertyListWithData(*bytes);
  return value.asDictionary() ? value : PropertyList();
}

// Links a complete lock file in under `lock` where nothing is: EEXIST when
// something is. The file is written under a temporary name first, so no
// reader ever sees half a lock.
bool linkInLock(const std::string& lock, std::string_view bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryNameBeside(lock);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool ok = writeAllBytes(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    int error = errno;
    if (ok && ::link(temporary.c_str(), lock.c_str()) != 0) {
      error = errno;
      ok = false;
      // File systems without hard links: the exclusive create is the claim,
      // then the bytes; a racing reader may see the file still empty.
      if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
        UniqueFd direct(::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (direct) {
          ok = writeAllBytes(direct.get(), bytes) && ::fsync(direct.get()) == 0;
          ok = direct.close() && ok;
          if (!ok) ::unlink(lock.c_str());
        }
        error = errno;
      }
    }
    ::unlink(temporary.c_str());
    errno = error;
    return ok;
  }
  return false;
}

}  // namespace

bool isFileLockedAtPath(std::u16string_view path) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  struct stat st {};
  if (!p || p->empty() || ::lstat(p->c_str(), &st) != 0) return false;
  if ((st.st_mode & 0600) != 0600) return true;
  const std::optional<int> flags = inodeFlags(*p);
  return flags && (*flags & FS_IMMUTABLE_FL);
}

bool setFileLocked(bool locked, std::u16string_view path) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  struct stat st {};
  if (!p || p->empty() || ::lstat(p->c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  const mode_t mode = st.st_mode & 07777;
  if (locked) {
    // The permissions first: an immutable file takes no chmod.
    if (::chmod(p->c_str(), mode & ~static_cast<mode_t>(0200)) != 0) return false;
    return setImmutableFlag(*p, true) || noFlagToSet(errno);
  }
  const std::optional<int> flags = inodeFlags(*p);
  if (flags && (*flags & FS_IMMUTABLE_FL) && !setImmutableFlag(*p, false)) return false;
  return ::chmod(p->c_str(), mode | 0600) == 0;
}

bool isFileImmutableAtPath(std::u16string_view path) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  if (!p || p->empty()) return false;
  const std::optional<int> flags = inodeFlags(*p);
  return flags && (*flags & FS_IMMUTABLE_FL);
}

bool setFileImmutable(bool immutable, std::u16string_view path) {
  if (isFileImmutableAtPath(path) == immutable) return true;
  const std::optional<std::string> p = fileSystemRepresentation(path);
  return p && !p->empty() && setImmutableFlag(*p, immutable);
}

bool isFileBusyAtPath(std::u16string_view path) { return typeCodeAtPath(path) == kBusyTypeCode; }

bool setFileBusy(bool busy, std::u16string_view path) {
  return setTypeCodeAtPath(busy ? kBusyTypeCode : 0, path);
}

long processNumber() { return static_cast<long>(::getpid()); }

std::optional<std::u16string> lockFileAtPath(std::u16string_view path, bool override) {
  if (path.empty()) return std::nullopt;
  const std::u16string lockPath = stringByAppendingPathExtension(path, u"lock");
  const std::optional<std::string> lock = fileSystemRepresentation(lockPath);
  if (!lock) return std::nullopt;
  PropertyList record = PropertyList::dictionary();
  record.setObjectForKey(PropertyList::text(loginName()), u"userName");
  record.setObjectForKey(PropertyList::integer(processNumber()), u"processNumber");
  const std::optional<Data> bytes = dataWithPropertyList(record, PropertyListFormat::xml);
  if (!bytes) return std::nullopt;
  (void)createPathToFile(lockPath);
  if (override) return writeFileAtomically(*lock, *bytes) ? std::nullopt : std::optional(lockPath);  // an error message, or none
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (linkInLock(*lock, *bytes)) return lockPath;
    if (errno != EEXIST) return std::nullopt;
    if (!readLock(*lock).isNone()) return std::nullopt;  // held
    // Not a lock dictionary: counts as no lock. Removed once, then claimed
    // like a free lock, so a racing process that claims it first still wins.
    struct stat st {};
    if (::lstat(lock->c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return std::nullopt;
    }
    if (S_ISDIR(st.st_mode) || (::unlink(lock->c_str()) != 0 && errno != ENOENT)) return std::nullopt;
  }
  return std::nullopt;
}

bool unlockFileAtPath(std::u16string_view lockPath) {
  const std::optional<std::string> lock = fileSystemRepresentation(lockPath);
  if (!lock || lock->empty()) return false;
  const PropertyList record = readLock(*lock);
  const std::u16string* user = record.objectForKey(u"userName").asText();
  const PropertyList number = record.objectForKey(u"processNumber");
  if (!user || *user != loginName() || !number.hasNumberValue() || number.integerValue() != processNumber())
    return false;
  return ::unlink(lock->c_str()) == 0;
}

}  // namespace quillora
