/*
 * Checks a key/value store kept in a text file of "key = value" lines. The tests put bytes on disk
 * with write(), open a UserDefaults on the same path, change keys in memory and call
 * synchronize(), then compare the file byte for byte or open a second UserDefaults on it. Opening
 * a fresh object matters, since the first one would also answer from its unsaved changes. Further
 * tests cover failed writes, symbolic links and the choice of the default path.
 */
#include "host/platform/system/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "tests/support/scoped_env.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillora-defaults-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so dir_ can be set only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Only the path is set here. The folders config and quillora do not exist yet, which the tests
    // for a missing file depend on.
    file_ = dir_ / "config" / "quillora" / "defaults";
  }
  void TearDown() override {
    std::error_code ec;
    // Owner access is given back first, because remove_all cannot empty a folder it may not read
    // or write. Errors go to ec, so that cleaning up never throws.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  void write(const std::string& bytes) {
    fs::create_directories(file_.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(file_, std::ios::binary) << bytes;
  }
  std::string read() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(UserDefaultsTest, MissingFileGivesDefaultsAndIsCreatedOnSynchronize) {
  UserDefaults d(file_);
  EXPECT_EQ(d.objectForKey("TabulatorWidth"), std::nullopt);
  EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), 4);
  // The value equals the fallback used above, yet it must be stored as a real entry: objectForKey
  // now finds it and synchronize writes it.
  d.setIntegerForKey(4, "TabulatorWidth");
  EXPECT_EQ(d.objectForKey("TabulatorWidth"), u"4");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "TabulatorWidth = 4\n");
  // New folders are private.
  EXPECT_EQ(fs::status(file_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  UserDefaults again(file_);
  // The fallback differs from the stored number, so a 4 can come only from the file.
  EXPECT_EQ(again.integerForKey("TabulatorWidth", 0), 4);
}

TEST_F(UserDefaultsTest, IntegerForKeyReadsTheLeadingInteger) {
  // Parsing skips leading blanks, takes a sign and digits and stops at the first other character:
  // "4.9" gives 4 and "0x10" gives 0. Numbers out of range are clamped to the nearest 64-bit
  // limit.
  struct Case {
    const char* stored;
    std::int64_t want;
  } cases[] = {
      {"8", 8},
      {"  12", 12},
      {"+7", 7},
      {"-3", -3},
      {"4.9", 4},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"0x10", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
      {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
  };
  std::string text;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    text += "K" + std::to_string(i) + " = " + cases[i].stored + "\n";
  }
  write(text);
  UserDefaults d(file_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored);
    // No case wants 42, so this also shows that the fallback is for absent keys: a key that is
    // present but holds no number, such as "abc", gives 0.
    EXPECT_EQ(d.integerForKey("K" + std::to_string(i), 42), cases[i].want);
  }
}

TEST_F(UserDefaultsTest, SynchronizeKeepsEveryOtherLineAsItStands) {
  // The input mixes a CRLF ending, a line without "=", a byte that is not valid UTF-8 and a last
  // line without a newline. Rewriting the file from parsed entries alone would lose or change some
  // of these.
  const std::string before =
      "# my settings\r\n"
      "Other = x\n"
      "just garbage\n"
      "bad \xFF bytes\n"
      "TabulatorWidth = 3\n"
      "\n"
      "Later = y";
  write(before);
  UserDefaults d(file_);
  EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), 3);
  d.setIntegerForKey(8, "TabulatorWidth");
  d.setObjectForKey(u"new", "Added");
  ASSERT_TRUE(d.synchronize());
  // The changed key stays in its place and the new one goes to the end. "Later = y" gains a
  // newline first, as otherwise "Added = new" would run on in the same line.
  EXPECT_EQ(read(),
            "# my settings\r\n"
            "Other = x\n"
                  "just garbage\n"
            "bad \xFF bytes\n"
            "TabulatorWidth = 8\n"
            "\n"
            "Later = y\n"
            "Added = new\n");
}

TEST_F(UserDefaultsTest, SynchronizeMergesKeysAnotherProcessWrote) {
  write("TabulatorWidth = 4\n");
  UserDefaults mine(file_);
  EXPECT_EQ(mine.integerForKey("TabulatorWidth"), 4);

  // This second object stands in for the other process. It saves after mine has read the file, so
  // mine holds an outdated view when it synchronizes and must merge with what is on disk instead
  // of writing its own view over it.
  UserDefaults theirs(file_);
  theirs.setObjectForKey(u"txt, md", "AdditionalPlainTextExtensions");
  ASSERT_TRUE(theirs.synchronize());

  mine.setIntegerForKey(8, "TabulatorWidth");
  ASSERT_TRUE(mine.synchronize());
  EXPECT_EQ(read(), "TabulatorWidth = 8\nAdditionalPlainTextExtensions = txt, md\n");
  EXPECT_EQ(mine.objectForKey("AdditionalPlainTextExtensions"), u"txt, md");

  // A synchronize with nothing to write still picks up what others stored.
  theirs.setIntegerForKey(5, "Third");
  ASSERT_TRUE(theirs.synchronize());
  ASSERT_TRUE(mine.synchronize());
  EXPECT_EQ(mine.integerForKey("Third"), 5);
}

TEST_F(UserDefaultsTest, RemoveTakesEveryCopyOfTheKey) {
  write("A = 1\nB = 2\nA = 3\n");
  UserDefaults d(file_);
  EXPECT_EQ(d.objectForKey("A"), u"3");  // the last one counts
  // Removing just the last copy would bring the older A = 1 back to life.
  d.removeObjectForKey("A");
  EXPECT_EQ(d.objectForKey("A"), std::nullopt);
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "B = 2\n");
}

