// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/wayland/virtual_keyboard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "quillora/backends/wayland/detail/connection.h"
#include "quillora/platform/base/unique_fd.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace quillora::wayland {

namespace {

// evdev key codes (the keymap's keycodes are these plus 8).
constexpr uint32_t kLeftCtrl = 29, kV = 47;
constexpr uint32_t kControlMask = 1u << 2;  // the real modifier Control: Shift, Lock, Control, ...
constexpr uint32_t kKeymapXkbV1 = 1, kPressed = 1, kReleased = 0;

// The keycodes are kLeftCtrl and kV plus 8: 29 gives 37 and 47 gives 55, so a change to either
// constant needs the same change here. With the single level, no modifier alters the symbol, and V
// stays v while Control is down.
constexpr std::string_view kKeymap =
    "xkb_keymap {\n"
    "  xkb_keycodes \"quillora\" {\n"
    "    minimum = 8;\n"
    "    maximum = 255;\n"
    "    <LCTL> = 37;\n"
    "    <AB04> = 55;\n"
    "  };\n"
    "  xkb_types \"quillora\" {\n"
    "    type \"ONE_LEVEL\" {\n"
    "      modifiers = none;\n"
    "      level_name[Level1] = \"Any\";\n"
    "    };\n"
    "  };\n"
    "  xkb_compatibility \"quillora\" {\n"
    "    interpret Control_L { action = SetMods(modifiers = Control); };\n"
    "  };\n"
    "  xkb_symbols \"quillora\" {\n"
    "    key <LCTL> { type = \"ONE_LEVEL\", [ Control_L ] };\n"
    "    key <AB04> { type = \"ONE_LEVEL\", [ v ] };\n"
    "    modifier_map Control { <LCTL> };\n"
    "  };\n"
    "};\n";

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; the steady clock keeps it
// from jumping when the wall clock is set.
uint32_t now() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The keymap in a sealed memory file, its terminating NUL included.
UniqueFd keymapFile() {
  // MFD_ALLOW_SEALING has to be asked for here, or the kernel refuses the seals added below.
  UniqueFd fd(memfd_create("quillora-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fd;
  std::string text(kKeymap);
  text.push_back('\0');
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take fewer bytes than asked, so the loop resumes at `done`. An error or a zero
    // count answers an empty descriptor, and `fd` closes the partial file.
    ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
    if (n <= 0) return UniqueFd();
    done += static_cast<std::size_t>(n);
  }
  // Sealed only after the last write, since F_SEAL_WRITE would refuse it. F_SEAL_SEAL then fixes
  // the set of seals.
  fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

}  // namespace

std::string_view pasteKeymap() { return kKeymap; }

// NotOffered is answered only before a keyboard is created; after that the result is Sent or
// Failed.
Keystroke typePasteWithVirtualKeyboard() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return Keystroke::NotOffered;
  auto connection = detail::Connection::open();
  if (!connection || !connection->offers(zwp_virtual_keyboard_manager_v1_interface)) return Keystroke::NotOffered;
  auto* seat = connection->bind<wl_seat>(wl_seat_interface, 1);
  if (!seat) return Keystroke::NotOffered;
  auto* manager = connection->bind<zwp_virtual_keyboard_manager_v1>(zwp_virtual_keyboard_manager_v1_interface, 1);
  zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
  // Needed before the first key request: the protocol makes keys without a keymap an error.
  UniqueFd keymap = keymapFile();
  if (!keymap) return Keystroke::Failed;
  // The request carries a copy of the descriptor: ours closes here.
  zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapXkbV1, keymap.get(), static_cast<uint32_t>(kKeymap.size() + 1));
  keymap.reset();
  zwp_virtual_keyboard_v1_key(keyboard, now(), kLeftCtrl, kPressed);
  // Modifier state is a request of its own, apart from the key press. It goes out before V is
  // pressed, so that V arrives as Ctrl+V, and is cleared after Ctrl is released, so that no
  // modifier stays set.
  zwp_virtual_keyboard_v1_modifiers(keyboard, kControlMask, 0, 0, 0);
  zwp_virtual_keyboard_v1_key(keyboard, now(), kV, kPressed);
  zwp_virtual_keyboard_v1_key(keyboard, now(), kV, kReleased);
  zwp_virtual_keyboard_v1_key(keyboard, now(), kLeftCtrl, kReleased);
  zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
  // The compositor has the keys once it answers; an unauthorised client
  // gets a protocol error instead.
  const bool sent = wl_display_roundtrip(connection->display()) >= 0;
  zwp_virtual_keyboard_v1_destroy(keyboard);
  zwp_virtual_keyboard_manager_v1_destroy(manager);
  wl_seat_destroy(seat);
  // Carries the destroy requests to the compositor before the connection goes. Its result does not
  // matter, as `sent` is already settled.
  wl_display_roundtrip(connection->display());
  return sent ? Keystroke::Sent : Keystroke::Failed;
}

}  // namespace quillora::wayland
