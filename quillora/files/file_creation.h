// SPDX-License-Identifier: Apache-2.0
// Creating files and folders on demand, writing and appending, bringing a
// folder up to date from another, free names, renaming, dates, permissions,
// free space and removing a list of files. Nothing raises: failures answer
// false or none.
//
//   createPathAndWriteObject(PropertyList::text(u"hello"), u"/home/ann/a/b/c.txt", true);
//   writeString(u"one more line\n", u"/home/ann/log.txt", /*append=*/true);
//   updatePath(u"/home/ann/Site", u"/media/ann/USB/Site");     // newer files only
//   nonExistingFilenameAtPath(u"/home/ann/Report.txt")         // u"/home/ann/Report-1.txt"
//
// Writing. A file written whole is written to a temporary file in its own
// folder, flushed to the disk and renamed over the target, so readers see
// the old content or the new, never a part; appending adds the bytes at the
// end and cuts the file back to its old length when that fails. Nothing is
// written through a symbolic link: a target that is a link, a folder or a
// special file is refused. Paths holding U+0000 or a lone surrogate name
// nothing (fileSystemRepresentation).
//
// Linux keeps no settable creation (birth) time: the creation-date setters
// answer false and change nothing; the readers take statx's birth time where
// the file system records one (getResourceForKey, NSURLCreationDateKey).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// Keys of the attribute dictionaries (createPath) and the permission record
// (permissionsAtPath).
inline constexpr std::u16string_view NSFileOwnerAccountName = u"NSFileOwnerAccountName";            // text
inline constexpr std::u16string_view NSFileGroupOwnerAccountName = u"NSFileGroupOwnerAccountName";  // text
inline constexpr std::u16string_view NSFileOwnerAccountID = u"NSFileOwnerAccountID";                // integer
inline constexpr std::u16string_view NSFileGroupOwnerAccountID = u"NSFileGroupOwnerAccountID";      // integer
inline constexpr std::u16string_view NSFilePosixPermissions = u"NSFilePosixPermissions";            // integer
inline constexpr std::u16string_view NSFileModificationDate = u"NSFileModificationDate";            // date

// ---- Creating ---------------------------------------------------------------

// True at once when anything is at path (a folder too); else creates an
// empty file (exclusively, never through a link) and answers whether it did.
QUILLORA_API bool createFile(std::u16string_view path);
// createPath of the parent folder, then createFile.
QUILLORA_API bool createPathAndFile(std::u16string_view path);

// Whether a folder is at path afterwards: an existing folder answers true,
// an existing file or link false (and stays); else the folder is made with
// every missing folder above it. `attributes`, a dictionary or none, is
// given to each folder made: NSFilePosixPermissions (exactly, whatever the
// umask), the owner and group by ID or name, NSFileModificationDate. An
// attribute that cannot be set (another user's ID) makes the answer false;
// the folders stay.
QUILLORA_API bool createPath(std::u16string_view path, const PropertyList& attributes = {});
// createPath of the path's parent folder.
QUILLORA_API bool createPathToFile(std::u16string_view path, const PropertyList& attributes = {});
// False when something is at path. When `previousPath` is a folder it is
// moved to path (its contents with it); else a new folder is made as above.
QUILLORA_API bool createPath(std::u16string_view path, std::u16string_view previousPath);

// Removes whatever is at path (links not followed), makes the folder and
// answers whether it may be written in.
QUILLORA_API bool createWritableTemporaryPath(std::u16string_view path);

// Writes a text (as UTF-8), data (as its bytes), or an array or dictionary
// (as an XML property list) to path, making the missing folders first. Every
// write is whole (above) whether or not `atomically` is asked for. False for
// none, any other kind of value, a text that is not well-formed UTF-16, or a
// property list that cannot be written.
QUILLORA_API bool createPathAndWriteObject(const PropertyList& object, std::u16string_view path, bool atomically);

// Writes the bytes to the file at path, creating it when missing: appended
// at its end, or replacing all it held. False for an empty path or when
// anything fails (the file is then as it was).
QUILLORA_API bool writeData(std::string_view data, std::u16string_view path, bool append);
// writeData of the text's UTF-8 bytes. False for empty text and for text that
// is not well-formed UTF-16.
QUILLORA_API bool writeString(std::u16string_view text, std::u16string_view path, bool append);

// ---- Updating ----------------------------------------------------------------

// Brings the folder `target` up to date from `source`, entry by entry:
// missing entries are copied (folders whole); a folder in both is updated
// the same way; a file in the target is replaced by the source's when
// `overwrite` is set or the source's is newer (modification times). Copies
// keep modes, modification times and user attributes, and are renamed into
// place whole. Symbolic links are copied as links and never followed, in
// the source or the target; a link in the target counts as a file. Entries
// only in the target stay. True when every copy succeeded (an unreadable
// source folder has nothing to copy: true). `hideExtensions` has no Linux
// counterpart (no file manager keeps a per-file "hide extension" mark) and
// changes nothing.
QUILLORA_API bool updatePath(std::u16string_view source, std::u16string_view target, bool overwrite = false,
                bool hideExtensions = false);

// A path where nothing is yet: the path itself when nothing is there (or it
// is empty), else the first free "NAME-n.EXT" (n = 1, 2, ...) in the same
// folder, NAME cut so that the name has at most 250 units. None when no free
// name is found among the first million.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> nonExistingFilenameAtPath(std::u16string_view path);

// Renames the entry within its folder; false when `newName` is not a single
// name (empty, ".", "..", or holding "/") or something has that name.
QUILLORA_API bool renamePath(std::u16string_view path, std::u16string_view newName);

// ---- Attributes ----------------------------------------------------------------

// The entry's permission record (links not followed): owner and group names
// (when the system knows them) and IDs, and the permission bits, without the
// execute bits unless `executable`. None when nothing is at path.
[[nodiscard]] QUILLORA_API std::optional<PropertyList> permissionsAtPath(std::u16string_view path, bool executable);
// The same for the path's parent folder.
[[nodiscard]] QUILLORA_API std::optional<PropertyList> permissionsAtPathByDeletingLastPathComponent(std::u16string_view path,
                                                                                       bool executable);

// Linux cannot set a creation time: false, nothing changed.
QUILLORA_API bool setFileCreationDate(Date date, std::u16string_view path);
// Sets the modification time of the entry itself (a link's own time).
QUILLORA_API bool setFileModificationDate(Date date, std::u16string_view path);
// Both at once; false without either. A creation date makes it false on
// Linux, with nothing changed.
QUILLORA_API bool setFileCreationDate(std::optional<Date> creation, std::optional<Date> modification, std::u16string_view path);

// The bytes the user may still write on the volume that holds path
// (statvfs's f_bavail); 0 when that cannot be read.
[[nodiscard]] QUILLORA_API std::uint64_t freeDiskSpaceAtPath(std::u16string_view path);

// ---- Removing ----------------------------------------------------------------

// Removes folder + "/" + name for each name in turn (removePath, which logs
// what it cannot remove) and logs each removal ("Removed: %@"). Names are single names: one with "/", ".", ".." or empty
// is skipped, so nothing outside the folder is touched.
QUILLORA_API void directoryRemoveFiles(std::u16string_view folder, std::span<const std::u16string> names);
// Logs "Removed: %@" with the path.
QUILLORA_API void didRemoveFile(std::u16string_view path);

}  // namespace quillora
