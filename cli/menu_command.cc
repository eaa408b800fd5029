// SPDX-License-Identifier: Apache-2.0
#include "cli/menu_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/handler_names.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "cli/service_catalogue.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/backends/bus/bus_desktop.h"
#include "quillora/backends/bus/dialogs.h"
#include "quillora/backends/bus/services_client.h"
#include "quillora/backends/bus/system_clipboard.h"
#include "quillora/backends/wayland/paste_keystroke.h"
#include "quillora/backends/wayland/wayland_clipboard.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/text/utf.h"
#include "quillora/host/provider_main.h"

namespace quillora::cli {

namespace {

constexpr std::u16string_view kTitle = u"Quillora";
// How long --paste waits for the application to take the result.
constexpr std::chrono::milliseconds kPasteWait{10000};
// One paste may ask for several types (RTF, then plain text): the earlier
// contents go back once the requests have paused this long, and at the
// latest kPasteSettle after the first, so a clipboard manager that keeps
// asking cannot hold the result on the clipboard.
constexpr std::chrono::milliseconds kPasteQuiet{150};
constexpr std::chrono::milliseconds kPasteSettle{2000};

int fail(std::u16string_view message) {
  bus::showFailure(kTitle, utf16FromUtf8(visibleText(utf8FromUtf16(message))));
  return 1;
}

// Lets the user pick a service; none when cancelled or when no chooser is
// installed (then `problem` says so). The services come grouped as in
// `quillora list`; rofi and dmenu filter as the user types, zenity's list
// searches as the user types too.
std::optional<std::string> chooseService(std::u16string& problem) {
  // `entries` and `lines` share their indexes: the chooser's answer is matched by position at the
  // end, so neither may be sorted or filtered alone.
  std::vector<ServiceEntry> entries = serviceCatalogue(programBundle());
  if (entries.empty()) {
    problem = utf16FromUtf8(tr(u"no services are defined in the bundle"));
    return std::nullopt;
  }
  // One line per service for rofi and dmenu: the group first, so that typing
  // a group's name shows all of it.
  std::vector<std::string> lines;
  std::string list;
  for (const ServiceEntry& e : entries) {
    // Group "Case" with title "Upper Case" gives "Case: Upper Case"; an entry without a group
    // shows its title alone.
    lines.push_back(e.group.empty() ? e.title : e.group + ": " + e.title);
    list += lines.back() + "\n";
  }
  // The list is as tall as its entries, up to 20 rows: 8 services give 8 rows, 35 give 20 and the
  // rest scroll.
  const std::string rows = std::to_string(std::min<std::size_t>(entries.size(), 20));
  std::vector<std::string> chooser;
  bool zenity = false;
  if (programExists("rofi")) {
    chooser = {"rofi", "-dmenu", "-i", "-p", "Quillora", "-l", rows};
  } else if (programExists("dmenu")) {
    chooser = {"dmenu", "-i", "-l", rows, "-p", "Quillora"};
  } else if (programExists("zenity")) {
    zenity = true;
    // Tall enough for more than 15 rows; the first column, hidden, is what
    // zenity prints: the handler.
    chooser = {"zenity", "--list", "--title", "Quillora", "--text", tr(u"Choose a service for the selection"),
               "--width", "720", "--height", "600", "--column", "handler", "--column", tr(u"Group"),
               "--column", tr(u"Service"), "--column", tr(u"What it does"), "--hide-column", "1",
               "--print-column", "1"};
  }
  // Still empty when none of the three programs was found. Filling `problem` is what tells this
  // case from a cancelled choice, which leaves it empty.
  if (chooser.empty()) {
    problem = utf16FromUtf8(tr(u"install rofi, dmenu or zenity to choose a service, or name one: quillora menu SERVICE"));
    return std::nullopt;
  }
  ProgramOptions options;
  if (zenity) {
    // zenity takes its cells as arguments, four for each service in the order of the --column
    // options. The handler must stay first, since column 1 is the one hidden and printed.
    for (const ServiceEntry& e : entries) chooser.insert(chooser.end(), {e.handler, e.group, e.title, e.description});
  } else {
    // rofi and dmenu read their rows from standard input, one a line.
    options.feed(list);
  }
  ProgramResult r = runProgram(chooser, options.capture(1 << 20).quiet());
  // A chooser closed without a choice ends with a nonzero status. `problem` stays empty, so
  // menuCommand ends with status 1 and shows nothing.
  if (r.status != 0) return std::nullopt;
  while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
  // zenity answers with the handler itself, the others with the whole row, which has to be mapped
  // back to its handler. If two rows read the same, the first is taken.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (zenity ? entries[i].handler == r.out : lines[i] == r.out) return entries[i].handler;
  }
  // rofi and dmenu can also print text the user typed that is on no row; that counts as no choice.
  return std::nullopt;
}

std::optional<std::u16string> sendPasteKeystroke() {
  switch (wayland::typePasteKeystroke()) {
    case wayland::PasteKeystroke::Typed: return std::nullopt;
    case wayland::PasteKeystroke::NoX11Route:
      return utf16FromUtf8(tr(u"install xdotool for --paste; the result is on the clipboard"));
    case wayland::PasteKeystroke::NoWaylandRoute:
      return utf16FromUtf8(tr(u"this Wayland desktop offers no way to type the paste keystroke: install ydotool and "
                              u"run its daemon, ydotoold; the result is on the clipboard"));
    case wayland::PasteKeystroke::Failed: break;
  }
  return utf16FromUtf8(tr(u"the paste keystroke failed; the result is on the clipboard"));
}

}  // namespace

