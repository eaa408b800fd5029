// SPDX-License-Identifier: Apache-2.0
// Writing the result of `quillora run` where it goes, in the form chosen for
// that place.
//
//   Destination to{.path = "out.rtf"};
//   OutputType type = defaultOutputType(to, pb, std::nullopt);    // RTF
//   if (auto wrong = writeOutput(pb, type, to)) report(wrong->message);
//
// Forms: plain text (UTF-8, or the input's --encoding), RTF (pictures inside
// as \pict PNG or JPEG, so that word processors show them), an `.rtfd`
// folder, or the RTFD container bytes that only Quillora and the desktop's
// pasteboard read. Files are written whole or not at all (AtomicFile,
// AtomicFolder); a failure leaves the old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cli/selection_io.h"
#include "quillora/platform/desktop/pasteboard.h"
#include "quillora/platform/rich/rich_text.h"

namespace quillora::cli {

enum class OutputType { Plain, RTF, RTFD, RTFDData };

// "plain", "rtf", "rtfd", "rtfd-data"; none for anything else.
[[nodiscard]] std::optional<OutputType> parseOutputType(std::string_view name);

struct Destination {
  std::optional<std::filesystem::path> path;  // none: standard output
  std::optional<std::string> backupSuffix;    // keep the old file as PATH + suffix
  std::optional<std::string> encoding;        // plain text in this encoding, not UTF-8
};

// The form a selection was read in: a file rewritten in place keeps it.
[[nodiscard]] OutputType formOf(const Selection& selection);

// The form for a destination when none is asked for: an `.rtfd` name (or an
// existing folder) gets the folder, an `.rtf` name RTF, anything else RTF for
// styled results and plain text for plain ones.
[[nodiscard]] OutputType defaultOutputType(const Destination& to, const Pasteboard& pb);

struct OutputProblem {
  std::string message;  // translated, names the destination
  bool usage = false;   // the form cannot go there at all (a folder to standard output)
};

// Writes the text `pb` holds (RTFD, RTF or plain) to `to` as `type`.
// `document`, when given, is the page set-up and `\info` texts for plain
// text written as RTF or RTFD (styled text on `pb` carries its own).
[[nodiscard]] std::optional<OutputProblem> writeOutput(const Pasteboard& pb, OutputType type, const Destination& to,
                                                       const DocumentAttributes* document = nullptr);

// Writes bytes exactly as they are, as when a service changed nothing and
// the selection goes on unchanged.
[[nodiscard]] std::optional<OutputProblem> writeBytes(std::string_view bytes, const Destination& to);

// Writes the pieces that `produce` hands its writer, in order, as they come.
// The writer answers the first failure (and every later call the same). A
// file is replaced only when `produce` answers true and every piece was
// written; otherwise it stays as it was.
using PieceWriter = std::function<std::optional<OutputProblem>(std::string_view)>;
[[nodiscard]] std::optional<OutputProblem> writePieces(const Destination& to,
                                                       const std::function<bool(const PieceWriter&)>& produce);

}  // namespace quillora::cli
