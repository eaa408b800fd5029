// SPDX-License-Identifier: Apache-2.0
// The provider on the bus, called with raw messages: what a careless or
// hostile caller can send, and that the provider answers and goes on serving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>

#include "quillora/backends/bus/bus_desktop.h"
#include "quillora/backends/bus/bus_protocol.h"
#include "quillora/platform/desktop/run_loop.h"
#include "tests/support/desktop_session.h"

namespace quillora {
namespace {

using testing::DesktopSession;

// Sends raw sd-bus messages to a running provider and checks what comes back. `request` builds a
// closure that appends the arguments, `call` sends them to a named method and decodes the reply
// into an Answer, and the tests compare that with literal values or a bus error name. The session
// has to be up before the client connection is opened, and the helpers share that one connection
// throughout a test. The oversized-result test sends its calls asynchronously instead, and the run
// loop test at the end builds its own session and an in-process desktop.
struct Answer {
  std::string errorName, errorMessage;
  // The reply's leading boolean. It also stays false when the call itself failed, so look at
  // errorName first to tell a refused call from a handler that wrote nothing.
  bool written = false;
  std::vector<std::string> types;
  std::map<std::string, std::string> contents;
  // The handler's own message, carried inside a successful reply. A bus-level refusal goes into
  // errorName and errorMessage instead.
  std::string error;
};

class BusProvider : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon"})) GTEST_SKIP() << *m << " is not installed";
    session_ = std::make_unique<DesktopSession>();
    ASSERT_EQ(session_->problem(), "");
    auto install = session_->quillora({"install-desktop"});
    ASSERT_EQ(install.status, 0) << install.err;
    ASSERT_GE(sd_bus_open_user(&bus_), 0);
  }
  // This runs after a skip or a failed assertion in SetUp too, when bus_ may still be null;
  // sd_bus_flush_close_unref accepts null. It comes before the members are destroyed, so the
  // connection closes while session_ still exists.
  void TearDown() override { sd_bus_flush_close_unref(bus_); }

  // Calls `method` with arguments that `fill` appends.
  Answer call(const char* method, const std::function<void(sd_bus_message*)>& fill) {
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Answer a;
    EXPECT_GE(sd_bus_message_new_method_call(bus_, &m, "org.quillora.Quillora", "/org/quillora/Quillora",
                                             "org.quillora.Services", method),
              0);
    fill(m);
    // The timeout is in microseconds, so 20 seconds. A negative result covers error replies as
    // well as a timeout or a lost connection.
    if (sd_bus_call(bus_, m, 20'000'000, &error, &reply) < 0) {
      a.errorName = error.name ? error.name : "";
      a.errorMessage = error.message ? error.message : "";
    } else {
      int written = 0;
      const char* text = nullptr;
      // A message is read strictly in wire order: boolean, contents, error text. The boolean needs
      // an int, because sd-bus stores four bytes for 'b'.
      sd_bus_message_read_basic(reply, 'b', &written);
      a.written = written;
      Pasteboard pb("answer");
      EXPECT_EQ(bus::readContents(reply, pb), std::nullopt);
      a.types = pb.types();
      // A type that was declared but has no data shows up in types and not in contents.
      for (const std::string& t : pb.types())
        if (auto d = pb.dataForType(t)) a.contents[t] = *d;
      sd_bus_message_read_basic(reply, 's', &text);
      // The string points into the reply, so it is copied before the reply is released below.
      a.error = text ? text : "";
    }
    // Both branches end here. After a failed call `reply` is still null, which the unref accepts.
    sd_bus_error_free(&error);
    sd_bus_message_unref(m);
    sd_bus_message_unref(reply);
    return a;
  }

