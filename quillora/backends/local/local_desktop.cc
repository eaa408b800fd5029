// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/local/local_desktop.h"

#include <unistd.h>

#include <string>

#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/desktop/terminal.h"

namespace quillora {

LocalDesktop::LocalDesktop(Bundle bundle, Options options)
    : bundle_(std::move(bundle)), options_(std::move(options)), clock_(std::chrono::system_clock::now()) {}

LocalDesktop::Request& LocalDesktop::queueRequest(std::string handler, Pasteboard& pasteboard,
                                                  std::u16string userData) {
  Request& r = requests_.emplace_back();
  r.handler = std::move(handler);
  r.pasteboard = &pasteboard;
  r.userData = std::move(userData);
  return r;
}

void LocalDesktop::registerServicesProvider(ServicesProvider& provider, std::string_view portName) {
  providers_.insert_or_assign(std::string(portName), &provider);
}

void LocalDesktop::unregisterServicesProvider(std::string_view portName) {
  if (auto it = providers_.find(portName); it != providers_.end()) providers_.erase(it);
}

void LocalDesktop::runUntilDate(TimePoint deadline) {
  ++slices_;
  // Deliver what is pending, one request at a time; a request queued by a
  // handler waits for the next slice, as it would on a real desktop.
  std::size_t pending = requests_.size();
  while (!providers_.empty() && nextRequest_ < pending) {
    Request& r = requests_[nextRequest_++];
    r.delivered = true;
    r.known = providers_.begin()->second->performService(r.handler, *r.pasteboard, r.userData, r.error);
  }
  RunLoop::current().runDueCalls(deadline, [this](TimePoint due) {
    if (due > clock_) clock_ = due;
  });
  if (deadline > clock_) clock_ = deadline;
}

void LocalDesktop::terminate() {
  terminated_ = true;
  throw ApplicationTerminated{};
}

int LocalDesktop::runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                             std::u16string_view defaultButton,
                                             std::optional<std::u16string_view> alternateButton,
                                             std::optional<std::u16string_view> otherButton) {
  Alert alert = AlertPanel::from(title, message, defaultButton, alternateButton, otherButton);
  alerts_.push_back(alert);
  return alertResponder_ ? alertResponder_(alert) : askOnTerminal(alert);
}

void LocalDesktop::beep() {
  ++beeps_;
  ringTerminalBell();
}

void LocalDesktop::log(std::u16string_view message) {
  logLines_.emplace_back(message);
  writeLogLine(message, options_.systemLog, isatty(STDERR_FILENO));
}

std::map<std::string, std::u16string> LocalDesktop::activeApplication() {
  return {{"NSApplicationName", options_.activeApplicationName}};
}

bool LocalDesktop::openFile(const std::string& path) {
  // The path is one argument of the opener; no shell ever sees it.
  return runProgram({options_.fileOpener, path}).status == 0;
}

}  // namespace quillora
