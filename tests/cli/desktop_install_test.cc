// SPDX-License-Identifier: Apache-2.0
// install-desktop and uninstall-desktop in temporary XDG folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "quillora/platform/base/subprocess.h"
#include "quillora/services/quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Installs and removes the desktop files with the real program in a temporary home, and checks
// their text and which files and folders remain. The fixture's quillora() starts the program
// through a shell and returns its status with what it printed to standard error, which slurp()
// reads from a file. tree() lists the home before and after, so a test can show that uninstalling
// leaves exactly what was there. Uninstall checks need an install first, since they look at the
// files that it wrote.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Folders are listed as well as files, so an empty folder left behind makes two trees differ.
// Contents are not compared.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(root)) all.insert(fs::relative(e.path(), root).string());
  return all;
}

class DesktopInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The applications folder and the entry in it exist before any install. Uninstalling must
    // leave both, even though its own entry was in the same folder.
    fs::create_directories(root_ / "home" / ".local" / "share" / "applications");
    std::ofstream(root_ / "home" / ".local" / "share" / "applications" / "other.desktop") << "[Desktop Entry]\n";
    // Empty XDG variables count as unset, so the program uses .local/share and .config below HOME.
    // The bus address names a socket that is not there, which keeps the user's real session out of
    // the test.
    env_ = {"HOME=" + (root_ / "home").string(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME=",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string()};
  }

  struct Outcome {
    int status;
    std::string err;
  };
  // Runs `program` with the test's HOME and XDG folders; standard error is
  // what it printed there.
  Outcome quillora(const std::string& command, const std::string& program = QUILLORA_BINARY) {
    ProgramOptions options;
    options.environment = env_;
    fs::path err = root_ / "stderr";
    // The paths go in as arguments ($0, $1 and $2) and not as script text, so quotes, blanks and
    // dollar signs in them need no escaping. With exec the program takes the shell's place and its
    // exit status is the one returned.
    ProgramResult r = runProgram({"sh", "-c", "exec \"$1\" \"$2\" 2>\"$0\"", err.string(), program, command},
                                 options.silent());
    return {r.status, slurp(err)};
  }
  fs::path data() const { return root_ / "home" / ".local" / "share"; }

  testing::ScratchFolder scratch_{"quillora-xdg"};
  // This refers to the path held by scratch_, so scratch_ must be declared before it.
  const fs::path& root_ = scratch_.path();
  std::vector<std::string> env_;
};

TEST_F(DesktopInstall, InstallsAndRemovesExactlyItsOwn) {
  std::set<std::string> before = tree(root_ / "home");
  auto r = quillora("install-desktop");
  ASSERT_EQ(r.status, 0) << r.err;

  std::string service = slurp(data() / "dbus-1" / "services" / "org.quillora.Quillora.service");
  EXPECT_NE(service.find("[D-BUS Service]\nName=org.quillora.Quillora\n"), std::string::npos) << service;
  EXPECT_NE(service.find("Exec=" + fs::canonical(QUILLORA_BINARY).string() + " --bus\n"), std::string::npos)
      << service;

  std::string entry = slurp(data() / "applications" / "org.quillora.Quillora.desktop");
  std::size_t actionLine = entry.find("\nActions=");
  ASSERT_NE(actionLine, std::string::npos);
  // "\nActions=" has 9 characters, so the list starts at actionLine + 9. The search for its end
  // starts one character later than actionLine, or it would find the same line end again. With
  // "a;b;" the count below is 2, as a semicolon closes each name.
  std::string actions = entry.substr(actionLine + 9, entry.find('\n', actionLine + 1) - actionLine - 9);
  // One per service of both catalogues.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), ';'), static_cast<std::ptrdiff_t>(Quillora::allHandlers().size()))
      << actions;
  EXPECT_NE(entry.find("[Desktop Action doUnwrapMailService]\nName=Unwrap Mail Text\nName[de]=Mail-Text zu "
                       "Abs\xC3\xA4tzen zusammenf\xC3\xBCgen\nExec="),
            std::string::npos)
      << entry;
  // Every catalogue's title goes in, whatever the installing user's language.
  EXPECT_NE(entry.find("[Desktop Action doUpperService]\nName=Upper Case\nName[de]=Gro\xC3\x9F" "buchstaben\nExec="),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nComment[de]=Bearbeitet den ausgew\xC3\xA4hlten Text"), std::string::npos) << entry;
  // The menu's actions and shortcuts start the desktop program itself, not
  // quillora to hand them on.
  const std::string desktop = (fs::canonical(QUILLORA_BINARY).parent_path() / "quillora-desktop").string();
  // The entry's action runs the service without --paste, while the shortcut checked below passes
  // it.
  EXPECT_NE(entry.find("\nExec=" + desktop + " menu doUpperService\n"), std::string::npos) << entry;
  std::string shortcuts = slurp(root_ / "home" / ".config" / "quillora" / "shortcuts.xbindkeys");
  EXPECT_NE(shortcuts.find("\"" + desktop + " menu --paste doUpperService\"\n"), std::string::npos) << shortcuts;

  // Again: its own files are replaced, not refused.
  r = quillora("install-desktop");
  ASSERT_EQ(r.status, 0) << r.err;

  r = quillora("uninstall-desktop");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree(root_ / "home"), before) << "the folders it made go too; the user's entry stays";
}

