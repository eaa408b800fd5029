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
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/defaults_command.h"
#include "cli/desktop_install.h"
#include "cli/exit_status.h"
#include "cli/handler_names.h"
#include "cli/help.h"
#include "cli/list_command.h"
#include "cli/menu_command.h"
#include "cli/messages.h"
#include "cli/open_location.h"
#include "cli/run_command.h"
#include "host/platform/system/bundle.h"
#include "host/platform/desktop/bus/bus_desktop.h"
#include "host/platform/desktop/local_desktop.h"
#include "host/platform/system/user_defaults.h"
#include "host/platform/text/utf.h"
#include "host/provider_main.h"
#include "services/quillora.h"

namespace quillora::cli {
namespace {

// `--help` or `-h` among a command's arguments (before a "--").
bool asksForHelp(const std::vector<std::string_view>& args) {
  for (std::string_view a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

int mainWithArgs(const std::vector<std::string_view>& args) {
  if (args.empty()) {
    LocalDesktop desktop(Bundle(Bundle::defaultRoot()));
    return providerMain(desktop, quilloraHooks());
  }
  if (args.size() == 1 && args[0] == "--bus") {
    try {
      bus::BusDesktop desktop(Bundle(Bundle::defaultRoot()));
      return providerMain(desktop, quilloraHooks());
    } catch (const bus::BusUnavailable& e) {
      printError(e.what());
      return kExitServiceFailed;
    }
  }
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    std::fputs(helpText("").c_str(), stdout);
    return kExitDone;
  }
  if (command == "--version") {
    std::fputs(versionText().c_str(), stdout);
    return kExitDone;
  }
  if (command == "run") return runCommand(rest);
  if (command == "list") return listCommand(rest);
  if (command == "menu") return menuCommand(rest);
  // These take no options of their own beyond --help.
  if ((command == "defaults" || command == "install-desktop" || command == "uninstall-desktop") &&
      asksForHelp(rest)) {
    std::fputs(helpText(command).c_str(), stdout);
    return kExitDone;
  }
  if (command == "defaults") return defaultsCommand(rest, standardUserDefaults());
  if (command == "install-desktop") return installDesktopCommand(rest);
  if (command == "uninstall-desktop") return uninstallDesktopCommand(rest);
  if (command == "open-location") return openLocationCommand(rest);
  if (command.starts_with("-")) return usageError(tr(u"unknown option '%@'", {command}));
  std::string message = tr(u"unknown command '%@'", {command});
  if (resolveHandler(command)) message += "; " + tr(u"did you mean 'quillora run %@'?", {command});
  return usageError(message);
}

}  // namespace
}  // namespace quillora::cli

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return quillora::cli::mainWithArgs(args);
}
