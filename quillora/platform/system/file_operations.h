// SPDX-License-Identifier: Apache-2.0
// The file manager's changing operations: removing, copying and moving
// entries, never through a symbolic link.
//
//   copyItemAtPath(u"/home/ann/Site", u"/media/ann/USB/Site");   // the whole folder
//   moveItemAtPath(u"/home/ann/a.txt", u"/home/ann/old/a.txt");
//   removeItemAtPath(u"/home/ann/tmp");                          // and all inside it
//
// A symbolic link is an entry of its own here: it is removed, copied (as a
// link with the same target text) or moved, and what it points to is left
// alone. A copy is built under a temporary name beside its target and
// renamed into place when it is complete, so the target's name shows the
// whole copy or nothing; files are flushed to the disk before. Devices,
// FIFOs and sockets are not copied. Paths are plain text; see
// fileSystemRepresentation for the ones that name nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// The bytes the file system sees for a path: its UTF-8 form. None when the
// text cannot name a file exactly: it holds U+0000, or a lone surrogate
// (which has no UTF-8 form; U+FFFD in its place would name another file).
[[nodiscard]] QUILLORA_API std::optional<std::string> fileSystemRepresentation(std::u16string_view path);

// Removes the entry at path, a folder with everything in it. True when
// nothing is left there; false when nothing was there or something could not
// be removed (what could be is gone). Links inside are removed, never
// followed, so nothing outside the folder is touched.
QUILLORA_API bool removeItemAtPath(std::u16string_view path);

// Copies the entry at `from` to `to`. Files keep their permission bits,
// modification time and user attributes (type codes, comments); links are
// copied as links; folders with everything in them, each entry the same way.
// `to` must not exist, unless `replace` is set, when an entry at `to` that is
// not a folder is replaced in the same rename that puts the copy in place.
// False, with nothing at `to` changed, when `from` is missing or special, or
// anything in it cannot be read or written. Entries that vanish from a
// folder while it is copied are left out.
QUILLORA_API bool copyItemAtPath(std::u16string_view from, std::u16string_view to, bool replace = false);

// Moves the entry at `from` to `to`, which must not exist: one rename, or a
// copy and a removal between file systems (the original stays when it cannot
// be removed, and the answer is then false).
QUILLORA_API bool moveItemAtPath(std::u16string_view from, std::u16string_view to);

// The bytes of the regular file at `path` (UTF-8) when it holds at most
// maxBytes; none for anything else: nothing there, a folder, a device or a
// FIFO (never waited on), a larger file, and a link unless followLinks. For
// the small files the library reads whole (settings, lock files, folder
// notes).
[[nodiscard]] QUILLORA_API std::optional<std::string> contentsOfSmallFile(const std::string& path, std::size_t maxBytes,
                                                             bool followLinks);

// The same three on the bytes of paths, for walkers that take names from
// the file system as they are (a name that is not UTF-8 has no exact text).
QUILLORA_API bool removeItemAtFileSystemPath(const std::string& path);
QUILLORA_API bool copyItemAtFileSystemPath(const std::string& from, const std::string& to, bool replace = false);
QUILLORA_API bool moveItemAtFileSystemPath(const std::string& from, const std::string& to);

}  // namespace quillora
