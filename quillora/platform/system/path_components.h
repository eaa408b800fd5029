// SPDX-License-Identifier: Apache-2.0
// The platform's path text: components, extensions and the lexical clean-up
// of a POSIX path. Nothing here reads the disk.
//
//   pathComponents(u"/tmp/scratch.tiff")          // {u"/", u"tmp", u"scratch.tiff"}
//   pathExtension(u"/tmp/scratch.tiff")           // u"tiff"
//   stringByDeletingLastPathComponent(u"/tmp/")   // u"/"
//   stringByStandardizingPath(u"~/a/../b/./c/")   // u"/home/ann/b/c"
//
// A component is the text between two "/"; runs of "/" count as one. A name
// that begins with "." and holds no other "." (".bashrc") has no extension,
// as file managers show it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// The components in order: a leading "/" is a component of its own, and so
// is a trailing one ("a/b/" gives "a", "b", "/"). Empty for an empty path.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> pathComponents(std::u16string_view path);

// The last component, ignoring trailing "/": "/a/b/" gives "b", "/" gives
// "/", "" gives "". A view into `path`.
[[nodiscard]] QUILLORA_API std::u16string_view lastPathComponent(std::u16string_view path);

// What follows the last "." of the last component, or empty when it has none
// (or only a leading one). A view into `path`.
[[nodiscard]] QUILLORA_API std::u16string_view pathExtension(std::u16string_view path);

// The path without its last component and the "/" before it: "/a/b" and
// "/a/b/" give "/a", "/a" gives "/", "/" stays "/", "a" gives "".
[[nodiscard]] QUILLORA_API std::u16string stringByDeletingLastPathComponent(std::u16string_view path);

// The path without its extension and its "." (and without trailing "/").
[[nodiscard]] QUILLORA_API std::u16string stringByDeletingPathExtension(std::u16string_view path);

// The path (trailing "/" removed, except a lone "/") with "." and the
// extension appended.
[[nodiscard]] QUILLORA_API std::u16string stringByAppendingPathExtension(std::u16string_view path, std::u16string_view extension);

// The path with a leading "~" expanded, runs of "/" made one, "." removed,
// ".." taking away the component before it (never going above "/" in an
// absolute path; kept at the start of a relative one) and no trailing "/"
// (a lone "/" stays). Lexical: symbolic links are not consulted. An empty
// path stays empty; a relative one that comes to nothing ("a/..") gives ".".
[[nodiscard]] QUILLORA_API std::u16string stringByStandardizingPath(std::u16string_view path);

// The path with the user's home folder at its start written as "~"; other
// paths unchanged. "/home/ann" gives "~", "/home/annex" stays.
[[nodiscard]] QUILLORA_API std::u16string stringByAbbreviatingWithTildeInPath(std::u16string_view path);

}  // namespace quillora
