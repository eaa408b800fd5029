// SPDX-License-Identifier: Apache-2.0
// Files and folders written whole or not at all.
//
//   AtomicFile out;
//   if (auto err = out.open("notes.txt")) report(*err);
//   if (auto err = out.write(bytes)) report(*err);         // as often as needed
//   if (auto err = out.commit()) report(*err);             // notes.txt is the new file
//
//   if (auto err = writeFileAtomically("notes.txt", bytes, {.backupSuffix = ".bak"})) ...
//
//   AtomicFolder folder;
//   folder.open("out.rtfd");
//   folder.writeFile("TXT.rtf", rtf);
//   folder.commit();                                        // swapped in at once
//
// The new contents go to a temporary file (or folder) that this process
// creates beside the target, in the same folder, so that the final rename
// never crosses a file system. It is synced, then renamed over the target:
// a reader sees the old file or the new one, never half of one, and a write
// that fails (full disk, a kill, a crash) leaves the old file exactly as it
// was. Where the file system has O_TMPFILE the temporary file has no name
// until it is complete (it is then linked in and renamed over the target),
// so a killed write leaves nothing. Elsewhere it has a hidden name and stays
// locked (flock) while it is written, and opening a target first removes the
// temporary files of that target that killed writes left: our names, ours,
// older than the write by more than two seconds and locked by nobody. That
// costs one pass over the folder's names per open() on such file systems. Nothing is ever written through a symbolic link: a target that is a
// link is refused, and every file is created with O_EXCL | O_NOFOLLOW. A hard
// link to the old file keeps the old contents, as with `sed -i`.
//
// An existing file keeps its permission bits and, where the process may set
// them, its owner and group; a new one gets `newFileMode` less the umask.
// Error messages name the path and the reason (strerror); `errorNumber()`
// tells the reason to callers that choose an exit status by it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/unique_fd.h"

namespace quillora {

// How a whole-file write treats a target that does not exist yet.
struct QUILLORA_API AtomicWriteOptions {
  // Permission bits of a target that does not exist yet, before the umask.
  mode_t newFileMode = 0666;
  // When set, the old file stays beside the new one under its name with
  // this suffix appended ("notes.txt.bak"), replacing an older backup. The
  // suffix is one name part: it may not hold '/'.
  std::optional<std::string> backupSuffix;
  // A symbolic link at the target is replaced by the new file, never
  // followed; by default such a target is refused.
  bool replaceLink = false;
};

// One file, written in as many pieces as the caller likes. Not copyable;
// destroying it before commit() removes the temporary file.
class QUILLORA_API AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Checks the target (absent, or a regular file that is not a link) and
  // creates the temporary file beside it. Returns an error message, or none.
  [[nodiscard]] std::optional<std::string> open(const std::filesystem::path& target,
                                                const AtomicWriteOptions& options = {});
  // Appends `bytes` to the temporary file; after an error every later call
  // answers it again and commit() writes nothing.
  [[nodiscard]] std::optional<std::string> write(std::string_view bytes);
  // Syncs the temporary file, gives it the old file's mode and owner, keeps
  // the backup when asked, renames it over the target and syncs the folder.
  // On error the target is as it was and the temporary file is gone.
  [[nodiscard]] std::optional<std::string> commit();

  // The errno of the last failure, 0 when there was none.
  [[nodiscard]] int errorNumber() const { return errno_; }

 private:
  std::optional<std::string> fail(const std::string& what);
  void discard();
  // Gives a file made with O_TMPFILE its temporary name.
  std::optional<std::string> nameUnnamedFile();

  std::filesystem::path target_;
  std::string name_, temporary_;  // temporary_: empty while the file has no name
  AtomicWriteOptions options_;
  UniqueFd dir_, fd_;
  int errno_ = 0;
  bool existed_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::optional<std::string> failed_;
};

// The whole of `bytes` as the file `target`, through AtomicFile.
[[nodiscard]] QUILLORA_API std::optional<std::string> writeFileAtomically(const std::filesystem::path& target,
                                                             std::string_view bytes,
                                                             const AtomicWriteOptions& options = {},
                                                             int* errorNumber = nullptr);

// A folder of files built beside `target` and swapped in whole: the old
// folder (and everything in it, stale files included) goes away only once
// the new one is complete. The swap is renameat2(RENAME_EXCHANGE) where the
// file system has it, else two renames (a reader may then find the target
// missing for a moment, never half written).
class QUILLORA_API AtomicFolder {
 public:
  AtomicFolder() = default;
  ~AtomicFolder();
  AtomicFolder(const AtomicFolder&) = delete;
  AtomicFolder& operator=(const AtomicFolder&) = delete;

  // Checks the target (absent, or a folder that is not a link) and creates
  // the temporary folder beside it. The caller decides beforehand whether
  // an existing folder may be replaced at all.
  [[nodiscard]] std::optional<std::string> open(const std::filesystem::path& target,
                                                const AtomicWriteOptions& options = {});
  // Creates the file `name` (one path component, not "." or "..") in the
  // temporary folder. A name given twice is an error.
  [[nodiscard]] std::optional<std::string> writeFile(std::string_view name, std::string_view bytes);
  // Syncs the folder and swaps it in; the old folder is then removed
  // (without following any link inside it).
  [[nodiscard]] std::optional<std::string> commit();

  // The errno of the step that failed last, or 0.
  [[nodiscard]] int errorNumber() const { return errno_; }

 private:
  std::optional<std::string> fail(const std::string& what);
  void discard();

  std::filesystem::path target_;
  std::string name_, temporary_;
  UniqueFd dir_, folder_;
  int errno_ = 0;
  bool existed_ = false;
  mode_t mode_ = 0;
  std::optional<std::string> failed_;
};

// Writes all the bytes to fd, going on after short writes and interrupts.
// False, errno set, when a write fails.
QUILLORA_API bool writeAllBytes(int fd, std::string_view bytes);

// A fresh hidden name beside `path` (UTF-8), in its folder: "dir/.NAME.x7k2...".
// For writers that build a file or folder under it (created exclusively,
// trying again on EEXIST) and rename it into place themselves.
[[nodiscard]] QUILLORA_API std::string temporaryNameBeside(const std::string& path);

}  // namespace quillora
