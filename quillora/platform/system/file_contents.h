// SPDX-License-Identifier: Apache-2.0
// Reading a file's bytes in pieces, and replacing a file whole.
//
//   std::optional<FileReader> r = FileReader::open(path);
//   char buffer[1 << 16];
//   while (auto piece = r->read(buffer)) { if (piece->empty()) break; use(*piece); }
//
//   replaceFileAtomically(path, bytes);   // readers see the old file or the new one
//
// Readers take regular files only: a folder, a device or a pipe is no file
// whose text can be read (and /dev/zero would never end). Reading through a
// symbolic link reads its target.
//
// Writing never goes through a link and never leaves a part: the bytes go
// to a new temporary file in the target's folder, which is flushed to disk
// (fsync) and renamed over the target, and the folder is flushed so that the
// rename lasts. A symbolic link at the target is replaced, not followed. The
// new file keeps the permissions of the file it replaces (and its owner and
// group where the process may set them); a new one gets `newFileMode` less
// the process's umask. It is AtomicFile (atomic_file.h) with links replaced.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "quillora/platform/base/unique_fd.h"

#include "quillora/platform/base/export.h"

namespace quillora {

// Reads a regular file piece by piece into the caller's buffer.
class QUILLORA_API FileReader {
 public:
  // None when `path` cannot be opened for reading or is not a regular file.
  [[nodiscard]] static std::optional<FileReader> open(const std::filesystem::path& path);

  // Moves the open file; the moved-from reader holds nothing.
  FileReader(FileReader&& other) noexcept = default;
  FileReader& operator=(FileReader&& other) noexcept = default;

  // The size when the file was opened: what to reserve, not a limit.
  [[nodiscard]] std::uint64_t size() const { return size_; }

  // The next bytes, read into `buffer` and viewed there; empty at the end of
  // the file, none on a read error.
  [[nodiscard]] std::optional<std::string_view> read(std::span<char> buffer);

  // Back to the first byte; false when that fails.
  [[nodiscard]] bool rewind();

 private:
  FileReader(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
  UniqueFd fd_;
  std::uint64_t size_ = 0;
};

// Replaces (or creates) `target` with `bytes` as described above; false,
// with `target` as it was and no temporary file left, when any step fails.
[[nodiscard]] QUILLORA_API bool replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         mode_t newFileMode = 0666);

}  // namespace quillora
