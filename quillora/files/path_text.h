// SPDX-License-Identifier: Apache-2.0
// Paths and file names as text: safe names, the file system's length limit,
// clean paths, folders, extensions, the colon-separated HFS form and
// temporary locations.
//
//   pathIsInDirectory(u"/a/b", u"/a")                    // true
//   pathIsInDirectory(u"/ab", u"/a")                     // false
//   standardizedPath(u"/a/./b//c/../d")                  // u"/a/b/d"
//   stringByCreatingFilename(u"..My:Report/2024~")       // u"My-Report-2024"
//   validPathExtension(u"/x/page.php?id=3")              // u"php"
//   HFSPath(u"/home/ann/a:b")                            // u"File System:home:ann:a/b"
//
// Nothing here touches the disk except where named: the file's type code
// (pathMatchingExtensionsOrTypes), the mount table and the current folder
// (HFSPath, POSIXPath) and the environment (isTemporaryPath).
//
// The file system's representation of a name on Linux is its UTF-8 bytes as
// given (nothing is decomposed); a lone surrogate counts as the three bytes of
// U+FFFD, which is what it is written as. Each operation that returns a
// changed copy has an in-place twin taking a std::u16string&.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/volumes.h"

namespace quillora {

// ---- Names that fit the file system ---------------------------------------

// A name fits when its representation and a terminating zero fit this many
// bytes, so at most 249 bytes of UTF-8.
inline constexpr std::size_t kFileSystemRepresentationBuffer = 250;
// Extensions of 1 to this many units are appended by the fitting below.
inline constexpr std::size_t kMaximumExtensionLength = 17;

// The bytes of text's representation (its UTF-8 length). O(n).
[[nodiscard]] QUILLORA_API std::size_t fileSystemRepresentationLength(std::u16string_view text);

// Cuts characters off the end until the representation fits the buffer
// above. A surrogate pair goes as one character, so the result never ends in
// half of one. Empty text stays empty. O(n).
QUILLORA_API void createFileSystemRepresentation(std::u16string& text);
[[nodiscard]] QUILLORA_API std::u16string stringByCreatingFileSystemRepresentation(std::u16string_view text);

// With an extension of 1 to 17 units: cuts the text until it and "." and the
// extension fit, then appends "." and the extension unless the text already
// ends with them (exact case: "Report.pdf" with "pdf" stays, with "PDF" gets
// ".PDF"). Any other extension (empty, or 18 units or more) only fits the
// text, appending nothing.
QUILLORA_API void createFileSystemRepresentationAndAppendExtension(std::u16string& text, std::u16string_view extension);
[[nodiscard]] QUILLORA_API std::u16string stringByCreatingFileSystemRepresentationByAppendingExtension(
    std::u16string_view text, std::u16string_view extension);

// The characters trimmed from both ends of a file name.
inline constexpr std::u16string_view kInvalidFilenameEndCharacters = u"./:~";

// Removes the leading and then the trailing run of ".", "/", ":" and "~".
QUILLORA_API void trimInvalidFilenameCharacters(std::u16string& text);
// The same as a view into `text`.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingInvalidFilenameCharacters(std::u16string_view text);

// A safe file name: the text in composed form (NFC), trimmed as above, with
// every "/", ":" and "~" inside replaced by "-". Empty text stays empty.
QUILLORA_API void createFilename(std::u16string& text);
[[nodiscard]] QUILLORA_API std::u16string stringByCreatingFilename(std::u16string_view text);

// ---- Paths and folders ----------------------------------------------------

// The relative path from `folder` to `path`, both standardised first
// (stringByStandardizingPath) and compared component by component:
// "/a/b/c" from "/a" is "./b/c", "/a/x/y" from "/a/b/c" is "../../x/y",
// "/a" from "/a/b" is "../", equal paths give "./".
[[nodiscard]] QUILLORA_API std::u16string relativePathToDirectory(std::u16string_view path, std::u16string_view folder);

// Whether `path` lies inside `folder` or is that folder, by text alone: the
// folder without its trailing "/" must be a prefix of the path, followed by
// the path's end or a "/" (so "/ab" is not in "/a"). False when the folder is
// empty or only slashes ("/" contains nothing). Exact comparison, no
// resolution of "." or "..". There is no identity test: two views of one
// string are two equal texts, so a caller walking one list that must not
// match an element against itself skips it by index. O(length of the folder).
[[nodiscard]] QUILLORA_API bool pathIsInDirectory(std::u16string_view path, std::u16string_view folder);

// pathIsInDirectory against each folder in order; true at the first match.
// False for an empty list.
[[nodiscard]] QUILLORA_API bool pathIsInDirectories(std::u16string_view path, std::span<const std::u16string> folders);

// The folder part of a path: the path without its last component, except
// that a path ending in "/" (which names a folder already) loses only that
// "/". Empty path and "/" give "".
[[nodiscard]] QUILLORA_API std::u16string stringByDeletingFileComponent(std::u16string_view path);

// The components after resolving, in one walk: empty components, "." and
// every "/" but a leading one go; ".." takes the component before it with it
// (a leading "/" included, so "/../a" gives {"a"}); a ".." in first place
// goes alone.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> standardizedPathComponents(std::u16string_view path);
// Those components joined by "/", a leading "/" kept: "/a/./b//c/../d" gives
// "/a/b/d", "/" gives "".
[[nodiscard]] QUILLORA_API std::u16string standardizedPath(std::u16string_view path);

// ---- Extensions -------------------------------------------------------------

// Whether the path's extension (pathExtension) equals `extension`, ignoring
// letter case (upperCharsTable): "a.TXT" has the extension "txt".
[[nodiscard]] QUILLORA_API bool pathExtensionEquals(std::u16string_view path, std::u16string_view extension);

// The path unchanged when there is no extension or the path's extension
// equals it ignoring case, else the path with "." and the extension.
[[nodiscard]] QUILLORA_API std::u16string stringByAppendingPathExtensionIfNecessary(std::u16string_view path,
                                                                       std::optional<std::u16string_view> extension);

// The path unchanged when there is no extension or the path's extension
// equals it exactly, else the path with its extension (if any) replaced.
[[nodiscard]] QUILLORA_API std::u16string stringByReplacingPathExtensionWith(std::u16string_view path,
                                                                std::optional<std::u16string_view> extension);

// Whether the list holds the path's extension, ignoring case. False for an
// empty list. A path without an extension matches an empty list entry.
[[nodiscard]] QUILLORA_API bool pathMatchingExtensions(std::u16string_view path, std::span<const std::u16string> extensions);

// pathMatchingExtensions, or else whether the list holds the quoted type
// code of the file at path ("'TEXT'", fileHFSTypeCodeAtPath), exactly. False
// for an empty list or path. Reads the file's metadata only when the
// extension does not match.
[[nodiscard]] QUILLORA_API bool pathMatchingExtensionsOrTypes(std::u16string_view path, std::span<const std::u16string> list);

// 1 to 17 units, every one a letter or digit (the alphaNum set).
[[nodiscard]] QUILLORA_API bool isValidPathExtension(std::u16string_view extension);

// The path's extension cut before the first of "?&;=#" (what follows the
// path in a URL) when it is valid, else empty. A view into `path`.
[[nodiscard]] QUILLORA_API std::u16string_view validPathExtension(std::u16string_view path);

// ---- HFS form ---------------------------------------------------------------

// The colon-separated form: the volume name, then ":" and the components
// after the volume's folder, ":" between them; a ":" inside a name shows as
// "/". The volume is the mounted volume (volumes.h) whose folder holds the
// path, or the root volume (rootVolumeName) for everything else and for a
// volume whose name is not unique. The folder a volume is mounted on, named
// without a trailing "/", is written from the root volume. A relative path
// is taken from the current folder; text without any "/" is answered
// unchanged. POSIXPath(HFSPath(p)) gives p back for every absolute p.
[[nodiscard]] QUILLORA_API std::u16string HFSPath(std::u16string_view path);

// The POSIX form of text that may be an HFS path. Empty text stays empty;
// text beginning with "/" or "~" gets its tilde expanded; other text holding
// ":" is read as an HFS path; when its volume is not known, or the text holds
// no ":", the answer is "/" followed by the text.
[[nodiscard]] QUILLORA_API std::u16string POSIXPath(std::u16string_view text);

// ---- Temporary places -------------------------------------------------------

// True for paths beginning with "/tmp" (so "/tmpfiles" too) or "/var/tmp/",
// for $TMPDIR and what is inside it, and for attachments opened by the mail
// program ("~/Library/Mail/... .mimeattach").
[[nodiscard]] QUILLORA_API bool isTemporaryPath(std::u16string_view path);

namespace path_text_internal {

// The HFS conversions with the volumes given, for HFSPath and POSIXPath and
// for tests that name volumes no machine has mounted.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> hfsFromAbsolute(std::u16string_view path, std::u16string_view rootName,
                                                             std::span<const MountedVolume> volumes);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> posixFromHfs(std::u16string_view hfs, std::u16string_view rootName,
                                                         std::span<const MountedVolume> volumes);

}  // namespace path_text_internal

}  // namespace quillora