TEST_F(DesktopInstall, KeepsWhatItDidNotMakeOrWhatWasEdited) {
  // A service file of someone else's: install refuses and writes nothing.
  fs::path service = data() / "dbus-1" / "services" / "org.quillora.Quillora.service";
  fs::create_directories(service.parent_path());
  std::ofstream(service) << "[D-BUS Service]\nName=org.quillora.Quillora\nExec=/opt/other\n";
  auto r = quillora("install-desktop");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("was not made by install-desktop"), std::string::npos) << r.err;
  EXPECT_NE(slurp(service).find("/opt/other"), std::string::npos);
  // The refusal must come before anything is written: one foreign file keeps the desktop entry
  // from being installed too.
  EXPECT_FALSE(fs::exists(data() / "applications" / "org.quillora.Quillora.desktop"));
  // Without this the next install would be refused again.
  fs::remove(service);

  // An entry the user edited after install survives uninstall.
  ASSERT_EQ(quillora("install-desktop").status, 0);
  fs::path entry = data() / "applications" / "org.quillora.Quillora.desktop";
  std::ofstream(entry, std::ios::app) << "# my change\n";
  r = quillora("uninstall-desktop");
  // The status is 1 because a file was kept, yet the unchanged service file is still removed.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kept " + entry.string()), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(service));
}

TEST_F(DesktopInstall, ExecLinesQuoteAnAwkwardProgramPath) {
  // The name holds blanks, double quotes and a dollar sign, the characters that the two kinds of
  // file must quote in their own ways.
  fs::path odd = root_ / "my \"tools\" $HOME";
  fs::create_directories(odd);
  // quillora hands install-desktop on to the desktop program beside it.
  for (const char* name : {"quillora", "quillora-desktop"}) {
    fs::copy_file(fs::path(QUILLORA_BINARY).parent_path() / name, odd / name);
    fs::permissions(odd / name, fs::perms::owner_all);
  }
  auto r = quillora("install-desktop", (odd / "quillora").string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string service = slurp(data() / "dbus-1" / "services" / "org.quillora.Quillora.service");
  EXPECT_NE(service.find("Exec='" + (odd / "quillora").string() + "' --bus\n"), std::string::npos) << service;
  std::string entry = slurp(data() / "applications" / "org.quillora.Quillora.desktop");
  // Exec quoting (\" and \$), then the string escaping doubles each backslash.
  std::string want = "Exec=\"" + root_.string() + "/my \\\\\"tools\\\\\" \\\\$HOME/quillora\" --bus\n";
  // In the file a quote in the path has become \\" and the dollar sign \\$: one backslash from the
  // Exec quoting, doubled by the string escaping. The service file above needs only single quotes
  // around the same path.
  EXPECT_NE(entry.find(want), std::string::npos) << entry;
}

}  // namespace
}  // namespace quillora
