// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/listings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

#include "quillora/files/file_creation.h"
#include "quillora/files/finder_comments.h"
#include "quillora/files/path_text.h"
#include "quillora/files/standard_folders.h"
#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/system/volumes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// The names, or path + "/" + name for each: the folder part is made once
// and every full path in one allocation.
std::vector<std::u16string> joined(std::u16string_view path, std::vector<std::u16string> names, bool full) {
  if (!full || path.empty()) return names;
  const std::u16string prefix = stringByAppendingPathComponent(path, u"");
  std::u16string fullPath;
  for (std::u16string& name : names) {
    fullPath.reserve(prefix.size() + name.size());
    fullPath.assign(prefix).append(name);
    name.swap(fullPath);
    fullPath = std::u16string();
  }
  return names;
}

// A small text file of the folder's (".hidden", ".directory"); anything
// larger than this is not one.
constexpr std::size_t kMaximumFolderFileSize = 1 << 20;

std::optional<std::string> readFolderFile(std::u16string_view path) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  if (!p) return std::nullopt;
  return contentsOfSmallFile(*p, kMaximumFolderFileSize, true);
}

template <class F>
void forEachLine(std::string_view text, F&& f) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    at = end + 1;
  }
}

struct FolderId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// The walk of directoryContainsFilesAtPath; `walking` holds the folders on
// the way down, so that a link back up is not walked again.
bool containsFiles(const std::u16string& path, bool onlyVisible, std::vector<FolderId>& walking) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  struct stat st {};
  if (!p || ::stat(p->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const FolderId id{st.st_dev, st.st_ino};
  if (std::find(walking.begin(), walking.end(), id) != walking.end()) return false;
  const std::vector<DirectoryEntry> entries = directoryEntriesAtPath(path);
  std::unordered_set<std::u16string> hidden;
  if (onlyVisible)
    for (std::u16string& name : hiddenNamesInFolder(path)) hidden.insert(std::move(name));
  walking.push_back(id);
  bool found = false;
  std::vector<const DirectoryEntry*> folders;
  for (const DirectoryEntry& e : entries) {
    if (onlyVisible && (e.name.empty() || e.name.front() == u'.' || hidden.count(e.name))) continue;
    if (e.kind == EntryKind::NonFolder) {
      found = true;  // a file at this level answers before any folder is walked
      break;
    }
    if (e.kind == EntryKind::Folder) folders.push_back(&e);
  }
  for (std::size_t k = 0; !found && k < folders.size(); ++k)
    found = containsFiles(stringByAppendingPathComponent(path, folders[k]->name), onlyVisible, walking);
  walking.pop_back();
  return found;
}

// The volume folder that a path under a mount root needs mounted, or none
// for a path outside them or too short to name one.
std::optional<std::u16string> volumeFolderOf(std::u16string_view path) {
  const std::vector<std::u16string> c = pathComponents(path);
  std::size_t depth = 0;  // components of the volume folder, "/" included
  if (c.size() >= 2 && c[0] == u"/" && c[1] == u"media") depth = 4;
  else if (c.size() >= 3 && c[0] == u"/" && c[1] == u"run" && c[2] == u"media") depth = 5;
  else if (c.size() >= 2 && c[0] == u"/" && c[1] == u"mnt") depth = 3;
  if (depth == 0 || c.size() < depth || c[depth - 1] == u"/") return std::nullopt;
  std::u16string folder;
  for (std::size_t k = 1; k < depth; ++k) folder += u"/" + c[k];
  return folder;
}

bool directoryFileNamesIcon(std::u16string_view folder) {
  const std::optional<std::string> text = readFolderFile(stringByAppendingPathComponent(folder, u".directory"));
  if (!text) return false;
  bool inEntry = false, icon = false;
  forEachLine(*text, [&](std::string_view line) {
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      return;
    }
    if (inEntry && line.starts_with("Icon=") && line.size() > 5) icon = true;
  });
  return icon;
}

}  // namespace

