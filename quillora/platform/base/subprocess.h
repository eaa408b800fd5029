// SPDX-License-Identifier: Apache-2.0
// Running a helper program of the desktop: a file opener, a dialog, a
// clipboard tool.
//
//   ProgramResult r = runProgram({"xdg-open", path});
//   if (r.status == 0) ...
//   ProgramResult p = runProgram({"wl-paste", "--list-types"}, ProgramOptions().capture());
//
// The arguments go to the program as they stand; no shell ever sees them, so
// a path or a text with quotes, spaces or `;` is only ever an argument. The
// program's standard input is the given bytes (else /dev/null); its standard
// error stays ours unless silenced.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// How runProgram starts a program: its input, where its output goes, its limits.
struct QUILLORA_API ProgramOptions {
  std::optional<std::string_view> input;  // written to the program's standard input
  bool captureOutput = false;             // collect standard output into ProgramResult::out
  bool silenceErrors = false;             // standard error to /dev/null
  // Standard output to /dev/null when not captured: a program that leaves a
  // process behind (a clipboard owner) must not hold our output open.
  bool silenceOutput = false;
  // Standard output beyond this is an error (status -1); guards against a
  // program that never stops talking.
  std::size_t outputLimit = std::size_t{256} << 20;
  // Extra environment entries, NAME=VALUE.
  std::vector<std::string> environment;
  // The program's working folder; ours when not given. A folder that cannot
  // be entered fails the start (status -1).
  std::optional<std::string> workingDirectory;

  // Chained set-up: ProgramOptions().capture().quiet().
  ProgramOptions& feed(std::string_view bytes) { input = bytes; return *this; }
  ProgramOptions& capture(std::size_t limit = std::size_t{256} << 20) {
    captureOutput = true;
    outputLimit = limit;
    return *this;
  }
  ProgramOptions& quiet() { silenceErrors = true; return *this; }
  ProgramOptions& silent() { silenceErrors = silenceOutput = true; return *this; }
  ProgramOptions& in(std::string folder) { workingDirectory = std::move(folder); return *this; }
};

// How a program ended, and its standard output when captured.
struct QUILLORA_API ProgramResult {
  int status = -1;  // the exit status; -1 when it could not be started, was killed or talked too much
  // The captured standard output (empty unless captureOutput).
  std::string out;
};

// Runs argv[0], found on $PATH, with the arguments argv[1...] and no shell between; waits for it to end. Status -1 for an empty argv.
QUILLORA_API ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// True when `name` is an executable file in one of the folders of $PATH.
[[nodiscard]] QUILLORA_API bool programExists(std::string_view name);

}  // namespace quillora
