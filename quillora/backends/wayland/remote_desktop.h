// SPDX-License-Identifier: Apache-2.0
// Ctrl+V through the desktop portal's RemoteDesktop interface, for
// compositors without a virtual keyboard (GNOME): a session with the
// keyboard only, NotifyKeyboardKeysym for each key.
//
//   Keystroke k = typePasteThroughPortal(std::chrono::seconds(60));
//
// The portal asks the user once; where it allows (interface version 2 on),
// the session is made persistent and its restore token kept in
// $XDG_STATE_HOME/quillora/remote-desktop.token (~/.local/state without the
// variable), written whole or not at all, so that later pastes ask nothing.
// A token the portal no longer accepts is replaced by the next one it gives.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "quillora/platform/base/export.h"
#include "quillora/backends/wayland/virtual_keyboard.h"

namespace quillora::wayland {

// NotOffered when the session bus has no portal with RemoteDesktop;
// Failed when the user refuses or the portal does not answer within
// `answerWait` (the time the user has to approve).
[[nodiscard]] QUILLORA_API Keystroke typePasteThroughPortal(std::chrono::milliseconds answerWait);

// Where the restore token is kept; none without $XDG_STATE_HOME and $HOME.
[[nodiscard]] QUILLORA_API std::optional<std::filesystem::path> remoteDesktopTokenFile();

}  // namespace quillora::wayland
