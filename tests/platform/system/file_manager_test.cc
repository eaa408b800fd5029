// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_manager.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed with everything in it.
class TempTree : public ::testing::Test {
 protected:
  // The parent folder must exist already: an ofstream creates no folders, and a failed open goes
  // unnoticed here.
  void file(const fs::path& rel) { std::ofstream(root_ / rel) << "x"; }
  void folder(const fs::path& rel) { fs::create_directories(root_ / rel); }
  // The target is stored as given, without root_ in front, so a relative one is read from the
  // folder that holds the link.
  void link(const fs::path& target, const fs::path& rel) { fs::create_symlink(target, root_ / rel); }
  std::u16string path(std::string_view rel = {}) const {
    return utf16FromUtf8(rel.empty() ? root_.string() : (root_ / rel).string());
  }
  // The listing with the root written as "R".
  std::vector<std::string> listing(std::u16string_view of) const {
    // Checks that each result begins with the path that was asked for, then swaps the root for "R"
    // so the expected lists don't depend on where the scratch folder is.
    std::vector<std::string> out;
    std::string prefix = utf8FromUtf16(of);
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    for (const std::u16string& p : deepDirectoryContentsAtPath(of)) {
      std::string s = utf8FromUtf16(p);
      EXPECT_EQ(s.rfind(prefix, 0), 0u) << s;
      // Cuts by the length of root_, not of the prefix, so listing a subfolder would still show
      // its place under the root. The path given must therefore lie at or below root_ in absolute
      // form.
      out.push_back("R" + s.substr(root_.string().size()));
    }
    return out;
  }

  testing::ScratchFolder scratch_{"quillora-fm"};
  // Refers to scratch_, so it has to stay declared after it: members are initialised in
  // declaration order.
  const fs::path& root_ = scratch_.path();
};

using DeepDirectoryContents = TempTree;

// A folder comes right before its own contents, hidden names are included, and an empty folder
// still appears as an entry.
TEST_F(DeepDirectoryContents, DepthFirstInNameOrder) {
  file("b");
  file("a");
  folder("s");
  file("s/c");
  file(".hidden");
  folder("empty");
  EXPECT_EQ(listing(path()),
            (std::vector<std::string>{"R/.hidden", "R/a", "R/b", "R/empty", "R/s", "R/s/c"}));
}

// The names share the eight bytes "abcdefgh", so a comparison that looked at just the first eight
// would leave their order open. A shorter name precedes its extensions, and the byte 0xC3 has to
// compare as unsigned to land after the ASCII letters.
TEST_F(DeepDirectoryContents, NamesSortBytewisePastALongCommonStem) {
  for (const char* name : {"abcdefghb", "Z", "abcdefgh\xC3\xA9", "abcdefgh", "ab", "abcdefgha", "abcdefgh0"})
    file(name);
  EXPECT_EQ(listing(path()), (std::vector<std::string>{"R/Z", "R/ab", "R/abcdefgh", "R/abcdefgh0", "R/abcdefgha",
                                                       "R/abcdefghb", "R/abcdefgh\xC3\xA9"}));
}

// A folder is cut when it is already open on the way down, not when it was seen elsewhere. So s is
// walked twice, as ls and as s, while s/up is listed but not entered because it leads to the root.
// The dangling link is left out.
TEST_F(DeepDirectoryContents, LinksAreFollowedAndCyclesCut) {
  folder("s");
  file("s/c");
  link("..", "s/up");      // back to the root: a cycle
  link("s", "ls");         // a second way into s
  link("missing", "dangling");
  link("s/c", "lc");       // a link to a file is a file
  EXPECT_EQ(listing(path()), (std::vector<std::string>{"R/lc", "R/ls", "R/ls/c", "R/ls/up", "R/s", "R/s/c",
                                                       "R/s/up"}));
}

// Going a, tob (which is b), toa (which is a again) stops at toa, since a is still open above it.
// Starting from b gives the mirror image.
TEST_F(DeepDirectoryContents, LinksBetweenSiblingsEndToo) {
  folder("a");
  folder("b");
  link("../b", "a/tob");
  link("../a", "b/toa");
  EXPECT_EQ(listing(path()), (std::vector<std::string>{"R/a", "R/a/tob", "R/a/tob/toa", "R/b", "R/b/toa",
                                                       "R/b/toa/tob"}));
}

