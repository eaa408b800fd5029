// SPDX-License-Identifier: Apache-2.0
// Three ways to mark a file as not to be touched: the locked state (the
// immutable flag with the owner's write permission), a busy mark in the
// file's type code, and advisory lock files naming the user and process that
// hold a file.
//
//   if (std::optional<std::u16string> lock = lockFileAtPath(u"/home/ann/db", false)) {
//     ... work on /home/ann/db ...
//     unlockFileAtPath(*lock);                 // removes /home/ann/db.lock
//   }
//
// On Linux the immutable flag is the file attribute FS_IMMUTABLE_FL (what
// chattr +i sets), which only a process with CAP_LINUX_IMMUTABLE may set or
// clear, and only on file systems that keep it (ext4, XFS, Btrfs; not tmpfs
// or FAT). The busy mark is the type code 'brok' in the metadata store
// (file_metadata.h). Lock files are XML property lists; of two processes
// racing for one lock exactly one gets it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/four_char_code.h"

namespace quillora {

// The type code of a busy file.
inline constexpr FourCharCode kBusyTypeCode = fourCharCode("brok");

// Locked: immutable, or the owner lacks read or write permission (mode &
// 0600 is not 0600). False when the entry cannot be examined. Links are not
// followed.
[[nodiscard]] QUILLORA_API bool isFileLockedAtPath(std::u16string_view path);

// Locking takes the owner's write permission away and sets the immutable
// flag where the process may; unlocking clears the flag and gives the owner
// read and write. True when the permissions were set and the flag is as
// asked or could not be asked for (no capability, or a file system without
// the flag): the permissions alone then lock the file. False when the
// permissions could not be changed, or a set immutable flag could not be
// cleared.
QUILLORA_API bool setFileLocked(bool locked, std::u16string_view path);

// The immutable flag of a regular file or folder; false when it cannot be
// read.
[[nodiscard]] QUILLORA_API bool isFileImmutableAtPath(std::u16string_view path);
// True at once when the flag is as asked; else sets or clears it and answers
// whether that worked (false without CAP_LINUX_IMMUTABLE, on file systems
// without the flag, and for anything but a regular file or folder).
QUILLORA_API bool setFileImmutable(bool immutable, std::u16string_view path);

// Whether the type code is 'brok'.
[[nodiscard]] QUILLORA_API bool isFileBusyAtPath(std::u16string_view path);
// Sets the type code to 'brok', or to 0 (none) to clear the mark.
QUILLORA_API bool setFileBusy(bool busy, std::u16string_view path);

// The number that identifies this process in lock files: its process ID.
[[nodiscard]] QUILLORA_API long processNumber();

// Takes the lock of path: the file path + ".lock", a dictionary of
// "userName" (the login name of the process's user) and "processNumber".
// Missing folders are made. Without `override` the lock is created only
// where there is none, in one step (the whole file is linked in under the
// lock's name), so that of processes racing for it exactly one wins; a lock
// file that is no dictionary counts as no lock and is replaced. With
// `override` any lock is replaced. Answers the lock file's path, or none
// when someone holds the lock or it cannot be written.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> lockFileAtPath(std::u16string_view path, bool override);

// Releases a lock this process took: false when the file is no lock
// dictionary, names another user (exactly) or another process, or cannot be
// removed.
QUILLORA_API bool unlockFileAtPath(std::u16string_view lockPath);

}  // namespace quillora