int menuCommand(const std::vector<std::string_view>& args) {
  static constexpr OptionSpec kOptions[] = {{"clipboard"}, {"paste"}, {"keep-clipboard"}, {"help", 'h'}};
  auto parsed = commandArguments(args, kOptions, "menu");
  if (const int* done = std::get_if<int>(&parsed)) return *done;
  const Arguments& a = std::get<Arguments>(parsed);
  if (a.operands.size() > 1) return usageError(tr(u"unexpected argument '%@'", {a.operands[1]}), "menu");
  std::optional<std::string> handler;
  if (!a.operands.empty()) {
    handler = resolveHandler(a.operands[0]);
    if (!handler) return usageError(unknownServiceMessage(a.operands[0]), "menu");
  }
  const bool useClipboard = a.has("clipboard"), paste = a.has("paste"), keep = a.has("keep-clipboard");
  if (keep && !paste) return usageError(tr(u"--keep-clipboard goes with --paste"), "menu");

  std::unique_ptr<bus::SystemClipboard> clipboard = wayland::openDesktopClipboard();
  if (!clipboard)
    return fail(utf16FromUtf8(tr(u"quillora menu needs a desktop session: neither $DISPLAY nor $WAYLAND_DISPLAY answers")));
  if (!handler) {
    std::u16string problem;
    handler = chooseService(problem);
    if (!handler) return problem.empty() ? 1 : fail(problem);
  }

  auto source = useClipboard ? bus::SelectionKind::Clipboard : bus::SelectionKind::Primary;
  Pasteboard pboard("quillora-menu");
  if (!clipboard->load(source, pboard))
    return fail(utf16FromUtf8(tr(u"the selection's owner did not hand over the selection")));
  // Nothing selected, or nothing that is text: say so, rather than have the
  // service fail on an empty selection. Services that take none go on.
  bool takesSelection = false;
  for (const ServiceDefinition& d : programBundle().serviceDefinitionsNamed(*handler))
    takesSelection = takesSelection || !d.sendTypes.empty();
  if (takesSelection && pboard.types().empty())
    return fail(utf16FromUtf8(useClipboard ? tr(u"the clipboard holds no text")
                                           : tr(u"the primary selection holds no text: select some first")));

  bus::ServiceCall call;
  try {
    bus::ServicesClient client;
    call = client.perform(kPortName, *handler, pboard);
  } catch (const bus::BusUnavailable& e) {
    return fail(utf16FromUtf8(e.what()));
  }
  if (call.busError && call.errorName == "org.freedesktop.DBus.Error.LimitsExceeded")
    return fail(utf16FromUtf8(tr(u"the provider cannot hand the result back: %@", {*call.busError})));
  if (call.busError) return fail(utf16FromUtf8(tr(u"cannot reach the Quillora provider: %@", {*call.busError})));
  if (call.error) return fail(*call.error);
  if (!call.written) return 0;  // the service had nothing to give back

  // What the clipboard held, to put back once the result has been pasted.
  std::vector<std::pair<std::string, Data>> previous;
  const bool restore = paste && !keep && clipboard->canWatchPastes();
  if (restore) previous = clipboard->snapshot(bus::SelectionKind::Clipboard);
  bus::X11Display::PasteWatch watch;
  if (std::optional<std::string> wrong =
          clipboard->store(bus::SelectionKind::Clipboard, pboard, restore ? &watch : nullptr))
    return fail(utf16FromUtf8(tr(u"cannot put the result on the clipboard: %@", {*wrong})));
  if (!paste) return kExitDone;
  watch.forgetEarlierRequests();
  if (std::optional<std::u16string> wrong = sendPasteKeystroke()) return fail(*wrong);
  if (!restore || previous.empty()) return kExitDone;
  // Put the old contents back only once the application has taken the
  // result: earlier, it would paste the old contents instead.
  if (!watch.waitForRequest(kPasteWait)) {
    printError(tr(u"nothing took the result within %d seconds; it stays on the clipboard",
                  {static_cast<int>(kPasteWait.count() / 1000)}));
    return kExitDone;
  }
  const auto settled = std::chrono::steady_clock::now() + kPasteSettle;
  while (std::chrono::steady_clock::now() < settled && watch.waitForRequest(kPasteQuiet)) {
  }
  if (std::optional<std::string> wrong = clipboard->offer(bus::SelectionKind::Clipboard, std::move(previous)))
    printError(tr(u"cannot put the earlier clipboard back: %@", {*wrong}));
  return kExitDone;
}

}  // namespace quillora::cli
