// SPDX-License-Identifier: Apache-2.0
// The desktop's clipboard for a session that may be Wayland: the
// data-control client where the compositor offers the protocol, else what
// the bus back-end opens (wl-paste and wl-copy, or X11).
//
//   auto clipboard = openDesktopClipboard();   // none without a desktop
//   clipboard->load(bus::SelectionKind::Primary, pb);
//   clipboard->store(bus::SelectionKind::Clipboard, pb, &watch);  // RTF and plain, watched
#pragma once

#include <memory>

#include "quillora/platform/base/export.h"
#include "quillora/backends/bus/system_clipboard.h"

namespace quillora::wayland {

// With $WAYLAND_DISPLAY set and a compositor that offers data-control (and
// with it PRIMARY), a clipboard that offers several types and watches
// pastes, as on X11; otherwise bus::SystemClipboard::open().
[[nodiscard]] QUILLORA_API std::unique_ptr<bus::SystemClipboard> openDesktopClipboard();

}  // namespace quillora::wayland
