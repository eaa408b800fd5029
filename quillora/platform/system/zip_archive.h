// SPDX-License-Identifier: Apache-2.0
// ZIP archives in the process, on libarchive: packing a file or folder as
// the desktop's archiver does (its metadata in `__MACOSX/`), packing named
// items of a folder as the ZIP tool does, and unpacking without trusting the
// archive.
//
//   ZipOutcome made = zipItemAtPath(u"/home/ann/Project", u"/home/ann/Project.zip", {.keepParent = true});
//   ZipOutcome out = extractZipArchive(u"/home/ann/Project.zip", u"/tmp/unpacked");
//   if (!out) std::fprintf(stderr, "%s\n", out.message.c_str());
//
// Layout. Names are relative, '/'-separated UTF-8; a folder has an entry of
// its own ("d/") before its contents, which follow in bytewise order of
// their names. Symbolic links are stored as links. Special files (devices,
// pipes, sockets) are left out. Metadata travels as the desktop writes it:
// for an item "d/f" with a type code, comment, label, fork or other
// attribute, an AppleDouble entry "__MACOSX/d/._f" (see file_metadata.h);
// extraction gives it back to the item, and reads archives the desktop made
// the same way (also "._f" beside "f").
//
// Extraction never writes outside the destination. Before anything is
// written every entry is checked, and the whole archive is refused when one
// fails: an absolute name, a ".." component, a device, pipe or socket, a
// name below a symbolic link (in the archive or already in the
// destination), a link whose target, followed through the archive's other
// links and those already there, leaves the destination, or declared sizes
// over the limit. libarchive only reads; the items are written relative to a
// descriptor of the destination, each name walked one folder at a time
// without following a link (so nothing is written through one even if the
// tree changes meanwhile), each file and link made under a temporary name
// beside its own and renamed into place. The bytes written are counted
// against the limit too, since sizes in a ZIP can lie; past it the
// extraction stops and the items it made are removed again. Items get the
// archive's permission bits (less the umask; never set-id bits) and times.
//
// The archive is written whole or not at all: a temporary file beside it,
// renamed over it at the end.
//
// Extraction leaves the process's working folder alone: extractions and
// other threads resolving relative paths may run at the same time.
//
// This is the library's one archive layer. quillora/files/compression.h
// gives the same archives as yes-or-no operations; call this header for the
// reason of a failure (ZipOutcome) and for the options below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"

namespace quillora {

// How an archive operation ended.
enum class ZipStatus {
  Ok,
  Missing,  // the source, archive or folder is not there
  Refused,  // a hostile or unusable archive or name; nothing was written
  TooLarge, // past the extraction limit
  Failed,   // reading or writing failed
};

// How an archive operation ended, with a message when it failed.
struct QUILLORA_API ZipOutcome {
  // Ok, or why it failed.
  ZipStatus status = ZipStatus::Ok;
  std::string message;  // what went wrong, for a log line; empty on success
  // Whether it succeeded.
  explicit operator bool() const { return status == ZipStatus::Ok; }
};

// The outcome as the library's Status (status.h), with its message: Ok is
// ok, Missing notFound, Refused invalidData, TooLarge tooLarge and Failed
// ioError.
[[nodiscard]] QUILLORA_API Status statusOf(const ZipOutcome& outcome);

// How a folder or file is written into an archive.
struct QUILLORA_API ZipWriteOptions {
  // The folder itself at the top of the archive, rather than its contents.
  bool keepParent = false;
  // Add the `__MACOSX/` entries of items that have metadata.
  bool metadata = true;
  // Add to an existing archive: its entries stay, except those the new
  // items replace (same name).
  bool append = false;
};

// How an archive is extracted.
struct QUILLORA_API ZipExtractOptions {
  // The most bytes extraction may write; none: defaultExtractionLimit.
  std::optional<std::uint64_t> maximumBytes;
  // Restore the metadata of `__MACOSX/` and "._" entries.
  bool metadata = true;
};

// Ten times the archive's size, and at least 1 GiB: room for text that
// compresses well, no room for a bomb.
[[nodiscard]] QUILLORA_API std::uint64_t defaultExtractionLimit(std::uint64_t archiveSize);

// An archive of the file or folder at `source` at `destination`: a file as
// one entry under its name; a folder's contents, or with keepParent the
// folder under its name with its contents. The destination itself, when it
// lies inside the folder, is left out. Missing when nothing is at source.
QUILLORA_API ZipOutcome zipItemAtPath(std::u16string_view source, std::u16string_view destination,
                         const ZipWriteOptions& options = {});

// An archive of the named items of `folder`, each under its name relative to
// the folder (a leading "/" and leading "./" and "../" components are taken
// off the stored name, as the ZIP tool does), folders with their contents.
// Missing, with nothing written, when the folder is not a folder or a name is
// not there; Refused for no names.
QUILLORA_API ZipOutcome zipNamesInFolder(const std::vector<std::u16string>& names, std::u16string_view folder,
                            std::u16string_view destination, const ZipWriteOptions& options = {});

// Unpacks the archive into `destination`, which is made with its missing
// parents when the archive passes the checks (and taken away again when the
// extraction fails). Existing files of the same names are replaced; existing
// folders are merged into. When some item's metadata cannot be stored the
// answer is Failed, but the items stay.
QUILLORA_API ZipOutcome extractZipArchive(std::u16string_view archive, std::u16string_view destination,
                             const ZipExtractOptions& options = {});

}  // namespace quillora
