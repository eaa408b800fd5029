// SPDX-License-Identifier: Apache-2.0
// quillora menu against real peers: Xvfb, a private session bus that
// activates the provider, and xclip as the application that owns the
// selection and reads the result back.
#include <gtest/gtest.h>
#include <pwd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "quillora/backends/bus/services_client.h"
#include "quillora/services/quillora.h"
#include "tests/support/desktop_session.h"

// Last: Xlib's macros (None, Bool, ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillora {
namespace {

using testing::DesktopSession;
using namespace std::chrono_literals;

class MenuCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon", "xclip"})) GTEST_SKIP() << *m << " is not installed";
    session_ = std::make_unique<DesktopSession>();
    ASSERT_EQ(session_->problem(), "");
    auto install = session_->quillora({"install-desktop"});
    ASSERT_EQ(install.status, 0) << install.err;
  }
  DesktopSession& s() { return *session_; }
  std::unique_ptr<DesktopSession> session_;
};

TEST_F(MenuCommand, TransformsTheSelectionOntoTheClipboard) {
  const std::string big = [] {
    std::string t;
    for (int i = 0; t.size() < (3u << 20); ++i) t += "line " + std::to_string(i) + " of a long selection\n";
    return t;
  }();
  std::string bigUpper = big;
  for (char& c : bigUpper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* selection;  // the one xclip fills
    const char* target;
    std::string data;
    std::string wantPlain;
    bool wantRTF;
  };
  const Case cases[] = {
      {"plain from PRIMARY", {"menu", "doUpperService"}, "primary", "UTF8_STRING", "hello w\xC3\xB6rld", "HELLO W\xC3\x96RLD", false},
      {"plain from CLIPBOARD", {"menu", "--clipboard", "upper"}, "clipboard", "UTF8_STRING", "stra\xC3\x9F" "e", "STRASSE", false},
      {"Latin-1 STRING", {"menu", "doUpperService"}, "primary", "STRING", "caf\xE9", "CAF\xC3\x89", false},
      {"RTF", {"menu", "doUpperService"}, "primary", "text/rtf",
       "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 plain {\\b bold}}", "PLAIN BOLD", true},
      {"several MiB in INCR chunks", {"menu", "doUpperService"}, "primary", "UTF8_STRING", big, bigUpper, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s().select(c.selection, c.target, c.data));
    auto r = s().quillora(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::optional<std::string> plain = s().selection("clipboard", "UTF8_STRING");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(*plain == c.wantPlain) << plain->substr(0, 200);
    std::optional<std::string> rtf = s().selection("clipboard", "text/rtf");
    EXPECT_EQ(rtf.has_value(), c.wantRTF);
    if (c.wantRTF && rtf) {
      EXPECT_EQ(rtf->rfind("{\\rtf", 0), 0u);
      EXPECT_NE(rtf->find("PLAIN"), std::string::npos);
      EXPECT_NE(rtf->find("\\b"), std::string::npos) << "the bold run keeps its style";
    }
  }
}

TEST_F(MenuCommand, FailureIsShownAndTheClipboardKept) {
  struct Case {
    const char* name;
    const char* target;  // what PRIMARY offers
    std::string data;
    const char* message;
  };
  const Case cases[] = {
      {"no text on offer", "image/png", std::string("\x89PNG\r\n\x1a\n", 8),
       "quillora: the primary selection holds no text"},
      // Unbalanced groups are read (as far as they go); data that is no RTF is not.
      {"unreadable RTF", "text/rtf", "no RTF at all", "quillora: Error: Couldn't upper case string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s().select("clipboard", "UTF8_STRING", "keep me"));
    ASSERT_TRUE(s().select("primary", c.target, c.data));
    auto r = s().quillora({"menu", "doUpperService"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or("(none)"), "keep me");
  }
}

TEST_F(MenuCommand, NoProviderToActivate) {
  auto removed = s().quillora({"uninstall-desktop"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  ASSERT_TRUE(s().select("clipboard", "UTF8_STRING", "keep me"));
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "text"));
  auto r = s().quillora({"menu", "doUpperService"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot reach the Quillora provider"), std::string::npos) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or("(none)"), "keep me");
}

TEST_F(MenuCommand, UsageErrors) {
  for (auto args : {std::vector<std::string>{"menu", "doNoSuchService"}, {"menu", "--frobnicate"},
                    {"menu", "upper", "lower"}}) {
    SCOPED_TRACE(args[1]);
    EXPECT_EQ(s().quillora(args).status, 2);
  }
}

// Without HANDLER the user picks a service. The chooser (rofi, first in
// line) speaks the dmenu protocol: one line per service on standard input,
// the choice on standard output. This one records what it was offered and
// how, and picks "Lower Case".
TEST_F(MenuCommand, WithoutHandlerTheUserPicksAService) {
  std::filesystem::path bin = s().dir() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::path offered = s().dir() / "offered", args = s().dir() / "args";
  std::ofstream(bin / "rofi") << "#!/bin/sh\necho \"$@\" > '" << args.string() << "'\ntee '" << offered.string()
                              << "' | grep -x 'Case: Lower Case'\n";
  std::filesystem::permissions(bin / "rofi", std::filesystem::perms::owner_all);
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "MiXeD"));
  const char* path = std::getenv("PATH");
  auto r = s().quillora({"menu"}, {"env", "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "mixed");
  std::ifstream in(offered);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), Quillora::allHandlers().size());
  // Grouped as `quillora list` groups them, the group first so that typing
  // it filters the whole group; the 35, then the second catalogue.
  EXPECT_EQ(lines.front(), "Case: Upper Case");
  EXPECT_EQ(lines[8], "Trimming: Trim Left");
  EXPECT_EQ(lines[34], "Quotes and Encodings: Encoding: Windows to Mac");
  EXPECT_EQ(lines[35], "Mail and Summaries: Unwrap Mail Text");
  std::ifstream a(args);
  std::string argLine;
  std::getline(a, argLine);
  EXPECT_NE(argLine.find("-dmenu -i"), std::string::npos) << argLine;  // filters as the user types, any case
  EXPECT_NE(argLine.find("-l 20"), std::string::npos) << argLine;      // 20 rows at once
}

// zenity, when it is the only chooser: a list big enough for more than 15
// rows, with the group and the description beside each title, whose hidden
// first column hands back the handler.
TEST_F(MenuCommand, ZenityPickerShowsTheServicesGrouped) {
  std::filesystem::path bin = s().dir() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::path args = s().dir() / "args";
  std::ofstream(bin / "zenity") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << args.string()
                                << "'\necho doLowerService\n";
  std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
  if (programExists("rofi") || programExists("dmenu")) GTEST_SKIP() << "rofi or dmenu is installed and comes first";
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "MiXeD"));
  auto r = s().quillora({"menu"}, {"env", "PATH=" + bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "mixed");
  std::ifstream in(args);
  std::vector<std::string> a;
  for (std::string line; std::getline(in, line);) a.push_back(line);
  auto after = [&](const std::string& option) {
    auto it = std::find(a.begin(), a.end(), option);
    return it == a.end() || it + 1 == a.end() ? std::string() : *(it + 1);
  };
  EXPECT_GE(std::stoi(after("--height").empty() ? "0" : after("--height")), 560) << "15 rows or more";
  EXPECT_EQ(after("--hide-column"), "1");
  EXPECT_EQ(after("--print-column"), "1");
  auto upper = std::find(a.begin(), a.end(), "doUpperService");
  ASSERT_NE(upper, a.end());
  ASSERT_LT(upper + 3, a.end());
  EXPECT_EQ(*(upper + 1), "Case");
  EXPECT_EQ(*(upper + 2), "Upper Case");
  EXPECT_EQ(*(upper + 3), "Turns every letter into upper case.");
}

// --paste puts the user's clipboard back once the result has been pasted:
// every type it held. The test plays the application that pastes: it reads
// the clipboard while the paste is under way, as the keystroke makes an
// application do.
TEST_F(MenuCommand, PastePutsTheEarlierClipboardBack) {
  if (auto m = DesktopSession::missing({"xdotool"})) GTEST_SKIP() << *m << " is not installed";
  // The earlier clipboard: a styled result, four types.
  ASSERT_TRUE(s().select("primary", "text/rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 {\\b earlier} text}"));
  ASSERT_EQ(s().quillora({"menu", "upper"}).status, 0);
  const std::optional<std::string> earlierRtf = s().selection("clipboard", "text/rtf");
  ASSERT_TRUE(earlierRtf);
  ASSERT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "EARLIER TEXT");

  struct Case {
    std::vector<std::string> args;
    std::string wantAfter;
  } cases[] = {
      {{"menu", "--paste", "lower"}, "EARLIER TEXT"},
      {{"menu", "--paste", "--keep-clipboard", "lower"}, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    ASSERT_TRUE(s().select("primary", "UTF8_STRING", "SeCoNd"));
    DesktopSession::Outcome r{};
    std::atomic<bool> done = false;
    std::thread menu([&] {
      r = s().quillora(c.args);
      done = true;
    });
    std::vector<std::string> pasted;
    while (!done) {
      if (auto got = s().selection("clipboard", "UTF8_STRING")) pasted.push_back(*got);
      std::this_thread::sleep_for(50ms);
    }
    menu.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or("(none)"), c.wantAfter);
    if (c.wantAfter == "EARLIER TEXT") {
      // The put-back waited for the paste.
      EXPECT_NE(std::find(pasted.begin(), pasted.end(), "second"), pasted.end());
      EXPECT_EQ(s().selection("clipboard", "text/rtf"), earlierRtf);
      EXPECT_EQ(s().selection("clipboard", "application/rtf"), earlierRtf);
      EXPECT_EQ(s().selection("clipboard", "text/plain;charset=utf-8").value_or(""), "EARLIER TEXT");
    }
  }
}

// Many menu runs at once (a key held down, a script): each takes the
// clipboard in turn, none fails to.
TEST_F(MenuCommand, FiftyRunsAtOnceAllSucceed) {
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "many"));
  const std::string statuses = (s().dir() / "statuses").string();
  std::filesystem::create_directories(statuses);
  const std::string script = "for i in $(seq 50); do (\"$0\" menu upper 2>/dev/null; echo $? > \"$1/$i\") & done; wait";
  ProgramResult r = s().run({"sh", "-c", script, QUILLORA_BINARY, statuses});
  ASSERT_EQ(r.status, 0);
  int succeeded = 0;
  for (int i = 1; i <= 50; ++i) {
    std::ifstream in(std::filesystem::path(statuses) / std::to_string(i));
    int status = -1;
    in >> status;
    succeeded += status == 0;
  }
  EXPECT_EQ(succeeded, 50);
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "MANY");
}

