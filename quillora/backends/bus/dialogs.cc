// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quillora/platform/desktop/desktop.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/text/utf.h"

namespace quillora::bus {

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

// yad reads Pango markup in its texts and has no switch to turn that off.
std::string escapeMarkup(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> dialogProgram() {
  const char* chosen = std::getenv("QUILLORA_DIALOG");
  if (chosen && *chosen) {
    std::string name = chosen;
    if (name == "terminal") return std::nullopt;
    if ((name == "zenity" || name == "kdialog" || name == "yad") && programExists(name) && hasDisplay()) return name;
    return std::nullopt;
  }
  if (!hasDisplay()) return std::nullopt;
  for (const char* name : {"zenity", "kdialog", "yad"})
    if (programExists(name)) return std::string(name);
  return std::nullopt;
}

int runAlertPanel(const AlertPanel& panel) {
  std::optional<std::string> program = dialogProgram();
  if (!program) return askOnTerminal(panel);
  std::string title = utf8FromUtf16(panel.title), message = utf8FromUtf16(panel.message),
              first = utf8FromUtf16(panel.defaultButton);
  std::optional<std::string> second, third;
  if (panel.alternateButton) second = utf8FromUtf16(*panel.alternateButton);
  if (panel.otherButton) third = utf8FromUtf16(*panel.otherButton);

  std::vector<std::string> args;
  if (*program == "zenity") {
    // The extra buttons print their label and exit with 1; the default one exits 0.
    args = {"zenity", "--info", "--no-markup", "--title", title, "--text", message, "--ok-label", first};
    if (second) args.insert(args.end(), {"--extra-button", *second});
    if (third) args.insert(args.end(), {"--extra-button", *third});
    ProgramResult r = runProgram(args, ProgramOptions().capture().quiet());
    if (r.status < 0) return askOnTerminal(panel);
    std::string label = r.out;
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) label.pop_back();
    if (r.status == 1 && second && label == *second) return NSAlertAlternateReturn;
    if (r.status == 1 && third && label == *third) return NSAlertOtherReturn;
    return NSAlertDefaultReturn;
  }
  if (*program == "kdialog") {
    if (!second && !third) {
      args = {"kdialog", "--title", title, "--ok-label", first, "--msgbox", message};
      if (runProgram(args, ProgramOptions().quiet()).status < 0) return askOnTerminal(panel);
      return NSAlertDefaultReturn;
    }
    args = {"kdialog", "--title", title, second && third ? "--yesnocancel" : "--yesno", message, "--yes-label", first,
            "--no-label", second.value_or(*third)};
    if (second && third) args.insert(args.end(), {"--cancel-label", *third});
    ProgramResult r = runProgram(args, ProgramOptions().quiet());
    if (r.status < 0) return askOnTerminal(panel);
    if (r.status == 1) return second ? NSAlertAlternateReturn : NSAlertOtherReturn;
    if (r.status == 2 && second && third) return NSAlertOtherReturn;
    return NSAlertDefaultReturn;
  }
  // yad: every button exits with its own code.
  args = {"yad", "--title", title, "--text", escapeMarkup(message), "--button", escapeMarkup(first) + ":10"};
  if (second) args.insert(args.end(), {"--button", escapeMarkup(*second) + ":11"});
  if (third) args.insert(args.end(), {"--button", escapeMarkup(*third) + ":12"});
  ProgramResult r = runProgram(args, ProgramOptions().quiet());
  if (r.status < 0) return askOnTerminal(panel);
  if (r.status == 11) return NSAlertAlternateReturn;
  if (r.status == 12) return NSAlertOtherReturn;
  return NSAlertDefaultReturn;
}

void showFailure(std::u16string_view title, std::u16string_view message) {
  std::string t = utf8FromUtf16(title), m = utf8FromUtf16(message);
  std::fprintf(stderr, "quillora: %s\n", m.c_str());
  std::optional<std::string> program = dialogProgram();
  if (!program) return;  // the terminal form is the line above
  if (programExists("notify-send") &&
      runProgram({"notify-send", "--app-name", t, "--icon", "dialog-error", "--", t, m}, ProgramOptions().quiet())
              .status == 0)
    return;
  if (*program == "zenity") runProgram({"zenity", "--error", "--no-markup", "--title", t, "--text", m}, ProgramOptions().quiet());
  else if (*program == "kdialog") runProgram({"kdialog", "--title", t, "--error", m}, ProgramOptions().quiet());
  else runProgram({"yad", "--title", t, "--image", "dialog-error", "--text", escapeMarkup(m), "--button", "OK:0"}, ProgramOptions().quiet());
}

}  // namespace quillora::bus
