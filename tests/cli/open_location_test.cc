// SPDX-License-Identifier: Apache-2.0
// quillora open-location, and the files install-desktop adds for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::Outcome;
using testing::readFile;
using testing::runQuillora;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// A stand-in xdg-open first on PATH that notes how many arguments it got and
// each on a line of its own, so a test sees exactly what was handed over.
class OpenLocation : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a new folder, which is why a missing xdg-open.args can
  // stand for an opener that was not run.
  void SetUp() override {
    // The script writes next to itself, since $0 is the path it was started by. The count goes out
    // with > and so replaces what an earlier call left; the arguments are then added with >>.
    const std::string opener = dir.file("bin/xdg-open",
                                        "#!/bin/sh\n"
                                        "printf '%s\\n' \"$#\" > \"$0.args\"\n"
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n");
    // Without the execute bit a PATH search would pass over the script and could reach a real
    // xdg-open further on.
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // The old PATH stays behind the scratch bin folder so that other programs are still found.
    env = {"PATH=" + (dir / "bin") + ":" + (path ? path : "/usr/bin:/bin")};
  }
  Outcome open(const std::string& file) { return runQuillora({"open-location", file}, {}, env); }
  std::string handedOver() { return readFile(dir / "bin/xdg-open.args"); }

  ScratchFolder dir;
  std::vector<std::string> env;
};

TEST_F(OpenLocation, HandsTheAddressToXdgOpenAsOneArgument) {
  // Space, semicolon, $(...), ampersand and quotes would split the address or run something if a
  // shell read it. In the plist the ampersand is an XML entity, so the comparison also proves that
  // it is decoded.
  const std::string address = "https://example.org/a b?x=1;y=$(touch pwned)&z='q'";
  dir.file("page.webloc",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>URL</key><string>" +
               std::string("https://example.org/a b?x=1;y=$(touch pwned)&amp;z='q'") + "</string></dict></plist>\n");
  Outcome r = open(dir / "page.webloc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(handedOver(), "1\n" + address + "\n");
  // A shell that ran the address would leave touch's file in its working directory, so the scratch
  // folder and the test's own directory are both looked at.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));

  // The lines end in CR LF, and the exact comparison below would fail if the CR stayed on the
  // address.
  dir.file("short.url", "[InternetShortcut]\r\nURL=mailto:ann@example.org\r\n");
  r = open(dir / "short.url");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(handedOver(), "1\nmailto:ann@example.org\n");
}

TEST_F(OpenLocation, RefusesWhatIsNoLocationOrCouldBeAnOption) {
  dir.file("option.url", "URL=--help\n");
  dir.file("plain.txt", "https://example.org\n");
  for (const char* name : {"option.url", "plain.txt", "missing.webloc"}) {
    SCOPED_TRACE(name);
    Outcome r = open(dir / name);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(dir / "bin/xdg-open.args"));
  }
  // A call without a file is bad usage, status 2, while a file that is refused gives 1.
  EXPECT_EQ(runQuillora({"open-location"}, {}, env).status, 2);
}

// Nothing from a file reaches the terminal as a control: the refusal shows
// the address with its escapes made visible.
TEST_F(OpenLocation, RefusalsShowControlCharactersEscaped) {
  // The literal in the second case is split after \x9B because a hex escape takes every hex digit
  // that follows, and 31 would join it.
  struct Case {
    const char* name;
    std::string contents, shown;
  } cases[] = {
      {"title.url", "[InternetShortcut]\nURL=\x1B]0;x\x07\n", "\\x1b]0;x\\x07"},
      {"csi.url", "[InternetShortcut]\nURL=a\xC2\x9B" "31mred\x7F\n", "a\\xc2\\x9b31mred\\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.file(c.name, c.contents);
    Outcome r = open(dir / c.name);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    const std::string line = r.err.substr(0, r.err.size() - 1);
    ASSERT_EQ(r.err.back(), '\n');
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Plain char may be signed; C2 would then be negative and count as below 0x20.
      const auto b = static_cast<unsigned char>(line[i]);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control byte at " << i << " of " << line;
      // U+0080 to U+009F are controls too, written in UTF-8 as C2 and a byte from 80 to 9F. C2 9B
      // fails here; C2 A0, the no-break space, passes.
      EXPECT_FALSE(b == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0) << line;
    }
  }
}

TEST_F(OpenLocation, HelpIsHelpAndDashDashEndsTheOptions) {
  Outcome r = runQuillora({"open-location", "--help"}, {}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Usage: quillora open-location", 0), 0u) << r.out;
  EXPECT_FALSE(fs::exists(dir / "bin/xdg-open.args"));
  dir.file("--help.url", "[InternetShortcut]\nURL=https://example.org/\n");
  r = runQuillora({"open-location", "--", dir / "--help.url"}, {}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(handedOver(), "1\nhttps://example.org/\n");
}

TEST(InstallDesktopLocations, TypesAndOpenerComeAndGo) {
  ScratchFolder dir;
  const fs::path home = dir.folder("home");
  // An empty XDG variable counts as unset, so the files go under the scratch HOME in .local/share.
  // Nothing makes the socket no-bus, which keeps the commands off the real session bus.
  const std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME=",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus")};
  Outcome r = runQuillora({"install-desktop"}, {}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path data = home / ".local/share";
  const std::string types = readFile((data / "mime/packages/org.quillora.InternetLocations.xml").string());
  for (const char* ext : {"webloc", "fileloc", "ftploc", "mailloc", "newsloc", "vncloc", "inetloc"})
    EXPECT_NE(types.find(std::string("<glob pattern=\"*.") + ext + "\"/>"), std::string::npos) << ext;
  const std::string opener = readFile((data / "applications/org.quillora.OpenLocation.desktop").string());
  EXPECT_NE(opener.find(" open-location %f\n"), std::string::npos) << opener;
  EXPECT_NE(opener.find("MimeType=application/x-webloc;"), std::string::npos) << opener;
  // The user's MIME database now knows the types.
  EXPECT_NE(readFile((data / "mime/globs2").string()).find("application/x-webloc:*.webloc"), std::string::npos);

  r = runQuillora({"uninstall-desktop"}, {}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole mime folder has to go, the generated globs2 included, not just the package file.
  EXPECT_FALSE(fs::exists(data / "mime"));
  EXPECT_FALSE(fs::exists(data / "applications/org.quillora.OpenLocation.desktop"));
}

}  // namespace
}  // namespace quillora
