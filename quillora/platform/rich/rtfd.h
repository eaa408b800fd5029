// SPDX-License-Identifier: Apache-2.0
// RTFD: an RTF document plus the files of its attachments, as pasteboard bytes
// (the container of docs/rtfd.md) and as an `.rtfd` folder on disk.
//
//   RTFDPackage p{rtf, {{"dot.png", png}}};
//   Data bytes = encodeRTFD(p);
//   if (auto back = decodeRTFD(bytes)) ... back->files[0].name ...
//   if (auto err = writeRTFDFolder(bytes, "out.rtfd")) report(*err);
//
// File names come from outside (pasteboards, folders, documents), so every name
// that is stored or used to make a file passes isSafeAttachmentName: one path
// component, never "." or "..", never the text file's own name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// The RTF document's name inside an `.rtfd` folder.
inline constexpr std::string_view kRTFDTextFileName = "TXT.rtf";

// A file of an RTFD package beside its RTF.
struct QUILLORA_API RTFDFile {
  std::string name;  // UTF-8, safe (see isSafeAttachmentName)
  std::shared_ptr<const std::string> contents;  // null reads as empty
};

// An RTFD package: the RTF text, and the files its attachments name.
struct QUILLORA_API RTFDPackage {
  // The RTF, and the attachment files (names unique and safe).
  Data rtf;
  std::vector<RTFDFile> files;
};

// Where and why decoding stopped.
struct QUILLORA_API RTFDError {
  // The byte offset of the fault, and what was wrong there.
  std::size_t offset = 0;
  std::string message;
};

// True when `data` begins with the container's magic (it may still be damaged).
[[nodiscard]] QUILLORA_API bool isRTFDData(std::string_view data);

// The container bytes. Files with unsafe or repeated names are a programming
// error of the caller: they raise PlatformException rather than produce bytes
// that decodeRTFD refuses.
[[nodiscard]] QUILLORA_API Data encodeRTFD(const RTFDPackage& package);
// None for anything but a well-formed container: every length is checked
// against the bytes left, names must be safe and distinct, and nothing may
// follow the last file. `error`, when given, says where and why.
[[nodiscard]] QUILLORA_API std::optional<RTFDPackage> decodeRTFD(std::string_view data, RTFDError* error = nullptr);

// One path component of 1 to 255 bytes of valid UTF-8, without '/', '\\', ':',
// control characters, not "." or "..", and not TXT.rtf in any letter case.
[[nodiscard]] QUILLORA_API bool isSafeAttachmentName(std::string_view name);
// A safe name made from `name`: its last path component, with control
// characters and invalid bytes replaced by '_', outer blanks trimmed and the
// length cut at 255 bytes (the extension kept); "attachment" when nothing
// usable is left.
[[nodiscard]] QUILLORA_API std::string sanitizedAttachmentName(std::string_view name);

// Hands out safe names that differ from all given before, ignoring letter
// case (as case-insensitive file systems do): "dot.png", "dot-2.png", ...
class QUILLORA_API AttachmentNamer {
 public:
  // `wanted`, made safe, or it with "-2", "-3", ... before the extension when that name was handed out already (letter case ignored).
  [[nodiscard]] std::string uniqueName(std::string_view wanted);

 private:
  std::unordered_set<std::string> taken_;  // lower-cased
};

// The container for an `.rtfd` folder: its TXT.rtf and every regular file
// beside it whose name is safe, in name order (symbolic links and folders are
// left out). None, with a message in `error`, when the folder or TXT.rtf
// cannot be read.
[[nodiscard]] QUILLORA_API std::optional<Data> readRTFDFolder(const std::filesystem::path& folder,
                                                 std::string* error = nullptr);
// Writes container bytes as an `.rtfd` folder: TXT.rtf and one file per
// attachment go into a new folder built beside `folder`, which is then
// swapped in whole (AtomicFolder): a failure leaves an existing folder as it
// was, files of an earlier document do not stay behind, and nothing outside
// the new folder is opened for writing. An existing folder is replaced only
// when it is a document folder (it holds TXT.rtf, or nothing) and not a
// symbolic link. Returns an error message, or none on success.
[[nodiscard]] QUILLORA_API std::optional<std::string> writeRTFDFolder(std::string_view rtfdData,
                                                         const std::filesystem::path& folder);

}  // namespace quillora
