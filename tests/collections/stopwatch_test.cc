// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/stopwatch.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Collects the readings instead of the system log; the watch starts stopped.
class StopwatchTest : public ::testing::Test {
 protected:
  // The watch is reached through free functions and outlives each fixture, so a test that left it
  // running would affect the next one unless it is stopped first.
  void SetUp() override {
    stopTimer();
    // The callback captures this fixture, so it must not stay installed after the fixture is
    // destroyed; TearDown replaces it.
    setTimerLog([this](std::u16string_view line) { lines.push_back(utf8FromUtf16(line)); });
  }
  void TearDown() override {
    stopTimer();
    setTimerLog({});
  }
  std::vector<std::string> lines;
};

TEST_F(StopwatchTest, AStoppedWatchReadsZeroAndLogsNothing) {
  EXPECT_EQ(measureTimer(), 0.0);
  EXPECT_EQ(measureTimer(u"label"), 0.0);
  // Repeats the check on a watch that has run: stopping must leave no elapsed time behind to be
  // read.
  startTimer();
  stopTimer();
  EXPECT_EQ(measureTimer(), 0.0);
  EXPECT_EQ(measureAndStopTimer(u"x"), 0.0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(StopwatchTest, RestartOnAStoppedWatchStartsIt) {
  EXPECT_EQ(measureAndRestartTimer(u"first"), 0.0);
  EXPECT_TRUE(lines.empty());
  // The sleep lasts at least 2 ms, which gives a firm lower bound; a busy machine can stretch it,
  // so no upper bound is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double elapsed = measureTimer();
  EXPECT_GE(elapsed, 0.002);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d+\.\d{6}s)"))) << lines[0];
}

TEST_F(StopwatchTest, ReadingsCarryTheLabel) {
  startTimer();
  const double first = measureAndRestartTimer(u"parse");
  EXPECT_GE(first, 0.0);
  measureAndStopTimer(u"write");
  // The watch was stopped by the "write" reading, so this one returns zero and adds no line,
  // leaving exactly two.
  EXPECT_EQ(measureTimer(u"after"), 0.0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(parse: \d+\.\d{6}s)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(write: \d+\.\d{6}s)"))) << lines[1];
}

TEST_F(StopwatchTest, ReadingsOfADate) {
  const TimePoint twoSecondsAgo = std::chrono::system_clock::now() - std::chrono::seconds(2);
  EXPECT_GE(ellapsedTime(twoSecondsAgo), 2.0);
  EXPECT_LT(ellapsedTime(std::chrono::system_clock::now() + std::chrono::hours(1)), 0.0);
  EXPECT_TRUE(lines.empty());  // ellapsedTime only reads

  // These overloads measure from the given date, so they return a value and log it although the
  // watch is stopped.
  EXPECT_GE(measureTimer(twoSecondsAgo), 2.0);
  EXPECT_GE(measureTimer(twoSecondsAgo, u"request"), 2.0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d+\.\d{6}s)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(request: \d+\.\d{6}s)"))) << lines[1];
}

}  // namespace
}  // namespace quillora
