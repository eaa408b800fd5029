// SPDX-License-Identifier: Apache-2.0
// `quillora run` loses no data on the way out: files are replaced whole or
// not at all, `.rtfd` folders are swapped in whole, nothing is written
// through a link, and a service that writes nothing leaves the selection as
// it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runQuillora;

// The attachment need not be a real picture: nothing on the way reads its bytes.
constexpr std::string_view kFolderText = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 see {{\\NeXTGraphic a.png}\\'ac} here}";

class RunOutputSafety : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(config_, ec);
  }
  Outcome run(const std::vector<std::string>& args, const std::string& in = {}) { return runQuillora(args, in, env_); }

  static void put(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
  static std::string get(const fs::path& p) { return testing::ScratchFolder::get(p); }
  static std::vector<std::string> names(const fs::path& folder) { return testing::ScratchFolder::names(folder); }
  // Runs quillora with writes limited to `bytes` a file: a full disk as an
  // ordinary user can make one with `ulimit -f`. SIGXFSZ is left at its
  // default, as a shell leaves it, so quillora must ignore it itself.
  Outcome runWithFileLimit(rlim_t bytes, const std::vector<std::string>& args) {
    struct sigaction byDefault {}, saved {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &byDefault, &saved);
    rlimit was {};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    Outcome r = run(args);
    setrlimit(RLIMIT_FSIZE, &was);
    sigaction(SIGXFSZ, &saved, nullptr);
    return r;
  }
  fs::path makeSourceFolder(const std::string& name) {
    fs::path src = dir_ / name;
    fs::create_directory(src);
    put(src / "TXT.rtf", kFolderText);
    put(src / "a.png", std::string(4096, 'P'));
    return src;
  }

  testing::ScratchFolder scratch_{"quillora-safety"};
  const fs::path& dir_ = scratch_.path();
  // The defaults live apart, so that the work folder holds only what a test made.
  const std::string config_ = dir_.string() + "-config";
  std::vector<std::string> env_{"XDG_CONFIG_HOME=" + config_, "LANGUAGE=en", "LC_ALL=C.UTF-8"};
};

// Once written in place with O_TRUNC: a failed write left half a file and
// the input, read from the same file, was gone.
TEST_F(RunOutputSafety, FailedWriteKeepsTheOldFileAndSaysSo) {
  const fs::path doc = dir_ / "doc.txt";
  std::string text;
  while (text.size() < 60000) text += "\tcolumn\tcolumn\n";
  put(doc, text);
  Outcome r = runWithFileLimit(65536, {"run", "detab", "--in", doc.string(), "--out", doc.string()});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("doc.txt"), std::string::npos) << r.err;
  EXPECT_EQ(get(doc), text);
  EXPECT_EQ(names(dir_), std::vector<std::string>{"doc.txt"});

  // The same through -i, and a target that is a link is not written through.
  r = runWithFileLimit(65536, {"run", "detab", "-i", doc.string()});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(get(doc), text);
  put(dir_ / "outside", "keep");
  fs::create_symlink(dir_ / "outside", dir_ / "link.txt");
  r = run({"run", "upper", "--out", (dir_ / "link.txt").string()}, "new");
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(get(dir_ / "outside"), "keep");
}

// A device or a FIFO holds no file to replace: it is written as it is.
TEST_F(RunOutputSafety, DevicesAndFifosAreWrittenAsTheyAre) {
  Outcome r = run({"run", "upper", "--out", "/dev/null"}, "discarded");
  EXPECT_EQ(r.status, 0) << r.err;
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = get(fifo); });
  alarm(30);
  r = run({"run", "upper", "--out", fifo.string()}, "through a pipe");
  alarm(0);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, "THROUGH A PIPE");
}