// The "Mail" rule on the real clipboard: a request on a service pasteboard
// while Mail is the active window also puts the result on the CLIPBOARD.
TEST_F(MenuCommand, MailRuleWritesTheClipboardToo) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* windowClass;
    bool clipboardWritten;
  };
  for (const Case& c : {Case{"Mail", true}, Case{"Terminal", false}}) {
    SCOPED_TRACE(c.windowClass);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    std::string cls = c.windowClass;
    XClassHint hint{const_cast<char*>("app"), cls.data()};
    XSetClassHint(d, w, &hint);
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    XSync(d, False);
    ASSERT_TRUE(s().select("clipboard", "UTF8_STRING", "before"));

    Pasteboard pb("service pasteboard");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(u"mail text", NSStringPboardType);
    bus::ServicesClient client;
    bus::ServiceCall call = client.perform("Quillora", "doUpperService", pb);
    ASSERT_FALSE(call.busError) << *call.busError;
    EXPECT_EQ(pb.stringForType(NSStringPboardType).value_or(u""), u"MAIL TEXT");
    EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or("(none)"), c.clipboardWritten ? "MAIL TEXT" : "before");
    XDestroyWindow(d, w);
  }
  XCloseDisplay(d);
}

// The first request starts the provider, the next is served by the same
// process, and it ends by itself after its 30 one-second slices.
TEST_F(MenuCommand, ActivationServesAndEndsAfterThirtySlices) {
  EXPECT_FALSE(s().providerPid());
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "first"));
  auto r = s().quillora({"menu", "doUpperService"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<pid_t> first = s().providerPid();
  ASSERT_TRUE(first);
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "FIRST");

  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "second"));
  r = s().quillora({"menu", "doLowerService"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "second");
  EXPECT_EQ(s().providerPid(), first);

  pid_t pid = *first;
  ASSERT_TRUE(DesktopSession::waitUntil([&] { return kill(pid, 0) != 0; }, 45s)) << "the provider is still running";
  auto lived = std::chrono::steady_clock::now() - started;
  EXPECT_GE(lived, 29s);
  EXPECT_LE(lived, 40s);
  EXPECT_FALSE(s().providerPid());
}

TEST_F(MenuCommand, StartedDirectlyItShowsTheLaunchAlertAndQuits) {
  auto started = std::chrono::steady_clock::now();
  auto r = s().quillora({"--bus"});
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Quillora"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1) Quit (default)"), std::string::npos) << r.err;
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 10s);
}

// Only the session's own user may call: a caller of another uid on the same
// bus gets an error, and the provider goes on serving its user.
TEST_F(MenuCommand, CallerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a caller as another user";
  if (auto m = DesktopSession::missing({"setpriv"})) GTEST_SKIP() << *m << " is not installed";
  passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user 'nobody'";
  std::vector<std::string> asNobody{"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
  if (s().quillora({"--version"}, asNobody).status != 0) GTEST_SKIP() << "the build is not readable for 'nobody'";

  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "mine"));
  ASSERT_EQ(s().quillora({"menu", "doUpperService"}).status, 0);  // starts the provider as root
  ASSERT_TRUE(s().select("clipboard", "UTF8_STRING", "keep me"));
  ASSERT_TRUE(s().select("primary", "UTF8_STRING", "theirs"));

  auto r = s().quillora({"menu", "doUpperService"}, asNobody);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("only the session's own user may call"), std::string::npos) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "keep me");

  r = s().quillora({"menu", "doUpperService"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().selection("clipboard", "UTF8_STRING").value_or(""), "THEIRS");
}

}  // namespace
}  // namespace quillora
