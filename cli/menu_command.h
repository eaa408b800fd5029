// SPDX-License-Identifier: Apache-2.0
// `quillora menu [HANDLER] [--clipboard] [--paste]`: the desktop's Services
// menu. Reads the selection (PRIMARY, or CLIPBOARD), asks the provider on the
// session bus for the service (starting it when needed), and puts the result
// on the CLIPBOARD; with --paste it then types the paste keystroke, so that
// the result replaces the selection. Without HANDLER the user picks the
// service from the menu titles (rofi, dmenu or zenity).
//
// A failure (the handler's message, no provider, no display) is shown as a
// notification or dialog and on standard error; the clipboard is left as it
// was. Exit status: 0 done, 1 failed, 2 bad usage.
#pragma once

#include <string_view>
#include <vector>

namespace quillora::cli {

int menuCommand(const std::vector<std::string_view>& args);

}  // namespace quillora::cli
