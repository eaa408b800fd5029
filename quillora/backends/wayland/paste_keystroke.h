// SPDX-License-Identifier: Apache-2.0
// The paste keystroke for `quillora menu --paste`, by whatever route the
// session has:
//
// | session            | route, first that works                                   |
// |--------------------|-----------------------------------------------------------|
// | Wayland            | the compositor's virtual keyboard (virtual_keyboard.h),   |
// |                    | (a route that refuses hands over to the next one)         |
// |                    | the desktop portal's RemoteDesktop (remote_desktop.h),    |
// |                    | ydotool when its daemon's socket is there                 |
// | X11                | xdotool                                                   |
//
//   if (typePasteKeystroke() != PasteKeystroke::Typed) report(...);
#pragma once

#include <chrono>

#include "quillora/platform/base/export.h"

namespace quillora::wayland {

enum class PasteKeystroke {
  Typed,
  NoX11Route,      // X11 without xdotool
  NoWaylandRoute,  // Wayland with none of its routes
  Failed,          // a route was there and failed (or the user refused)
};

// Types Ctrl+V into the focused window. The portal may ask the user first,
// for up to `approval`.
[[nodiscard]] QUILLORA_API PasteKeystroke typePasteKeystroke(std::chrono::milliseconds approval = std::chrono::seconds(60));

}  // namespace quillora::wayland
