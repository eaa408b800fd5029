// SPDX-License-Identifier: Apache-2.0
// Shallow folder listings by kind or extension, whether a tree holds any
// (visible) file, aliases and symbolic links, folders, mounted volumes,
// custom icons, and the type text the workspace expects for a file.
//
//   directoryFilesAtPath(u"/home/ann/Photos", true)      // the files, as full paths
//   directoryContentsAtPathWithExtension(u"/home/ann/Photos", u"jpg")  // "a.JPG" too
//   directoryContainsFilesAtPath(u"/home/ann/Empty", true)              // false: only .hidden things
//   stringByResolvingLinksInPath(u"/home/ann/link/x")                   // every link resolved
//
// The listings come from the platform's (directoryEntriesAtPath): every name
// but "." and "..", hidden ones included, sorted bytewise; a folder that
// cannot be read lists nothing. Invisible entries, on Linux, are the names
// beginning with "." and the names a folder's ".hidden" file lists (one per
// line), as file managers hide them. Linux has no alias files: the alias
// operations see none and answer the path. Mounted volumes live directly in
// /media/USER/, /run/media/USER/ and /mnt/ (volumes.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/files/resource_fork.h"
#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// ---- Listings ---------------------------------------------------------------

// The entries of the folder at path, as names or (full) as path + "/" + name.
// With files and folders both set, every entry as listed, nothing checked on
// disk; else the existing folders (links followed) when `folders` is set, or
// the existing non-folders when only `files` is; nothing when neither. A
// dangling link exists as neither.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> _directoryContentsAtPath(std::u16string_view path, bool full, bool files,
                                                                   bool folders);
[[nodiscard]] QUILLORA_API std::vector<std::u16string> directoryContentsAtPath(std::u16string_view path, bool full);
[[nodiscard]] QUILLORA_API std::vector<std::u16string> directoryFilesAtPath(std::u16string_view path, bool full);
[[nodiscard]] QUILLORA_API std::vector<std::u16string> directoryFoldersAtPath(std::u16string_view path, bool full);

// The whole tree's files only, or folders only, as full paths, depth first
// (the deep listing of file_manager.h).
[[nodiscard]] QUILLORA_API std::vector<std::u16string> deepDirectoryFilesAtPath(std::u16string_view path);
[[nodiscard]] QUILLORA_API std::vector<std::u16string> deepDirectoryFoldersAtPath(std::u16string_view path);

// The entries whose extension equals `extension` ignoring case; empty for no
// extension. (The form of directoryContentsAtPath that takes an extension,
// under a name of its own so that a text cannot pass for the full-path flag.)
[[nodiscard]] QUILLORA_API std::vector<std::u16string> directoryContentsAtPathWithExtension(
    std::u16string_view path, std::optional<std::u16string_view> extension, bool full = false);

// Whether the tree at path holds an existing non-folder, links followed
// (each folder once: a link back up the tree is not walked again). With
// onlyVisible, invisible entries (above) and empty names are skipped. False
// for an empty or unreadable folder and for one that holds only folders.
[[nodiscard]] QUILLORA_API bool directoryContainsFilesAtPath(std::u16string_view path, bool onlyVisible);

// The names the folder's ".hidden" file lists, in its order; empty when it
// has none.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> hiddenNamesInFolder(std::u16string_view folder);

// ---- Volumes, folders, links ----------------------------------------------

// True for an empty path, for one outside the mount roots, and for one too
// short to name a volume ("/media/ann"); else whether the volume's folder
// ("/media/ann/USB") has something mounted on it (not merely exists).
[[nodiscard]] QUILLORA_API bool isVolumeMountedAtPath(std::u16string_view path);

// A reference to the entry at path; `isFolder` (when given) tells whether
// it is a folder. False for an empty path, nothing there, or a path that
// cannot name a file (U+0000, a lone surrogate: logged as the platform logs
// a failed conversion).
QUILLORA_API bool getAliasFSRef(FSRef* ref, std::u16string_view path, bool* isFolder = nullptr);

// Linux has no alias files, so every item resolves to itself: the path,
// with `isFolder` (when given) set for a folder, links followed, and cleared
// otherwise.
[[nodiscard]] QUILLORA_API std::u16string resolveAlias(std::u16string_view path, bool noInteraction, bool* isFolder = nullptr);
// False: no item is an alias file on Linux. `isFolder` as for resolveAlias.
[[nodiscard]] QUILLORA_API bool isAliasFileAtPath(std::u16string_view path, bool* isFolder = nullptr);

// The entry itself is a symbolic link.
[[nodiscard]] QUILLORA_API bool isSymbolicLinkAtPath(std::u16string_view path);
// Something is there and it is a folder, links followed.
[[nodiscard]] QUILLORA_API bool isDirectoryAtPath(std::u16string_view path);

// The path with its symbolic links resolved (stringByResolvingSymlinksInPath),
// or the path itself when that gives nothing.
[[nodiscard]] QUILLORA_API std::u16string stringByResolvingLinkOfPath(std::u16string_view path);
// The path resolved, then walked again component by component: a component
// that is (by now) a link is replaced by its resolution. A path without
// components gives "".
[[nodiscard]] QUILLORA_API std::u16string stringByResolvingLinksInPath(std::u16string_view path);

// ---- Icons and types ----------------------------------------------------------

// False for an empty path or nothing there; else the two-argument form with
// the entry's folder flag.
[[nodiscard]] QUILLORA_API bool existsCustomIconForPath(std::u16string_view path);
// A folder: true with a file "Icon\r" in it, or a ".directory" file whose
// [Desktop Entry] names an Icon=; else false for a name with an extension
// (a package), true for a folder directly in the home folder or in "/",
// false otherwise. A file: the custom-icon bit of its Finder flags.
[[nodiscard]] QUILLORA_API bool existsCustomIconForPath(std::u16string_view path, bool isFolder);

// Keys and values of the attribute dictionary of fileAttributesAtPath.
inline constexpr std::u16string_view NSFileType = u"NSFileType";                  // text, one of these:
inline constexpr std::u16string_view NSFileTypeDirectory = u"NSFileTypeDirectory";
inline constexpr std::u16string_view NSFileTypeRegular = u"NSFileTypeRegular";
inline constexpr std::u16string_view NSFileTypeSymbolicLink = u"NSFileTypeSymbolicLink";
inline constexpr std::u16string_view NSFileTypeUnknown = u"NSFileTypeUnknown";    // devices, FIFOs, sockets
inline constexpr std::u16string_view NSFileSize = u"NSFileSize";                  // integer
inline constexpr std::u16string_view NSFileHFSTypeCode = u"NSFileHFSTypeCode";    // integer, 0 for none
inline constexpr std::u16string_view NSFileHFSCreatorCode = u"NSFileHFSCreatorCode";  // integer

// The attributes of the entry itself (links not followed): its type, size,
// modification date, permission bits, and type and creator codes from the
// metadata store. None when nothing is there.
[[nodiscard]] QUILLORA_API std::optional<PropertyList> fileAttributesAtPath(std::u16string_view path);

// "'fldr'" for a folder's attributes; else the quoted type code ("'TEXT'"),
// none when it is absent, empty, unknown ("'????'") or blank ("''").
[[nodiscard]] QUILLORA_API std::optional<std::u16string> fileTypeForWorkspace(const PropertyList& attributes);

}  // namespace quillora