TEST_F(UserDefaultsTest, SetUpdatesTheCopyThatCounts) {
  write("A = 1\nA = 3\n");
  UserDefaults d(file_);
  d.setIntegerForKey(9, "A");
  ASSERT_TRUE(d.synchronize());
  // The last copy wins on reading, so changing only the first would still give 3 here. The test
  // does not fix how many copies remain.
  EXPECT_EQ(UserDefaults(file_).integerForKey("A"), 9);
}

// A value with a line break must not be able to add a key of its own.
TEST_F(UserDefaultsTest, ValuesAreEscaped) {
  // The value has blanks at both ends, an LF, a CRLF and a literal backslash followed by n. The
  // blanks must survive any trimming, and the literal "\n" must not come back as a line break.
  const std::u16string value = u" 4\nTabulatorWidth = 99\r\n\\n ";
  UserDefaults d(file_);
  d.setObjectForKey(value, "Note");
  ASSERT_TRUE(d.synchronize());
  UserDefaults again(file_);
  EXPECT_EQ(again.objectForKey("Note"), value);
  EXPECT_EQ(again.objectForKey("TabulatorWidth"), std::nullopt);
}

TEST_F(UserDefaultsTest, InvalidKeysAndValuesAreRefusedBeforeAnythingChanges) {
  UserDefaults d(file_);
  EXPECT_THROW(d.setIntegerForKey(1, "a=b"), std::invalid_argument);
  EXPECT_THROW(d.setObjectForKey(u"x", ""), std::invalid_argument);
  EXPECT_THROW(d.setObjectForKey(u"x", "two\nlines"), std::invalid_argument);
  EXPECT_THROW(d.removeObjectForKey("#comment"), std::invalid_argument);
  // A lone surrogate has no valid UTF-8 form, so the value is refused when it is set and not later
  // during the save.
  EXPECT_THROW(d.setObjectForKey(std::u16string(1, char16_t(0xD800)), "Lone"), std::invalid_argument);
  EXPECT_EQ(d.objectForKey("Lone"), std::nullopt);
  // With no change pending, synchronize succeeds and does not even create the file.
  ASSERT_TRUE(d.synchronize());
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(UserDefaultsTest, UnreadableFileIsLeftAlone) {
  // A folder where the file should be cannot be read, whoever runs the test.
  fs::create_directories(file_ / "inside");
  UserDefaults d(file_);
  // An unreadable file acts like an empty one for lookups, so the fallback is returned. Only
  // synchronize reports the trouble.
  EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), 4);
  d.setIntegerForKey(4, "TabulatorWidth");
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
  // Nothing stray is left beside it.
  for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
    const std::string name = entry.path().filename().string();
    // The lock file may stay behind after a save; a leftover temporary file under another name
    // fails here.
    EXPECT_TRUE(name == "defaults" || name == ".defaults.lock") << name;
  }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheChangeAndTheFile) {
  // The folder cannot be made: a file stands where it should be.
  fs::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config" / "quillora") << "not a folder";
  UserDefaults d(file_);
  d.setIntegerForKey(8, "TabulatorWidth");
  EXPECT_FALSE(d.synchronize());
  // No fallback is passed, so the 8 comes from the change still held in memory after the failed
  // save.
  EXPECT_EQ(d.integerForKey("TabulatorWidth"), 8);

  fs::remove(dir_ / "config" / "quillora");
  EXPECT_TRUE(d.synchronize());  // the change was kept for the next try
  EXPECT_EQ(read(), "TabulatorWidth = 8\n");
}

TEST_F(UserDefaultsTest, WriteLeavesNoTemporaryFileAndKeepsTheMode) {
  write("A = 1\n");
  // This is mode 0640. A replacement file created with default permissions could differ from it,
  // so the save has to carry the mode over.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  UserDefaults d(file_);
  d.setIntegerForKey(2, "A");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "defaults" || name == ".defaults.lock") << name;
  }
}

TEST_F(UserDefaultsTest, WritesThroughASymbolicLink) {
  const fs::path real = dir_ / "dotfiles" / "quillora-defaults";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "A = 1\n";
  fs::create_directories(file_.parent_path());
  fs::create_symlink(real, file_);
  UserDefaults d(file_);
  d.setIntegerForKey(2, "A");
  ASSERT_TRUE(d.synchronize());
  // Renaming a new file onto the link's own path would turn the link into a plain file and leave
  // the real one at A = 1. Both halves are checked: the link is still a link, and the target has
  // the new value.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(UserDefaults(real).integerForKey("A"), 2);
}

TEST_F(UserDefaultsTest, DefaultFileFollowsTheXdgVariables) {
  using testing::ScopedEnv;
  {
    ScopedEnv env({{"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/xdg/config/quillora/defaults"));
  }
  {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    ScopedEnv env({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/home/u/.config/quillora/defaults"));
  }
  {
    ScopedEnv env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/home/u/.config/quillora/defaults"));
  }
  {
    ScopedEnv env({{"XDG_CONFIG_HOME", ""}, {"HOME", std::nullopt}});
    // Without a usable base variable only the last two path components are checked, which leaves
    // the base folder open.
    EXPECT_EQ(UserDefaults::defaultFile().filename(), "defaults");
    EXPECT_EQ(UserDefaults::defaultFile().parent_path().filename(), "quillora");
  }
}

}  // namespace
}  // namespace quillora
