// quillora: the provider started directly, and the command line around it.
//
//   quillora                       the provider opened like an application
//   quillora --bus                 the provider on the session bus (bus activation)
//   quillora run HANDLER [opts]    one service request from a file or stdin
//   quillora list                  the services
//   quillora defaults read [KEY] | write KEY [-TYPE] VALUE... | delete KEY
//   quillora menu [HANDLER]        the Services menu on the desktop's selection
//   quillora install-desktop | uninstall-desktop
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/defaults_command.h"
#include "cli/desktop_install.h"
#include "cli/handler_names.h"
#include "cli/menu_command.h"
#include "cli/selection_io.h"
#include "host/platform/system/bundle.h"
#include "host/platform/desktop/bus/bus_desktop.h"
#include "host/platform/desktop/local_desktop.h"
#include "host/platform/system/user_defaults.h"
#include "host/platform/text/utf.h"
#include "host/provider_main.h"
#include "services/quillora.h"

namespace quillora::cli {
namespace {

constexpr const char* kUsage =
    "Usage: quillora [COMMAND] [OPTION]...\n"
    "Text services: case, line endings, sorting, trimming, tabs, statistics,\n"
    "cleanup, reformatting, quotes, ROT13, encodings, dates and folder listings.\n"
    "\n"
    "Without a command, starts the provider as if opened from the desktop;\n"
    "with --bus, as the Services provider on the session bus (this is how bus\n"
    "activation starts it).\n"
    "\n"
    "Commands:\n"
    "  run HANDLER   serve one request: read the selection, transform it, print it\n"
    "      --in FILE       read the selection from FILE (default: standard input)\n"
    "      --out FILE      write the result to FILE (default: standard output)\n"
    "      --type KIND     the selection's kind: plain, rtf, rtfd, or none for an\n"
    "                      empty pasteboard (default: detected; a folder is RTFD)\n"
    "      --app NAME      the name of the frontmost application (default: Terminal)\n"
    "  list          list the services: handler, alias and menu title\n"
    "  defaults read [KEY] | defaults write KEY [-TYPE] VALUE... | defaults delete KEY\n"
    "                read or write the user defaults; TYPE is string, int, float,\n"
    "                bool, date, data, array, array-add, dict or dict-add\n"
    "  menu [HANDLER] transform the desktop's selection, as the Services menu does;\n"
    "                without HANDLER, offers the services to choose from\n"
    "      --clipboard     take the CLIPBOARD instead of the PRIMARY selection\n"
    "      --paste         then paste the result over the selection\n"
    "  install-desktop   add the bus service, the application entry and example\n"
    "                    shortcuts to the user's XDG folders\n"
    "  uninstall-desktop remove exactly what install-desktop added\n"
    "\n"
    "HANDLER is a handler name such as doUpperService, or its alias (upper).\n"
    "  --help        display this help and exit\n"
    "  --version     output version information and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the service fails, 2 on bad usage or input.\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "quillora: %s\nTry 'quillora --help' for more information.\n", message.c_str());
  return 2;
}

ProviderHooks quilloraHooks() {
  return {[](Desktop& d) -> std::unique_ptr<Service> { return std::make_unique<Quillora>(d); },
          [] { (void)Quillora::tabs(); }};
}

int runCommand(const std::vector<std::string_view>& args) {
  if (args.empty()) return usageError("run: missing HANDLER");
  std::optional<std::string> handler;
  SelectionSource source;
  std::optional<std::string> out;
  LocalDesktop::Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
      if (a == flag) {
        if (i + 1 >= args.size()) return std::nullopt;
        return args[++i];
      }
      if (a.starts_with(flag) && a.size() > flag.size() && a[flag.size()] == '=') return a.substr(flag.size() + 1);
      return std::nullopt;
    };
    bool isFlag = a.starts_with("--");
    if (isFlag && (a == "--in" || a.starts_with("--in="))) {
      auto v = value("--in");
      if (!v) return usageError("--in needs a FILE");
      source.path = std::string(*v);
    } else if (isFlag && (a == "--out" || a.starts_with("--out="))) {
      auto v = value("--out");
      if (!v) return usageError("--out needs a FILE");
      out = std::string(*v);
    } else if (isFlag && (a == "--type" || a.starts_with("--type="))) {
      auto v = value("--type");
      if (!v || !(source.type = parseSelectionType(*v))) return usageError("--type takes plain, rtf, rtfd or none");
    } else if (isFlag && (a == "--app" || a.starts_with("--app="))) {
      auto v = value("--app");
      if (!v) return usageError("--app needs a NAME");
      options.activeApplicationName = utf16FromUtf8(*v);
    } else if (isFlag) {
      return usageError("run: unknown option '" + std::string(a) + "'");
    } else if (!handler) {
      handler = resolveHandler(a);
      if (!handler) return usageError("unknown service '" + std::string(a) + "' (see 'quillora list')");
    } else {
      return usageError("run: unexpected argument '" + std::string(a) + "'");
    }
  }
  if (!handler) return usageError("run: missing HANDLER");

  Pasteboard pb("quillora-run");
  if (source.type == SelectionType::None && source.path) return usageError("--type none reads no input");
  if (auto err = loadSelection(pb, source)) {
    std::fprintf(stderr, "quillora: %s\n", err->c_str());
    return 2;
  }
  LocalDesktop desktop(Bundle(Bundle::defaultRoot()), options);
  LocalDesktop::Request& request = desktop.queueRequest(*handler, pb);
  int before = pb.changeCount();
  providerMain(desktop, quilloraHooks());
  if (request.error) {
    std::fprintf(stderr, "%s\n", utf8FromUtf16(*request.error).c_str());
    return 1;
  }
  if (pb.changeCount() == before) return 0;  // the service wrote nothing
  if (auto err = storeResult(pb, out)) {
    std::fprintf(stderr, "quillora: %s\n", err->c_str());
    return 2;
  }
  return 0;
}

int listCommand() {
  Bundle bundle(Bundle::defaultRoot());
  const auto& definitions = bundle.serviceDefinitions();
  for (const auto& entry : Quillora::handlers()) {
    std::u16string title;
    for (const auto& d : definitions)
      if (d.handler == entry.name) title = d.menuTitle;
    std::printf("%-30s %-22s %s\n", std::string(entry.name).c_str(), aliasOf(entry.name).c_str(),
                utf8FromUtf16(title).c_str());
  }
  return 0;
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
      std::fprintf(stderr, "quillora: %s\n", e.what());
      return 1;
    }
  }
  std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("quillora %s\n", QUILLORA_VERSION);
    return 0;
  }
  if (command == "run") return runCommand(rest);
  if (command == "list") return listCommand();
  if (command == "defaults") return defaultsCommand(rest, standardUserDefaults());
  if (command == "menu") return menuCommand(rest);
  if (command == "install-desktop") return installDesktopCommand(rest);
  if (command == "uninstall-desktop") return uninstallDesktopCommand(rest);
  return usageError("unknown command '" + std::string(command) + "'");
}

}  // namespace
}  // namespace quillora::cli

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return quillora::cli::mainWithArgs(args);
}
