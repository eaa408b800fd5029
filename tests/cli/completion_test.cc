// SPDX-License-Identifier: Apache-2.0
// Shell completion as the shells run it: the bash and fish scripts of
// resources/completion, asked for what a user's TAB would offer, with the
// program under test first on $PATH (the scripts ask it for the services).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quillora/platform/base/subprocess.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

const fs::path kCompletion = fs::path(QUILLORA_TEST_FIXTURES).parent_path().parent_path() / "resources" / "completion";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> environment() {
  const char* path = std::getenv("PATH");
  return {"PATH=" + fs::path(QUILLORA_BINARY).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin"),
          "LC_ALL=C.UTF-8", "LANGUAGE="};
}

// What bash's completion function offers for `words`, the last being the one
// under the cursor.
std::vector<std::string> bashOffers(const std::vector<std::string>& words, const fs::path& cwd = {}) {
  std::string array;
  for (const std::string& w : words) array += " '" + w + "'";
  std::string script = (cwd.empty() ? "" : "cd '" + cwd.string() + "' && ") + "source '" +
                       (kCompletion / "quillora.bash").string() + "' && COMP_WORDS=(" + array +
                       ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                       " && _quillora && printf '%s\\n' \"${COMPREPLY[@]}\"";
  ProgramOptions options;
  options.environment = environment();
  ProgramResult r = runProgram({"bash", "-c", script}, options.capture());
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Completion, BashOffersCommandsServicesOptionsAndValues) {
  if (!programExists("bash")) GTEST_SKIP() << "bash is not installed";
  using V = std::vector<std::string>;
  struct Case {
    V words, want;
  } cases[] = {
      {{"quillora", "un"}, {"uninstall-desktop"}},
      {{"quillora", "r"}, {"run"}},
      {{"quillora", "run", "upp"}, {"upper "}},
      {{"quillora", "run", "doUpp"}, {"doUpperService "}},
      {{"quillora", "run", "upper,trim-"}, {"upper,trim-left", "upper,trim-right"}},
      {{"quillora", "run", "--out-"}, {"--out-type"}},
      {{"quillora", "run", "upper", "--type", ""}, {"none", "plain", "rtf", "rtfd"}},
      {{"quillora", "run", "upper", "--out-type", "rtfd-"}, {"rtfd-data"}},
      {{"quillora", "menu", "--p"}, {"--paste"}},
      {{"quillora", "menu", "rot"}, {"rotate"}},
      {{"quillora", "list", "--"}, {"--help", "--json", "--names"}},
      {{"quillora", "defaults", "w"}, {"write"}},
      {{"quillora", "defaults", "read", "Tab"}, {"TabulatorWidth"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(bashOffers(c.words), c.want);
  }
  // After the service come files, and an option's value does not count as one.
  const testing::ScratchFolder scratch("quillora-completion");
  const fs::path& dir = scratch.path();
  std::ofstream(dir / "notes.txt") << "x";
  EXPECT_EQ(bashOffers({"quillora", "run", "upper", "no"}, dir), V{"notes.txt"});
  EXPECT_EQ(bashOffers({"quillora", "run", "--tab-width", "4", "upp"}, dir), V{"upper "});
}

TEST(Completion, FishOffersServicesAndOptions) {
  if (!programExists("fish")) GTEST_SKIP() << "fish is not installed";
  auto offers = [](const std::string& line) {
    ProgramOptions options;
    options.environment = environment();
    ProgramResult r = runProgram({"fish", "--no-config", "-c",
                                  "source '" + (kCompletion / "quillora.fish").string() + "'; complete -C '" + line + "'"},
                                 options.capture());
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> names;
    for (const std::string& l : lines(r.out)) names.push_back(l.substr(0, l.find('\t')));
    std::sort(names.begin(), names.end());
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(offers("quillora run upp"), V{"upper"});
  EXPECT_EQ(offers("quillora run upper,trim-"), (V{"upper,trim-left", "upper,trim-right"}));
  EXPECT_EQ(offers("quillora run upper --out-t"), V{"--out-type"});
  EXPECT_EQ(offers("quillora run upper --type "), (V{"none", "plain", "rtf", "rtfd"}));
  EXPECT_EQ(offers("quillora uninst"), V{"uninstall-desktop"});
}

TEST(Completion, ZshScriptParses) {
  if (!programExists("zsh")) GTEST_SKIP() << "zsh is not installed";
  EXPECT_EQ(runProgram({"zsh", "-n", (kCompletion / "_quillora").string()}).status, 0);
}

}  // namespace
}  // namespace quillora