  // A request: user data, pasteboard name, declared types, then data entries.
  static std::function<void(sd_bus_message*)> request(std::vector<std::string> types,
                                                      std::vector<std::pair<std::string, std::string>> data,
                                                      std::string name = "test pasteboard") {
    // The closure copies its arguments because it outlives this function: `call` runs it later,
    // and the table of bad requests stores several.
    return [=](sd_bus_message* m) {
      sd_bus_message_append(m, "ss", "", name.c_str());
      sd_bus_message_open_container(m, 'a', "s");
      for (const std::string& t : types) sd_bus_message_append_basic(m, 's', t.c_str());
      sd_bus_message_close_container(m);
      sd_bus_message_open_container(m, 'a', "{say}");
      // Entries go out just as listed, with no check against `types` and none for repeats. A
      // vector of pairs, unlike a map, can therefore send the same type twice.
      for (const auto& [type, bytes] : data) {
        sd_bus_message_open_container(m, 'e', "say");
        sd_bus_message_append_basic(m, 's', type.c_str());
        sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size());
        sd_bus_message_close_container(m);
      }
      sd_bus_message_close_container(m);
    };
  }

  std::unique_ptr<DesktopSession> session_;
  sd_bus* bus_ = nullptr;
};

const std::string kString(NSStringPboardType);

// Success and failure of a handler both arrive in an ordinary reply, with errorName empty. What
// differs is the boolean and the error text.
TEST_F(BusProvider, AnswersThePasteboardAsTheHandlerLeftIt) {
  Answer a = call("doUpperService", request({kString}, {{kString, "hello"}}));
  ASSERT_EQ(a.errorName, "") << a.errorMessage;
  EXPECT_TRUE(a.written);
  EXPECT_EQ(a.types, std::vector<std::string>{kString});
  EXPECT_EQ(a.contents[kString], "HELLO");
  EXPECT_EQ(a.error, "");

  // Failure: the handler's message, and nothing written.
  a = call("doUpperService", request({}, {}));
  ASSERT_EQ(a.errorName, "") << a.errorMessage;
  EXPECT_FALSE(a.written);
  EXPECT_EQ(a.error, "Error: Couldn't upper case string.");
}

// The second catalogue's handlers are methods of the same object.
TEST_F(BusProvider, ServesTheSecondCatalogue) {
  // A lone line feed between two letters becomes one space, as in reformattedMailing: 't' does not
  // keep the line before it, 'e' does not keep the line after it, and 'e' is not white.
  Answer a = call("doUnwrapMailService", request({kString}, {{kString, "one\ntwo"}}));
  ASSERT_EQ(a.errorName, "") << a.errorMessage;
  EXPECT_TRUE(a.written);
  EXPECT_EQ(a.contents[kString], "one two");

  a = call("doUnwrapMailService", request({}, {}));
  ASSERT_EQ(a.errorName, "") << a.errorMessage;
  EXPECT_FALSE(a.written);
  EXPECT_EQ(a.error, "Error: Couldn't unwrap string.");
}

