// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/standard_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

using standard_folders_internal::FolderEnvironment;

// Stands in for the XDG config folder, below which the user's folder settings are looked up.
const std::string kUserDirs = QUILLORA_TEST_FIXTURES "/files/user-dirs";

// The environment is passed as a plain struct, so these tests do not depend on the HOME or the
// settings of whoever runs them.
FolderEnvironment annsEnvironment() {
  FolderEnvironment env;
  env.home = "/home/ann";
  env.xdgConfigHome = kUserDirs;
  return env;
}

// Values must be quoted and either absolute or start with "$HOME/"; backslash escapes are undone.
// A missing or unusable entry gives no value here, and the default folder is chosen one level up,
// by functions such as desktopFolder.
TEST(UserDirectories, ReadLikeTheShellReadsUserDirsDirs) {
  const FolderEnvironment env = annsEnvironment();
  struct Case {
    const char* key;
    std::optional<std::u16string> want;
  } cases[] = {
      {"DESKTOP", u"/home/ann/Schreibtisch"},
      {"DOWNLOAD", u"/home/ann/Downloads \"neu\" \\ $x"},
      {"TEMPLATES", std::nullopt},  // "$HOME/" turns it off
      {"PUBLICSHARE", u"/srv/public"},
      {"DOCUMENTS", std::nullopt},  // not absolute
      {"MUSIC", std::nullopt},      // not quoted as the tool writes it
      {"PICTURES", u"/home/ann/Fotos"},  // the last line wins
      {"VIDEOS", std::nullopt},     // "$HOMEVideos" is no home path
      {"NONE", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(standard_folders_internal::userDirectory(env, c.key), c.want);
  }
}

// With no config folder to read, the defaults below home apply. The steps build on each other by
// changing one env, and trailing slashes on home and on the XDG paths are dropped before anything
// is joined.
TEST(StandardFolders, FallBackBelowTheHomeFolder) {
  using namespace standard_folders_internal;
  FolderEnvironment env;
  env.home = "/home/ann/";
  env.xdgConfigHome = "/nonexistent";
  EXPECT_EQ(desktopFolder(env), u"/home/ann/Desktop");
  EXPECT_EQ(downloadsFolder(env), u"/home/ann/Downloads");
  EXPECT_EQ(libraryFolder(env), u"/home/ann/.local/share");
  EXPECT_EQ(cachesFolder(env), u"/home/ann/.cache");
  env.xdgDataHome = "relative";  // ignored, as the XDG rules say
  env.xdgCacheHome = "/var/cache/ann/";
  EXPECT_EQ(libraryFolder(env), u"/home/ann/.local/share");
  EXPECT_EQ(cachesFolder(env), u"/var/cache/ann");
  env.xdgDataHome = "/data/ann";
  EXPECT_EQ(libraryFolder(env), u"/data/ann");
  EXPECT_EQ(desktopFolder(annsEnvironment()), u"/home/ann/Schreibtisch");
}

// An empty HOME counts as unset, so the password entry is used in both cases. With neither
// available the home folder is "/".
TEST(StandardFolders, HomeFromTheVariableThenThePasswordDatabase) {
  using namespace standard_folders_internal;
  FolderEnvironment env;
  env.passwordHome = "/home/pw";
  EXPECT_EQ(homeFolder(env), u"/home/pw");
  env.home = "";
  EXPECT_EQ(homeFolder(env), u"/home/pw");
  env.home = "/home/ann";
  EXPECT_EQ(homeFolder(env), u"/home/ann");
  EXPECT_EQ(homeFolder(FolderEnvironment{}), u"/");
  env.home = "/";  // root's own home: "/Desktop", never "//Desktop"
  env.xdgConfigHome = "/nonexistent";
  EXPECT_EQ(desktopFolder(env), u"/Desktop");
}

// Inside a snap, HOME points to "<home>/snap/<name>/<revision>", and cutting at that marker gives
// the real home. This needs snap to be set, and a snapName that is set must match the folder. The
// order of the steps matters, since each one changes the env left by the one before.
TEST(StandardFolders, RealHomeUndoesTheSnapRedirection) {
  using namespace standard_folders_internal;
  FolderEnvironment env;
  env.home = "/home/ann/snap/editor/42";
  EXPECT_EQ(realHomeFolder(env), u"/home/ann/snap/editor/42");  // not in a snap
  env.snap = "/snap/editor/42";
  env.snapName = "editor";
  EXPECT_EQ(realHomeFolder(env), u"/home/ann");
  EXPECT_EQ(realLibraryFolder(env), u"/home/ann/.local/share");
  env.snapRealHome = "/home/ann/";
  EXPECT_EQ(realHomeFolder(env), u"/home/ann");
  // Cleared so that the following checks depend on the marker in the path again.
  env.snapRealHome.reset();
  env.snapName = "other";  // the marker names the snap
  EXPECT_EQ(realHomeFolder(env), u"/home/ann/snap/editor/42");
  env.snapName.reset();
  EXPECT_EQ(realHomeFolder(env), u"/home/ann");
  env.home = "/home/ann";
  EXPECT_EQ(realHomeFolder(env), u"/home/ann");
  env.snap.reset();
  // Outside a snap the real library folder honours the XDG data folder as usual.
  env.xdgDataHome = "/data/ann";
  EXPECT_EQ(realLibraryFolder(env), u"/data/ann");
}

// Several of these folders are computed once per process and then kept, so another test may have
// filled them under a different HOME. That is why they are compared with each other, and only the
// uncached home folder and the temporary folder are compared with fixed text.
TEST(StandardFolders, ProcessFoldersAreKeptAndJoined) {
  testing::ScopedEnvironment environment;
  environment.set("HOME", "/home/tester");
  EXPECT_EQ(temporaryDirectory(), u"/tmp");
  EXPECT_EQ(homeDirectory(), u"/home/tester");
  EXPECT_EQ(pathInHomeDirectory(u"a"), u"/home/tester/a");
  const std::u16string& library = libraryDirectory();
  EXPECT_EQ(&library, &libraryDirectory());  // one static
  EXPECT_EQ(preferencesDirectory(), library + u"/Preferences");
  EXPECT_EQ(pathInLibraryDirectory(u"x"), library + u"/x");
  EXPECT_EQ(pathInPreferencesDirectory(u"x"), library + u"/Preferences/x");
  EXPECT_EQ(pathInCachesDirectory(u"x"), cachesDirectory() + u"/x");
  EXPECT_EQ(pathInApplicationSupportDirectory(u"x"), applicationSupportDirectory() + u"/x");
  EXPECT_EQ(pathInUserHome(u"x"), userHomeDirectory() + u"/x");
  // The cache outlives a change of the environment.
  const std::u16string desktop = desktopDirectory();
  environment.set("HOME", "/elsewhere");
  EXPECT_EQ(desktopDirectory(), desktop);
  EXPECT_EQ(homeDirectory(), u"/elsewhere");  // not cached
}

}  // namespace
}  // namespace quillora
