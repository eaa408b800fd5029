// Writing a file whole or not at all.
//
//   if (!writeFileAtomically("/home/ann/notes/x.webloc", bytes)) ... // errno says why
//
//   std::optional<AtomicFile> out = AtomicFile::create("/home/ann/a.zip");
//   ... write(out->fd(), ...) as the bytes come ...
//   out->commit();        // or let it go: the temporary file is removed
//
// The bytes go to a temporary file in the target's own folder, are flushed to
// the disk, and the temporary file is renamed over the target; a reader sees
// the old file or the new one, never a part, and a crash leaves no half file
// under the target's name. Nothing is written through a symbolic link: a
// target that is a link, or anything but a regular file, is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A file being written in pieces under a temporary name beside its target.
class AtomicFile {
 public:
  // Opens the temporary file for `path` (UTF-8). None, with errno set, when
  // `path` names a link, a folder or a special file, or the folder cannot
  // take the temporary file.
  [[nodiscard]] static std::optional<AtomicFile> create(const std::string& path);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  // Without commit, the temporary file is removed and the target untouched.
  ~AtomicFile();

  // The temporary file, open for writing; -1 after commit.
  [[nodiscard]] int fd() const { return fd_; }
  // Flushes the bytes to the disk and renames the file over the target. A
  // replaced file's permission bits are kept. False, errno set, on failure:
  // the target is then as it was.
  bool commit();

 private:
  AtomicFile(std::string target, std::string temporary, int fd) noexcept
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}
  std::string target_, temporary_;
  int fd_ = -1;
};

// Replaces (or creates) the regular file at `path` (UTF-8) with `bytes`. A
// replaced file keeps its permission bits; a new one gets 0666 less the
// umask. False, with errno set and nothing changed, when the folder cannot
// take the temporary file, the disk is full, or `path` names a link, a
// folder or a special file (ELOOP, EISDIR, EINVAL).
bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quillora
