// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "quillora/platform/base/environment.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/base/user_database.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// The file system's form of a path; none for text that cannot name a file.
std::optional<std::string> fileSystemPath(std::u16string_view path) {
  if (path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return utf8FromUtf16(path);
}

// Appends the text of a name read from the file system.
void appendName(std::u16string& text, std::string_view name) {
  const std::size_t before = text.size();
  if (decodeUtf8(name, text).status != Utf8Status::Ok) {
    text.resize(before);
    text += utf16FromUtf8(name);  // invalid bytes become U+FFFD
  }
}

std::optional<std::string> homeOfUser(const std::string* user) {
  if (!user) {
    if (const std::optional<std::string_view> home = environmentValue("HOME")) return std::string(*home);
  }
  const std::optional<UserEntry> entry = user ? userNamed(*user) : userWithId(getuid());
  if (!entry || entry->home.empty()) return std::nullopt;
  return entry->home;
}

struct FolderId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// The entries of one folder: names side by side in one buffer, sorted
// through small records rather than by moving strings, and compared by their
// first sixteen bytes as two integers before any byte loop. Names in one
// folder often share a stem longer than eight bytes ("IMG_000123.jpg"): with
// one integer the byte loops were a fifth of a 100,000-entry listing
// (bench/compare_listing.sh); with one string per name and a plain
// comparison the sort was a sixth of it (bench/compare_rotate_encoding.sh).
struct Entries {
  struct Entry {
    std::uint64_t key, key2;  // bytes 0-7 and 8-15, big-endian, zero-padded
    std::uint32_t offset;
    std::uint32_t length;
    unsigned char type;  // d_type: DT_UNKNOWN when the file system does not say
  };
  std::string names;
  std::vector<Entry> entries;

  [[nodiscard]] std::string_view name(const Entry& e) const { return {names.data() + e.offset, e.length}; }
};

// Opens the folder at path. None when it cannot be opened as a folder.
struct OpenFolder {
  UniqueFd fd;
  FolderId id;
};

std::optional<OpenFolder> openFolder(const std::string& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) return std::nullopt;
  return OpenFolder{std::move(fd), {st.st_dev, st.st_ino}};
}

// The layout getdents64 writes, one record after another.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Reads the folder; the names come back sorted bytewise. The records are
// read straight off getdents64 with a buffer that holds a large folder's
// worth in a call or two (readdir's stream takes 32 KiB a call and two
// fcntl calls to set up).
Entries readEntries(const UniqueFd& fd) {
  Entries out;
  static constexpr std::size_t kBuffer = std::size_t{256} << 10;
  // One per thread, kept: a fresh one per folder would map and fault in its pages each time.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  for (;;) {
    const long got = ::syscall(SYS_getdents64, fd.get(), buffer.get(), kBuffer);
    if (got <= 0) break;  // the end, or a folder that cannot be read further: what was read stands
    for (long at = 0; at < got;) {
      const auto* e = reinterpret_cast<const LinuxDirent64*>(buffer.get() + at);
      at += e->d_reclen;
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      const std::size_t length = std::strlen(n);
      std::uint64_t key = 0, key2 = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        key = (key << 8) | (k < length ? static_cast<unsigned char>(n[k]) : 0u);
        key2 = (key2 << 8) | (k + 8 < length ? static_cast<unsigned char>(n[k + 8]) : 0u);
      }
      out.entries.push_back({key, key2, static_cast<std::uint32_t>(out.names.size()),
                             static_cast<std::uint32_t>(length), e->d_type});
      out.names.append(n, length);
    }
  }
  // Names hold no NUL, so the zero padding orders a name before its extensions.
  std::sort(out.entries.begin(), out.entries.end(), [&out](const Entries::Entry& a, const Entries::Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.key2 != b.key2) return a.key2 < b.key2;
    if (a.length <= 16 || b.length <= 16) return a.length < b.length;
    return out.name(a).substr(16) < out.name(b).substr(16);
  });
  return out;
}

