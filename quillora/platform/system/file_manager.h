// SPDX-License-Identifier: Apache-2.0
// The file manager of the platform: path text and the read-only listing of
// folders.
//
//   stringByExpandingTildeInPath(u"~/Documents")        // u"/home/ann/Documents"
//   for (const std::u16string& p : deepDirectoryContentsAtPath(u"/tmp/x")) ...
//                                                       // /tmp/x/a, /tmp/x/s, /tmp/x/s/c, ...
//
// Paths are plain text; the file system sees their UTF-8 form. A name that is
// not valid UTF-8 shows with U+FFFD in the text it is listed under. A path
// holding U+0000 names no file.
//
// Listing order: the names of a folder sorted bytewise (by code point), so a
// listing is the same on every file system and in every run. Directory order
// as the kernel hands it out is an accident of the file system (hash order on
// ext4), useless to a reader and to tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// A leading "~" or "~/..." is taken from the user's home folder ($HOME, else
// the password database), "~name" or "~name/..." from that user's. Any other
// text, and "~name" for an unknown user, comes back unchanged.
[[nodiscard]] QUILLORA_API std::u16string stringByExpandingTildeInPath(std::u16string_view path);

// path "/" component, with exactly one "/" between them however many path
// ends with; just the component when path is empty.
[[nodiscard]] QUILLORA_API std::u16string stringByAppendingPathComponent(std::u16string_view path, std::u16string_view component);

// Whether something is at path, following symbolic links (a link whose
// target is missing is nothing); *isDirectory tells whether it is a folder.
[[nodiscard]] QUILLORA_API bool fileExistsAtPath(std::u16string_view path, bool* isDirectory = nullptr);

// The names directly in the folder at path, hidden ones included, without
// "." and ".."; sorted as described above. Empty when the folder cannot be
// read (missing, a file, no permission).
[[nodiscard]] QUILLORA_API std::vector<std::u16string> contentsOfDirectoryAtPath(std::u16string_view path);

// What an entry of a folder is once links are followed.
enum class EntryKind : unsigned char {
  Folder,
  NonFolder,  // a file, or a device, FIFO or socket
  Missing,    // a dangling link, or an entry gone since the folder was read
};

// An entry of a folder listing: its name and what it is.
struct QUILLORA_API DirectoryEntry {
  // The entry's name, and its kind with links followed.
  std::u16string name;
  EntryKind kind;
  bool isLink;  // the entry itself is a symbolic link
};

// contentsOfDirectoryAtPath with what each entry is. The folder's own
// listing tells most kinds (d_type); only links, and entries of file systems
// that do not say, cost a stat each, relative to the open folder.
[[nodiscard]] QUILLORA_API std::vector<DirectoryEntry> directoryEntriesAtPath(std::u16string_view path);

// The path with its tilde expanded and its symbolic links resolved, one
// component at a time as the kernel would walk it: "." goes, ".." goes up
// from where the links so far lead, and a link's target takes its place (an
// absolute one from "/"). Components that do not exist are kept as written,
// standardised. A relative path is only standardised (nothing is read). When
// links nest more than 40 deep (a cycle) the path comes back standardised
// but unresolved. No trailing "/" but for "/" itself.
[[nodiscard]] QUILLORA_API std::u16string stringByResolvingSymlinksInPath(std::u16string_view path);

// Everything below the folder at path, files and folders, depth first: a
// folder's own path comes right before the paths of its contents. Every path
// begins with `path` as given. Never fails: empty for a path that names no
// readable folder.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> deepDirectoryContentsAtPath(std::u16string_view path);

// The recursive worker: appends to `results` what is below path, files when
// `files`, folders when `folders` (folders are descended into either way).
//
// Symbolic links are followed: a link to a folder is listed as a folder and
// descended into under its own path; a dangling link is left out. A folder
// that already stands on the current path (same device and inode as the
// folder being listed or one of its ancestors, as a link to an ancestor
// makes) is listed but not descended into again, which cuts every cycle. A
// folder that cannot be read adds nothing; the walk goes on with its
// siblings. At most one folder is open at a time, so depth costs no
// descriptors; a folder whose path is longer than the system allows (PATH_MAX)
// cannot be opened and adds nothing, which also bounds the depth of the walk.
QUILLORA_API void _deepDirectoryContents(std::vector<std::u16string>& results, std::u16string_view path, bool files,
                            bool folders);

// The same walk handing each path to `visit` as it is found, for callers that
// want no list (the path is valid only during the call).
QUILLORA_API void forEachDeepDirectoryEntry(std::u16string_view path, bool files, bool folders,
                               const std::function<void(std::u16string_view)>& visit);

}  // namespace quillora
