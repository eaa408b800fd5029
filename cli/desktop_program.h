// SPDX-License-Identifier: Apache-2.0
// The desktop commands live in a program of their own, `quillora-desktop`,
// installed beside `quillora`: they need X11 and the session bus, which every
// other command would otherwise load at start for nothing.
//
//   if (isDesktopCommand(args)) return runDesktopProgram(args);  // returns only on failure
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillora::cli {

// The file name of the desktop program, beside the quillora program.
inline constexpr std::string_view kDesktopProgramName = "quillora-desktop";

// True for the arguments that the desktop program serves: `--bus` alone,
// `menu ...`, `install-desktop ...` and `uninstall-desktop ...`.
[[nodiscard]] bool isDesktopCommand(const std::vector<std::string_view>& args);

// The program named `name` in the folder of the running program's file
// (/proc/self/exe), never looked up through PATH; none, with the reason in
// `error`, when the running program's file cannot be read.
[[nodiscard]] std::optional<std::filesystem::path> siblingProgram(std::string_view name, std::error_code& error);

// Replaces this process with the desktop program, handing it `args` and the
// environment as they are. Returns only when that fails, after printing why,
// with the status the command gives when the desktop fails.
[[nodiscard]] int runDesktopProgram(const std::vector<std::string_view>& args);

// The start both programs share: a file-size limit makes a write fail (EFBIG,
// exit 5) rather than kill the process with the output half made, and the
// locale comes from the environment. Then `body` with the arguments after
// the program's name; its answer is the exit status.
[[nodiscard]] int programMain(int argc, char** argv, int (*body)(const std::vector<std::string_view>& args));

}  // namespace quillora::cli
