// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/file_creation.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "quillora/files/compression.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/base/user_database.h"
#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// The bytes of a path that names something; none for an empty path.
std::optional<std::string> bytesOf(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  return fileSystemRepresentation(path);
}

std::optional<uid_t> uidOfName(const std::u16string& name) {
  const std::optional<UserEntry> user = userNamed(utf8FromUtf16(name));
  return user ? std::optional<uid_t>(user->uid) : std::nullopt;
}

std::optional<gid_t> gidOfName(const std::u16string& name) {
  const std::optional<GroupEntry> group = groupNamed(utf8FromUtf16(name));
  return group ? std::optional<gid_t>(group->gid) : std::nullopt;
}

struct timespec timespecOf(Date date) {
  const double seconds = date.timeIntervalSince1970();
  const double whole = std::floor(seconds);
  return {static_cast<time_t>(whole), static_cast<long>(std::min(999999999.0, (seconds - whole) * 1e9))};
}

// What createPath gives each folder it makes.
struct FolderAttributes {
  std::optional<mode_t> mode;
  std::optional<uid_t> owner;
  std::optional<gid_t> group;
  std::optional<Date> modified;
  bool valid = true;  // false: an attribute names an unknown user or group
};

FolderAttributes folderAttributesOf(const PropertyList& attributes) {
  FolderAttributes a;
  if (attributes.isNone()) return a;
  if (const PropertyList p = attributes.objectForKey(NSFilePosixPermissions); p.hasNumberValue())
    a.mode = static_cast<mode_t>(p.unsignedIntegerValue() & 07777);
  if (const PropertyList p = attributes.objectForKey(NSFileOwnerAccountID); p.hasNumberValue())
    a.owner = static_cast<uid_t>(p.unsignedIntegerValue());
  else if (const std::u16string* name = attributes.objectForKey(NSFileOwnerAccountName).asText())
    a.valid = (a.owner = uidOfName(*name)).has_value();
  if (const PropertyList p = attributes.objectForKey(NSFileGroupOwnerAccountID); p.hasNumberValue())
    a.group = static_cast<gid_t>(p.unsignedIntegerValue());
  else if (const std::u16string* name = attributes.objectForKey(NSFileGroupOwnerAccountName).asText())
    a.valid = (a.group = gidOfName(*name)).has_value() && a.valid;
  a.modified = attributes.objectForKey(NSFileModificationDate).asDate();
  return a;
}

bool applyFolderAttributes(const std::string& path, const FolderAttributes& a) {
  bool ok = a.valid;
  if (a.owner || a.group)
    ok = ::lchown(path.c_str(), a.owner ? *a.owner : static_cast<uid_t>(-1), a.group ? *a.group : static_cast<gid_t>(-1)) == 0 && ok;
  if (a.mode) ok = ::chmod(path.c_str(), *a.mode) == 0 && ok;
  if (a.modified) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, timespecOf(*a.modified)};
    ok = ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 && ok;
  }
  return ok;
}

bool createFolders(const std::string& path, const PropertyList& attributes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const FolderAttributes a = folderAttributesOf(attributes);
  // Every folder is made open to us first, so that the next can go inside
  // it; the asked-for attributes follow, innermost first.
  std::vector<std::string> made;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = path.find('/', at == 0 && path.front() == '/' ? 1 : at);
    const std::string prefix = path.substr(0, slash);
    at = slash == std::string::npos ? path.size() : slash + 1;
    if (!prefix.empty() && prefix.back() != '/') {
      if (::mkdir(prefix.c_str(), a.mode ? 0700 : 0777) == 0) {
        made.push_back(prefix);
      } else if (errno != EEXIST || ::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    if (at >= path.size()) break;
  }
  bool ok = true;
  for (auto it = made.rbegin(); it != made.rend(); ++it) ok = applyFolderAttributes(*it, a) && ok;
  return ok;
}

bool modifiedLater(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The entries of a folder as the file system names them; empty when it
// cannot be read.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    if (!(n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) names.emplace_back(n);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool updateBytes(const std::string& source, const std::string& target, bool overwrite) {
  bool result = true;
  for (const std::string& name : namesIn(source)) {
    const std::string s = source + "/" + name, t = target + "/" + name;
    struct stat from {}, to {};
    if (::lstat(s.c_str(), &from) != 0) continue;  // gone since the listing
    if (::lstat(t.c_str(), &to) != 0) {
      result = (errno == ENOENT && copyItemAtFileSystemPath(s, t)) && result;
      continue;
    }
    if (S_ISDIR(to.st_mode)) {
      // A folder in both is merged; a link in the source is never followed
      // into what it points to.
      if (S_ISDIR(from.st_mode)) result = updateBytes(s, t, overwrite) && result;
      continue;
    }
    if (!overwrite && !modifiedLater(from, to)) continue;
    if (S_ISDIR(from.st_mode)) {
      // A folder cannot be renamed over a file: the file goes first.
      result = removeItemAtFileSystemPath(t) && copyItemAtFileSystemPath(s, t) && result;
    } else {
      result = copyItemAtFileSystemPath(s, t, true) && result;
    }
  }
  return result;
}

bool isSingleName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string_view::npos;
}

// Keeps the first `units` units of text, one fewer when that would split a
// surrogate pair.
std::u16string_view prefixOf(std::u16string_view text, std::size_t units) {
  if (units >= text.size()) return text;
  if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
  return text.substr(0, units);
}

constexpr std::size_t kFreeNameUnits = 250;
constexpr int kFreeNameAttempts = 1'000'000;

}  // namespace

bool createFile(std::u16string_view path) {
  const std::optional<std::string> p = bytesOf(path);
  if (!p) return false;
  struct stat st {};
  if (::stat(p->c_str(), &st) == 0) return true;
  UniqueFd fd(::open(p->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  return fd && fd.close();
}

bool createPathAndFile(std::u16string_view path) {
  return createPath(stringByDeletingLastPathComponent(path)) && createFile(path);
}

bool createPath(std::u16string_view path, const PropertyList& attributes) {
  const std::optional<std::string> p = bytesOf(path);
  return p && createFolders(*p, attributes);
}

bool createPathToFile(std::u16string_view path, const PropertyList& attributes) {
  return createPath(stringByDeletingLastPathComponent(path), attributes);
}

bool createPath(std::u16string_view path, std::u16string_view previousPath) {
  const std::optional<std::string> p = bytesOf(path);
  struct stat st {};
  if (!p || ::lstat(p->c_str(), &st) == 0) return false;
  bool isFolder = false;
  if (fileExistsAtPath(previousPath, &isFolder) && isFolder) return moveItemAtPath(previousPath, path);
  return createPath(path);
}

bool createWritableTemporaryPath(std::u16string_view path) {
  (void)removeItemAtPath(path);
  const std::optional<std::string> p = bytesOf(path);
  return p && createPath(path) && ::access(p->c_str(), W_OK) == 0;
}

bool createPathAndWriteObject(const PropertyList& object, std::u16string_view path, bool atomically) {
  (void)atomically;  // every write is whole
  const std::optional<std::string> p = bytesOf(path);
  if (object.isNone() || !p) return false;
  std::optional<Data> bytes;
  switch (object.type()) {
    case PropertyList::Type::text:
      if (isWellFormedUtf16(*object.asText())) bytes = utf8FromUtf16(*object.asText());
      break;
    case PropertyList::Type::data: bytes = *object.asData(); break;
    case PropertyList::Type::array:
    case PropertyList::Type::dictionary: bytes = dataWithPropertyList(object, PropertyListFormat::xml); break;
    default: break;
  }
  if (!bytes) return false;
  (void)createPathToFile(path);  // a folder that cannot be made shows as a failed write
  return !writeFileAtomically(*p, *bytes);  // none: written
}

bool writeData(std::string_view data, std::u16string_view path, bool append) {
  const std::optional<std::string> p = bytesOf(path);
  if (!p) return false;
  if (!append) return !writeFileAtomically(*p, data);
  bool created = true;
  UniqueFd fd(::open(p->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd && errno == EEXIST) {
    created = false;
    fd.reset(::open(p->c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  }
  if (!fd) return false;
  struct stat st {};
  bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    ok = writeAllBytes(fd.get(), data) && ::fdatasync(fd.get()) == 0;
    if (!ok && !created) (void)::ftruncate(fd.get(), st.st_size);  // the bytes go whole or not at all
  }
  ok = fd.close() && ok;
  if (!ok && created) ::unlink(p->c_str());
  return ok;
}

bool writeString(std::u16string_view text, std::u16string_view path, bool append) {
  if (text.empty() || !isWellFormedUtf16(text)) return false;
  return writeData(utf8FromUtf16(text), path, append);
}

bool updatePath(std::u16string_view source, std::u16string_view target, bool overwrite, bool hideExtensions) {
  (void)hideExtensions;  // no Linux counterpart
  const std::optional<std::string> s = bytesOf(source), t = bytesOf(target);
  if (!s || !t) return false;
  return updateBytes(*s, *t, overwrite);
}

std::optional<std::u16string> nonExistingFilenameAtPath(std::u16string_view path) {
  if (path.empty()) return std::u16string();
  const std::optional<std::string> p = bytesOf(path);
  if (!p) return std::nullopt;
  struct stat st {};
  if (::lstat(p->c_str(), &st) != 0) return std::u16string(path);
  const std::u16string folder = stringByDeletingLastPathComponent(path);
  const std::u16string_view name = lastPathComponent(path);
  const std::u16string_view extension = pathExtension(name);
  const std::u16string_view base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
  for (int n = 1; n <= kFreeNameAttempts; ++n) {
    const std::u16string suffix = u"-" + utf16FromUtf8(std::to_string(n));
    const std::size_t reserved = suffix.size() + (extension.empty() ? 0 : extension.size() + 1);
    std::u16string candidate(prefixOf(base, kFreeNameUnits > reserved ? kFreeNameUnits - reserved : 0));
    candidate += suffix;
    if (!extension.empty()) {
      candidate += u'.';
      candidate += extension;
    }
    const std::u16string full = stringByAppendingPathComponent(folder, candidate);
    const std::optional<std::string> bytes = fileSystemRepresentation(full);
    if (bytes && ::lstat(bytes->c_str(), &st) != 0 && errno == ENOENT) return full;
  }
  return std::nullopt;
}

bool renamePath(std::u16string_view path, std::u16string_view newName) {
  if (path.empty() || !isSingleName(newName)) return false;
  return moveItemAtPath(path, stringByAppendingPathComponent(stringByDeletingLastPathComponent(path), newName));
}

std::optional<PropertyList> permissionsAtPath(std::u16string_view path, bool executable) {
  const std::optional<std::string> p = bytesOf(path);
  struct stat st {};
  if (!p || ::lstat(p->c_str(), &st) != 0) return std::nullopt;
  PropertyList record = PropertyList::dictionary();
  if (const std::optional<UserEntry> owner = userWithId(st.st_uid))
    record.setObjectForKey(PropertyList::text(utf16FromUtf8(owner->name)), NSFileOwnerAccountName);
  if (const std::optional<GroupEntry> group = groupWithId(st.st_gid))
    record.setObjectForKey(PropertyList::text(utf16FromUtf8(group->name)), NSFileGroupOwnerAccountName);
  record.setObjectForKey(PropertyList::unsignedInteger(st.st_uid), NSFileOwnerAccountID);
  record.setObjectForKey(PropertyList::unsignedInteger(st.st_gid), NSFileGroupOwnerAccountID);
  mode_t mode = st.st_mode & 07777;
  if (!executable) mode &= ~static_cast<mode_t>(0111);
  record.setObjectForKey(PropertyList::unsignedInteger(mode), NSFilePosixPermissions);
  return record;
}

std::optional<PropertyList> permissionsAtPathByDeletingLastPathComponent(std::u16string_view path,
                                                                         bool executable) {
  return permissionsAtPath(stringByDeletingLastPathComponent(path), executable);
}

bool setFileCreationDate(Date, std::u16string_view) { return false; }

bool setFileModificationDate(Date date, std::u16string_view path) {
  return setFileCreationDate(std::nullopt, date, path);
}

bool setFileCreationDate(std::optional<Date> creation, std::optional<Date> modification, std::u16string_view path) {
  const std::optional<std::string> p = bytesOf(path);
  if (!p || creation || !modification) return false;  // no settable birth time on Linux
  const struct timespec times[2] = {{0, UTIME_OMIT}, timespecOf(*modification)};
  return ::utimensat(AT_FDCWD, p->c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::uint64_t freeDiskSpaceAtPath(std::u16string_view path) {
  const std::optional<std::string> p = bytesOf(path);
  struct statvfs vfs {};
  if (!p || ::statvfs(p->c_str(), &vfs) != 0) return 0;
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void directoryRemoveFiles(std::u16string_view folder, std::span<const std::u16string> names) {
  if (folder.empty()) return;
  for (const std::u16string& name : names) {
    if (!isSingleName(name)) continue;
    const std::u16string path = stringByAppendingPathComponent(folder, name);
    const std::optional<std::string> p = fileSystemRepresentation(path);
    struct stat st {};
    if (p && ::lstat(p->c_str(), &st) == 0 && removePath(path)) didRemoveFile(path);
  }
}

void didRemoveFile(std::u16string_view path) { NSLog(u"Removed: %@", {path}); }

}  // namespace quillora
