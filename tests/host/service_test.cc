// SPDX-License-Identifier: Apache-2.0
#include "quillora/host/service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/utf.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/desktop/run_loop.h"
#include "quillora/host/provider_main.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

const std::string kRtfd(NSRTFDPboardType), kRtf(NSRTFPboardType), kString(NSStringPboardType);

// Messages stay available through logLines(), which the tests on failures read.
LocalDesktop::Options quietOptions() {
  LocalDesktop::Options o;
  o.systemLog = false;
  return o;
}

// The order of the members matters: service is built on desktop, so desktop has to be constructed
// first and destroyed last.
struct Fixture : ::testing::Test {
  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quietOptions()};
  Service service{desktop};
};

// The bold font gives the text an attribute worth keeping, so writing it offers RTF and not a
// plain string.
AttributedText styled(std::u16string_view s) {
  return AttributedText(std::u16string(s), {{std::string(NSFontAttributeName), Font{u"Helvetica", 14, true}}});
}

// The conversion is expected to succeed; the optional is dereferenced without a check.
Data rtfOf(std::u16string_view s) { return *RTFFromRange(styled(s), {0, s.size()}); }

using ReadTest = Fixture;

TEST_F(ReadTest, PrefersRichTextAndFallsBackSilently) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::optional<Data>>> contents;  // declared type, data (none: no data)
    bool attributed;
    int wantKind;  // 0 none, 1 plain, 2 styled
    std::u16string want;
  };
  // Two cases differ only in the RTFD. Listed without data, it is passed over and the RTF is read.
  // Listed with data that does not parse, it ends the search for rich text, and the plain string
  // is used although good RTF is there.
  const Case cases[] = {
      {"RTF's characters beat the plain string", {{kRtf, rtfOf(u"rich")}, {kString, Data("plain")}}, false, 1, u"rich"},
      {"styled when asked", {{kRtf, rtfOf(u"rich")}, {kString, Data("plain")}}, true, 2, u"rich"},
      {"RTFD listed without data: RTF is read", {{kRtfd, std::nullopt}, {kRtf, rtfOf(u"rich")}}, true, 2, u"rich"},
      {"bad RTFD does not try the RTF", {{kRtfd, Data("garbage")}, {kRtf, rtfOf(u"rich")}, {kString, Data("plain")}}, true, 1, u"plain"},
      {"bad RTF falls back to the string", {{kRtf, Data("not rtf")}, {kString, Data("plain")}}, true, 1, u"plain"},
      {"none of the types", {{"public.png", Data("x")}}, true, 0, u""},
      {"byte-order mark is kept", {{kString, Data("\xEF\xBB\xBFhi")}}, false, 1, u"\uFEFFhi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pasteboard pb("service");
    std::vector<std::string> types;
    for (auto& [t, d] : c.contents) types.push_back(t);
    // All types are declared in one call before any data is set, which allows a type to be listed
    // with nothing behind it.
    pb.declareTypes(types);
    for (auto& [t, d] : c.contents)
      if (d) pb.setData(*d, t);
    // A fresh Service for each case, so that hasPerformedService() cannot still be true from the
    // case before.
    Service s(desktop);
    PasteboardText got = s.getStringOfPboard(pb, c.attributed);
    // The service counts as performed even when the pasteboard had none of the types and the
    // result is empty.
    EXPECT_TRUE(s.hasPerformedService());
    // wantKind is the position of the alternative in PasteboardText, so reordering that variant
    // would change what these numbers mean.
    EXPECT_EQ(static_cast<int>(got.index()), c.wantKind);
    if (auto* p = std::get_if<std::u16string>(&got)) {
      EXPECT_EQ(*p, c.want);
    } else if (auto* a = std::get_if<AttributedText>(&got)) {
      EXPECT_EQ(a->string(), c.want);
    }
  }
}

using WriteTest = Fixture;

