// SPDX-License-Identifier: Apache-2.0
// The desktop of the command line and the tests.
//
//   LocalDesktop desktop(Bundle(Bundle::defaultRoot()));
//   Pasteboard pb("service");
//   ... fill pb ...
//   auto& request = desktop.queueRequest("doUpperService", pb);
//   providerMain(desktop, hooks);         // serves it in slice 1
//   request.error ...                      // the handler's message, if any
//
// Requests wait in a queue and are delivered inside the run-loop slices once a
// provider is registered. The clock is simulated: runUntilDate delivers what
// is pending, runs the deferred calls of the thread's RunLoop that fall due
// before the deadline (the clock stepping to each one's due time), and then
// jumps to the deadline, so 30 slices take no 30 seconds. The desktop's clock
// is the run loop's while the desktop lives.
// Alerts go to the terminal (standard error); when standard input is a
// terminal the user picks the button, otherwise the default button answers.
// Tests script them with setAlertResponder.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/desktop/desktop.h"
#include "quillora/platform/desktop/run_loop.h"
#include "quillora/platform/desktop/terminal.h"

namespace quillora {

class QUILLORA_API LocalDesktop : public Desktop {
 public:
  using Alert = AlertPanel;
  struct Request {
    std::string handler;
    Pasteboard* pasteboard;
    std::u16string userData;
    std::optional<std::u16string> error;
    bool delivered = false;
    bool known = false;  // the provider had a handler of that name
  };
  struct Options {
    std::u16string activeApplicationName = u"Terminal";
    bool systemLog = true;             // also send log lines to syslog
    std::string fileOpener = "xdg-open";
  };

  explicit LocalDesktop(Bundle bundle) : LocalDesktop(std::move(bundle), Options{}) {}
  LocalDesktop(Bundle bundle, Options options);

  // Queues a request for the provider on `portName`; the pasteboard must
  // outlive the run. The returned record is filled in when it is delivered.
  Request& queueRequest(std::string handler, Pasteboard& pasteboard, std::u16string userData = {});

  void setAlertResponder(std::function<int(const Alert&)> responder) { alertResponder_ = std::move(responder); }

  // What happened, for the command line and the tests.
  [[nodiscard]] const std::vector<Alert>& alerts() const { return alerts_; }
  [[nodiscard]] const std::vector<std::u16string>& logLines() const { return logLines_; }
  [[nodiscard]] int beeps() const { return beeps_; }
  [[nodiscard]] bool terminated() const { return terminated_; }
  [[nodiscard]] bool activated() const { return activated_; }
  [[nodiscard]] int servicesUpdates() const { return servicesUpdates_; }
  [[nodiscard]] int slicesRun() const { return slices_; }
  [[nodiscard]] bool registered() const { return !providers_.empty(); }

  // Desktop
  void registerServicesProvider(ServicesProvider& provider, std::string_view portName) override;
  void unregisterServicesProvider(std::string_view portName) override;
  void updateDynamicServices() override { ++servicesUpdates_; }
  [[nodiscard]] TimePoint now() override { return clock_; }
  void runUntilDate(TimePoint deadline) override;
  void activateIgnoringOtherApps(bool) override { activated_ = true; }
  [[noreturn]] void terminate() override;
  int runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                 std::u16string_view defaultButton, std::optional<std::u16string_view> alternateButton,
                                 std::optional<std::u16string_view> otherButton) override;
  void beep() override;
  void log(std::u16string_view message) override;
  [[nodiscard]] std::map<std::string, std::u16string> activeApplication() override;
  bool openFile(const std::string& path) override;
  [[nodiscard]] const Bundle& mainBundle() override { return bundle_; }
  [[nodiscard]] Pasteboard& generalPasteboard() override { return general_; }

 private:
  Bundle bundle_;
  Options options_;
  Pasteboard general_{std::string(NSGeneralPboard)};
  std::map<std::string, ServicesProvider*, std::less<>> providers_;
  std::deque<Request> requests_;  // deque: records stay put while more are queued
  std::size_t nextRequest_ = 0;
  TimePoint clock_;
  RunLoop::ClockScope clockScope_{RunLoop::current(), [this] { return clock_; }};
  std::function<int(const Alert&)> alertResponder_;
  std::vector<Alert> alerts_;
  std::vector<std::u16string> logLines_;
  int beeps_ = 0;
  int slices_ = 0;
  int servicesUpdates_ = 0;
  bool terminated_ = false;
  bool activated_ = false;
};

}  // namespace quillora
