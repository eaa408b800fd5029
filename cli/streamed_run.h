// SPDX-License-Identifier: Apache-2.0
// `quillora run` on plain UTF-8 text piece by piece: about a megabyte at a
// time, cut after a line end, each piece's result written before the next
// is read, so memory stays at one piece plus the longest line whatever the
// input's size. A byte-stream service (services/byte_stream.h) takes
// pieces of about a megabyte cut between UTF-8 sequences instead, whatever
// the lines.
//
//   if (streamsChain(plan.services)) {
//     auto done = runStreamed({.services = plan.services, .to = to});
//     if (auto* status = std::get_if<int>(&done)) return *status;
//     ... the input was styled: the whole path with std::get<Selection>(done)
//   }
//
// The caller decides that the chain streams (services/streamed_services.h)
// and that the result goes out as plain UTF-8. Everything else is as on the
// whole path: the same messages and exit statuses for unreadable input and
// invalid UTF-8 (the offset counted from the start of the input), a failed
// service or an unwritable destination; a file is replaced whole or not at
// all, and is left alone when no service changed anything. What went to
// standard output before a later fault stays written.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "cli/output_writer.h"
#include "cli/selection_io.h"
#include "quillora/backends/local/local_desktop.h"

namespace quillora::cli {

struct StreamedRequest {
  std::span<const std::string> services;  // handler names; the chain must stream
  std::optional<std::string> input;        // none: standard input
  Destination to;
  bool strict = false;
  bool plainForced = false;  // --type plain: input that looks like RTF is still plain text
  LocalDesktop::Options desktop;
};

// The exit status; or, when the input turns out to be RTF or RTFD, the
// selection as read, for the whole path to serve.
[[nodiscard]] std::variant<int, Selection> runStreamed(const StreamedRequest& request);

}  // namespace quillora::cli