TEST_F(WriteTest, OffersExactlyOneType) {
  AttributedText withAttachment = styled(u"a\uFFFC");
  // The range {1, 1} is position 1, length 1: just the U+FFFC character that stands for the
  // attachment.
  withAttachment.addAttribute(NSAttachmentAttributeName,
                              Attachment{"dot.png", std::make_shared<const std::string>("\x89PNG")}, {1, 1});
  struct Case {
    const char* name;
    PasteboardText text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"styled with an attachment", withAttachment, {kRtfd}},
      {"styled", styled(u"bold"), {kRtf}},
      {"plain", std::u16string(u"plain"), {kString}},
      {"none leaves the pasteboard", std::monostate{}, {"previous"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pasteboard pb("service");
    // A type from before the write shows the difference between the cases: a real text replaces
    // it, while the empty alternative leaves it there and still counts as a performed service.
    pb.declareTypes({"previous"});
    Service s(desktop);
    s.writeString(c.text, pb);
    EXPECT_TRUE(s.hasPerformedService());
    EXPECT_EQ(pb.types(), c.want);
  }
  Pasteboard pb("service");
  service.writeString(withAttachment, pb);
  // Reads the written RTFD back, to show that the attachment itself survived and not only the type
  // name.
  auto back = initWithRTFD(*pb.dataForType(kRtfd));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->string(), u"a\uFFFC");
  EXPECT_TRUE(back->containsAttachments());
}

// Plain text written as a string or as UTF-8 bytes follows the same rule.
TEST(WriteMailRule, GeneralPasteboardFirstOnlyForMail) {
  for (bool bytes : {false, true}) {
    for (std::u16string app : {u"Mail", u"TextEdit"}) {
      SCOPED_TRACE(std::string(app.begin(), app.end()) + (bytes ? ", bytes" : ", string"));
      LocalDesktop::Options o = quietOptions();
      // The application name is part of the options, so it has to be set before the desktop is
      // built from them.
      o.activeApplicationName = app;
      LocalDesktop d(Bundle(Bundle::defaultRoot()), o);
      Service s(d);
      // Sends the same UTF-8 text down either path. The string path converts it to UTF-16 first,
      // so both must end in the same pasteboard contents.
      auto write = [&](const char* text, Pasteboard& to) {
        if (bytes) {
          s.writeUtf8String(text, to);
        } else {
          s.writeString(utf16FromUtf8(text), to);
        }
      };
      Pasteboard pb("service");
      write("x\xC3\xA9", pb);
      EXPECT_TRUE(s.hasPerformedService());
      EXPECT_EQ(pb.types(), std::vector<std::string>{kString});
      EXPECT_EQ(pb.stringForType(kString), u"x\u00E9");
      // The given pasteboard gets the text in all four combinations. The general one gets it as
      // well only while Mail is the active application.
      EXPECT_EQ(d.generalPasteboard().stringForType(kString).has_value(), app == u"Mail");
      // Writing to the general pasteboard itself never writes it twice over.
      write("y", d.generalPasteboard());
      EXPECT_EQ(d.generalPasteboard().stringForType(kString), u"y");
    }
  }
}

TEST_F(WriteTest, FailedConversionIsLoggedAndWritesNothing) {
  // RTF conversion expects a Font under this attribute and fails on the Color. writeString must
  // catch that: the old text stays, and one log line is the only trace.
  AttributedText bad(u"x", {{std::string(NSFontAttributeName), Color{}}});  // a colour where a font belongs
  Pasteboard pb("service");
  pb.declareTypes({kString});
  pb.setString(u"kept", kString);
  service.writeString(bad, pb);
  EXPECT_EQ(pb.stringForType(kString), u"kept");
  ASSERT_EQ(desktop.logLines().size(), 1u);
  const std::u16string& line = desktop.logLines()[0];
  // rfind with position 0 tests for a prefix, so the wording after the first line of the message
  // is left open.
  EXPECT_EQ(line.rfind(u"_writeString (Service):\n", 0), 0u);
}

