// RTF that Quillora writes, read by real programs: LibreOffice, pandoc and
// unrtf. Each test skips when its program is not installed (scripts/setup
// installs them all).
//
// What each reader is asked for is what it can do: pandoc splits surrogate
// pairs and ignores font sizes in its HTML; unrtf writes Latin-1, shows '?'
// for other characters and prints a link's target instead of its text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/platform/rich_text.h"
#include "host/platform/rtfd.h"
#include "tests/host/platform/rtf_test_support.h"

extern char** environ;

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::rtfFixture;
using testing::styled;
using testing::with;

bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program (found on PATH) with its output in `output`; the exit
// status, or -1. No shell is involved.
int run(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<char*> argv;
  std::vector<std::string> store = args;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quillora-interop-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// HTML with every run of white space as one blank, so that a reader's line
// wrapping does not matter.
std::string flattened(std::string html) {
  std::string out;
  bool blank = false;
  for (char c : html) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// `text` inside an element `tag`, allowing other tags between them.
::testing::AssertionResult inside(const std::string& html, const std::string& tag, const std::string& text) {
  std::regex pattern("<" + tag + "(\\s[^>]*)?>(<[^>]*>)*" + text + "(<[^>]*>)*</" + tag + ">");
  if (std::regex_search(html, pattern)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no <" << tag << "> around \"" << text << "\" in\n" << html;
}

Attributes font(double size, bool bold = false, bool italic = false) {
  return with({{std::string(NSFontAttributeName), Font{u"Helvetica", size, bold, italic}}});
}

// The document every reader is given.
AttributedText document() {
  return styled({{u"Tide Table\n", font(18, true)},
                 {u"Normal words, "},
                 {u"heavy words", font(12, true)},
                 {u", "},
                 {u"leaning words", font(12, false, true)},
                 {u" and "},
                 {u"tiny words", font(8)},
                 {u", a "},
                 {u"tide link", with({{std::string(NSLinkAttributeName), Link{u"https://example.org/tides?port=3"}}})},
                 {u" here.\nCafé, Жук, 日本, \U0001F600 end."}});
}

constexpr std::string_view kDocumentText =
    "Tide Table\nNormal words, heavy words, leaning words and tiny words, a tide link here.\n"
    "Café, Жук, 日本, 😀 end.";

class RTFInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    AttributedText t = document();
    rtf_ = dir_.path() / "doc.rtf";
    std::ofstream(rtf_, std::ios::binary) << *RTFFromRange(t, {0, t.length()});
  }

  // LibreOffice converts into `format`; a profile of its own keeps parallel
  // tests apart.
  std::string libreOffice(const std::string& format, const std::string& extension) {
    fs::path out = dir_.path() / "lo";
    int status = run({"soffice", "-env:UserInstallation=file://" + (dir_.path() / "profile").string(), "--headless",
                      "--convert-to", format, "--outdir", out.string(), rtf_.string()},
                     dir_.path() / "soffice.log");
    EXPECT_EQ(status, 0);
    return readBytes(out / ("doc." + extension));
  }

  std::string output(const std::vector<std::string>& args) {
    fs::path out = dir_.path() / "out";
    EXPECT_EQ(run(args, out), 0) << args[0];
    return readBytes(out);
  }

  TempDir dir_;
  fs::path rtf_;
};

TEST_F(RTFInterop, LibreOfficeReadsTheText) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::string text = libreOffice("txt:Text (encoded):UTF8", "txt");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  EXPECT_EQ(text, kDocumentText);
}

TEST_F(RTFInterop, LibreOfficeSeesBoldItalicSizesAndLink) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::string html = flattened(libreOffice("html", "html"));
  EXPECT_TRUE(inside(html, "b", "Tide Table"));
  EXPECT_TRUE(inside(html, "b", "heavy words"));
  EXPECT_TRUE(inside(html, "i", "leaning words"));
  EXPECT_FALSE(inside(html, "b", "Normal words,"));
  EXPECT_FALSE(inside(html, "i", "heavy words"));
  EXPECT_TRUE(std::regex_search(html, std::regex("font-size: 18pt\"[^<]*>(<[^>]*>)*Tide Table"))) << html;
  EXPECT_TRUE(std::regex_search(html, std::regex("font-size: 8pt\"[^<]*>(<[^>]*>)*tiny words"))) << html;
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("Жук"), std::string::npos);
  EXPECT_NE(html.find("😀"), std::string::npos);
}

TEST_F(RTFInterop, PandocSeesBoldItalicAndLink) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  std::string html = flattened(output({"pandoc", "-f", "rtf", "-t", "html", rtf_.string()}));
  EXPECT_TRUE(inside(html, "strong", "heavy words"));
  EXPECT_TRUE(inside(html, "em", "leaning words"));
  EXPECT_FALSE(inside(html, "strong", "leaning words"));
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
  // Everything but the emoji, whose surrogate halves pandoc reads one by one.
  EXPECT_NE(html.find("Café, Жук, 日本, "), std::string::npos) << html;
  EXPECT_NE(html.find(" end."), std::string::npos) << html;
}

TEST_F(RTFInterop, UnrtfSeesTheText) {
  if (!installed("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  std::string text = output({"unrtf", "--text", rtf_.string()});
  EXPECT_NE(text.find("Tide Table\nNormal words, heavy words, leaning words and tiny words, a "), std::string::npos)
      << text;
  EXPECT_NE(text.find(" here.\nCaf\xE9, "), std::string::npos) << text;  // Latin-1
}

// The RTF document inside an RTFD stays readable by the same programs; the
// attachment shows there as its name and character, as in the desktop's own.
TEST_F(RTFInterop, RTFDDocumentStaysReadable) {
  if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  AttributedText t = document();
  t.append(u"\uFFFC", with({{std::string(NSAttachmentAttributeName),
                             Attachment{"square.png", std::make_shared<const std::string>(
                                                          readBytes(rtfFixture("square.png")))}}}));
  fs::path folder = dir_.path() / "doc.rtfd";
  ASSERT_EQ(writeRTFDFolder(*RTFDFromRange(t, {0, t.length()}), folder), std::nullopt);
  EXPECT_EQ(readBytes(folder / "square.png"), readBytes(rtfFixture("square.png")));
  std::string html = flattened(output({"pandoc", "-f", "rtf", "-t", "html", (folder / "TXT.rtf").string()}));
  EXPECT_TRUE(inside(html, "strong", "heavy words"));
  EXPECT_TRUE(inside(html, "em", "leaning words"));
  EXPECT_NE(html.find("<a href=\"https://example.org/tides?port=3\">tide link</a>"), std::string::npos) << html;
}

}  // namespace
}  // namespace quillora
