// SPDX-License-Identifier: Apache-2.0
// The small process that owns a selection on behalf of a caller that ends
// soon after: forked and detached, it serves the contents until another
// client takes the selection. The X11 and the Wayland owners both start so.
//
//   auto wrong = startOwnerProcess([&](int ready, int served) { serve(ready, served); }, watch, wait);
//
// `serve` runs in the detached process with standard streams on /dev/null
// and no other descriptor of the caller's: it writes 'K' on `ready` once the
// selection is its own (anything else, or ending, is a failure) and one byte
// on `served` (-1 without a watch) per request for the contents; it never
// returns.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "quillora/platform/base/export.h"
#include "quillora/backends/bus/x11_display.h"

namespace quillora::bus {

// Starts the owner and waits up to `wait` for it to own the selection.
// Answers an error, or none; with `watch`, the watch then reads `served`.
[[nodiscard]] QUILLORA_API std::optional<std::string> startOwnerProcess(const std::function<void(int ready, int served)>& serve,
                                                           X11Display::PasteWatch* watch,
                                                           std::chrono::milliseconds wait);

}  // namespace quillora::bus
