// SPDX-License-Identifier: Apache-2.0
// Files embedded in RTF the way word processors embed them: an OLE 1.0
// "Package" object, the form a file dropped into a document takes in the
// \objdata of an {\object ...} group.
//
//   Data ole = encodeOlePackage("notes.pdf", pdfBytes);
//   if (auto file = decodeOlePackage(ole)) ... file->name, *file->contents ...
//
// The stream is an OLE 1.0 embedded object (version 0x0501, format 2) of
// class "Package" with no presentation; its native data is the packager's:
// the label, the original path and a temporary path as ANSI strings, the
// file's bytes, then the three paths again in UTF-16, which readers prefer
// for names outside ASCII.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// A file embedded as an OLE Package object: its name and bytes.
struct QUILLORA_API OlePackageFile {
  std::string name;  // UTF-8, as stored: callers sanitise it before it names a file
  // The file's bytes; null reads as empty.
  std::shared_ptr<const std::string> contents;
};

// The OLE 1.0 stream embedding `contents` under `name`. Raises
// PlatformException (NSInvalidArgumentException) for contents of 4 GiB or
// more, which the format's 32-bit lengths cannot hold.
[[nodiscard]] QUILLORA_API Data encodeOlePackage(std::string_view name, std::string_view contents);

// The file of an OLE 1.0 Package stream; none for any other class, a link
// instead of an embedded file, or a stream whose lengths run past its end.
[[nodiscard]] QUILLORA_API std::optional<OlePackageFile> decodeOlePackage(std::string_view stream);

}  // namespace quillora
