// SPDX-License-Identifier: Apache-2.0
// `quillora run SERVICE[,SERVICE]... [OPTION]... [FILE]...`: one service
// request per input, served by the provider on the command line's desktop.
//
//   quillora run upper notes.txt                 # to standard output
//   quillora run upper,trim -i.bak a.txt b.txt   # each file rewritten, old kept
//   echo x | quillora run statistics --json      # {"characters": 1, ...}
//
// Each input is read once (selection_io.h) onto one pasteboard; the services
// run on it in order, so styles carry from one to the next, and the result is
// written once (output_writer.h). A service that writes nothing leaves the
// selection as it was, as on the desktop: it is printed unchanged, and a file
// named with --out or -i is left alone. Exit statuses: exit_status.h.
//
// The document of styled input (page set-up, \info texts) rides with styled
// results; a chain that ends in plain text written as RTF or RTFD gets it
// from the input, which is then parsed once more (time and memory linear in
// the input, paid only in that case).
#pragma once

#include <string_view>
#include <vector>

#include "quillora/host/provider_main.h"

namespace quillora::cli {

int runCommand(const std::vector<std::string_view>& args);

// The provider every command starts: one Quillora, tab width read first.
[[nodiscard]] ProviderHooks quilloraHooks();

}  // namespace quillora::cli
