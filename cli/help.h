// SPDX-License-Identifier: Apache-2.0
// What `quillora --help`, `quillora COMMAND --help` and `--version` print,
// translated through the bundle's catalogues.
//
//   std::fputs(helpText("run").c_str(), stdout);
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora::cli {

// The usage of `command` ("run", "list", "menu", "defaults", "install-desktop",
// "uninstall-desktop"), or of the program as a whole for "".
[[nodiscard]] std::string helpText(std::string_view command);

// The version in the GNU form: "quillora (Quillora) VERSION", then the
// copyright and licence lines.
[[nodiscard]] std::string versionText();

// True when `--help` or `-h` comes among `args` before any "--".
[[nodiscard]] bool asksForHelp(const std::vector<std::string_view>& args);

// Prints helpText(command) to standard output; the exit status that follows.
int printHelp(std::string_view command);

}  // namespace quillora::cli
