// SPDX-License-Identifier: Apache-2.0
// The paste keystroke through the desktop portal's RemoteDesktop interface,
// against a portal of our own (fake_portal) on a private session bus: no
// real GNOME session is involved.
#include "quillora/backends/wayland/remote_desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/desktop_session.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::DesktopSession;
using namespace std::chrono_literals;

// Every test gets its own session and state folder, but starts the portal itself, since the tests
// need different ones.
class RemoteDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon"})) GTEST_SKIP() << *m << " is not installed";
    session_ = std::make_unique<DesktopSession>();
    ASSERT_EQ(session_->problem(), "");
    // Sends the token file into a scratch folder, so the user's own stays untouched and each test
    // begins without a token.
    env_ = std::make_unique<testing::ScopedEnvironment>(
        std::initializer_list<testing::ScopedEnvironment::Setting>{{"XDG_STATE_HOME", state_.path().string()}});
  }
  void TearDown() override {
    if (portal_ > 0) DesktopSession::stop(portal_);
  }

  // Starts the portal; its calls go to `record`.
  void startPortal(bool refuse = false) {
    if (portal_ > 0) DesktopSession::stop(portal_);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    portal_ = fork();
    if (portal_ == 0) {
      dup2(p[1], 1);
      // Without `refuse`, the first nullptr already ends the argument list.
      execl(QUILLORA_FAKE_PORTAL, QUILLORA_FAKE_PORTAL, record().c_str(), refuse ? "--refuse" : nullptr, nullptr);
      // Reached when exec fails; falling through would leave a second copy of the test running.
      _exit(127);
    }
    // With the parent's write end closed, a portal that dies early makes the read below return
    // short instead of hanging.
    close(p[1]);
    char line[6] = {};
    // Waits for "ready" and its newline, six bytes, so that no test calls a portal that is still
    // starting.
    ASSERT_EQ(read(p[0], line, 6), 6);
    close(p[0]);
    ASSERT_EQ(std::string(line, 5), "ready");
  }
  std::string record() const { return (session_->dir() / "portal-calls").string(); }
  std::vector<std::string> calls() const {
    std::ifstream in(record());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Removing the record means the next calls() returns just what came after this one.
    std::filesystem::remove(record());
    return lines;
  }

  std::unique_ptr<DesktopSession> session_;
  testing::ScratchFolder state_;
  std::unique_ptr<testing::ScopedEnvironment> env_;
  pid_t portal_ = -1;
};

// 65507 is the keysym of left Control and 118 that of "v"; 1 presses and 0 releases. Control is
// held around the letter, and the session is closed afterwards.
const std::vector<std::string> kCtrlV = {"NotifyKeyboardKeysym 65507 1", "NotifyKeyboardKeysym 118 1",
                                         "NotifyKeyboardKeysym 118 0", "NotifyKeyboardKeysym 65507 0", "Close"};

// The first paste asks for a persistent keyboard session and keeps the
// token; the next one hands it back, so that the user is asked once.
TEST_F(RemoteDesktop, TypesCtrlVAndKeepsTheRestoreToken) {
  startPortal();
  ASSERT_EQ(wayland::typePasteThroughPortal(5s), wayland::Keystroke::Sent);
  std::vector<std::string> want{"CreateSession", "SelectDevices types=1 persist_mode=2 restore_token=", "Start"};
  want.insert(want.end(), kCtrlV.begin(), kCtrlV.end());
  EXPECT_EQ(calls(), want);
  const std::optional<std::filesystem::path> file = wayland::remoteDesktopTokenFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, state_.path() / "quillora" / "remote-desktop.token");
  EXPECT_EQ(testing::ScratchFolder::get(*file), "token-1");
  struct stat st {};
  ASSERT_EQ(stat(file->c_str(), &st), 0);
  // The token lets its holder type without asking again, so the file must be readable by its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(wayland::typePasteThroughPortal(5s), wayland::Keystroke::Sent);
  want[1] = "SelectDevices types=1 persist_mode=2 restore_token=token-1";
  EXPECT_EQ(calls(), want);
  EXPECT_EQ(testing::ScratchFolder::get(*file), "token-2") << "the portal's newer token replaces the old";
  EXPECT_EQ(testing::ScratchFolder::names(file->parent_path()), std::vector<std::string>{"remote-desktop.token"})
      << "nothing left beside it";
}

TEST_F(RemoteDesktop, RefusedOrMissingPortalTypesNothing) {
  startPortal(/*refuse=*/true);
  EXPECT_EQ(wayland::typePasteThroughPortal(5s), wayland::Keystroke::Failed);
  // After a refusal no keysym is sent, yet the session is still closed.
  EXPECT_EQ(calls(), (std::vector<std::string>{"CreateSession", "SelectDevices types=1 persist_mode=2 restore_token=",
                                               "Start refused", "Close"}));
  EXPECT_FALSE(std::filesystem::exists(state_.path() / "quillora" / "remote-desktop.token"));

  DesktopSession::stop(portal_);
  // With no portal on the bus the answer is NotOffered, distinct from the Failed of a refusal.
  EXPECT_EQ(wayland::typePasteThroughPortal(5s), wayland::Keystroke::NotOffered);
}

// A token folder that is a link to somewhere else is not written through.
TEST_F(RemoteDesktop, TokenIsNotWrittenThroughALink) {
  testing::ScratchFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), state_.path() / "quillora");
  startPortal();
  // The paste itself still succeeds when the token cannot be kept.
  ASSERT_EQ(wayland::typePasteThroughPortal(5s), wayland::Keystroke::Sent);
  EXPECT_TRUE(testing::ScratchFolder::names(elsewhere.path()).empty());
}

}  // namespace
}  // namespace quillora