// The names of a listing as text, in the listing's order. All names are
// decoded in one pass over the listing's bytes, one vector decode of a
// folder's worth instead of a call per name (a sixth of a 100,000-entry
// listing, bench/compare_listing.sh); when some name is not UTF-8, or not
// all are ASCII, each is decoded on its own, an invalid one with U+FFFD.
std::vector<std::u16string> entryTexts(const Entries& entries) {
  std::vector<std::u16string> out(entries.entries.size());
  std::u16string all;
  const bool decoded = decodeUtf8(entries.names, all).status == Utf8Status::Ok && all.size() == entries.names.size();
  for (std::size_t k = 0; k < entries.entries.size(); ++k) {
    const Entries::Entry& e = entries.entries[k];
    if (decoded) out[k].assign(all.data() + e.offset, e.length);
    else appendName(out[k], entries.name(e));
  }
  return out;
}

// The text and bytes of a path with its trailing slashes removed, ready to
// have "/" and a name appended.
std::u16string_view withoutTrailingSlashes(std::u16string_view path) {
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  return path;
}

class Walker {
 public:
  Walker(const std::function<void(std::u16string_view)>& visit, bool files, bool folders)
      : visit_(visit), files_(files), folders_(folders) {}

  // bytes and text name the same folder; both are restored before returning.
  void walk(std::string& bytes, std::u16string& text) {
    std::optional<OpenFolder> folder = openFolder(bytes.empty() ? std::string("/") : bytes);
    if (!folder) return;  // unreadable: skipped silently
    if (std::find(path_.begin(), path_.end(), folder->id) != path_.end()) {
      // already being listed further up: a cycle
      return;
    }
    const Entries entries = readEntries(folder->fd);
    const FolderId id = folder->id;
    folder.reset();  // closed before the walk goes deeper: one descriptor at a time, however deep the tree
    path_.push_back(id);
    const std::size_t byteLength = bytes.size(), textLength = text.size();
    for (const Entries::Entry& e : entries.entries) {
      const std::string_view name = entries.name(e);
      bytes.resize(byteLength);
      text.resize(textLength);
      bytes += '/';
      bytes += name;
      text += u'/';
      appendName(text, name);
      bool isFolder = false;
      switch (e.type) {
        case DT_DIR: isFolder = true; break;
        case DT_LNK:
        case DT_UNKNOWN: {
          struct stat st {};
          if (stat(bytes.c_str(), &st) != 0) continue;  // dangling link, or gone
          isFolder = S_ISDIR(st.st_mode);
          break;
        }
        default: break;
      }
      if (!isFolder && !files_) continue;
      if (!isFolder || folders_) visit_(text);
      if (isFolder) walk(bytes, text);
    }
    path_.pop_back();
    bytes.resize(byteLength);
    text.resize(textLength);
  }

 private:
  const std::function<void(std::u16string_view)>& visit_;
  const bool files_, folders_;
  std::vector<FolderId> path_;  // the folders being listed, outermost first
};

}  // namespace

std::u16string stringByExpandingTildeInPath(std::u16string_view path) {
  if (path.empty() || path.front() != u'~') return std::u16string(path);
  const std::size_t slash = std::min(path.find(u'/'), path.size());
  const std::u16string_view user = path.substr(1, slash - 1);
  if (user.find(u'\0') != std::u16string_view::npos) return std::u16string(path);
  const std::string userBytes = utf8FromUtf16(user);
  std::optional<std::string> home = homeOfUser(user.empty() ? nullptr : &userBytes);
  if (!home) return std::u16string(path);
  const std::u16string_view rest = path.substr(slash);
  std::u16string out = utf16FromUtf8(*home);
  if (!rest.empty()) out.resize(withoutTrailingSlashes(out).size());  // "/" + "/x" is "/x"
  out += rest;
  return out;
}

std::u16string stringByAppendingPathComponent(std::u16string_view path, std::u16string_view component) {
  if (path.empty()) return std::u16string(component);
  std::u16string out(withoutTrailingSlashes(path));
  out += u'/';
  out += component;
  return out;
}

