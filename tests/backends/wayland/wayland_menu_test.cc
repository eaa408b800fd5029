// SPDX-License-Identifier: Apache-2.0
// quillora menu on Wayland against real peers: a headless sway, a private
// session bus that activates the provider, and an application of our own
// (paste_target) that owns a styled PRIMARY selection and pastes on Ctrl+V.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "quillora/platform/system/file_contents.h"
#include "quillora/backends/bus/system_clipboard.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/wayland_session.h"

namespace quillora {
namespace {

using testing::WaylandSession;
using namespace std::chrono_literals;

constexpr const char* kStyled = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 plain {\\b bold} text}";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WaylandMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto m = WaylandSession::missing()) GTEST_SKIP() << m.value() << " is not installed";
    session_ = std::make_unique<WaylandSession>(std::initializer_list<std::string>{QUILLORA_PASTE_TARGET});
    ASSERT_EQ(session_->problem(), "");
    auto install = s().quillora({"install-desktop"});
    ASSERT_EQ(install.status, 0) << install.err;
  }
  WaylandSession& s() { return *session_; }

  // The application, owning PRIMARY with `rtf` (when not empty) and `plain`.
  void startTarget(const std::string& rtf, const std::string& plain) {
    ASSERT_TRUE(replaceFileAtomically(s().dir() / "out" / "primary.rtf", rtf));
    ASSERT_TRUE(replaceFileAtomically(s().dir() / "out" / "primary.txt", plain));
    ASSERT_TRUE(s().startTarget({s().bin("wayland_paste_target").string(), (s().dir() / "out" / "primary.rtf").string(),
                                 (s().dir() / "out" / "primary.txt").string(), (s().dir() / "out").string()}));
    ASSERT_EQ(s().targetLine().value_or("(nothing)"), "ready") << readFile(s().dir() / "out" / "target.log");
  }

  // Every type of the clipboard with its bytes.
  std::vector<std::pair<std::string, std::string>> clipboard() {
    std::vector<std::pair<std::string, std::string>> all;
    for (const std::string& t : s().types()) all.emplace_back(t, s().paste(t).value_or("(refused)"));
    std::sort(all.begin(), all.end());
    return all;
  }

  std::unique_ptr<WaylandSession> session_;
};

TEST_F(WaylandMenu, StyledSelectionIsOfferedAsRTFAndPlain) {
  startTarget(kStyled, "plain bold text");
  auto r = s().quillora({"menu", "upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> types = s().types();
  for (const char* t : {"text/rtf", "application/rtf", "text/plain;charset=utf-8", "UTF8_STRING"})
    EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
  EXPECT_EQ(s().paste("text/plain;charset=utf-8").value_or(""), "PLAIN BOLD TEXT");
  std::string rtf = s().paste("text/rtf").value_or("");
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("PLAIN"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\b"), std::string::npos) << "the bold run keeps its style: " << rtf;
  EXPECT_EQ(s().paste("application/rtf"), rtf);
}

// --paste types Ctrl+V into the focused application, which pastes the
// styled result; once it has, the clipboard holds again exactly what it held.
TEST_F(WaylandMenu, PastePastesTheStyledResultAndGivesTheClipboardBack) {
  startTarget(kStyled, "plain bold text");
  // The earlier clipboard: a styled result of its own, four types.
  ASSERT_EQ(s().quillora({"menu", "lower"}).status, 0);
  const auto before = clipboard();
  ASSERT_EQ(before.size(), 4u);

  auto r = s().quillora({"menu", "--paste", "upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().targetLine().value_or("(nothing)"), "ctrl+v");
  EXPECT_EQ(s().targetLine().value_or("(nothing)"), "paste 1");
  EXPECT_EQ(readFile(s().dir() / "out" / "paste-1.txt"), "PLAIN BOLD TEXT");
  std::string pasted = readFile(s().dir() / "out" / "paste-1.rtf");
  EXPECT_NE(pasted.find("PLAIN"), std::string::npos) << pasted;
  EXPECT_NE(pasted.find("\\b"), std::string::npos) << pasted;
  EXPECT_EQ(clipboard(), before);

  r = s().quillora({"menu", "--paste", "--keep-clipboard", "upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s().targetLine().value_or("(nothing)"), "ctrl+v");
  EXPECT_EQ(s().targetLine().value_or("(nothing)"), "paste 2");
  EXPECT_EQ(s().paste("text/plain;charset=utf-8").value_or(""), "PLAIN BOLD TEXT");
}

// Many menu runs at once (a key held down, a script): each one's result goes
// on the clipboard, none fails.
TEST_F(WaylandMenu, FiftyRunsAtOnceAllSucceed) {
  startTarget("", "many");
  const std::string statuses = (s().dir() / "out").string();
  const std::string script =
      "for i in $(seq 50); do (\"$0\" menu upper 2>/dev/null; echo $? > \"$1/status-$i\") & done; wait";
  ProgramResult r = s().run({"sh", "-c", script, s().bin("quillora").string(), statuses});
  ASSERT_EQ(r.status, 0);
  int succeeded = 0;
  for (int i = 1; i <= 50; ++i) {
    std::ifstream in(std::filesystem::path(statuses) / ("status-" + std::to_string(i)));
    int status = -1;
    in >> status;
    succeeded += status == 0;
  }
  EXPECT_EQ(succeeded, 50);
  EXPECT_EQ(s().paste("text/plain;charset=utf-8").value_or(""), "MANY");
}

// 32 MiB (just under the provider's limit for a pasteboard), far past every
// piece of the transfers, in from PRIMARY and out on the clipboard.
TEST_F(WaylandMenu, LargeSelectionMovesBothWays) {
  const std::size_t size = (32u << 20) - 1024;
  std::string big, upper;
  big.reserve(size);
  upper.reserve(size);
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    const bool blank = i % 7 == 0;
    const std::string line = "line " + n + (blank ? "\n" : "\tof a long selection, caf\xC3\xA9\n");
    if (big.size() + line.size() > size) break;
    big += line;
    upper += "LINE " + n + (blank ? "\n" : "\tOF A LONG SELECTION, CAF\xC3\x89\n");
  }
  startTarget("", big);
  auto r = s().quillora({"menu", "upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<std::string> got = s().paste("text/plain;charset=utf-8");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), upper.size());
  EXPECT_TRUE(*got == upper);
}

// Without data-control (GNOME) the clipboard goes through wl-copy, one type
// at a time; a watched offer is served once, and its server ending tells
// that the paste was taken.
TEST_F(WaylandMenu, ProgramsRouteReportsThePasteOnce) {
  testing::ScopedEnvironment env({{"WAYLAND_DISPLAY", s().socketPath().string()},
                          {"XDG_RUNTIME_DIR", s().runtimeDir().string()},
                          {"DISPLAY", std::nullopt}});
  std::unique_ptr<bus::SystemClipboard> clipboard = bus::SystemClipboard::open();
  ASSERT_TRUE(clipboard);
  EXPECT_FALSE(clipboard->offersSeveralTypes());
  ASSERT_TRUE(clipboard->canWatchPastes());
  Pasteboard pb("result");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(u"once", NSStringPboardType);
  bus::X11Display::PasteWatch watch;
  ASSERT_EQ(clipboard->store(bus::SelectionKind::Clipboard, pb, &watch), std::nullopt);
  EXPECT_FALSE(watch.waitForRequest(300ms)) << "nothing has pasted yet";
  EXPECT_EQ(s().paste("text/plain;charset=utf-8").value_or("(none)"), "once");
  EXPECT_TRUE(watch.waitForRequest(5s));
}

}  // namespace
}  // namespace quillora