// Taking hands the plain text over only where the pasteboard lends it and
// holds it as text; everywhere else it reads like getStringOfPboard and the
// pasteboard keeps what it had.
TEST_F(ReadTest, TakingMovesOnlyALentPlainText) {
  struct Case {
    const char* name;
    bool lends, styled, asData;
    bool moved;
  } cases[] = {
      {"lent plain text", true, false, false, true},
      {"a pasteboard that does not lend", false, false, false, false},
      {"styled text beside it is read instead", true, true, false, false},
      {"bytes are decoded, not taken", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pasteboard pb("service");
    pb.setLendsText(c.lends);
    // RTF is declared ahead of the string, so it is preferred on reading. That makes the plain
    // text unsuitable for taking even though the pasteboard lends.
    pb.declareTypes(c.styled ? std::vector<std::string>{kRtf, kString} : std::vector<std::string>{kString});
    if (c.styled) pb.setData(rtfOf(u"rich"), kRtf);
    if (c.asData) pb.setData(Data("plain"), kString);
    else pb.setString(u"plain", kString);
    Service s(desktop);
    PasteboardText got = s.takeStringOfPboard(pb, false);
    EXPECT_TRUE(s.hasPerformedService());
    // The false passed above asks for plain text, so even the RTF case yields a u16string.
    // std::get would throw on another alternative.
    EXPECT_EQ(std::get<std::u16string>(got), c.styled ? u"rich" : u"plain");
    EXPECT_EQ(pb.lent(), c.moved);
    // A taken text is really gone from the pasteboard until it is written or given back; in the
    // other cases it can still be read.
    EXPECT_EQ(pb.stringForType(kString).has_value(), !c.moved);
    // What a service writes back ends the loan.
    s.writeString(std::u16string(u"result"), pb);
    EXPECT_FALSE(pb.lent());
    EXPECT_EQ(pb.stringForType(kString), u"result");
  }
}

// A reader that took the text and then writes nothing gives it back: the
// pasteboard is as it was, and counts no write.
TEST_F(ReadTest, ATakenTextGoesBackUnwritten) {
  Pasteboard pb("service");
  pb.setLendsText(true);
  pb.declareTypes({kString});
  pb.setString(u"kept", kString);
  // The count is taken after the setup, which itself declares a type and sets a string.
  const int writes = pb.changeCount();
  PasteboardText taken = service.takeStringOfPboard(pb, false);
  ASSERT_TRUE(pb.lent());
  // The text is moved out of taken and back into the pasteboard, under the type it was taken from.
  pb.giveBack(std::get<std::u16string>(std::move(taken)), kString);
  EXPECT_FALSE(pb.lent());
  EXPECT_EQ(pb.changeCount(), writes);
  EXPECT_EQ(pb.stringForType(kString), u"kept");
  // Nothing on loan: nothing to give back, nothing replaced.
  pb.giveBack(u"other", kString);
  // The loan ended with the first giveBack, so a second one must not overwrite the text.
  EXPECT_EQ(pb.stringForType(kString), u"kept");
}

TEST_F(ReadTest, ReadingForCountsLeavesTheTextWhereItIs) {
  Pasteboard pb("service");
  pb.setLendsText(true);
  pb.declareTypes({kString});
  pb.setString(u"counted", kString);
  PasteboardText holder;
  const std::u16string* text = service.readStringOfPboard(pb, holder);
  // The addresses are compared because a copy would have the same characters and pass a comparison
  // by value.
  EXPECT_EQ(text, pb.storedString(kString));  // the pasteboard's own, not a copy
  EXPECT_FALSE(pb.lent());
  pb.setData(Data("bytes"), kString);
  // Setting the data replaced the string that text pointed to, so the pointer is fetched again
  // before it is used.
  text = service.readStringOfPboard(pb, holder);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, u"bytes");
  // Decoding the bytes for the reader leaves the stored form as it was.
  EXPECT_EQ(pb.dataForType(kString), Data("bytes"));
}

