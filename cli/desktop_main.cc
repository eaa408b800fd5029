// SPDX-License-Identifier: Apache-2.0
// quillora-desktop: the commands that talk to the desktop, which `quillora`
// hands over to it (desktop_program.h), so that only they load X11 and the
// session bus.
//
//   quillora-desktop --bus                  the provider on the session bus
//   quillora-desktop menu [HANDLER]         the Services menu on the desktop's selection
//   quillora-desktop install-desktop | uninstall-desktop
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/desktop_install.h"
#include "cli/desktop_program.h"
#include "cli/defaults_command.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/menu_command.h"
#include "cli/messages.h"
#include "cli/run_command.h"
#include "quillora/backends/bus/bus_desktop.h"
#include "quillora/backends/wayland/wayland_clipboard.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/host/provider_main.h"
#include "quillora/services/quillora.h"

namespace quillora::cli {
namespace {

int desktopMain(const std::vector<std::string_view>& args) {
  if (!asksForHelp(args)) reportUnreadDefaults(standardUserDefaults());
  if (args.size() == 1 && args[0] == "--bus") {
    try {
      bus::BusDesktop desktop(Bundle(Bundle::defaultRoot()));
      desktop.setClipboardOpener(wayland::openDesktopClipboard);
      return providerMain(desktop, quilloraHooks());
    } catch (const bus::BusUnavailable& e) {
      printError(e.what());
      return kExitServiceFailed;
    }
  }
  // Run by hand without a command, it names none of its own.
  std::string_view command = args.empty() ? std::string_view() : args[0];
  std::vector<std::string_view> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "menu") return menuCommand(rest);
  if (command != "install-desktop" && command != "uninstall-desktop")
    return usageError(tr(u"unknown command '%@'", {command}));
  if (asksForHelp(rest)) return printHelp(command);
  return command == "install-desktop" ? installDesktopCommand(rest) : uninstallDesktopCommand(rest);
}

}  // namespace
}  // namespace quillora::cli

int main(int argc, char** argv) { return quillora::cli::programMain(argc, argv, quillora::cli::desktopMain); }
