// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/desktop/run_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "quillora/backends/local/local_desktop.h"

namespace quillora {
namespace {

using std::chrono::milliseconds;

// Drives the deferred calls of the current RunLoop through a LocalDesktop whose clock the tests
// move on with runUntilDate, so a delay of an hour costs no waiting. Calls made by note() write
// their name and the time since start into ran, which each fixture test compares with the order
// and times it expects. The last test does without the fixture, because it looks at the loop after
// its desktop is gone.
LocalDesktop::Options quiet() {
  LocalDesktop::Options o;
  o.systemLog = false;
  return o;
}

// A LocalDesktop whose deferred calls note what ran and when.
struct RunLoopTest : ::testing::Test {
  // Must stay declared before start: members are initialized in declaration order, and start reads
  // this desktop's clock.
  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quiet()};
  RunLoop& loop = RunLoop::current();
  TimePoint start = desktop.now();
  std::vector<std::pair<std::string, milliseconds>> ran;

  // The clock is read when the call runs, not when it is made. The call keeps a pointer to the
  // fixture, so it must not outlive it.
  RunLoop::Call note(std::string what) {
    return [this, what] {
      ran.emplace_back(what, std::chrono::duration_cast<milliseconds>(desktop.now() - start));
    };
  }
  // The fixture only refers to the loop. A call left in it would keep pointing at this fixture and
  // could run during a later test.
  void TearDown() override { EXPECT_FALSE(loop.hasPendingCalls()); }
};

using Ran = std::vector<std::pair<std::string, milliseconds>>;

TEST_F(RunLoopTest, CallsRunWhenDueInOrderOnTheSimulatedClock) {
  loop.performAfterDelay(note("late"), milliseconds(300));
  loop.performAfterDelay(note("first"), milliseconds(100));
  loop.performAfterDelay(note("second"), milliseconds(100));
  // A negative delay means due already: queued last, it still runs first and is noted at 0 ms, not
  // -5.
  loop.performAfterDelay(note("at once"), milliseconds(-5));
  desktop.runUntilDate(start + milliseconds(50));
  EXPECT_EQ(ran, (Ran{{"at once", milliseconds(0)}}));
  desktop.runUntilDate(start + milliseconds(200));
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1], (std::pair{std::string("first"), milliseconds(100)}));
  EXPECT_EQ(ran[2], (std::pair{std::string("second"), milliseconds(100)}));
  // The clock goes to the date asked for, not to the last call that ran, which was at 100 ms.
  EXPECT_EQ(desktop.now() - start, milliseconds(200));
  desktop.runUntilDate(start + milliseconds(1000));
  EXPECT_EQ(ran.back(), (std::pair{std::string("late"), milliseconds(300)}));
}

TEST_F(RunLoopTest, WithdrawAndScheduleKeepsOnlyTheLastCallOfAnOperationOnAnObject) {
  int table = 0, otherTable = 0;
  // Each pass withdraws the call of the pass before, which still had 190 of its 200 ms to go, so
  // none of the first 29 runs.
  for (int i = 0; i < 30; ++i) {
    desktop.runUntilDate(desktop.now() + milliseconds(10));
    loop.withdrawAndPerformAfterDelay(&table, "setFileComments", note("comments " + std::to_string(i)),
                                      milliseconds(200));
  }
  // Other objects and other operations are left alone, and so is an untagged call.
  loop.withdrawAndPerformAfterDelay(&otherTable, "setFileComments", note("other table"), milliseconds(200));
  loop.withdrawAndPerformAfterDelay(&table, "setFinderLabels", note("labels"), milliseconds(200));
  loop.performAfterDelay(note("untagged"), milliseconds(200));
  // A plain delayed call filed under the operation is withdrawn like the others.
  loop.performAfterDelay(&table, "setContainerComments", note("withdrawn"), milliseconds(100));
  EXPECT_EQ(loop.cancelPreviousPerformRequests(&table, "setContainerComments"), 1u);

  desktop.runUntilDate(desktop.now() + milliseconds(1000));
  // The 30th call came at 300 ms; it ran 0.2 seconds after.
  EXPECT_EQ(ran, (Ran{{"comments 29", milliseconds(500)},
                      {"other table", milliseconds(500)},
                      {"labels", milliseconds(500)},
                      {"untagged", milliseconds(500)}}));
}

TEST_F(RunLoopTest, BatchesThatRescheduleThemselvesRunWithinOneSliceAtTheirOwnTimes) {
  std::vector<int> items(30);
  // It captures itself and items by reference, so both must live until the last batch has run. 30
  // items give min(30, 25) = 25, then the 5 left; the list is then empty and nothing more is
  // queued.
  std::function<void()> batch = [&] {
    const std::size_t n = std::min<std::size_t>(items.size(), 25);
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
    note("batch of " + std::to_string(n))();
    if (!items.empty()) loop.performAfterDelay(&items, "batch", batch, milliseconds(200));
  };
  loop.withdrawAndPerformAfterDelay(&items, "batch", batch, milliseconds(200));
  desktop.runUntilDate(start + milliseconds(1000));
  EXPECT_EQ(ran, (Ran{{"batch of 25", milliseconds(200)}, {"batch of 5", milliseconds(400)}}));
}

TEST_F(RunLoopTest, FlushRunsEverythingNowAndWhatItSchedules) {
  loop.performAfterDelay(note("in an hour"), std::chrono::hours(1));
  loop.performAfterDelay([&] { loop.performAfterDelay(note("scheduled by a call"), milliseconds(200)); },
                         milliseconds(200));
  // The third is the call queued during the flush. Due at 400 ms, it still goes ahead of the one
  // due in an hour.
  EXPECT_EQ(flushDeferredCalls(), 3u);
  // Everything at the moment of the flush: the clock did not move.
  EXPECT_EQ(ran, (Ran{{"scheduled by a call", milliseconds(0)}, {"in an hour", milliseconds(0)}}));
  EXPECT_EQ(flushDeferredCalls(), 0u);
}

TEST_F(RunLoopTest, AFailingCallLeavesTheRestQueued) {
  loop.performAfterDelay([] { throw std::runtime_error("batch failed"); }, milliseconds(100));
  loop.performAfterDelay(note("after"), milliseconds(200));
  EXPECT_THROW(desktop.runUntilDate(start + milliseconds(500)), std::runtime_error);
  EXPECT_TRUE(ran.empty());
  // Only "after" is left: the call that threw is already out of the queue, or the next run would
  // throw again.
  EXPECT_EQ(loop.pendingCallCount(), 1u);
  desktop.runUntilDate(start + milliseconds(500));
  EXPECT_EQ(ran, (Ran{{"after", milliseconds(200)}}));
}

TEST(RunLoop, TheDesktopsClockIsTheLoopsOnlyWhileTheDesktopLives) {
  RunLoop& loop = RunLoop::current();
  {
    LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quiet()};
    desktop.runUntilDate(desktop.now() + std::chrono::hours(24));
    EXPECT_EQ(loop.now(), desktop.now());
  }
  // The desktop had moved a day ahead, so this fails if its clock stays in use.
  EXPECT_LT(std::chrono::abs(loop.now() - std::chrono::system_clock::now()), std::chrono::seconds(5));
}

}  // namespace
}  // namespace quillora
