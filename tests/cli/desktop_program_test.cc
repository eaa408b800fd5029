// SPDX-License-Identifier: Apache-2.0
// quillora hands the desktop commands to quillora-desktop beside it, and
// loads neither X11 nor the session bus itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::Outcome;
using testing::runQuillora;
using testing::ScratchFolder;
namespace fs = std::filesystem;

const fs::path kBuilt = fs::path(QUILLORA_BINARY).parent_path();

// A session bus address that nothing answers.
std::vector<std::string> noBus(const ScratchFolder& dir) {
  return {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-bus").string()};
}

TEST(DesktopProgram, QuilloraLoadsNeitherX11NorTheSessionBus) {
  // The dynamic loader lists what it would load, and runs nothing.
  Outcome r = runQuillora({"--version"}, {}, {"LD_TRACE_LOADED_OBJECTS=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
  for (const char* library : {"libX11", "libxcb", "libsystemd"})
    EXPECT_EQ(r.out.find(library), std::string::npos) << library << " in\n" << r.out;
}

TEST(DesktopProgram, DesktopCommandsAnswerThroughQuillora) {
  ScratchFolder dir;
  // Reached through a link in another folder, quillora still finds its
  // sibling: beside the file it runs from, not beside the name it was run by.
  fs::create_directory(dir.path() / "bin");
  fs::create_symlink(QUILLORA_BINARY, dir.path() / "bin" / "quillora");
  const std::string linked = (dir.path() / "bin" / "quillora").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string program;
    int status;
    const char* out;  // found in standard output
  };
  const Case cases[] = {
      {"menu --help", {"menu", "--help"}, QUILLORA_BINARY, 0, "Usage: quillora menu"},
      {"install-desktop --help", {"install-desktop", "--help"}, QUILLORA_BINARY, 0, "Usage: quillora install-desktop"},
      {"uninstall-desktop -h", {"uninstall-desktop", "-h"}, QUILLORA_BINARY, 0, "Usage: quillora uninstall-desktop"},
      {"through a link", {"menu", "--help"}, linked, 0, "Usage: quillora menu"},
      {"a bad menu option", {"menu", "--no-such-option"}, QUILLORA_BINARY, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = runQuillora(c.args, {}, noBus(dir), c.program);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

TEST(DesktopProgram, BusWithoutASessionFailsAsTheDesktopProgramDoes) {
  ScratchFolder dir;
  Outcome viaQuillora = runQuillora({"--bus"}, {}, noBus(dir));
  Outcome direct = runQuillora({"--bus"}, {}, noBus(dir), (kBuilt / "quillora-desktop").string());
  EXPECT_EQ(viaQuillora.status, 1);
  EXPECT_EQ(viaQuillora.err.rfind("quillora: cannot connect to the session bus: ", 0), 0u) << viaQuillora.err;
  EXPECT_EQ(viaQuillora.status, direct.status);
  EXPECT_EQ(viaQuillora.err, direct.err);
  EXPECT_EQ(viaQuillora.out, "");
}

TEST(DesktopProgram, AMissingDesktopProgramIsNamedAndOnlyDesktopCommandsFail) {
  ScratchFolder dir;
  const fs::path alone = dir.path() / "quillora";
  fs::copy_file(QUILLORA_BINARY, alone);
  fs::permissions(alone, fs::perms::owner_all);
  // A quillora-desktop on PATH is not the one beside the program: never run.
  fs::create_directory(dir.path() / "path");
  fs::copy_file(kBuilt / "quillora-desktop", dir.path() / "path" / "quillora-desktop");
  fs::permissions(dir.path() / "path" / "quillora-desktop", fs::perms::owner_all);
  std::vector<std::string> env = noBus(dir);
  env.push_back("PATH=" + (dir.path() / "path").string() + ":/usr/bin:/bin");
  const std::string missing = (dir.path() / "quillora-desktop").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bus"}, {"menu", "doUpperService"}, {"menu", "--help"}, {"install-desktop"}, {"uninstall-desktop"}}) {
    SCOPED_TRACE(args[0]);
    Outcome r = runQuillora(args, {}, env, alone.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("quillora: cannot run " + missing + ", which serves the desktop commands: "),
              std::string::npos) << r.err;
  }
  Outcome run = runQuillora({"run", "upper"}, "text\n", env, alone.string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "TEXT\n");
}

}  // namespace
}  // namespace quillora
