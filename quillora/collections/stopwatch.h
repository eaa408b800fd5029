// SPDX-License-Identifier: Apache-2.0
// A process-wide stopwatch that logs elapsed seconds, and elapsed-time
// readings of a point in time.
//
//   startTimer();
//   ... work ...
//   measureAndRestartTimer(u"parse");   // logs "parse: 0.012345s", answers 0.012345
//   ... more work ...
//   measureAndStopTimer(u"write");      // logs "write: 0.004321s"
//
//   TimePoint began = std::chrono::system_clock::now();
//   measureTimer(began, u"request");    // logs "request: 1.250000s"
//
// Readings go to the system log as the service host's lines go (syslog, and
// standard error when it is a terminal), one line each, with "%fs" or
// "%@: %fs". The watch keeps one value for the whole process, without a lock:
// single-threaded use only. It runs on the monotonic clock, so a change of the
// wall clock while it runs does not change a reading; the readings of a
// TimePoint run on the wall clock the point was taken from.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace quillora {

using TimePoint = std::chrono::system_clock::time_point;

// Starts (or restarts) the watch.
void startTimer();
// Stops the watch; later readings answer 0.0 until it is started again.
void stopTimer();

// When the watch runs: the seconds since it was started, logged with "%fs"
// (or "%@: %fs" with the label). When it is stopped: 0.0, nothing logged.
double measureTimer();
double measureTimer(std::u16string_view label);
// measureTimer(label), then the watch restarts in every case (a stopped watch
// starts).
double measureAndRestartTimer(std::u16string_view label);
// measureTimer(label), then the watch stops in every case.
double measureAndStopTimer(std::u16string_view label);

// The seconds from `date` until now (negative for a date in the future).
[[nodiscard]] double ellapsedTime(TimePoint date);
// ellapsedTime(date), also logged with "%fs" or "%@: %fs".
double measureTimer(TimePoint date);
double measureTimer(TimePoint date, std::u16string_view label);

// Where the readings go: `log` receives each line instead of the system log;
// an empty function restores the system log. For programs that keep their
// own log, and for tests.
void setTimerLog(std::function<void(std::u16string_view line)> log);

}  // namespace quillora
