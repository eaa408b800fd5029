// SPDX-License-Identifier: Apache-2.0
// The provider process: start-up, one-second run-loop slices, shutdown.
//
//   LocalDesktop desktop(...);
//   return providerMain(desktop);   // 0
//
// Start-up creates the provider, reads the tab width, registers the port
// "Quillora" and runs at most 30 slices of one second on the desktop's clock.
// After each slice launchedAsApplication decides whether the user opened the
// provider directly. A PlatformException that reaches the loop is logged with
// "%@" and ends it; Desktop::terminate ends it too. Shutdown unregisters,
// runs the deferred calls still pending (flushDeferredCalls), destroys the
// provider and answers 0.
#pragma once

#include <functional>
#include <memory>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/desktop.h"
#include "quillora/host/service.h"

namespace quillora {

// The name the provider registers under, and the most one-second slices it runs.
inline constexpr std::string_view kPortName = "Quillora";
inline constexpr int kSliceCount = 30;

// What providerMain needs from the program: how to make the provider and read its settings.
struct QUILLORA_API ProviderHooks {
  // Makes the provider object (one Quillora).
  std::function<std::unique_ptr<Service>(Desktop&)> makeProvider;
  // Read once before registering (Quillora::tabs).
  std::function<void()> readSettings;
};

// Runs the provider on `desktop` as described above; answers the exit status, 0 after an orderly shutdown.
QUILLORA_API int providerMain(Desktop& desktop, const ProviderHooks& hooks);

}  // namespace quillora
