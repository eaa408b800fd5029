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

#include "quillora/platform/base/export.h"

namespace quillora {

// A moment of the system clock.
using TimePoint = std::chrono::system_clock::time_point;

// Starts (or restarts) the watch.
QUILLORA_API void startTimer();
// Stops the watch; later readings answer 0.0 until it is started again.
QUILLORA_API void stopTimer();

// When the watch runs: the seconds since it was started, logged with "%fs"
// (or "%@: %fs" with the label). When it is stopped: 0.0, nothing logged.
QUILLORA_API double measureTimer();
QUILLORA_API double measureTimer(std::u16string_view label);
// measureTimer(label), then the watch restarts in every case (a stopped watch
// starts).
QUILLORA_API double measureAndRestartTimer(std::u16string_view label);
// measureTimer(label), then the watch stops in every case.
QUILLORA_API double measureAndStopTimer(std::u16string_view label);

// The seconds from `date` until now (negative for a date in the future).
[[nodiscard]] QUILLORA_API double ellapsedTime(TimePoint date);
// ellapsedTime(date), also logged with "%fs" or "%@: %fs".
QUILLORA_API double measureTimer(TimePoint date);
QUILLORA_API double measureTimer(TimePoint date, std::u16string_view label);

// Where the readings go: `log` receives each line instead of the system log;
// an empty function restores the system log. For programs that keep their
// own log, and for tests.
QUILLORA_API void setTimerLog(std::function<void(std::u16string_view line)> log);

}  // namespace quillora
