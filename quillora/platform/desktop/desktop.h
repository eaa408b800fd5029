// SPDX-License-Identifier: Apache-2.0
// What the service host needs of a desktop: registration, the run loop and its
// clock, the application, alerts, log, workspace, bundle and pasteboards.
//
// Two implementations: LocalDesktop (command line and tests: queued requests,
// simulated clock, terminal alerts) and the session-bus desktop. The host and
// the handlers see only this interface.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora {

class Bundle;

using TimePoint = std::chrono::system_clock::time_point;

// The object a desktop delivers service requests to.
class QUILLORA_API ServicesProvider {
 public:
  virtual ~ServicesProvider() = default;
  // Runs the handler called `handler`. `error` is set only on failure. Returns
  // false when there is no such handler (nothing is touched then).
  virtual bool performService(std::string_view handler, Pasteboard& pboard, std::u16string_view userData,
                              std::optional<std::u16string>& error) = 0;
};

// Thrown by Desktop::terminate: the process is ending. The service host
// catches it, shuts down in order and exits 0; nothing else may swallow it.
struct QUILLORA_API ApplicationTerminated {};

// Alert answers.
inline constexpr int NSAlertDefaultReturn = 1;
inline constexpr int NSAlertAlternateReturn = 0;
inline constexpr int NSAlertOtherReturn = -1;

// The desktop the services run on: files opened, the bundle, the general pasteboard. Back-ends implement it; tests use their own.
class QUILLORA_API Desktop {
 public:
  virtual ~Desktop() = default;

  // Services registration under a port name.
  virtual void registerServicesProvider(ServicesProvider& provider, std::string_view portName) = 0;
  virtual void unregisterServicesProvider(std::string_view portName) = 0;
  virtual void updateDynamicServices() = 0;

  // The run loop of the calling thread and the clock it runs on: requests are
  // delivered inside runUntilDate, and so are the deferred calls of the
  // thread's RunLoop (run_loop.h) that fall due before the deadline.
  [[nodiscard]] virtual TimePoint now() = 0;
  virtual void runUntilDate(TimePoint deadline) = 0;

  // The application object.
  virtual void activateIgnoringOtherApps(bool flag) = 0;
  // Ends the process: throws ApplicationTerminated, never returns normally.
  [[noreturn]] virtual void terminate() = 0;

  // Modal; NSAlertDefaultReturn, NSAlertAlternateReturn or NSAlertOtherReturn.
  virtual int runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                         std::u16string_view defaultButton,
                                         std::optional<std::u16string_view> alternateButton,
                                         std::optional<std::u16string_view> otherButton) = 0;
  virtual void beep() = 0;
  // One line in the system log.
  virtual void log(std::u16string_view message) = 0;

  // Workspace: the frontmost application's record (its "NSApplicationName"
  // entry names it), and opening a file in its default application.
  [[nodiscard]] virtual std::map<std::string, std::u16string> activeApplication() = 0;
  virtual bool openFile(const std::string& path) = 0;

  // The running program's bundle, and the pasteboard shared with other programs.
  [[nodiscard]] virtual const Bundle& mainBundle() = 0;
  [[nodiscard]] virtual Pasteboard& generalPasteboard() = 0;
};

}  // namespace quillora