TEST_F(BusProvider, BadRequestsGetErrorsAndTheProviderGoesOn) {
  // A good call first, so that a provider is running and its pid can be noted for the comparison
  // at the end.
  ASSERT_EQ(call("doUpperService", request({kString}, {{kString, "start"}})).errorName, "");
  std::optional<pid_t> pid = session_->providerPid();
  ASSERT_TRUE(pid);

  // One more than the 32 allowed, and with distinct names, so that the count is refused and not a
  // repeated type.
  std::vector<std::string> manyTypes;
  for (int i = 0; i < 33; ++i) manyTypes.push_back("type " + std::to_string(i));
  struct Case {
    const char* name;
    const char* method;
    std::function<void(sd_bus_message*)> fill;
    const char* errorName;
  };
  // The size rows sit close to their limits: 33 types, and 32 MiB plus one byte of data. Limits on
  // quantity give LIMITS_EXCEEDED, while malformed or contradictory arguments give INVALID_ARGS.
  const Case cases[] = {
      {"data for an undeclared type", "doUpperService", request({kString}, {{"other", "x"}}),
       SD_BUS_ERROR_INVALID_ARGS},
      {"a type twice", "doUpperService", request({kString, kString}, {}), SD_BUS_ERROR_INVALID_ARGS},
      {"data twice", "doUpperService", request({kString}, {{kString, "a"}, {kString, "b"}}),
       SD_BUS_ERROR_INVALID_ARGS},
      {"more than 32 types", "doUpperService", request(manyTypes, {}), SD_BUS_ERROR_LIMITS_EXCEEDED},
      {"over 32 MiB", "doUpperService", request({kString}, {{kString, std::string((32u << 20) + 1, 'a')}}),
       SD_BUS_ERROR_LIMITS_EXCEEDED},
      {"a type name of 300 bytes", "doUpperService", request({std::string(300, 't')}, {}),
       SD_BUS_ERROR_INVALID_ARGS},
      // A malformed argument, as a type name over the bound is: no resource ran out.
      {"a pasteboard name of 256 bytes", "doUpperService", request({kString}, {}, std::string(256, 'p')),
       SD_BUS_ERROR_INVALID_ARGS},
      {"wrong signature", "doUpperService", [](sd_bus_message* m) { sd_bus_message_append(m, "s", "only"); },
       SD_BUS_ERROR_INVALID_ARGS},
      {"no such handler", "doFrobnicateService", request({}, {}), SD_BUS_ERROR_UNKNOWN_METHOD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer a = call(c.method, c.fill);
    EXPECT_EQ(a.errorName, c.errorName) << a.errorMessage;
  }

  // Bytes that are not UTF-8 in the plain type: nothing readable, the
  // handler's own failure.
  Answer a = call("doUpperService", request({kString}, {{kString, "bad \xC3\x28 bytes"}}));
  // 0xC3 opens a two-byte sequence and 0x28 cannot continue it. The request itself is well formed,
  // so there is no bus error and the handler reports the failure.
  EXPECT_EQ(a.errorName, "");
  EXPECT_EQ(a.error, "Error: Couldn't upper case string.");

  a = call("doUpperService", request({kString}, {{kString, "still here"}}));
  EXPECT_EQ(a.contents[kString], "STILL HERE");
  // A provider that had died and been started anew could also answer STILL HERE; the unchanged pid
  // rules that out.
  EXPECT_EQ(session_->providerPid(), pid);
}

// The wire form is refused before a byte of the data goes into the message.
TEST_F(BusProvider, ContentsOverTheArrayLimitAreRefused) {
  sd_bus_message* m = nullptr;
  ASSERT_GE(sd_bus_message_new_method_call(bus_, &m, "org.quillora.Quillora", "/org/quillora/Quillora",
                                           "org.quillora.Services", "doUpperService"),
            0);
  Pasteboard pb("big");
  pb.declareTypes({kString, "other"});
  pb.setData(std::string(bus::kMaxArrayBytes / 2, 'a'), kString);
  pb.setData(std::string(bus::kMaxArrayBytes / 2, 'b'), "other");
  // The two payloads alone take up the limit, and an array's length on the wire also counts the
  // type names, length fields and padding.
  EXPECT_EQ(bus::appendContents(m, pb), -E2BIG);
  sd_bus_message_unref(m);
  ASSERT_GE(sd_bus_message_new_method_call(bus_, &m, "org.quillora.Quillora", "/org/quillora/Quillora",
                                           "org.quillora.Services", "doUpperService"),
            0);
  // Taking 64 bytes off the second payload leaves room for the names, lengths and padding, so the
  // same two types now fit.
  pb.setData(std::string(bus::kMaxArrayBytes / 2 - 64, 'b'), "other");
  EXPECT_GE(bus::appendContents(m, pb), 0);
  sd_bus_message_unref(m);
}

// A result too large for a bus message (32 MiB of line feeds, 64 MiB as
// CR LF) once made the bus drop the provider, and with it every request
// queued behind: it is refused, and the others are all answered.
TEST_F(BusProvider, OversizedResultIsRefusedAndTheQueueStillAnswered) {
#if defined(__SANITIZE_ADDRESS__)
  // A 32 MiB selection through the sanitized provider takes most of a minute;
  // the release build runs this, and ContentsOverTheArrayLimitAreRefused
  // checks the limit itself here too.
  GTEST_SKIP() << "too slow under the sanitizers";
#endif
  ASSERT_EQ(call("doUpperService", request({kString}, {{kString, "start"}})).errorName, "");
  struct Pending {
    std::string errorName, text;
    bool answered = false;
  };
  // One oversized request at index 0 and 50 small ones behind it. The callbacks get pointers to
  // these elements, so the vector must not be resized once calls are out.
  std::vector<Pending> pending(51);
  auto onReply = [](sd_bus_message* reply, void* data, sd_bus_error*) -> int {
    auto* p = static_cast<Pending*>(data);
    // Set for error replies too, so that the wait below ends on either kind of answer.
    p->answered = true;
    if (const sd_bus_error* e = sd_bus_message_get_error(reply)) {
      p->errorName = e->name ? e->name : "";
    } else {
      int written = 0;
      sd_bus_message_read_basic(reply, 'b', &written);
      Pasteboard pb("answer");
      // readContents returns an empty optional on success, hence the negation.
      if (!bus::readContents(reply, pb, std::size_t{1} << 30))
        if (auto d = pb.dataForType(kString)) p->text = *d;
    }
    return 0;
  };
  std::vector<sd_bus_slot*> slots;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    sd_bus_message* m = nullptr;
    const bool big = i == 0;
    ASSERT_GE(sd_bus_message_new_method_call(bus_, &m, "org.quillora.Quillora", "/org/quillora/Quillora",
                                             "org.quillora.Services",
                                             big ? "doWindowsLineEndingsService" : "doUpperService"),
              0);
    // The number in each text ties a reply to its request: entry 7 sends "queued 7" and must get
    // "QUEUED 7" back.
    request({kString}, {{kString, big ? std::string(32u << 20, '\n') : "queued " + std::to_string(i)}})(m);
    sd_bus_slot* slot = nullptr;
    // Nothing is awaited between the sends, so the small requests pile up behind the big one. The
    // slot keeps the call pending; releasing it early would cancel the callback.
    ASSERT_GE(sd_bus_call_async(bus_, &slot, m, onReply, &pending[i], 60'000'000), 0);
    slots.push_back(slot);
    sd_bus_message_unref(m);
  }
  // With a deadline, a provider that stops answering leads to failed expectations and not to a
  // hang.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto allAnswered = [&] {
    return std::all_of(pending.begin(), pending.end(), [](const Pending& p) { return p.answered; });
  };
  while (!allAnswered() && std::chrono::steady_clock::now() < end) {
    // sd_bus_process returns 0 when it has nothing left to do, and waiting makes sense only then.
    // The wait is capped at 100 ms so that the deadline is looked at again.
    if (sd_bus_process(bus_, nullptr) == 0) sd_bus_wait(bus_, 100'000);
  }
  // Dropping the slots cancels calls still unanswered, so no callback can write to `pending` after
  // it is gone.
  for (sd_bus_slot* slot : slots) sd_bus_slot_unref(slot);
  EXPECT_EQ(pending[0].errorName, SD_BUS_ERROR_LIMITS_EXCEEDED);
  for (std::size_t i = 1; i < pending.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pending[i].errorName, "");
    EXPECT_EQ(pending[i].text, "QUEUED " + std::to_string(i));
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Deferred calls on the bus desktop's real clock: run inside runUntilDate
// when due, never early, and the wait for the bus wakes up for them.
TEST(BusRunLoop, RunsDeferredCallsWhenDue) {
  if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon"})) GTEST_SKIP() << *m << " is not installed";
  // Declared before the desktop, so it is up when the desktop is constructed and is destroyed
  // after it.
  DesktopSession session;
  ASSERT_EQ(session.problem(), "");
  bus::BusDesktop desktop(Bundle(Bundle::defaultRoot()));
  RunLoop& loop = RunLoop::current();
  std::vector<TimePoint> ran;
  const TimePoint start = desktop.now();
  loop.performAfterDelay([&] { ran.push_back(desktop.now()); }, std::chrono::milliseconds(200));
  // Far beyond the 600 ms run, so this one must still be waiting when the loop returns.
  loop.performAfterDelay([&] { ran.push_back(desktop.now()); }, std::chrono::seconds(30));
  desktop.runUntilDate(start + std::chrono::milliseconds(600));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_GE(ran[0] - start, std::chrono::milliseconds(200));
  EXPECT_LT(ran[0] - start, std::chrono::milliseconds(600));
  // The loop has to use up its whole time; returning once the 200 ms call had run would fail here.
  EXPECT_GE(desktop.now() - start, std::chrono::milliseconds(600));
  // The one left is the 30-second call. Its closure refers to `ran` and `desktop`, and it is
  // flushed while both still exist.
  EXPECT_EQ(flushDeferredCalls(), 1u);
}

}  // namespace
}  // namespace quillora
