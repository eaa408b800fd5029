// SPDX-License-Identifier: Apache-2.0
// What the session shows the user: alert panels and failure messages, as a
// real dialog when a display is there, else in the terminal.
//
//   int answer = runAlertPanel(panel);       // NSAlertDefaultReturn, ...
//   showFailure(u"Quillora", u"Error: Couldn't upper case string.");
//
// The dialog program is the first of zenity, kdialog and yad that is
// installed; $QUILLORA_DIALOG names one of them, or "terminal" for the
// terminal form only (no dialog, no notification). Closing a dialog without a
// button counts as its default button.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/terminal.h"

namespace quillora::bus {

// The dialog program to use: "zenity", "kdialog", "yad", or none for the terminal.
[[nodiscard]] QUILLORA_API std::optional<std::string> dialogProgram();

QUILLORA_API int runAlertPanel(const AlertPanel& panel);

// The message on standard error (after "quillora: "), and as a notification (notify-send) or,
// without one, as an error dialog.
QUILLORA_API void showFailure(std::u16string_view title, std::u16string_view message);

}  // namespace quillora::bus
