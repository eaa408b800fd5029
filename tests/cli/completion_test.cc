// SPDX-License-Identifier: Apache-2.0
// Shell completion as the shells run it: the bash and fish scripts of
// resources/completion, asked for what a user's TAB would offer, with the
// program under test first on $PATH (the scripts ask it for the services).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "quillora/platform/base/subprocess.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Asks the bash and fish completion scripts what they offer at the cursor, checks three script
// files against the program's own help, and has zsh parse its script. Offers come from a shell
// started for one question: it sources the script under environment(), prints one offer per line,
// and the test sorts them before comparing. The help test goes the other way: it gathers words
// from the help output and searches the text of each script for them. Tests that need a shell skip
// when it is not installed.
const fs::path kCompletion = fs::path(QUILLORA_TEST_FIXTURES).parent_path().parent_path() / "resources" / "completion";

// A line end at the very end of the text adds no empty string, but empty lines inside it are kept.
// The help test needs those, because an empty line closes its list of commands.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The folder of the program under test goes before the inherited PATH, so another installed
// quillora cannot answer first. The null check matters because a std::string must not be built
// from a null pointer. The fixed locale keeps the user's language out of the output, where the
// help test looks for the English "Commands:".
std::vector<std::string> environment() {
  const char* path = std::getenv("PATH");
  return {"PATH=" + fs::path(QUILLORA_BINARY).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin"),
          "LC_ALL=C.UTF-8", "LANGUAGE="};
}