// A provider with one handler of each behaviour the loop must survive.
class TestProvider : public Service {
 public:
  using Service::Service;
  // The return value tells whether the handler name is known, and error tells whether a known
  // handler failed. That is why "fail" sets error and still returns true.
  bool performService(std::string_view handler, Pasteboard& pb, std::u16string_view,
                      std::optional<std::u16string>& error) override {
    ++calls;
    if (handler == "echo") {
      writeString(getStringOfPboard(pb, false), pb);
      return true;
    }
    if (handler == "fail") {
      (void)getStringOfPboard(pb, false);
      error = u"Error: Couldn't test string.";
      return true;
    }
    // Leaves by exception with neither a result nor an error set, so the loop around the call has
    // to deal with it.
    if (handler == "raise") throw PlatformException("NSGenericException", u"handler gave up");
    if (handler == "quit") {
      // This handler does not touch the pasteboard, so it marks the service as performed itself.
      // In "echo", "fail" and "defer" the read does that.
      didPerformService();
      desktop().terminate();
    }
    if (handler == "defer") {
      // One call due within the slices, one due long after the last.
      (void)getStringOfPboard(pb, false);
      for (double seconds : {0.5, 600.0}) {
        // The callback captures this, so the provider must live until the last delayed call has
        // run, including the one that is left for shutdown.
        RunLoop::current().performAfterDelay([this] { deferredRanAt.push_back(desktop().now()); },
                                             std::chrono::duration<double>(seconds));
      }
      return true;
    }
    return false;
  }
  // The members are static because providerMain gets its service from a hook, and the tests never
  // hold the object. Values therefore carry over from one test to the next.
  static inline int calls = 0;
  static inline std::vector<TimePoint> deferredRanAt;
};

// The first hook builds the provider and the second counts how often settings are read. The
// counter is held by pointer and must outlive the providerMain call.
ProviderHooks testHooks(int* settingsRead) {
  return {[](Desktop& d) -> std::unique_ptr<Service> { return std::make_unique<TestProvider>(d); },
          [settingsRead] { ++*settingsRead; }};
}

TEST(ProviderMain, ServesRequestsForThirtySlices) {
  LocalDesktop d(Bundle(Bundle::defaultRoot()), quietOptions());
  Pasteboard pb("service");
  pb.declareTypes({kString});
  pb.setString(u"hi", kString);
  // Both results are references that are read after the loop has ended, so queueing the second
  // request must not move the first.
  auto& r1 = d.queueRequest("echo", pb);
  auto& r2 = d.queueRequest("fail", pb);
  int settings = 0;
  TimePoint start = d.now();
  EXPECT_EQ(providerMain(d, testHooks(&settings)), 0);
  // Settings are read once for the whole run, not once per request.
  EXPECT_EQ(settings, 1);
  EXPECT_TRUE(r1.delivered && r1.known && !r1.error);
  EXPECT_EQ(r2.error, u"Error: Couldn't test string.");
  EXPECT_TRUE(d.alerts().empty());
  EXPECT_EQ(d.slicesRun(), kSliceCount);
  // Exact equality works because the slices move the desktop's clock, one second each on average,
  // and real time plays no part.
  EXPECT_EQ(d.now() - start, std::chrono::seconds(kSliceCount));
  EXPECT_FALSE(d.registered());
}

TEST(ProviderMain, PlatformExceptionEndsTheLoopAndIsLogged) {
  LocalDesktop d(Bundle(Bundle::defaultRoot()), quietOptions());
  Pasteboard pb("service");
  d.queueRequest("raise", pb);
  int settings = 0;
  // The exception ends the loop in its first slice but not the process: the exit status is still
  // 0. The log holds the exception's message without its name.
  EXPECT_EQ(providerMain(d, testHooks(&settings)), 0);
  EXPECT_EQ(d.slicesRun(), 1);
  ASSERT_EQ(d.logLines().size(), 1u);
  EXPECT_EQ(d.logLines()[0], u"handler gave up");
}

TEST(ProviderMain, TerminateFromAHandlerShutsDown) {
  LocalDesktop d(Bundle(Bundle::defaultRoot()), quietOptions());
  Pasteboard pb("service");
  d.queueRequest("quit", pb);
  int settings = 0;
  EXPECT_EQ(providerMain(d, testHooks(&settings)), 0);
  EXPECT_TRUE(d.terminated());
  // terminate takes effect after the slice in which the handler called it; the remaining slices
  // are skipped.
  EXPECT_EQ(d.slicesRun(), 1);
  EXPECT_FALSE(d.registered());
}

TEST(ProviderMain, DeferredCallsRunInTheSlicesAndThoseLeftRunAtShutdown) {
  LocalDesktop d(Bundle(Bundle::defaultRoot()), quietOptions());
  Pasteboard pb("service");
  pb.declareTypes({kString});
  pb.setString(u"hi", kString);
  d.queueRequest("defer", pb);
  // The list is static, so times recorded by an earlier run have to be cleared first.
  TestProvider::deferredRanAt.clear();
  int settings = 0;
  const TimePoint start = d.now();
  EXPECT_EQ(providerMain(d, testHooks(&settings)), 0);
  ASSERT_EQ(TestProvider::deferredRanAt.size(), 2u);
  // The request is handled before the clock has moved, so a delay of 0.5 s ends 500 ms after
  // start, within the first slice.
  EXPECT_EQ(TestProvider::deferredRanAt[0] - start, std::chrono::milliseconds(500));
  // Flushed at shutdown, on the clock as the last slice left it.
  EXPECT_EQ(TestProvider::deferredRanAt[1] - start, std::chrono::seconds(kSliceCount));
  // The run loop outlives the provider, and a call left pending in it would later use a destroyed
  // object.
  EXPECT_FALSE(RunLoop::current().hasPendingCalls());
}

// The launch alert and what its buttons do.
TEST(LaunchDetection, AlertAfterTheFirstSliceWithoutRequest) {
  struct Case {
    const char* name;
    int answer;
    // The standard commands true and false stand in for the file opener. They exit with 0 and 1,
    // which gives a successful and a failed opening without showing a document.
    std::string opener;
    bool readMe;
    int wantBeeps;
  };
  const Case cases[] = {
      {"quit", NSAlertDefaultReturn, "true", true, 0},
      {"help opens the read-me", NSAlertAlternateReturn, "true", true, 0},
      {"help beeps when opening fails", NSAlertAlternateReturn, "false", true, 1},
      {"help beeps without a read-me", NSAlertAlternateReturn, "true", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path root = Bundle::defaultRoot();
    // Declared before the desktop, so the copied bundle is deleted only after the desktop that
    // uses it is gone.
    const testing::ScratchFolder scratch("quillora-bundle");
    if (!c.readMe) {
      // The read-me is removed from a copy, as the default bundle is shared with the other tests.
      const std::filesystem::path copy = scratch.path() / "bundle";
      std::filesystem::copy(root, copy, std::filesystem::copy_options::recursive);
      std::filesystem::remove(copy / "Read Me.pdf");
      root = copy;
    }
    LocalDesktop::Options o = quietOptions();
    o.fileOpener = c.opener;
    LocalDesktop d{Bundle(root), o};
    // Answers the alert at once with the button of this case, so no one has to click. No request
    // is queued in this test, which is what brings the alert up.
    d.setAlertResponder([&](const LocalDesktop::Alert&) { return c.answer; });
    int settings = 0;
    EXPECT_EQ(providerMain(d, testHooks(&settings)), 0);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0].title, u"Quillora");
    EXPECT_EQ(d.alerts()[0].alternateButton.has_value(), true);
    // The alert has a default and an alternate button but no third one.
    EXPECT_FALSE(d.alerts()[0].otherButton.has_value());
    EXPECT_EQ(d.slicesRun(), 1);
    // The program ends after either answer, also when help was asked for and could not be opened.
    EXPECT_TRUE(d.terminated());
    EXPECT_TRUE(d.activated());
    EXPECT_EQ(d.servicesUpdates(), 1);
    EXPECT_EQ(d.beeps(), c.wantBeeps);
  }
}

}  // namespace
}  // namespace quillora
