// SPDX-License-Identifier: Apache-2.0
#include "quillora/host/provider_main.h"

#include "quillora/platform/desktop/run_loop.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/format.h"

namespace quillora {

int providerMain(Desktop& desktop, const ProviderHooks& hooks) {
  // Temporary objects are owned by the values that use them; the process's
  // short life bounds them as a pool would.
  std::unique_ptr<Service> provider = hooks.makeProvider(desktop);
  if (hooks.readSettings) hooks.readSettings();
  desktop.registerServicesProvider(*provider, kPortName);
  try {
    for (int slice = 1;; ++slice) {
      desktop.runUntilDate(desktop.now() + std::chrono::seconds(1));
      if (provider->launchedAsApplication()) break;
      if (slice >= kSliceCount) break;
    }
  } catch (const PlatformException& e) {
    desktop.log(formatString(u"%@", {e.description()}));
  } catch (const ApplicationTerminated&) {
    // terminate(): the orderly shutdown below is the process's end.
  }
  desktop.unregisterServicesProvider(kPortName);
  // Deferred work that already answered true (a comment written in a batch
  // 0.2 seconds later, say) is done before the process ends, not lost.
  try {
    flushDeferredCalls();
  } catch (const PlatformException& e) {
    desktop.log(formatString(u"%@", {e.description()}));
  } catch (const ApplicationTerminated&) {
    // already ending
  }
  provider.reset();
  return 0;
}

}  // namespace quillora