bool fileExistsAtPath(std::u16string_view path, bool* isDirectory) {
  if (isDirectory) *isDirectory = false;
  std::optional<std::string> bytes = fileSystemPath(path);
  struct stat st {};
  if (!bytes || stat(bytes->c_str(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

std::vector<std::u16string> contentsOfDirectoryAtPath(std::u16string_view path) {
  std::optional<std::string> bytes = fileSystemPath(path);
  if (!bytes) return {};
  std::optional<OpenFolder> folder = openFolder(*bytes);
  if (!folder) return {};
  return entryTexts(readEntries(folder->fd));
}

std::vector<DirectoryEntry> directoryEntriesAtPath(std::u16string_view path) {
  std::optional<std::string> bytes = fileSystemPath(path);
  if (!bytes) return {};
  std::optional<OpenFolder> folder = openFolder(*bytes);
  if (!folder) return {};
  // The listing leaves the folder open for the stats.
  const int at = folder->fd.get();
  const Entries entries = readEntries(folder->fd);
  std::vector<std::u16string> names = entryTexts(entries);
  std::vector<DirectoryEntry> out;
  out.reserve(entries.entries.size());
  for (std::size_t k = 0; k < entries.entries.size(); ++k) {
    const Entries::Entry& e = entries.entries[k];
    DirectoryEntry entry{std::move(names[k]), EntryKind::NonFolder, e.type == DT_LNK};
    if (e.type == DT_DIR) {
      entry.kind = EntryKind::Folder;
    } else if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      const std::string name(entries.name(e));
      struct stat st {};
      if (e.type == DT_UNKNOWN && at >= 0 && fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        entry.isLink = S_ISLNK(st.st_mode);
      if (at < 0 || fstatat(at, name.c_str(), &st, 0) != 0) entry.kind = EntryKind::Missing;
      else entry.kind = S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::NonFolder;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::u16string stringByResolvingSymlinksInPath(std::u16string_view path) {
  const std::u16string expanded = stringByExpandingTildeInPath(path);
  if (expanded.empty() || expanded.front() != u'/') return stringByStandardizingPath(expanded);
  std::optional<std::string> bytes = fileSystemPath(expanded);
  if (!bytes) return stringByStandardizingPath(expanded);
  // The components still to walk, last first, so that a link's target can
  // be pushed in front of the rest.
  std::vector<std::string> pending;
  auto pushComponents = [&pending](std::string_view p) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < p.size()) {
      while (i < p.size() && p[i] == '/') ++i;
      const std::size_t start = i;
      while (i < p.size() && p[i] != '/') ++i;
      if (i > start) parts.emplace_back(p.substr(start, i - start));
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  pushComponents(*bytes);
  std::string resolved;  // "" stands for "/"
  int links = 0;
  bool exists = true;  // once a component is missing, the rest is only text
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      resolved.resize(std::min(resolved.size(), resolved.rfind('/') == std::string::npos ? 0 : resolved.rfind('/')));
      continue;
    }
    const std::string next = resolved + "/" + name;
    struct stat st {};
    const bool found = exists && lstat(next.c_str(), &st) == 0;
    if (found && S_ISLNK(st.st_mode)) {
      if (++links > 40) return stringByStandardizingPath(expanded);
      std::string target(PATH_MAX, '\0');
      const ssize_t n = readlink(next.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return stringByStandardizingPath(expanded);
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') resolved.clear();
      pushComponents(target);
      continue;
    }
    exists = found;
    resolved = next;
  }
  if (resolved.empty()) return u"/";
  std::u16string out;
  appendName(out, resolved);
  return out;
}

void forEachDeepDirectoryEntry(std::u16string_view path, bool files, bool folders,
                               const std::function<void(std::u16string_view)>& visit) {
  std::optional<std::string> bytes = fileSystemPath(path);
  if (!bytes || bytes->empty()) return;
  // The root's own slash is the separator of its entries: "/" lists as "/a".
  std::u16string text(withoutTrailingSlashes(path));
  while (!bytes->empty() && bytes->back() == '/') bytes->pop_back();
  Walker(visit, files, folders).walk(*bytes, text);
}

void _deepDirectoryContents(std::vector<std::u16string>& results, std::u16string_view path, bool files,
                            bool folders) {
  forEachDeepDirectoryEntry(path, files, folders, [&results](std::u16string_view p) { results.emplace_back(p); });
}

std::vector<std::u16string> deepDirectoryContentsAtPath(std::u16string_view path) {
  std::vector<std::u16string> results;
  _deepDirectoryContents(results, path, true, true);
  return results;
}

}  // namespace quillora