std::vector<std::u16string> _directoryContentsAtPath(std::u16string_view path, bool full, bool files, bool folders) {
  if (files && folders) return joined(path, contentsOfDirectoryAtPath(path), full);
  if (!files && !folders) return {};
  std::vector<std::u16string> names;
  for (DirectoryEntry& e : directoryEntriesAtPath(path)) {
    if (e.kind == EntryKind::Missing || (e.kind == EntryKind::Folder) != folders) continue;
    names.push_back(std::move(e.name));
  }
  return joined(path, std::move(names), full);
}

std::vector<std::u16string> directoryContentsAtPath(std::u16string_view path, bool full) {
  return _directoryContentsAtPath(path, full, true, true);
}

std::vector<std::u16string> directoryFilesAtPath(std::u16string_view path, bool full) {
  return _directoryContentsAtPath(path, full, true, false);
}

std::vector<std::u16string> directoryFoldersAtPath(std::u16string_view path, bool full) {
  return _directoryContentsAtPath(path, full, false, true);
}

std::vector<std::u16string> deepDirectoryFilesAtPath(std::u16string_view path) {
  std::vector<std::u16string> out;
  _deepDirectoryContents(out, path, true, false);
  return out;
}

std::vector<std::u16string> deepDirectoryFoldersAtPath(std::u16string_view path) {
  std::vector<std::u16string> out;
  _deepDirectoryContents(out, path, false, true);
  return out;
}

std::vector<std::u16string> directoryContentsAtPathWithExtension(std::u16string_view path,
                                                                 std::optional<std::u16string_view> extension,
                                                                 bool full) {
  if (!extension) return {};
  std::vector<std::u16string> names = contentsOfDirectoryAtPath(path);
  std::erase_if(names, [&](const std::u16string& name) { return !pathExtensionEquals(name, *extension); });
  return joined(path, std::move(names), full);
}

bool directoryContainsFilesAtPath(std::u16string_view path, bool onlyVisible) {
  std::vector<FolderId> walking;
  return containsFiles(std::u16string(path), onlyVisible, walking);
}

std::vector<std::u16string> hiddenNamesInFolder(std::u16string_view folder) {
  std::vector<std::u16string> names;
  const std::optional<std::string> text = readFolderFile(stringByAppendingPathComponent(folder, u".hidden"));
  if (!text) return names;
  forEachLine(*text, [&names](std::string_view line) {
    if (!line.empty()) names.push_back(utf16FromUtf8(line));
  });
  return names;
}

bool isVolumeMountedAtPath(std::u16string_view path) {
  const std::optional<std::u16string> folder = volumeFolderOf(path);
  return !folder || isMountPoint(*folder);
}

bool getAliasFSRef(FSRef* ref, std::u16string_view path, bool* isFolder) {
  if (isFolder) *isFolder = false;
  if (path.empty()) return false;
  if (!fileSystemRepresentation(path)) {
    NSLog(u"getFileSystemRepresentation '%@':\n%@\n%@",
          {path, u"NSCharacterConversionException", u"the path holds U+0000 or a lone surrogate"});
    return false;
  }
  FSRef local;
  if (!getFSRef(ref ? ref : &local, path)) return false;
  bool folder = false;
  if (isFolder && fileExistsAtPath(path, &folder)) *isFolder = folder;
  return true;
}

std::u16string resolveAlias(std::u16string_view path, bool noInteraction, bool* isFolder) {
  (void)noInteraction;  // nothing is ever asked: no alias points at an unmounted volume
  FSRef ref;
  (void)getAliasFSRef(&ref, path, isFolder);
  return std::u16string(path);
}

bool isAliasFileAtPath(std::u16string_view path, bool* isFolder) {
  FSRef ref;
  (void)getAliasFSRef(&ref, path, isFolder);
  return false;
}