// What bash's completion function offers for `words`, the last being the one
// under the cursor.
std::vector<std::string> bashOffers(const std::vector<std::string>& words, const fs::path& cwd = {}) {
  std::string array;
  // Single quotes keep an empty word as an array element of its own, which stands for a cursor
  // after a blank. A word that itself holds a single quote would end the quoting early, so the
  // cases must not use one.
  for (const std::string& w : words) array += " '" + w + "'";
  // The steps are joined with &&, so a failing cd, source or _quillora gives a nonzero status and
  // no offers. COMP_CWORD counts from 0: for quillora run upp it is 2. With no offers at all,
  // printf still prints one empty line, so the result is one empty string and not an empty vector.
  std::string script = (cwd.empty() ? "" : "cd '" + cwd.string() + "' && ") + "source '" +
                       (kCompletion / "quillora.bash").string() + "' && COMP_WORDS=(" + array +
                       ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                       " && _quillora && printf '%s\\n' \"${COMPREPLY[@]}\"";
  ProgramOptions options;
  options.environment = environment();
  ProgramResult r = runProgram({"bash", "-c", script}, options.capture());
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  // The order in which the script offers words does not count, but the expected lists must be
  // written in sorted order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Completion, BashOffersCommandsServicesOptionsAndValues) {
  if (!programExists("bash")) GTEST_SKIP() << "bash is not installed";
  using V = std::vector<std::string>;
  // The last word is the one being completed. Expected words are compared exactly, so the blank at
  // the end of "upper " is part of the offer, while "upper,trim-left" must come without one.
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
      {{"quillora", "defaults", "d"}, {"delete"}},
      {{"quillora", "install-desktop", "--p"}, {"--print-entry"}},
      {{"quillora", "o"}, {"open-location"}},
      {{"quillora", "open-location", "--h"}, {"--help"}},
      // --encoding=VALUE as bash splits it by default ("--encoding" "=" ...) and
      // as one word when '=' is no word break.
      {{"quillora", "run", "upper", "--encoding", "=", "windows-125"}, {"windows-1251", "windows-1252"}},
      {{"quillora", "run", "upper", "--encoding", "=", ""}, {"iso-8859-15", "latin1", "macintosh", "shift_jis", "utf-16",
                                                              "utf-8", "windows-1251", "windows-1252"}},
      {{"quillora", "run", "--encoding=windows-125"}, {"--encoding=windows-1251", "--encoding=windows-1252"}},
      {{"quillora", "run", "--type", "=", "rt"}, {"rtf", "rtfd"}},
      {{"quillora", "run", "--encoding", "=", "latin1", "upp"}, {"upper "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(bashOffers(c.words), c.want);
  }
  // After the service come files, and an option's value does not count as one.
  const testing::ScratchFolder scratch("quillora-completion");
  const fs::path& dir = scratch.path();
  // This is the only file in the folder that bash changes to, so completing "no" can find exactly
  // one file name.
  std::ofstream(dir / "notes.txt") << "x";
  EXPECT_EQ(bashOffers({"quillora", "run", "upper", "no"}, dir), V{"notes.txt"});
  // Here "4" belongs to --tab-width, so "upp" is still in the place of the service. Were the value
  // counted as the service, file names would be offered instead.
  EXPECT_EQ(bashOffers({"quillora", "run", "--tab-width", "4", "upp"}, dir), V{"upper "});
}

TEST(Completion, FishOffersServicesAndOptions) {
  if (!programExists("fish")) GTEST_SKIP() << "fish is not installed";
  // The line is completed at its end, so the blank after "--type " asks for a new word. The user's
  // own fish settings stay out through --no-config.
  auto offers = [](const std::string& line) {
    ProgramOptions options;
    options.environment = environment();
    ProgramResult r = runProgram({"fish", "--no-config", "-c",
                                  "source '" + (kCompletion / "quillora.fish").string() + "'; complete -C '" + line + "'"},
                                 options.capture());
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> names;
    // Fish puts a tab and a description after an offer that has one. Without a tab, find gives
    // npos and substr keeps the whole line.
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

// The help of the program and of each command lists every command and
// option; each completion file must offer them all, in its own notation.
TEST(Completion, EveryFileKnowsEveryCommandAndOptionOfTheHelp) {
  ProgramOptions options;
  options.environment = environment();
  auto help = [&](std::vector<std::string> args) {
    args.insert(args.begin(), QUILLORA_BINARY);
    // capture() is called on a temporary copy, so the shared options stay the same from one run to
    // the next.
    ProgramResult r = runProgram(args, ProgramOptions(options).capture());
    EXPECT_EQ(r.status, 0) << args[1];
    return lines(r.out);
  };
  // The commands: the first word of each line under "Commands:".
  std::vector<std::string> commands;
  // A command line has exactly two blanks before its word; deeper lines continue a description and
  // are passed over. In "  run  TEXT" the next blank is at 5, so substr(2, 3) gives "run".
  bool inCommands = false;
  for (const std::string& line : help({"--help"})) {
    if (line == "Commands:") inCommands = true;
    else if (line.empty()) inCommands = false;
    else if (inCommands && line.starts_with("  ") && line[2] != ' ')
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  // If the layout of the help changed and nothing was recognised, the loops below would have
  // little to check and pass. This stops the test first.
  ASSERT_GE(commands.size(), 7u);
  struct Word {
    std::string command, word;  // command empty: the program's own
  };
  std::vector<Word> words;
  for (const std::string& c : commands) words.push_back({"", c});
  for (const char* own : {"--help", "--version", "--bus"}) words.push_back({"", own});
  // The option must follow the start, a blank or a comma, so the "-type" inside "--out-type" is
  // not taken for an option. The second group ends before an "=" or a capital letter.
  const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
  for (const std::string& c : commands) {
    for (const std::string& line : help({c, "--help"})) {
      // Option lines start with blanks then a dash; usage lines name the verbs.
      if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '-' &&
          line.starts_with("  ")) {
        // Two blanks in a row after the first dash end the option column. Cutting there keeps
        // options that are merely mentioned in the description out of the list.
        const std::string head = line.substr(0, line.find("  ", line.find_first_not_of(' ')));
        for (auto m = std::sregex_iterator(head.begin(), head.end(), option); m != std::sregex_iterator(); ++m)
          if (std::string((*m)[2]).starts_with("--")) words.push_back({c, (*m)[2]});  // short ones are not offered
      }
      const std::string usage = "quillora " + c + " ";
      // The verb is the word after "quillora defaults ", so a usage line "quillora defaults read
      // KEY" adds "read". If no blank follows, the count is too large and substr stops at the end
      // of the line.
      if (const std::size_t at = line.find(usage); at != std::string::npos && c == "defaults")
        words.push_back({c, line.substr(at + usage.size(), line.find(' ', at + usage.size()) - at - usage.size())});
    }
  }
  // A file that cannot be opened gives an empty string, which the check on each script's text
  // turns into a failure.
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // How each shell spells a word: bash and zsh as typed, fish as -l NAME / -s X.
  auto spelled = [](const std::string& file, const std::string& word) {
    // For fish "--out-type" becomes "-l out-type"; commands and verbs have no leading dash and
    // stay as they are.
    if (file != "quillora.fish" || !word.starts_with("-")) return word;
    return word.starts_with("--") ? "-l " + word.substr(2) : "-s " + word.substr(1);
  };
  for (const char* file : {"quillora.bash", "_quillora", "quillora.fish"}) {
    const std::string text = read(kCompletion / file);
    ASSERT_FALSE(text.empty()) << file;
    for (const Word& w : words) {
      const std::string want = spelled(file, w.word);
      bool found = false;
      // The search goes on until the word stands alone. "--out" is not found in "--out-type",
      // because a dash follows, and "run" is not found in "--run", because a dash comes before.
      // The ends of the text count as blanks. The casts are needed because isalnum is undefined
      // for negative char values.
      for (std::size_t at = text.find(want); at != std::string::npos && !found; at = text.find(want, at + 1)) {
        const char after = at + want.size() < text.size() ? text[at + want.size()] : ' ';
        const char before = at > 0 ? text[at - 1] : ' ';
        found = !(std::isalnum(static_cast<unsigned char>(after)) || after == '-' || after == '_') &&
                !(std::isalnum(static_cast<unsigned char>(before)) || (before == '-' && !want.starts_with("-")));
      }
      // This does not stop the loop, so one run names every word that a script lacks.
      EXPECT_TRUE(found) << file << " lacks " << want << (w.command.empty() ? "" : " of " + w.command);
    }
  }
}

TEST(Completion, ZshScriptParses) {
  if (!programExists("zsh")) GTEST_SKIP() << "zsh is not installed";
  // With -n zsh reads the script without running it, so this catches syntax errors and says
  // nothing about the offers.
  EXPECT_EQ(runProgram({"zsh", "-n", (kCompletion / "_quillora").string()}).status, 0);
}

}  // namespace
}  // namespace quillora
