// SPDX-License-Identifier: Apache-2.0
// The terminal forms of what a desktop shows the user: the alert panel, the
// bell and the log line. Every desktop falls back on them when it has no
// display.
//
//   AlertPanel panel{u"Quillora", u"Opened directly.", u"Quit", u"Help", std::nullopt};
//   int answer = askOnTerminal(panel);   // NSAlertDefaultReturn, ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// An alert: title, message and up to three buttons; the optional buttons are left out when none.
struct QUILLORA_API AlertPanel {
  // The title, the message and the default button's label.
  std::u16string title, message, defaultButton;
  // The labels of the other two buttons, when shown.
  std::optional<std::u16string> alternateButton, otherButton;

  // The panel with these texts, copied.
  static AlertPanel from(std::u16string_view title, std::u16string_view message, std::u16string_view defaultButton,
                         std::optional<std::u16string_view> alternateButton,
                         std::optional<std::u16string_view> otherButton);
};

// Shows the panel on standard error. When standard input is a terminal the
// user picks a button by number; otherwise the default button answers.
QUILLORA_API int askOnTerminal(const AlertPanel& panel);

// The terminal bell, when standard error is a terminal.
QUILLORA_API void ringTerminalBell();

// One line in the system log (syslog, ident "quillora"), and on standard
// error as "quillora: LINE" when `toStandardError`.
QUILLORA_API void writeLogLine(std::u16string_view message, bool toSystemLog, bool toStandardError);

}  // namespace quillora