// Root reads every folder, so as root the listing runs in a child that has
// become "nobody".
std::vector<std::string> listingAsUnprivileged(const std::function<std::vector<std::string>()>& list) {
  // Any other user is already subject to the permission bits, so no child is needed.
  if (geteuid() != 0) return list();
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  // The child leaves through _exit on each path, so it doesn't run the exit handlers or flush the
  // stdio buffers it inherited from the test process.
  if (pid == 0) {
    close(fds[0]);
    // The group has to go first: once the user id is no longer root, setgid would be refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string joined;
    // One path per line, which works as long as no name in the tree contains a line end.
    for (const std::string& s : list()) joined += s + "\n";
    if (write(fds[1], joined.data(), joined.size()) != static_cast<ssize_t>(joined.size())) _exit(3);
    _exit(0);
  }
  // Without this the parent would itself hold the write end open, and the read loop below would
  // never see the end of the data.
  close(fds[1]);
  std::string got;
  char buf[4096];
  // Reads to the end before waiting for the child. The other way round, a listing larger than the
  // pipe's buffer would block the child in write and the parent in waitpid.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> out;
  for (std::size_t start = 0, nl; (nl = got.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(got.substr(start, nl - start));
  return out;
}

// A folder is closed once its names are read, before the walk goes into
// its subfolders: a tree far deeper than the descriptors a process may hold
// is listed whole (in a child, whose limit is lowered to a few spare ones).
TEST_F(DeepDirectoryContents, DepthNeedsNoDescriptorPerLevel) {
  // The loop creates 60 nested folders and appends once more after the last, so rel ends one "/d"
  // too deep. Dropping those two characters names the deepest folder, where the leaf goes.
  std::string rel = "d";
  for (int depth = 0; depth < 60; ++depth, rel += "/d") folder(rel);
  file(rel.substr(0, rel.size() - 2) + "/leaf");
  const pid_t pid = fork();
  if (pid == 0) {
    // dup returns the lowest free descriptor number, which shows where the free ones begin. A
    // limit of spare + 8 then leaves at most eight to open, far fewer than the 60 levels.
    const int spare = ::dup(0);
    if (spare < 0) _exit(2);
    ::close(spare);
    const rlimit few{static_cast<rlim_t>(spare + 8), static_cast<rlim_t>(spare + 8)};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
    // 60 folders and one leaf make 61 entries. The exit code carries the verdict, as a failed
    // expectation in the child would not reach the parent.
    _exit(deepDirectoryContentsAtPath(path()).size() == 61 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(DeepDirectoryContents, UnreadableFolderIsListedButAddsNothing) {
  folder("locked");
  file("locked/secret");
  folder("open");
  file("open/z");
  // "nobody" is neither owner nor group here, so it needs the read and execute bits for others on
  // the root and on "open" to list them.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "open", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // With no bits at all even the owner is refused, so the test also means something when not run
  // as root.
  fs::permissions(root_ / "locked", fs::perms::none);
  EXPECT_EQ(listingAsUnprivileged([&] { return listing(path()); }),
            (std::vector<std::string>{"R/locked", "R/open", "R/open/z"}));
}

TEST_F(DeepDirectoryContents, WhatNamesNoFolderGivesNothing) {
  file("f");
  folder("e");
  // Cut at the NUL, this text would name root_, which holds two entries. The empty result
  // therefore shows that the tail is not silently dropped.
  const std::u16string nul = path() + std::u16string(1, u'\0') + u"x";
  struct Case {
    const char* name;
    std::u16string of;
  };
  const Case cases[] = {
      {"a file", path("f")},
      {"an empty folder", path("e")},
      {"a missing folder", path("missing")},
      {"the path with its line end", path() + u"\n"},
      {"a NUL inside", nul},
      {"empty text", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(deepDirectoryContentsAtPath(c.of).empty());
  }
}

TEST_F(DeepDirectoryContents, GivenPathIsKeptAsWritten) {
  folder("s");
  file("s/c");
  // Trailing slashes: one "/" between folder and name.
  EXPECT_EQ(listing(path() + u"//"), (std::vector<std::string>{"R/s", "R/s/c"}));
  // A relative path gives relative results.
  const fs::path cwd = fs::current_path();
  // The working folder belongs to the whole process. The checks until it is restored are EXPECTs,
  // so a failed one can't skip the restoring line.
  fs::current_path(root_);
  EXPECT_EQ(deepDirectoryContentsAtPath(u"."), (std::vector<std::u16string>{u"./s", u"./s/c"}));
  EXPECT_EQ(deepDirectoryContentsAtPath(u"s"), (std::vector<std::u16string>{u"s/c"}));
  fs::current_path(cwd);
}

TEST_F(DeepDirectoryContents, NameThatIsNotUtf8ShowsReplacementCharacter) {
  file("ok");
  // 0xFF can't occur in UTF-8. The listing shows U+FFFD in its place, so the path returned no
  // longer names the file on disk.
  std::ofstream(root_.string() + "/bad\xFF") << "x";
  EXPECT_EQ(listing(path()), (std::vector<std::string>{"R/bad\xEF\xBF\xBD", "R/ok"}));
}

// The two flags choose what is reported, not what is walked: with files only, s is missing from
// the result but s/c is still found.
TEST_F(DeepDirectoryContents, FilesOrFoldersOnly) {
  folder("s");
  file("s/c");
  file("a");
  std::vector<std::u16string> files, folders;
  _deepDirectoryContents(files, path(), true, false);
  _deepDirectoryContents(folders, path(), false, true);
  EXPECT_EQ(files, (std::vector<std::u16string>{path("a"), path("s/c")}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{path("s")}));
}

TEST_F(TempTree, ContentsAndExistence) {
  file("b");
  folder("a");
  link("a", "la");
  link("nowhere", "dl");
  // One level, bare names. The dangling link "dl" is listed here, although the deep listing leaves
  // such links out and fileExistsAtPath below calls it missing.
  EXPECT_EQ(contentsOfDirectoryAtPath(path()), (std::vector<std::u16string>{u"a", u"b", u"dl", u"la"}));
  EXPECT_TRUE(contentsOfDirectoryAtPath(path("b")).empty());
  struct Case {
    const char* rel;
    bool exists, folder;
  };
  const Case cases[] = {{"a", true, true}, {"la", true, true}, {"b", true, false}, {"dl", false, false},
                        {"none", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    // Starts as the opposite of the wanted value, so a call that leaves it unset fails the check,
    // also for paths that don't exist.
    bool isDirectory = !c.folder;
    EXPECT_EQ(fileExistsAtPath(path(c.rel), &isDirectory), c.exists);
    EXPECT_EQ(isDirectory, c.folder);
  }
}

// A tilde counts only as the very first character. "~name" is looked up as a user, and an unknown
// user leaves the text as it was.
TEST(StringByExpandingTildeInPath, HomeFolders) {
  testing::ScopedEnvironment env;
  env.set("HOME", "/home/ann");
  struct Case {
    std::u16string_view in, want;
  };
  const Case cases[] = {
      {u"~", u"/home/ann"},
      {u"~/Documents", u"/home/ann/Documents"},
      {u"~/", u"/home/ann/"},
      {u"~root/x", u"/root/x"},
      {u"~no-such-user-here/x", u"~no-such-user-here/x"},
      {u"/a/~/b", u"/a/~/b"},
      {u" ~/x", u" ~/x"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    EXPECT_EQ(stringByExpandingTildeInPath(c.in), c.want);
  }
  // A home of "/" must not give "//x" when the rest is joined on.
  env.set("HOME", "/");
  EXPECT_EQ(stringByExpandingTildeInPath(u"~/x"), u"/x");
  EXPECT_EQ(stringByExpandingTildeInPath(u"~"), u"/");
  // Without HOME the password database answers.
  env.unset("HOME");
  EXPECT_EQ(stringByExpandingTildeInPath(u"~"), utf16FromUtf8(getpwuid(getuid())->pw_dir));
}

// Any run of slashes at the end of the path becomes one. An empty path adds none, as "/b" would
// turn a relative name into an absolute one.
TEST(StringByAppendingPathComponent, OneSlashBetween) {
  struct Case {
    std::u16string_view path, component, want;
  };
  const Case cases[] = {
      {u"/a", u"b", u"/a/b"}, {u"/a/", u"b", u"/a/b"}, {u"/a//", u"b", u"/a/b"},
      {u"/", u"b", u"/b"},    {u"", u"b", u"b"},       {u"a", u".x", u"a/.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.path));
    EXPECT_EQ(stringByAppendingPathComponent(c.path, c.component), c.want);
  }
}

}  // namespace
}  // namespace quillora
