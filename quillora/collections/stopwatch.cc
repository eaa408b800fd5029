// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/stopwatch.h"

#include <unistd.h>

#include <string>

#include "quillora/platform/desktop/terminal.h"
#include "quillora/platform/text/format.h"

namespace quillora {

namespace {

// The time at which the watch was started, in seconds of the monotonic clock;
// 0 when it is stopped.
double _timer = 0;

// The function object is allocated on first use and never destroyed, so readings taken while other
// static objects are being destroyed can still use it. It is returned by reference because
// setTimerLog assigns through it.
std::function<void(std::u16string_view)>& timerLog() {
  static auto* log = new std::function<void(std::u16string_view)>();
  return *log;
}

double now() {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // 0 means stopped; a clock that reads exactly 0 (its epoch) is nudged past it.
  return s == 0 ? 1e-9 : s;
}

// labelled is separate from label so that an empty label still takes the labelled format, as in ":
// 0.500000s".
void logReading(std::u16string_view label, bool labelled, double seconds) {
  const std::u16string line =
      labelled ? formatString(u"%@: %fs", {label, seconds}) : formatString(u"%fs", {seconds});
  if (const auto& log = timerLog()) {
    log(line);
  } else {
    // The terminal check runs for each line, so it follows a standard error that is redirected
    // while the program runs.
    writeLogLine(line, true, isatty(STDERR_FILENO) != 0);
  }
}

double reading(std::u16string_view label, bool labelled) {
  if (_timer == 0) return 0.0;
  // Taken before logging, so the reading leaves out the cost of writing its own line.
  const double elapsed = now() - _timer;
  logReading(label, labelled, elapsed);
  return elapsed;
}

}  // namespace

void startTimer() { _timer = now(); }

void stopTimer() { _timer = 0; }

double measureTimer() { return reading({}, false); }

double measureTimer(std::u16string_view label) { return reading(label, true); }

double measureAndRestartTimer(std::u16string_view label) {
  const double elapsed = reading(label, true);
  // The clock is read again here rather than reusing the moment of the reading, so the time spent
  // logging belongs to neither interval.
  _timer = now();
  return elapsed;
}

double measureAndStopTimer(std::u16string_view label) {
  const double elapsed = reading(label, true);
  _timer = 0;
  return elapsed;
}

double ellapsedTime(TimePoint date) {
  return std::chrono::duration<double>(std::chrono::system_clock::now() - date).count();
}

double measureTimer(TimePoint date) {
  const double elapsed = ellapsedTime(date);
  // The readings of a date leave _timer alone and log even when the watch is stopped.
  logReading({}, false, elapsed);
  return elapsed;
}

double measureTimer(TimePoint date, std::u16string_view label) {
  const double elapsed = ellapsedTime(date);
  logReading(label, true, elapsed);
  return elapsed;
}

void setTimerLog(std::function<void(std::u16string_view line)> log) { timerLog() = std::move(log); }

}  // namespace quillora
