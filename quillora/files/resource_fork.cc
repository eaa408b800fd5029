// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/resource_fork.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// An embedded NUL is refused because the system calls take c_str(), which ends at the first zero:
// "/a", NUL, "b" would otherwise act on "/a".
std::optional<std::string> fileSystemPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return utf8FromUtf16(path);
}

// None covers both no fork and a fork that does not parse. A caller that must tell these apart
// asks resourceForkAtPath first, as initForWritingAtPath does.
std::optional<ResourceMap> readMap(std::u16string_view path) {
  std::optional<Data> bytes = resourceForkAtPath(path);
  if (!bytes) return std::nullopt;
  return ResourceMap::parse(*bytes).map;
}

}  // namespace

bool getFSRef(FSRef* ref, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  struct stat st {};
  if (!ref || !p || ::stat(p->c_str(), &st) != 0) return false;
  *ref = FSRef{std::u16string(path), st.st_dev, st.st_ino};
  return true;
}

std::optional<std::u16string> getPathFromFSRef(const FSRef& ref) {
  std::optional<std::string> p = fileSystemPath(ref.path);
  struct stat st {};
  // Inode numbers are unique only within one device, so both must match. A file rewritten in place
  // keeps its inode and the reference holds; one saved by renaming a new file over it does not.
  if (!p || ::stat(p->c_str(), &st) != 0 || st.st_dev != ref.device || st.st_ino != ref.inode) return std::nullopt;
  return ref.path;
}

std::optional<ResourceFork> ResourceFork::initForReadingAtPath(std::u16string_view path) {
  FSRef ref;
  if (!getFSRef(&ref, path)) return std::nullopt;
  std::optional<ResourceMap> map = readMap(path);
  if (!map) return std::nullopt;
  return ResourceFork(std::u16string(path), std::move(*map), false);
}

std::optional<ResourceFork> ResourceFork::forkForReadingFromData(std::u16string_view path, std::string_view bytes) {
  std::optional<ResourceMap> map = ResourceMap::parse(bytes).map;
  if (!map) return std::nullopt;
  return ResourceFork(std::u16string(path), std::move(*map), false);
}

std::optional<ResourceFork> ResourceFork::initForWritingAtPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || p->back() == '/') return std::nullopt;
  const std::size_t slash = path.rfind(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // Counted in UTF-16 units, not bytes: 255 pass, 256 fail.
  if (name.size() >= 256) return std::nullopt;
  const std::size_t byteSlash = p->rfind('/');
  // "x" gives ".", "/x" gives "/", and "/a/x" gives "/a".
  const std::string folder = byteSlash == std::string::npos ? "." : byteSlash == 0 ? "/" : p->substr(0, byteSlash);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;

  // lstat looks at a link itself, so a link, dangling or not, fails the regular-file test below
  // instead of being followed.
  if (::lstat(p->c_str(), &st) != 0) {
    if (errno != ENOENT) return std::nullopt;
    // A missing file is made, empty; O_EXCL and O_NOFOLLOW: never someone
    // else's file, never through a link.
    if (!UniqueFd(::open(p->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)))
      return std::nullopt;
  } else if (!S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  // Tested apart from parsing, so that only a file with no fork at all reaches the write of an
  // empty map further down.
  if (resourceForkAtPath(path)) {
    std::optional<ResourceMap> map = readMap(path);
    if (!map) return std::nullopt;  // someone's fork in a form we cannot read: keep it
    return ResourceFork(std::u16string(path), std::move(*map), true);
  }
  ResourceFork fork(std::u16string(path), ResourceMap(), true);
  // map_ is already empty, so it matches what was just stored.
  if (!fork.write(ResourceMap())) return std::nullopt;
  return fork;
}

// Serialises before touching storage, so a map that does not fit the format leaves the stored fork
// alone. It does not assign map_; callers do that after success.
bool ResourceFork::write(const ResourceMap& map) {
  if (!writable_) return false;
  std::optional<Data> bytes = map.serialize();
  return bytes && setResourceForkAtPath(*bytes, path_);
}

bool ResourceFork::addData(std::string_view bytes, FourCharCode type, std::int16_t id) {
  // The edit goes to a copy that replaces map_ only once written, so a failed write leaves memory
  // as it was.
  ResourceMap changed = map_;
  changed.add({type, id, Data(bytes), std::nullopt, 0});
  if (!write(changed)) return false;
  map_ = std::move(changed);
  return true;
}

std::optional<Data> ResourceFork::dataForType(FourCharCode type, std::int16_t id) const {
  // Hands out a copy, which stays valid when a later edit replaces map_.
  if (const Resource* r = map_.find(type, id)) return r->data;
  return std::nullopt;
}

std::optional<Data> ResourceFork::dataForTypeAtIndex(FourCharCode type, std::size_t index) const {
  if (const Resource* r = map_.indexed(type, index)) return r->data;
  return std::nullopt;
}

bool ResourceFork::addString(std::u16string_view text, FourCharCode type, std::int16_t id) {
  // 255 is the largest count the single length byte can hold.
  if (text.size() > 255) return false;
  Data pascal(1, static_cast<char>(text.size()));
  // One byte per code unit keeps the count right: "Aé" becomes 2, 'A', '?', and a surrogate pair
  // becomes two '?'.
  for (char16_t c : text) pascal += c < 0x80 ? static_cast<char>(c) : '?';
  return addData(pascal, type, id);
}

bool ResourceFork::removeType(FourCharCode type, std::int16_t id) {
  // Comes before the writable check in write, so removing an absent resource succeeds on a fork
  // opened for reading too.
  if (!map_.find(type, id)) return true;
  ResourceMap changed = map_;
  changed.remove(type, id);
  if (!write(changed)) return false;
  map_ = std::move(changed);
  return true;
}

}  // namespace quillora
