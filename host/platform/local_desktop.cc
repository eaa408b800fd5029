/*
 * Plays the desktop inside one process: services requests wait in a queue, and runUntilDate hands
 * them to a registered provider before it moves the simulated clock to its deadline. Alerts, beeps
 * and log lines are recorded in members as well as shown, so a caller can look at them afterwards.
 * Files are opened by running an external program.
 */
#include "host/platform/local_desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/platform/utf.h"

extern char** environ;

namespace quillora {

LocalDesktop::LocalDesktop(Bundle bundle, Options options)
    : bundle_(std::move(bundle)), options_(std::move(options)), clock_(std::chrono::system_clock::now()) {}

LocalDesktop::Request& LocalDesktop::queueRequest(std::string handler, Pasteboard& pasteboard,
                                                  std::u16string userData) {
  Request& r = requests_.emplace_back();
  r.handler = std::move(handler);
  // Kept by address, so the pasteboard must outlive the delivery of the request.
  r.pasteboard = &pasteboard;
  r.userData = std::move(userData);
  return r;
}

void LocalDesktop::registerServicesProvider(ServicesProvider& provider, std::string_view portName) {
  // A second provider under the same port name replaces the first. The map holds its address, so
  // the provider must live until it is unregistered or replaced.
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
  // Without a provider nextRequest_ does not move, so the requests wait for a later slice.
  while (!providers_.empty() && nextRequest_ < pending) {
    Request& r = requests_[nextRequest_++];
    r.delivered = true;
    // The request is already marked and passed over when its handler runs, so one that throws, as
    // terminate does, is not delivered again.
    r.known = providers_.begin()->second->performService(r.handler, *r.pasteboard, r.userData, r.error);
  }
  // A deadline in the past leaves the clock where it is.
  if (deadline > clock_) clock_ = deadline;
}

void LocalDesktop::terminate() {
  // Set before the throw, so whoever catches the exception finds the state up to date.
  terminated_ = true;
  throw ApplicationTerminated{};
}

int LocalDesktop::askOnTerminal(const Alert& alert) {
  std::string text = "\n" + utf8FromUtf16(alert.title) + "\n\n" + utf8FromUtf16(alert.message) + "\n\n";
  struct Choice { std::u16string label; int answer; };
  std::vector<Choice> choices{{alert.defaultButton, NSAlertDefaultReturn}};
  if (alert.alternateButton) choices.push_back({*alert.alternateButton, NSAlertAlternateReturn});
  if (alert.otherButton) choices.push_back({*alert.otherButton, NSAlertOtherReturn});
  for (std::size_t i = 0; i < choices.size(); ++i)
    text += "  " + std::to_string(i + 1) + ") " + utf8FromUtf16(choices[i].label) + (i == 0 ? " (default)\n" : "\n");
  std::fputs(text.c_str(), stderr);
  if (!isatty(STDIN_FILENO)) return NSAlertDefaultReturn;
  for (;;) {
    std::fprintf(stderr, "Choose [1-%zu, Enter for 1]: ", choices.size());
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) return NSAlertDefaultReturn;
    char* end = nullptr;
    long k = std::strtol(line.c_str(), &end, 10);
    if (end && *end == '\0' && k >= 1 && static_cast<std::size_t>(k) <= choices.size()) return choices[k - 1].answer;
  }
}

int LocalDesktop::runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                             std::u16string_view defaultButton,
                                             std::optional<std::u16string_view> alternateButton,
                                             std::optional<std::u16string_view> otherButton) {
  Alert alert{std::u16string(title), std::u16string(message), std::u16string(defaultButton),
              alternateButton ? std::optional<std::u16string>(*alternateButton) : std::nullopt,
              otherButton ? std::optional<std::u16string>(*otherButton) : std::nullopt};
  // Recorded before it is answered, so the record holds the alert even when the responder throws.
  alerts_.push_back(alert);
  return alertResponder_ ? alertResponder_(alert) : askOnTerminal(alert);
}

void LocalDesktop::beep() {
  ++beeps_;
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

void LocalDesktop::log(std::u16string_view message) {
  logLines_.emplace_back(message);
  std::string line = utf8FromUtf16(message);
  if (options_.systemLog) {
    openlog("quillora", LOG_PID, LOG_USER);
    syslog(LOG_NOTICE, "%s", line.c_str());
  }
  if (isatty(STDERR_FILENO)) std::fprintf(stderr, "quillora: %s\n", line.c_str());
}

std::map<std::string, std::u16string> LocalDesktop::activeApplication() {
  return {{"NSApplicationName", options_.activeApplicationName}};
}

bool LocalDesktop::openFile(const std::string& path) {
  // The path is one argument of the opener; no shell ever sees it.
  const char* argv[] = {options_.fileOpener.c_str(), path.c_str(), nullptr};
  pid_t pid;
  // posix_spawnp searches PATH for the opener and returns an error number instead of setting
  // errno, hence the comparison with 0.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  // Blocks until the opener exits, and reaps it so that no zombie process stays behind.
  if (waitpid(pid, &status, 0) < 0) return false;
  // An opener that a signal ended, or that exited with another status such as 1, counts as a
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillora
