// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/desktop/terminal.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "quillora/platform/desktop/desktop.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

// Writes alerts, the bell and log lines to standard error, leaving standard output untouched. A
// panel owns copies of its texts, so it can outlive the views it was made from; askOnTerminal
// prints it and turns the reply into an answer code. The bell and log functions work independently
// of it.
AlertPanel AlertPanel::from(std::u16string_view title, std::u16string_view message, std::u16string_view defaultButton,
                            std::optional<std::u16string_view> alternateButton,
                            std::optional<std::u16string_view> otherButton) {
  return {std::u16string(title), std::u16string(message), std::u16string(defaultButton),
          alternateButton ? std::optional<std::u16string>(*alternateButton) : std::nullopt,
          otherButton ? std::optional<std::u16string>(*otherButton) : std::nullopt};
}

int askOnTerminal(const AlertPanel& panel) {
  std::string text = "\n" + utf8FromUtf16(panel.title) + "\n\n" + utf8FromUtf16(panel.message) + "\n\n";
  struct Choice { std::u16string label; int answer; };
  // The default comes first, so it is always number 1. Numbers follow the buttons present: with no
  // alternate button, 2 answers NSAlertOtherReturn.
  std::vector<Choice> choices{{panel.defaultButton, NSAlertDefaultReturn}};
  if (panel.alternateButton) choices.push_back({*panel.alternateButton, NSAlertAlternateReturn});
  if (panel.otherButton) choices.push_back({*panel.otherButton, NSAlertOtherReturn});
  for (std::size_t i = 0; i < choices.size(); ++i)
    text += "  " + std::to_string(i + 1) + ") " + utf8FromUtf16(choices[i].label) + (i == 0 ? " (default)\n" : "\n");
  std::fputs(text.c_str(), stderr);
  if (!isatty(STDIN_FILENO)) return NSAlertDefaultReturn;
  for (;;) {
    std::fprintf(stderr, "Choose [1-%zu, Enter for 1]: ", choices.size());
    std::fflush(stderr);
    std::string line;
    // End of input must return here, or the loop would prompt forever.
    if (!std::getline(std::cin, line) || line.empty()) return NSAlertDefaultReturn;
    char* end = nullptr;
    long k = std::strtol(line.c_str(), &end, 10);
    // The whole line must be a number in range: "2x", "0" and an overflowing value prompt again.
    // The lower bound also keeps k - 1 from indexing before the first choice.
    if (end && *end == '\0' && k >= 1 && static_cast<std::size_t>(k) <= choices.size()) return choices[k - 1].answer;
  }
}

void ringTerminalBell() {
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

void writeLogLine(std::u16string_view message, bool toSystemLog, bool toStandardError) {
  std::string line = utf8FromUtf16(message);
  if (toSystemLog) {
    // syslog may keep this pointer rather than a copy, so the ident must outlive the call, as a
    // literal does.
    openlog("quillora", LOG_PID, LOG_USER);
    // Passing the message as an argument keeps any percent signs in it literal.
    syslog(LOG_NOTICE, "%s", line.c_str());
  }
  if (toStandardError) std::fprintf(stderr, "quillora: %s\n", line.c_str());
}

}  // namespace quillora
