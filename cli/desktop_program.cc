// SPDX-License-Identifier: Apache-2.0
#include "cli/desktop_program.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/exit_status.h"
#include "cli/messages.h"

namespace quillora::cli {

namespace fs = std::filesystem;

// Decides which commands belong to the desktop program and hands the process over to it. The
// caller asks isDesktopCommand first; runDesktopProgram then finds the program through
// siblingProgram and replaces the process with execv, so a return from it means failure. Both
// programs start through programMain, which sets signals and locale before their own code runs.
bool isDesktopCommand(const std::vector<std::string_view>& args) {
  if (args.empty()) return false;
  if (args.size() == 1 && args[0] == "--bus") return true;
  return args[0] == "menu" || args[0] == "install-desktop" || args[0] == "uninstall-desktop";
}

std::optional<fs::path> siblingProgram(std::string_view name, std::error_code& error) {
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // A relative path would be resolved against the current folder, so it counts as not found.
  if (!self.is_absolute()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  return self.parent_path() / name;
}

int runDesktopProgram(const std::vector<std::string_view>& args) {
  std::error_code ec;
  std::optional<fs::path> program = siblingProgram(kDesktopProgramName, ec);
  if (!program) {
    printError(tr(u"cannot find the quillora program: %@", {ec.message()}));
    return kExitServiceFailed;
  }
  std::vector<std::string> store{program->string()};
  store.insert(store.end(), args.begin(), args.end());
  // The pointers lead into the strings of store, which must be complete by now: a later insert
  // could move them.
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  // execv discards unwritten stdio buffers, so they are flushed first.
  std::fflush(nullptr);
  execv(argv[0], argv.data());
  // Saved at once, because the calls that build the message may change errno.
  const int error = errno;
  printError(tr(u"cannot run %@, which serves the desktop commands: %@", {program->string(), std::strerror(error)}));
  return kExitServiceFailed;
}

int programMain(int argc, char** argv, int (*body)(const std::vector<std::string_view>& args)) {
  std::signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return body(args);
}

}  // namespace quillora::cli
