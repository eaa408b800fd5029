// SPDX-License-Identifier: Apache-2.0
// The paste keystroke, Ctrl+V, typed through the compositor's virtual
// keyboard (zwp_virtual_keyboard_v1, offered by wlroots compositors and KDE).
//
//   switch (typePasteWithVirtualKeyboard()) { case Keystroke::Sent: ... }
//
// The keyboard carries a keymap of our own, two keys and nothing that
// depends on the user's layout or on the compositor's keymap files, so Ctrl
// is Ctrl and V is v whatever the user types with.
#pragma once

#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora::wayland {

enum class Keystroke { Sent, NotOffered, Failed };

// Types Ctrl+V on $WAYLAND_DISPLAY's first seat.
[[nodiscard]] QUILLORA_API Keystroke typePasteWithVirtualKeyboard();

// The XKB keymap (text form) the keyboard carries: Control_L on evdev key
// 29, v on evdev key 47.
[[nodiscard]] QUILLORA_API std::string_view pasteKeymap();

}  // namespace quillora::wayland
