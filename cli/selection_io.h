// Moving a selection between files or standard streams and a pasteboard, for
// `quillora run`.
//
//   Pasteboard pb("run");
//   if (auto err = loadSelection(pb, {.path = "in.rtf"})) { report(*err); }
//   ... serve the request ...
//   storeResult(pb, {.path = std::nullopt});   // standard output
//
// Plain input is UTF-8 taken exactly as it is (a byte-order mark stays
// U+FEFF). Styled input is RTF, or RTFD as pasteboard data or as an `.rtfd`
// folder. The kind is detected (a folder, the RTFD magic, "{\rtf") unless it
// is forced.
#pragma once

#include <optional>
#include <string>

#include "host/platform/desktop/pasteboard.h"

namespace quillora::cli {

// None declares no text type at all: the empty pasteboard a service may meet.
enum class SelectionType { Plain, RTF, RTFD, None };

[[nodiscard]] std::optional<SelectionType> parseSelectionType(std::string_view name);

struct SelectionSource {
  std::optional<std::string> path;  // none: standard input
  std::optional<SelectionType> type;
};

// Declares the selection's one type on `pb` and sets its contents. Returns an
// error message (unreadable input, invalid UTF-8 with its byte offset), in
// which case `pb` is left as it was.
[[nodiscard]] std::optional<std::string> loadSelection(Pasteboard& pb, const SelectionSource& source);

// Writes the richest text type `pb` holds to `path` or standard output. RTFD
// data goes to a folder when `path` ends in ".rtfd" or names a folder.
// Returns an error message.
[[nodiscard]] std::optional<std::string> storeResult(const Pasteboard& pb, const std::optional<std::string>& path);

}  // namespace quillora::cli
