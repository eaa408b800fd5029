// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/desktop/run_loop.h"

namespace quillora {

RunLoop& RunLoop::current() {
  thread_local RunLoop loop;
  return loop;
}

void RunLoop::schedule(Entry entry, Delay delay) {
  if (!entry.call) return;
  if (delay < Delay::zero()) delay = Delay::zero();
  const TimePoint due = now() + std::chrono::duration_cast<TimePoint::duration>(delay);
  pending_.emplace(std::pair{due, sequence_++}, std::move(entry));
}

void RunLoop::performAfterDelay(Call call, Delay delay) { schedule({nullptr, {}, std::move(call)}, delay); }

void RunLoop::performAfterDelay(const void* object, std::string operation, Call call, Delay delay) {
  schedule({object, std::move(operation), std::move(call)}, delay);
}

void RunLoop::withdrawAndPerformAfterDelay(const void* object, std::string operation, Call call, Delay delay) {
  cancelPreviousPerformRequests(object, operation);
  schedule({object, std::move(operation), std::move(call)}, delay);
}

std::size_t RunLoop::cancelPreviousPerformRequests(const void* object, std::string_view operation) {
  return std::erase_if(pending_, [&](const auto& p) {
    return p.second.object == object && p.second.object != nullptr && p.second.operation == operation;
  });
}

std::optional<TimePoint> RunLoop::nextDueTime() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.begin()->first.first;
}

bool RunLoop::runFirst() {
  if (pending_.empty()) return false;
  // Out of the queue first: the call may schedule, withdraw or throw.
  Call call = std::move(pending_.begin()->second.call);
  pending_.erase(pending_.begin());
  call();
  return true;
}

std::size_t RunLoop::runDueCalls(TimePoint deadline, const std::function<void(TimePoint)>& advance) {
  std::size_t ran = 0;
  while (!pending_.empty() && pending_.begin()->first.first <= deadline) {
    if (advance) advance(pending_.begin()->first.first);
    runFirst();
    ++ran;
  }
  return ran;
}

std::size_t RunLoop::flush() {
  std::size_t ran = 0;
  while (runFirst()) ++ran;
  return ran;
}

std::size_t flushDeferredCalls() { return RunLoop::current().flush(); }

}  // namespace quillora
