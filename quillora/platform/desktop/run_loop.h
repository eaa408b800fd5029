// SPDX-License-Identifier: Apache-2.0
// Deferred calls on the run loop of the calling thread: the delayed call, and
// the withdraw-and-schedule call that replaces a pending call of the same
// operation on the same object.
//
//   RunLoop& loop = RunLoop::current();
//   loop.withdrawAndPerformAfterDelay(&table, "setFileComments", [&] { setFileComments(table); },
//                                     std::chrono::milliseconds(200));
//   ...
//   desktop.runUntilDate(deadline);   // runs the calls that fall due before it
//   flushDeferredCalls();             // before the process ends: runs what is left, now
//
// A call runs from the run loop of the thread that scheduled it, when a
// desktop runs that loop (Desktop::runUntilDate) and the call is due: in
// order of due time, calls due at the same moment in the order they were
// scheduled. Calls scheduled by a running call join the queue. Nothing runs
// on another thread, and nothing here is locked: a loop belongs to its thread.
//
// Due times are read from the loop's clock: the system clock, or the one a
// desktop installs (LocalDesktop's simulated clock, under which a 0.2-second
// delay passes without waiting).
//
// A process that ends while calls are pending loses them, unless it calls
// flushDeferredCalls first: the command line and the service host do, and
// library users who schedule calls should too. Calls left at the end of the
// thread are destroyed without running.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quillora/platform/base/export.h"

namespace quillora {

using TimePoint = std::chrono::system_clock::time_point;

// A thread's queue of delayed calls, run in the order they fall due, with a clock tests can replace.
class QUILLORA_API RunLoop {
 public:
  // A scheduled call, the loop's clock, and a delay in seconds.
  using Call = std::function<void()>;
  using Clock = std::function<TimePoint()>;
  using Delay = std::chrono::duration<double>;

  RunLoop() = default;
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The calling thread's loop, made on first use.
  [[nodiscard]] static RunLoop& current();

  // The loop's clock.
  [[nodiscard]] TimePoint now() const { return clock_ ? clock_() : std::chrono::system_clock::now(); }

  // Puts `clock` in place until the scope ends, then the clock that was there
  // before. Scopes must end in the reverse order of their making.
  class ClockScope {
   public:
    // Puts `clock` in place on `loop`; a moved-from scope restores nothing.
    ClockScope(RunLoop& loop, Clock clock) : loop_(&loop), previous_(std::exchange(loop.clock_, std::move(clock))) {}
    ~ClockScope() {
      if (loop_) loop_->clock_ = std::move(previous_);
    }
    ClockScope(ClockScope&& other) noexcept
        : loop_(std::exchange(other.loop_, nullptr)), previous_(std::move(other.previous_)) {}
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
    ClockScope& operator=(ClockScope&&) = delete;

   private:
    RunLoop* loop_;
    Clock previous_;
  };

  // Runs `call` once `delay` has passed (a negative delay counts as none).
  void performAfterDelay(Call call, Delay delay);
  // The same, filed under an operation on an object, so that a later
  // withdrawal of that operation finds it. `object` is only compared.
  void performAfterDelay(const void* object, std::string operation, Call call, Delay delay);
  // Withdraws every pending call of `operation` on `object`, then schedules
  // `call` under them.
  void withdrawAndPerformAfterDelay(const void* object, std::string operation, Call call, Delay delay);
  // Withdraws every pending call of `operation` on `object`; answers how many.
  std::size_t cancelPreviousPerformRequests(const void* object, std::string_view operation);

  // Whether calls are pending, and how many.
  [[nodiscard]] bool hasPendingCalls() const { return !pending_.empty(); }
  [[nodiscard]] std::size_t pendingCallCount() const { return pending_.size(); }
  // When the first pending call falls due; none when nothing is pending.
  [[nodiscard]] std::optional<TimePoint> nextDueTime() const;

  // Runs every call due at or before `deadline`, including the ones that the
  // calls schedule, in due order. Before each call, `advance` (when given)
  // receives the call's due time: a simulated clock moves to it there, so that
  // what the call schedules is timed from its own moment. A call is taken out
  // of the queue before it runs; an exception from it leaves the loop and the
  // rest of the queue as they are. Answers how many calls ran.
  std::size_t runDueCalls(TimePoint deadline, const std::function<void(TimePoint)>& advance = {});
  // Runs every pending call now, whatever its due time, and the calls those
  // schedule, until none is left. The clock is not moved. Answers how many
  // ran. A call that always schedules itself again keeps this from ending,
  // as it would keep the loop busy.
  std::size_t flush();

 private:
  struct Entry {
    const void* object;
    std::string operation;
    Call call;
  };
  void schedule(Entry entry, Delay delay);
  bool runFirst();

  Clock clock_;
  std::uint64_t sequence_ = 0;
  std::map<std::pair<TimePoint, std::uint64_t>, Entry> pending_;
};

// RunLoop::current().flush(): call before the process ends, so that deferred
// work that was answered as done is done.
QUILLORA_API std::size_t flushDeferredCalls();

}  // namespace quillora
