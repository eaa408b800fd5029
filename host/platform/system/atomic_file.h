// Writing a file whole or not at all.
//
//   if (!writeFileAtomically("/home/ann/notes/x.webloc", bytes)) ... // errno says why
//
// The bytes go to a temporary file in the target's own folder, are flushed to
// the disk, and the temporary file is renamed over the target; a reader sees
// the old file or the new one, never a part, and a crash leaves no half file
// under the target's name. Nothing is written through a symbolic link: a
// target that is a link, or anything but a regular file, is refused.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// Replaces (or creates) the regular file at `path` (UTF-8) with `bytes`. A
// replaced file keeps its permission bits; a new one gets 0666 less the
// umask. False, with errno set and nothing changed, when the folder cannot
// take the temporary file, the disk is full, or `path` names a link, a
// folder or a special file (ELOOP, EISDIR, EINVAL).
bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quillora
