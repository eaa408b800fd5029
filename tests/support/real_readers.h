// SPDX-License-Identifier: Apache-2.0
// Running the real programs that read what Quillora writes (LibreOffice,
// pandoc, unrtf), and looking at their HTML.
//
//   if (!installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
//   ScratchFolder dir;
//   ASSERT_EQ(run({"pandoc", "-f", "rtf", "-t", "html", "in.rtf"}, dir.path() / "out.html"), 0);
//   EXPECT_TRUE(inside(flattened(html), "strong", "bold words"));
//
// Programs are started directly (no shell), found on PATH.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

extern char** environ;

namespace quillora::testing {

inline bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program with its standard output in `output` (and its standard
// error in `errors`, if named); the exit status, or -1.
inline int run(const std::vector<std::string>& args, const std::filesystem::path& output,
               const std::filesystem::path& errors = {}) {
  std::vector<char*> argv;
  std::vector<std::string> store = args;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// LibreOffice converts `in` into `format` ("html", "txt:Text (encoded):UTF8",
// ...), into `work`/lo, with a profile of its own in `work` that keeps
// parallel tests apart. `inputFilter` names the reader when LibreOffice's
// own guess would be wrong: "HTML (StarWriter)" opens a page as a text
// document, which can then be written as RTF. A first start on a new profile
// now and then ends at once with status 1 on a loaded machine, so a failed
// run is tried again before the test fails with LibreOffice's own messages.
inline std::filesystem::path convertWithLibreOffice(const std::filesystem::path& work,
                                                    const std::vector<std::filesystem::path>& in,
                                                    const std::string& format,
                                                    const std::string& inputFilter = {}) {
  const std::filesystem::path out = work / "lo";
  std::vector<std::string> args = {"soffice", "-env:UserInstallation=file://" + (work / "profile").string(),
                                   "--headless"};
  if (!inputFilter.empty()) args.push_back("--infilter=" + inputFilter);
  for (const std::string& a : {std::string("--convert-to"), format, std::string("--outdir"), out.string()})
    args.push_back(a);
  for (const std::filesystem::path& p : in) args.push_back(p.string());
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
    status = run(args, work / "soffice.log", work / "soffice.err");
  }
  std::ifstream errors(work / "soffice.err");
  EXPECT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  return out;
}

// HTML with every run of white space as one blank, so that a reader's line
// wrapping does not matter.
inline std::string flattened(const std::string& html) {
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
inline ::testing::AssertionResult inside(const std::string& html, const std::string& tag, const std::string& text) {
  std::regex pattern("<" + tag + "(\\s[^>]*)?>(<[^>]*>)*" + text + "(<[^>]*>)*</" + tag + ">");
  if (std::regex_search(html, pattern)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no <" << tag << "> around \"" << text << "\" in\n" << html;
}

}  // namespace quillora::testing