TEST_F(RunOutputSafety, ReplacedFileKeepsItsModeAndBackup) {
  const fs::path doc = dir_ / "notes.txt";
  put(doc, "old text\n");
  chmod(doc.c_str(), 0640);
  Outcome r = run({"run", "upper", "-i.orig", doc.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(get(doc), "OLD TEXT\n");
  EXPECT_EQ(get(dir_ / "notes.txt.orig"), "old text\n");
  struct stat st {};
  stat(doc.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The old folder writer opened each name in the existing folder for
// writing: a hard link there led to a file outside, and stale attachments
// stayed.
TEST_F(RunOutputSafety, RtfdFolderIsBuiltBesideAndSwappedIn) {
  const fs::path src = makeSourceFolder("src.rtfd");
  const fs::path out = dir_ / "o.rtfd";
  fs::create_directory(out);
  put(out / "TXT.rtf", "{\\rtf1 old}");
  put(out / "stale.png", "from an earlier document");
  put(dir_ / "outside", "keep");
  fs::create_hard_link(dir_ / "outside", out / "a.png");
  Outcome r = run({"run", "upper", "--in", src.string(), "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get(dir_ / "outside"), "keep");
  EXPECT_EQ(names(out), (std::vector<std::string>{"TXT.rtf", "a.png"}));
  EXPECT_NE(get(out / "TXT.rtf").find("SEE"), std::string::npos);
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"o.rtfd", "outside", "src.rtfd"}));
}

TEST_F(RunOutputSafety, FailedFolderWriteLeavesTheOldFolder) {
  const fs::path src = makeSourceFolder("src.rtfd");
  const fs::path out = dir_ / "o.rtfd";
  fs::create_directory(out);
  put(out / "TXT.rtf", "{\\rtf1 old}");
  put(out / "old.png", "old picture");
  Outcome r = runWithFileLimit(1024, {"run", "upper", "--in", src.string(), "--out", out.string()});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(names(out), (std::vector<std::string>{"TXT.rtf", "old.png"}));
  EXPECT_EQ(get(out / "TXT.rtf"), "{\\rtf1 old}");
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"o.rtfd", "src.rtfd"}));
  // A folder that holds no document is never replaced by one.
  fs::create_directory(dir_ / "photos");
  put(dir_ / "photos" / "holiday.jpg", "J");
  r = run({"run", "upper", "--in", src.string(), "--out", (dir_ / "photos").string()});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(get(dir_ / "photos" / "holiday.jpg"), "J");
}

// A service that writes nothing (here: a character Windows-1252 cannot take
// back) used to leave standard output empty and exit 0.
TEST_F(RunOutputSafety, ServiceThatWritesNothingLeavesTheSelection) {
  const std::string in = "\xC3\x85 and more";
  Outcome r = run({"run", "windows2mac"}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, in);
  EXPECT_EQ(r.err, "");

  r = run({"run", "windows2mac", "--strict"}, in);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, in);
  EXPECT_NE(r.err.find("windows2mac changed nothing"), std::string::npos) << r.err;

  // With --out or -i the file is left as it is; a new one is not made.
  const fs::path kept = dir_ / "kept.txt";
  put(kept, "before");
  r = run({"run", "windows2mac", "--out", kept.string()}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get(kept), "before");
  r = run({"run", "windows2mac", "--out", (dir_ / "new.txt").string()}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
  const fs::path same = dir_ / "same.txt";
  put(same, in);
  struct stat before {};
  stat(same.c_str(), &before);
  r = run({"run", "windows2mac", "-i", same.string()});
  struct stat after {};
  stat(same.c_str(), &after);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was rewritten";

  // Statistics writes nothing either: the counts go to the alert, the
  // selection goes on.
  r = run({"run", "statistics"}, "one two\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "one two\n");
  EXPECT_NE(r.err.find("Words:2"), std::string::npos) << r.err;
}

TEST_F(RunOutputSafety, AFifoInAnInputFolderIsRefusedAtOnce) {
  const fs::path src = dir_ / "in.rtfd";
  fs::create_directory(src);
  ASSERT_EQ(mkfifo((src / "TXT.rtf").c_str(), 0600), 0);
  alarm(30);  // a hang fails the test instead of stalling the suite
  Outcome r = run({"run", "upper", "--in", src.string()});
  alarm(0);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillora
