// Paths and file names as text: safe names, the file system's length limit,
// clean paths, folders, extensions, the colon-separated HFS form and
// temporary locations.
//
//   pathIsInDirectory(u"/a/b", u"/a")                    // true
//   pathIsInDirectory(u"/ab", u"/a")                     // false
//   standardizedPath(u"/a/./b//c/../d")                  // u"/a/b/d"
//   stringByCreatingFilename(u"..My:Report/2024~")       // u"My-Report-2024"
//   validPathExtension(u"/x/page.php?id=3")              // u"php"
//
// Nothing here touches the disk except where named: the file's type code
// (pathMatchingExtensionsOrTypes), the mount table (HFSPath, POSIXPath) and
// the environment (isTemporaryPath, the home folder).
//
// The file system's representation of a name on Linux is its UTF-8 bytes as
// given (nothing is decomposed); a lone surrogate counts as the three bytes of
// U+FFFD, which is what it is written as.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillora {

// Whether `path` lies inside `folder` or is that folder, by text alone: the
// folder without its trailing "/" must be a prefix of the path, followed by
// the path's end or a "/" (so "/ab" is not in "/a"). False when the folder is
// empty or only slashes ("/" contains nothing). Exact comparison, no
// resolution of "." or "..". There is no identity test: two views of one
// string are two equal texts, so a caller walking one list that must not
// match an element against itself skips it by index. O(length of the folder).
[[nodiscard]] bool pathIsInDirectory(std::u16string_view path, std::u16string_view folder);

// pathIsInDirectory against each folder in order; true at the first match.
// False for an empty list.
[[nodiscard]] bool pathIsInDirectories(std::u16string_view path, std::span<const std::u16string> folders);

}  // namespace quillora
