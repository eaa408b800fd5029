#include "cli/menu_command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/handler_names.h"
#include "host/platform/system/bundle.h"
#include "host/platform/desktop/bus/bus_desktop.h"
#include "host/platform/desktop/bus/dialogs.h"
#include "host/platform/desktop/bus/services_client.h"
#include "host/platform/desktop/bus/system_clipboard.h"
#include "host/platform/base/subprocess.h"
#include "host/platform/text/utf.h"
#include "host/provider_main.h"

namespace quillora::cli {

namespace {

constexpr std::u16string_view kTitle = u"Quillora";

int fail(std::u16string_view message) {
  bus::showFailure(kTitle, message);
  return 1;
}

// The title a menu shows: the translation, without its submenu path.
std::u16string shownTitle(const Bundle& bundle, const ServiceDefinition& d) {
  std::u16string title = bundle.localizedStringForKey(d.menuTitle);
  if (std::size_t slash = title.rfind(u'/'); slash != std::u16string::npos) title.erase(0, slash + 1);
  return title;
}

// Lets the user pick a service by its menu title; none when cancelled or
// when no chooser is installed (then `problem` says so).
std::optional<std::string> chooseService(std::u16string& problem) {
  Bundle bundle(Bundle::defaultRoot());
  std::vector<std::pair<std::string, std::string>> entries;  // title, handler
  std::string list;
  for (const ServiceDefinition& d : bundle.serviceDefinitions()) {
    if (d.port != kPortName) continue;
    std::string title = utf8FromUtf16(shownTitle(bundle, d));
    for (char& c : title)
      if (c == '\n' || c == '\r') c = ' ';
    entries.emplace_back(title, d.handler);
    list += title + "\n";
  }
  if (entries.empty()) {
    problem = u"no services are defined in the bundle";
    return std::nullopt;
  }
  std::vector<std::string> chooser;
  if (programExists("rofi")) chooser = {"rofi", "-dmenu", "-i", "-p", "Quillora"};
  else if (programExists("dmenu")) chooser = {"dmenu", "-i", "-p", "Quillora"};
  else if (programExists("zenity"))
    chooser = {"zenity", "--list", "--title", "Quillora", "--text", "Service", "--column", "Service", "--hide-header"};
  if (chooser.empty()) {
    problem = u"install rofi, dmenu or zenity to choose a service, or name one: quillora menu HANDLER";
    return std::nullopt;
  }
  ProgramOptions options;
  if (chooser[0] == "zenity") {
    for (const auto& e : entries) chooser.push_back(e.first);  // zenity takes the rows as arguments
  } else {
    options.feed(list);
  }
  ProgramResult r = runProgram(chooser, options.capture(1 << 20).quiet());
  if (r.status != 0) return std::nullopt;
  while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
  for (const auto& e : entries)
    if (e.first == r.out) return e.second;
  return std::nullopt;
}

std::optional<std::u16string> sendPasteKeystroke() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::vector<std::string> args;
  if (wayland && *wayland && programExists("wtype")) args = {"wtype", "-M", "ctrl", "v", "-m", "ctrl"};
  else if (programExists("xdotool")) args = {"xdotool", "key", "--clearmodifiers", "ctrl+v"};
  else return u"install xdotool (or wtype on Wayland) for --paste; the result is on the clipboard";
  if (runProgram(args, ProgramOptions().quiet()).status != 0) return u"the paste keystroke failed; the result is on the clipboard";
  return std::nullopt;
}

}  // namespace

int menuCommand(const std::vector<std::string_view>& args) {
  std::optional<std::string> handler;
  bool useClipboard = false, paste = false;
  for (std::string_view a : args) {
    if (a == "--clipboard") {
      useClipboard = true;
    } else if (a == "--paste") {
      paste = true;
    } else if (a.starts_with("-")) {
      std::fprintf(stderr, "quillora: menu: unknown option '%s'\nTry 'quillora --help' for more information.\n",
                   std::string(a).c_str());
      return 2;
    } else if (!handler) {
      handler = resolveHandler(a);
      if (!handler) {
        std::fprintf(stderr, "quillora: unknown service '%s' (see 'quillora list')\n", std::string(a).c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "quillora: menu: unexpected argument '%s'\n", std::string(a).c_str());
      return 2;
    }
  }

  std::unique_ptr<bus::SystemClipboard> clipboard = bus::SystemClipboard::open();
  if (!clipboard) return fail(u"quillora menu needs a desktop session: neither $DISPLAY nor $WAYLAND_DISPLAY answers");
  if (!handler) {
    std::u16string problem;
    handler = chooseService(problem);
    if (!handler) return problem.empty() ? 1 : fail(problem);
  }

  auto source = useClipboard ? bus::SelectionKind::Clipboard : bus::SelectionKind::Primary;
  Pasteboard pboard("quillora-menu");
  if (!clipboard->load(source, pboard)) return fail(u"the selection's owner did not hand over the selection");

  bus::ServiceCall call;
  try {
    bus::ServicesClient client;
    call = client.perform(kPortName, *handler, pboard);
  } catch (const bus::BusUnavailable& e) {
    return fail(utf16FromUtf8(e.what()));
  }
  if (call.busError) return fail(utf16FromUtf8("cannot reach the Quillora provider: " + *call.busError));
  if (call.error) return fail(*call.error);
  if (!call.written) return 0;  // the service had nothing to give back

  if (std::optional<std::string> wrong = clipboard->store(bus::SelectionKind::Clipboard, pboard))
    return fail(utf16FromUtf8("cannot put the result on the clipboard: " + *wrong));
  if (paste) {
    if (std::optional<std::u16string> wrong = sendPasteKeystroke()) return fail(*wrong);
  }
  return 0;
}

}  // namespace quillora::cli
