// SPDX-License-Identifier: Apache-2.0
// quillora: the provider started directly, and the command line around it.
//
//   quillora                       the provider opened like an application
//   quillora --bus                 the provider on the session bus (bus activation)
//   quillora run SERVICE... [FILE]  service requests on files or stdin (run_command.h)
//   quillora list                  the services (list_command.h)
//   quillora defaults read [KEY] | write KEY [-TYPE] VALUE... | delete KEY
//   quillora menu [HANDLER]        the Services menu on the desktop's selection
//   quillora install-desktop | uninstall-desktop
//   quillora open-location FILE    the address of an internet-location file, opened
//
// `--bus`, `menu`, `install-desktop` and `uninstall-desktop` run in
// quillora-desktop (desktop_program.h), so that this program links neither
// X11 nor the session bus.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/defaults_command.h"
#include "cli/desktop_program.h"
#include "cli/exit_status.h"
#include "cli/handler_names.h"
#include "cli/help.h"
#include "cli/list_command.h"
#include "cli/messages.h"
#include "cli/open_location.h"
#include "cli/run_command.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/platform/text/utf.h"
#include "quillora/host/provider_main.h"
#include "quillora/services/quillora.h"

namespace quillora::cli {
namespace {

int mainWithArgs(const std::vector<std::string_view>& args) {
  if (args.empty()) {
    reportUnreadDefaults(standardUserDefaults());
    LocalDesktop desktop(Bundle(Bundle::defaultRoot()));
    return providerMain(desktop, quilloraHooks());
  }
  if (isDesktopCommand(args)) return runDesktopProgram(args);
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") return printHelp("");
  if (command == "--version") {
    std::fputs(versionText().c_str(), stdout);
    return kExitDone;
  }
  const bool known = command == "run" || command == "list" || command == "defaults" || command == "open-location";
  if (known && !asksForHelp(rest)) reportUnreadDefaults(standardUserDefaults());
  if (command == "run") return runCommand(rest);
  if (command == "list") return listCommand(rest);
  if (command == "defaults") {
    // It takes no options of its own beyond --help.
    if (asksForHelp(rest)) return printHelp(command);
    return defaultsCommand(rest, standardUserDefaults());
  }
  if (command == "open-location") return openLocationCommand(rest);
  if (command.starts_with("-")) return usageError(tr(u"unknown option '%@'", {command}));
  std::string message = tr(u"unknown command '%@'", {command});
  if (resolveHandler(command)) message += "; " + tr(u"did you mean 'quillora run %@'?", {command});
  return usageError(message);
}

}  // namespace
}  // namespace quillora::cli

int main(int argc, char** argv) { return quillora::cli::programMain(argc, argv, quillora::cli::mainWithArgs); }
