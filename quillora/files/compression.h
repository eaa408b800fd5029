// SPDX-License-Identifier: Apache-2.0
// ZIP archives of files and folders, a folder of dated archives kept from
// growing without bound, and removal that falls back to a plain unlink.
//
//   compressFileAtPath(u"/home/ann/Project", u"/home/ann/Project.zip", /*keepParent=*/true);
//   decompressFileAtPath(u"/home/ann/Project.zip", u"/tmp/unpacked");
//   if (auto name = archiveDirectoryContentsAtPath(u"/home/ann/Backups", u"Backup", 3))
//     compressFileAtPath(u"/home/ann/Project", u"/home/ann/Backups/" + *name);
//
// The archives are made and unpacked in the process (zip_archive.h, on
// libarchive), with no child process: compressFileAtPath and
// decompressFileAtPath as the desktop's archiver does it (metadata in
// `__MACOSX/`), compressFiles as the ZIP tool does (names relative to the
// folder, no metadata). Unpacking trusts nothing in the archive: see
// zip_archive.h for what is refused. Each call blocks until it is done.
//
// One archive layer serves both headers: these forms answer yes or no; a
// caller that wants the reason for a failure, a size limit of its own or
// appending calls zip_archive.h (ZipOutcome) directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// An archive of the file or folder at source: a folder's contents, or with
// keepParent the folder itself. False for an empty source or destination,
// nothing at source, or a failed write (the destination is then as it was).
QUILLORA_API bool compressFileAtPath(std::u16string_view source, std::u16string_view destination, bool keepParent = false);

// An archive of the named items of folder, stored by their names relative to
// it, folders with their contents. Unless append, the destination is removed
// first (removePath); false if that fails, without writing. With append, an
// existing archive keeps its entries but those the new items replace. False
// for no names, an empty destination or folder, a folder that is not one,
// and a name that is not there (nothing is written then).
QUILLORA_API bool compressFiles(const std::vector<std::u16string>& names, std::u16string_view folder,
                   std::u16string_view destination, bool append = false);

// Unpacks the archive into the destination folder (made if missing), with
// its metadata. False for an empty archive path or destination, no archive
// there, or an archive refused or failed; a refused archive writes nothing,
// and one stopped part way (past the size limit, a write error) leaves
// nothing it made. `maximumBytes`: the most it may write, by default ten
// times the archive's size and at least 1 GiB.
QUILLORA_API bool decompressFileAtPath(std::u16string_view archive, std::u16string_view destination,
                          std::optional<std::uint64_t> maximumBytes = std::nullopt);

// The name for the next archive in folder, prefix + " %Y-%m-%d %H-%M-%S" of
// the local time now ("Backup 2024-03-05 14-07-09", no extension), after
// deleting the oldest entries named prefix* (letter case ignored) beyond
// `maximum`, by content-modification date (failures to delete ignored).
// None for a maximum of 0 or an empty prefix.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> archiveDirectoryContentsAtPath(std::u16string_view folder,
                                                                          std::u16string_view prefix,
                                                                          std::size_t maximum);

// Removes the file or folder tree at path (links are removed, never
// followed). True when it is gone, also when nothing was there. Otherwise
// tries unlinkFileAtPath, and when that fails too logs "Couldn't remove path
// %@" and answers false. False for an empty path.
QUILLORA_API bool removePath(std::u16string_view path);
// unlink(2) of the path; false for an empty path, one that cannot be given to
// the file system (it holds U+0000 or a lone surrogate: logged as
// "getFileSystemRepresentation '%@':\n%@\n%@" with the path, a name and a
// reason), or when unlink fails.
QUILLORA_API bool unlinkFileAtPath(std::u16string_view path);

// The names in folder (hidden ones included, in the file manager's order)
// that match the wildcard ignoring letter case, as names or, with fullPath,
// as paths joined to the folder. Empty for no wildcard or an unreadable
// folder.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> directoryContentsAtPath(std::u16string_view folder,
                                                                  std::optional<std::u16string_view> wildcard,
                                                                  bool fullPath);

// The content-modification and creation dates (links not followed); none
// for an empty path, nothing there, or a file system that keeps no
// creation date.
[[nodiscard]] QUILLORA_API std::optional<Date> fileModificationDateAtPath(std::u16string_view path);
[[nodiscard]] QUILLORA_API std::optional<Date> fileCreationDateAtPath(std::u16string_view path);
// Newest first: whether the second path's modification date is before the
// first's (an entry without a date counts as the oldest).
[[nodiscard]] QUILLORA_API bool sortByModificationDate(std::u16string_view first, std::u16string_view second);

// Starts the program at launchPath with the arguments (no shell sees them)
// in workingFolder (ours when not given), and waits until it ends. True when
// it could be started and exited with status 0.
QUILLORA_API bool launchAndWaitUntilExit(const std::string& launchPath, const std::vector<std::string>& arguments,
                            std::optional<std::string> workingFolder = std::nullopt);

}  // namespace quillora