bool isSymbolicLinkAtPath(std::u16string_view path) {
  return getResourceForKey(NSURLIsSymbolicLinkKey, path).boolValue();
}

bool isDirectoryAtPath(std::u16string_view path) {
  bool folder = false;
  return fileExistsAtPath(path, &folder) && folder;
}

std::u16string stringByResolvingLinkOfPath(std::u16string_view path) {
  std::u16string resolved = stringByResolvingSymlinksInPath(path);
  return resolved.empty() ? std::u16string(path) : resolved;
}

std::u16string stringByResolvingLinksInPath(std::u16string_view path) {
  std::u16string text;
  for (const std::u16string& component : standardizedPathComponents(stringByResolvingSymlinksInPath(path))) {
    text = stringByAppendingPathComponent(text, component);
    if (text != u"/" && isSymbolicLinkAtPath(text)) text = stringByResolvingSymlinksInPath(text);
  }
  return text;
}

bool existsCustomIconForPath(std::u16string_view path) {
  bool folder = false;
  if (path.empty() || !fileExistsAtPath(path, &folder)) return false;
  return existsCustomIconForPath(path, folder);
}

bool existsCustomIconForPath(std::u16string_view path, bool isFolder) {
  if (!isFolder) return (finderFlagsAtPath(path) & kHasCustomIcon) != 0;
  if (fileExistsAtPath(stringByAppendingPathComponent(path, u"Icon\r")) || directoryFileNamesIcon(path)) return true;
  if (!pathExtension(path).empty()) return false;  // a package
  const std::u16string parent = stringByDeletingLastPathComponent(path);
  return parent == u"/" || parent == homeDirectory();
}

std::optional<PropertyList> fileAttributesAtPath(std::u16string_view path) {
  const std::optional<std::string> p = fileSystemRepresentation(path);
  struct stat st {};
  if (!p || p->empty() || ::lstat(p->c_str(), &st) != 0) return std::nullopt;
  PropertyList attributes = PropertyList::dictionary();
  const std::u16string_view type = S_ISDIR(st.st_mode)   ? NSFileTypeDirectory
                                   : S_ISREG(st.st_mode) ? NSFileTypeRegular
                                   : S_ISLNK(st.st_mode) ? NSFileTypeSymbolicLink
                                                         : NSFileTypeUnknown;
  attributes.setObjectForKey(PropertyList::text(std::u16string(type)), NSFileType);
  attributes.setObjectForKey(PropertyList::unsignedInteger(static_cast<std::uint64_t>(st.st_size)), NSFileSize);
  attributes.setObjectForKey(
      PropertyList::date(Date::fromTimeIntervalSince1970(static_cast<double>(st.st_mtim.tv_sec) +
                                                         static_cast<double>(st.st_mtim.tv_nsec) / 1e9)),
      NSFileModificationDate);
  attributes.setObjectForKey(PropertyList::unsignedInteger(st.st_mode & 07777), NSFilePosixPermissions);
  attributes.setObjectForKey(PropertyList::unsignedInteger(typeCodeAtPath(path)), NSFileHFSTypeCode);
  attributes.setObjectForKey(PropertyList::unsignedInteger(creatorCodeAtPath(path)), NSFileHFSCreatorCode);
  return attributes;
}

std::optional<std::u16string> fileTypeForWorkspace(const PropertyList& attributes) {
  const std::u16string* type = attributes.objectForKey(NSFileType).asText();
  if (type && *type == NSFileTypeDirectory) return std::u16string(u"'fldr'");
  const PropertyList code = attributes.objectForKey(NSFileHFSTypeCode);
  if (!code.hasNumberValue()) return std::nullopt;
  std::u16string text = fileTypeForHFSTypeCode(static_cast<FourCharCode>(code.unsignedIntegerValue()));
  if (text.empty() || text == u"''" || text == u"'?\?\?\?'") return std::nullopt;
  return text;
}

}  // namespace quillora
