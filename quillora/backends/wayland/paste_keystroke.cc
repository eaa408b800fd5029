// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/wayland/paste_keystroke.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "quillora/backends/wayland/remote_desktop.h"
#include "quillora/backends/wayland/virtual_keyboard.h"
#include "quillora/platform/base/subprocess.h"

namespace quillora::wayland {

namespace {

bool set(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

// ydotool only works through its daemon, which listens on this socket.
bool ydotoolDaemonRuns() {
  const char* socket = std::getenv("YDOTOOL_SOCKET");
  std::string path = socket && *socket ? socket : "/tmp/.ydotool_socket";
  struct stat st {};
  return programExists("ydotool") && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

PasteKeystroke ran(const std::vector<std::string>& args) {
  return runProgram(args, ProgramOptions().quiet()).status == 0 ? PasteKeystroke::Typed : PasteKeystroke::Failed;
}

}  // namespace

PasteKeystroke typePasteKeystroke(std::chrono::milliseconds approval) {
  if (set("WAYLAND_DISPLAY")) {
    // A route that is there but refuses (a compositor that keeps its
    // virtual keyboard for input methods) hands over to the next one.
    bool failed = false;
    switch (typePasteWithVirtualKeyboard()) {
      case Keystroke::Sent: return PasteKeystroke::Typed;
      case Keystroke::Failed: failed = true; break;
      case Keystroke::NotOffered: break;
    }
    switch (typePasteThroughPortal(approval)) {
      case Keystroke::Sent: return PasteKeystroke::Typed;
      case Keystroke::Failed: failed = true; break;
      case Keystroke::NotOffered: break;
    }
    if (ydotoolDaemonRuns()) {
      // ydotool 1 takes evdev codes (left Ctrl 29, V 47; :1 presses, :0
      // releases); 0.1, as in Debian 12, takes key names.
      if (ran({"ydotool", "key", "29:1", "47:1", "47:0", "29:0"}) == PasteKeystroke::Typed) return PasteKeystroke::Typed;
      return ran({"ydotool", "key", "ctrl+v"});
    }
    return failed ? PasteKeystroke::Failed : PasteKeystroke::NoWaylandRoute;
  }
  if (programExists("xdotool")) return ran({"xdotool", "key", "--clearmodifiers", "ctrl+v"});
  return PasteKeystroke::NoX11Route;
}

}  // namespace quillora::wayland
