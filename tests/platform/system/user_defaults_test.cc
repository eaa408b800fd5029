// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "quillora/platform/base/user_database.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Runs UserDefaults against a real file in a scratch folder and compares the bytes left on disk. A
// typical test writes a file, opens a UserDefaults on it, changes keys, calls synchronize() and
// then reads the file back or opens a second object on it. Changes live in the object until
// synchronize() stores them, and a failed store must leave both the pending change and the file as
// they were. The path is set up without creating anything, so a test decides whether the file is
// missing, ordinary, oversized, a folder, a link or a FIFO.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "config" / "quillora" / "defaults";
  }

  void write(const std::string& bytes) {
    fs::create_directories(file_.parent_path());
    // Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the statement,
    // so the bytes are on file before a UserDefaults opens it.
    std::ofstream(file_, std::ios::binary) << bytes;
  }
  std::string read() const {
    // A missing file also reads as an empty string, so tests that care about its absence ask
    // fs::exists().
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Must stay ahead of dir_, which is a reference obtained from it while the members are
  // initialized in order.
  testing::ScratchFolder scratch_{"quillora-defaults"};
  const fs::path& dir_ = scratch_.path();
  fs::path file_;
};

TEST_F(UserDefaultsTest, MissingFileGivesDefaultsAndIsCreatedOnSynchronize) {
  UserDefaults d(file_);
  EXPECT_EQ(d.stringForKey("TabulatorWidth"), std::nullopt);
  EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), 4);
  d.setIntegerForKey(4, "TabulatorWidth");
  EXPECT_EQ(d.stringForKey("TabulatorWidth"), u"4");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "TabulatorWidth = 4\n");
  // New folders are private.
  EXPECT_EQ(fs::status(file_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // A second object has no memory of the set, so this value can only have come from the file.
  UserDefaults again(file_);
  EXPECT_EQ(again.integerForKey("TabulatorWidth", 0), 4);
}

TEST_F(UserDefaultsTest, IntegerForKeyReadsTheLeadingInteger) {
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
    // The fallback 42 is not an expected result in the table, so a 0 for "abc" or the empty value
    // shows that a stored key without a number gives 0 and not the default. "0x10" stops at the x
    // and gives 0, and numbers out of range are clamped to the nearest limit.
    EXPECT_EQ(d.integerForKey("K" + std::to_string(i), 42), cases[i].want);
  }
}

TEST_F(UserDefaultsTest, SynchronizeKeepsEveryOtherLineAsItStands) {
  // Covers what a rewrite could easily normalize: a CRLF ending, a line that is no entry, a byte
  // that is not UTF-8, a blank line and a last line without a line break.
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
  // The changed key keeps its place and the new one goes to the end. "Later = y" gains a line
  // break first, as the new entry would otherwise run into its value.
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

  UserDefaults theirs(file_);
  theirs.setObjectForKey(u"txt, md", "AdditionalPlainTextExtensions");
  ASSERT_TRUE(theirs.synchronize());

  mine.setIntegerForKey(8, "TabulatorWidth");
  // mine loaded the file before theirs added a key. Writing out that older view would drop the
  // addition, so synchronize() has to apply its own change to the file as it now stands.
  ASSERT_TRUE(mine.synchronize());
  EXPECT_EQ(read(), "TabulatorWidth = 8\nAdditionalPlainTextExtensions = txt, md\n");
  EXPECT_EQ(mine.stringForKey("AdditionalPlainTextExtensions"), u"txt, md");

  // A synchronize with nothing to write still picks up what others stored.
  theirs.setIntegerForKey(5, "Third");
  ASSERT_TRUE(theirs.synchronize());
  ASSERT_TRUE(mine.synchronize());
  EXPECT_EQ(mine.integerForKey("Third"), 5);
}

TEST_F(UserDefaultsTest, RemoveTakesEveryCopyOfTheKey) {
  write("A = 1\nB = 2\nA = 3\n");
  UserDefaults d(file_);
  EXPECT_EQ(d.stringForKey("A"), u"3");  // the last one counts
  // Deleting just the last copy would bring the earlier "A = 1" back into effect.
  d.removeObjectForKey("A");
  EXPECT_EQ(d.stringForKey("A"), std::nullopt);
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "B = 2\n");
}

TEST_F(UserDefaultsTest, SetUpdatesTheCopyThatCounts) {
  write("A = 1\nA = 3\n");
  UserDefaults d(file_);
  // The last copy wins on reading, so a change made to the first line alone would still read as 3.
  d.setIntegerForKey(9, "A");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(UserDefaults(file_).integerForKey("A"), 9);
}

// A value with a line break must not be able to add a key of its own.
TEST_F(UserDefaultsTest, ValuesAreEscaped) {
  // Besides real line breaks, this holds outer spaces, which trimming would lose, and a backslash
  // followed by n, which must come back as two characters and not as a line break. The backslash
  // itself therefore needs escaping.
  const std::u16string value = u" 4\nTabulatorWidth = 99\r\n\\n ";
  UserDefaults d(file_);
  d.setObjectForKey(value, "Note");
  ASSERT_TRUE(d.synchronize());
  UserDefaults again(file_);
  EXPECT_EQ(again.stringForKey("Note"), value);
  EXPECT_EQ(again.stringForKey("TabulatorWidth"), std::nullopt);
}

TEST_F(UserDefaultsTest, InvalidKeysAndValuesAreRefusedBeforeAnythingChanges) {
  UserDefaults d(file_);
  // These keys could not be read back from a line: "=" ends a key, "#" starts a comment, and a
  // line break would split the entry. The lone surrogate further down is refused as a value
  // because it has no UTF-8 form.
  EXPECT_THROW(d.setIntegerForKey(1, "a=b"), std::invalid_argument);
  EXPECT_THROW(d.setObjectForKey(u"x", ""), std::invalid_argument);
  EXPECT_THROW(d.setObjectForKey(u"x", "two\nlines"), std::invalid_argument);
  EXPECT_THROW(d.removeObjectForKey("#comment"), std::invalid_argument);
  EXPECT_THROW(d.setObjectForKey(std::u16string(1, char16_t(0xD800)), "Lone"), std::invalid_argument);
  EXPECT_EQ(d.stringForKey("Lone"), std::nullopt);
  // With no change pending, synchronize() succeeds without creating the file.
  ASSERT_TRUE(d.synchronize());
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(UserDefaultsTest, UnreadableFileIsLeftAlone) {
  // A folder where the file should be cannot be read, whoever runs the test.
  fs::create_directories(file_ / "inside");
  UserDefaults d(file_);
  EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), 4);
  d.setIntegerForKey(4, "TabulatorWidth");
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
  // Nothing stray is left beside it.
  for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "defaults" || name == ".defaults.lock") << name;
  }
}

TEST_F(UserDefaultsTest, AFileLargerThanTheCapIsNeitherReadNorWritten) {
  const std::string entry = "TabulatorWidth = 8\n";
  for (std::size_t size : {kMaxUserDefaultsFileSize, kMaxUserDefaultsFileSize + 1}) {
    SCOPED_TRACE(size);
    // The file comes out at exactly size bytes: the 19-byte entry, one long comment line and its
    // line break. One byte more therefore decides between the two outcomes.
    write(entry + std::string(size - entry.size() - 1, '#') + "\n");
    const std::string before = read();
    UserDefaults d(file_);
    // This local hides the fixture's read(), which is why the later call goes through this->.
    const bool read = size <= kMaxUserDefaultsFileSize;
    EXPECT_EQ(d.integerForKey("TabulatorWidth", 4), read ? 8 : 4);
    EXPECT_EQ(d.readProblem().has_value(), !read);
    d.setObjectForKey(u"x", "Other");
    EXPECT_EQ(d.synchronize(), read);
    if (!read) {
      // The object took in none of the file's lines, so a save built from what it knows would have
      // lost them.
      EXPECT_EQ(this->read(), before);
      EXPECT_NE(d.readProblem()->find("larger than 1 MiB"), std::string::npos);
    }
  }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheChangeAndTheFile) {
  // The folder cannot be made: a file stands where it should be.
  fs::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config" / "quillora") << "not a folder";
  UserDefaults d(file_);
  d.setIntegerForKey(8, "TabulatorWidth");
  EXPECT_FALSE(d.synchronize());
  EXPECT_EQ(d.integerForKey("TabulatorWidth"), 8);

  fs::remove(dir_ / "config" / "quillora");
  EXPECT_TRUE(d.synchronize());  // the change was kept for the next try
  EXPECT_EQ(read(), "TabulatorWidth = 8\n");
}

TEST_F(UserDefaultsTest, WriteLeavesNoTemporaryFileAndKeepsTheMode) {
  write("A = 1\n");
  // Mode 0640 differs from what a newly created private file would have, so it survives only if
  // the write carries it over.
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

// A defaults file that links elsewhere (a dotfiles checkout, or a link an
// attacker planted) was written through, changing the file it points to.
TEST_F(UserDefaultsTest, ASymbolicLinkIsReadOnceAndNeverWritten) {
  const fs::path real = dir_ / "dotfiles" / "quillora-defaults";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "A = 1\n";
  fs::create_directories(file_.parent_path());
  fs::create_symlink(real, file_);
  UserDefaults d(file_);
  EXPECT_EQ(d.integerForKey("A"), 1);
  EXPECT_TRUE(d.synchronize());  // nothing to write
  d.setIntegerForKey(2, "A");
  // The link blocks writing alone: reading through it worked, and synchronize() reported success
  // while no change was pending.
  EXPECT_FALSE(d.synchronize());
  EXPECT_EQ(d.integerForKey("A"), 2);  // kept in the process
  ASSERT_TRUE(d.writeRefusal());
  EXPECT_NE(d.writeRefusal()->find("symbolic link"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(file_));
  // Checks the link as well as its target, since renaming a new file onto this path would replace
  // the link and leave the target untouched.
  EXPECT_EQ(fs::read_symlink(file_), real);
  std::ifstream in(real);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A = 1\n");
  // No lock file beside the link's target, and nothing else either.
  for (const auto& entry : fs::directory_iterator(real.parent_path())) {
    EXPECT_EQ(entry.path(), real);
  }
}

// A FIFO as the defaults file made every run hang in open().
TEST_F(UserDefaultsTest, AFifoNeitherHangsNorIsWritten) {
  fs::create_directories(file_.parent_path());
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and here there is none. A
  // child process takes that risk, so the parent can end it and report a failure. The child passes
  // its findings on through its exit code, because failures recorded there would not reach the
  // parent's test results.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserDefaults d(file_);
    const bool empty = d.objectForKey("A").isNone();
    d.setIntegerForKey(4, "TabulatorWidth");
    const bool wrote = d.synchronize();
    const bool refused = d.writeRefusal() && d.writeRefusal()->find("regular file") != std::string::npos;
    ::_exit(empty && !wrote && refused ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  // Polls up to 500 times with 10 ms between, about five seconds; waitpid() with WNOHANG returns 0
  // while the child still runs.
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) ::usleep(10000);
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "reading a FIFO as the defaults file hung";
  }
  // The exit code has a meaning only after a normal exit, so a child ended by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::status(file_).type(), fs::file_type::fifo);
}

TEST_F(UserDefaultsTest, DefaultFileFollowsTheXdgVariables) {
  using testing::ScopedEnvironment;
  {
    ScopedEnvironment env({{"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/xdg/config/quillora/defaults"));
  }
  {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    ScopedEnvironment env({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/home/u/.config/quillora/defaults"));
  }
  {
    ScopedEnvironment env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "/home/u"}});
    EXPECT_EQ(UserDefaults::defaultFile(), fs::path("/home/u/.config/quillora/defaults"));
  }
  // Without HOME (unset or empty), the home of the user database's entry.
  const std::optional<UserEntry> me = userWithId(::getuid());
  // An empty HOME has to act like an unset one, and the empty XDG_CONFIG_HOME below likewise gives
  // no folder.
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnvironment env({{"XDG_CONFIG_HOME", ""}, {"HOME", home}});
    // The user running the test may have no entry in the database, as can happen in containers.
    // The file name and its folder are then still checked.
    if (me) {
      EXPECT_EQ(UserDefaults::defaultFile(), fs::path(me->home) / ".config" / "quillora" / "defaults");
    }
    EXPECT_EQ(UserDefaults::defaultFile().filename(), "defaults");
    EXPECT_EQ(UserDefaults::defaultFile().parent_path().filename(), "quillora");
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

using Type = PropertyList::Type;

// Adds nothing to the fixture; it gives the tests of typed values a suite name of their own with
// the same scratch folder and helpers.
class TypedDefaultsTest : public UserDefaultsTest {};

// Every value an existing file holds reads as the text it always was, even
// where it looks like the typed syntax.
TEST_F(TypedDefaultsTest, ExistingFilesReadUnchanged) {
  // A type counts only in front of the key: "A = [integer] 4" is text, whereas "[integer] A = 4"
  // would be a number. In G, "\s" is the escape for a space, so the value reads as " 4 ".
  write("A = [integer] 4\n"
        "B = (1, 2)\n"
        "C = true\n"
        "D = <00ff>\n"
        "E = 2024-03-05T14:07:09Z\n"
        "F = {a = 1}\n"
        "G = \\s4\\s\n");
  UserDefaults d(file_);
  const std::pair<const char*, std::u16string_view> want[] = {
      {"A", u"[integer] 4"}, {"B", u"(1, 2)"},       {"C", u"true"},   {"D", u"<00ff>"},
      {"E", u"2024-03-05T14:07:09Z"}, {"F", u"{a = 1}"}, {"G", u" 4 "},
  };
  for (const auto& [key, value] : want) {
    SCOPED_TRACE(key);
    EXPECT_EQ(d.objectForKey(key).type(), Type::text);
    EXPECT_EQ(d.stringForKey(key), value);
  }
}

TEST_F(TypedDefaultsTest, TypedLinesReadAsTheirTypesAndBadOnesAreKeptButIgnored) {
  // Width appears three times to test precedence: a typed -12, a plain 7 and a typed line that
  // does not parse. The last two lines have an unknown type name and a type without a key.
  const std::string file =
      "# typed\n"
      "[integer] Width = -12\n"
      "[real] Ratio = 0.25\n"
      "[boolean] Shown = yes\n"
      "[date] When = 2024-03-05T14:07:09Z\n"
      "[data] Blob = <00ff 10>\n"
      "[array] List = (\"a\", 2, (), {k = \"v\"})\n"
      "[dictionary] Window = {x = 10; \"two words\" = true}\n"
      "[string] Quoted = \"tab\\there\"\n"
      "Width = 7\n"
      "[integer] Width = not a number\n"
      "[colour] Paint = red\n"
      "[integer]\n";
  write(file);
  UserDefaults d(file_);
  // The valid line that comes last counts; the bad typed line after it does not.
  EXPECT_EQ(d.stringForKey("Width"), u"7");
  EXPECT_EQ(d.objectForKey("Ratio"), PropertyList::real(0.25));
  EXPECT_EQ(d.objectForKey("Shown").asBoolean(), true);
  EXPECT_EQ(d.objectForKey("When").asDate(), dateFromIso8601String("2024-03-05T14:07:09Z"));
  // The length is passed because the first byte is zero and would otherwise end the literal. The
  // space between the hex digits in the file is not part of the data.
  EXPECT_EQ(*d.objectForKey("Blob").asData(), Data("\x00\xff\x10", 3));
  const PropertyList list = d.objectForKey("List");
  ASSERT_EQ(list.count(), 4u);
  EXPECT_EQ(*list.objectAtIndex(0).asText(), u"a");
  EXPECT_EQ(list.objectAtIndex(3).objectForKey(u"k"), PropertyList::text(u"v"));
  EXPECT_EQ(d.objectForKey("Window").objectForKey(u"two words").asBoolean(), true);
  EXPECT_TRUE(d.objectForKey("Paint").isNone());
  EXPECT_EQ(d.stringForKey("Quoted"), u"tab\there");

  // A change elsewhere leaves every line it does not touch as it stands.
  d.setObjectForKey(PropertyList::integer(3), "Count");
  ASSERT_TRUE(d.synchronize());
  // The lines that could not be read are still there, so an entry this code does not understand
  // outlives a save.
  EXPECT_EQ(read(), file + "[integer] Count = 3\n");
}

TEST_F(TypedDefaultsTest, EveryTypeRoundTripsThroughTheFile) {
  PropertyList dict = PropertyList::dictionary();
  dict.setObjectForKey(PropertyList::text(u"line\nbreak \"quoted\" \u00E9"), u"key with = and ;");
  dict.setObjectForKey(PropertyList::array({PropertyList::real(-0.5), PropertyList::boolean(false)}), u"nested");
  // The values sit at awkward edges: both 64-bit extremes, a fraction with no exact binary form,
  // and data that starts with a zero byte. The lone surrogate inside the array must survive,
  // although a plain text value holding one is refused.
  const std::pair<const char*, PropertyList> values[] = {
      {"Text", PropertyList::text(u"  padded\ttext  ")},
      {"Integer", PropertyList::integer(std::numeric_limits<std::int64_t>::min())},
      {"Unsigned", PropertyList::unsignedInteger(std::numeric_limits<std::uint64_t>::max())},
      {"Real", PropertyList::real(0.1)},
      {"Boolean", PropertyList::boolean(true)},
      {"Date", PropertyList::date(Date{0.25})},
      {"Data", PropertyList::data(Data("\0\1", 2))},
      {"Array", PropertyList::array({PropertyList::text(std::u16string(1, u'\xD800')), PropertyList::integer(1)})},
      {"Dictionary", dict},
  };
  {
    UserDefaults d(file_);
    for (const auto& [key, value] : values) d.setObjectForKey(value, key);
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults again(file_);
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    const PropertyList got = again.objectForKey(key);
    // Compared apart from the value, so that a result of another type fails even if it were to
    // compare equal.
    EXPECT_EQ(got.type(), value.type());
    EXPECT_EQ(got, value);
  }
  std::vector<std::string> keys;
  for (const auto& [key, value] : again.dictionaryRepresentation()) keys.push_back(key);
  // Keys come back in the order they were set, which is also the order of their lines.
  EXPECT_EQ(keys, (std::vector<std::string>{"Text", "Integer", "Unsigned", "Real", "Boolean", "Date", "Data",
                                            "Array", "Dictionary"}));
  // One line each, a person can read.
  EXPECT_NE(read().find("[integer] Integer = -9223372036854775808\n"), std::string::npos);
  // Dates count seconds from the start of 2001 UTC, so 0.25 prints as a quarter second past
  // midnight.
  EXPECT_NE(read().find("[date] Date = 2001-01-01T00:00:00.25Z\n"), std::string::npos);
  // Two spaces stand at either end of the value, but just the outermost is escaped: it keeps the
  // inner one from being trimmed.
  EXPECT_NE(read().find("Text = \\s padded\\ttext \\s\n"), std::string::npos);
}

TEST_F(TypedDefaultsTest, SetIntegerKeepsTheKindAlreadyStored) {
  write("Plain = 4\n[integer] Typed = 4\n");
  UserDefaults d(file_);
  d.setIntegerForKey(4, "Plain");
  d.setIntegerForKey(4, "Typed");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "Plain = 4\n[integer] Typed = 4\n");
  d.setIntegerForKey(5, "Plain");
  d.setIntegerForKey(5, "Typed");
  d.setIntegerForKey(5, "New");
  ASSERT_TRUE(d.synchronize());
  // An integer set on a plain line stays plain, a typed line stays typed, and a key not yet stored
  // gets a plain line.
  EXPECT_EQ(read(), "Plain = 5\n[integer] Typed = 5\nNew = 5\n");
  // Another type under the same key replaces the line in place.
  d.setObjectForKey(PropertyList::boolean(true), "Plain");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(read(), "[boolean] Plain = true\n[integer] Typed = 5\nNew = 5\n");
}

TEST_F(TypedDefaultsTest, ReadingsFollowThePlatform) {
  write("[boolean] B = true\n[real] R = 2.75\n[date] D = 2024-01-01\nT = YES\nN = 12.5\n");
  UserDefaults d(file_);
  EXPECT_EQ(d.integerForKey("B", 9), 1);
  // The fraction is cut off, not rounded, so 2.75 gives 2. The default 9 would appear only for a
  // missing key.
  EXPECT_EQ(d.integerForKey("R", 9), 2);
  EXPECT_EQ(d.integerForKey("D", 9), 0);  // a date has no number
  EXPECT_EQ(d.integerForKey("Missing", 9), 9);
  EXPECT_TRUE(d.boolForKey("T"));
  EXPECT_DOUBLE_EQ(d.doubleForKey("N"), 12.5);
  EXPECT_FLOAT_EQ(d.floatForKey("Missing", 0.5f), 0.5f);
  // A stored number is not turned into text; the string reading gives nothing for it.
  EXPECT_EQ(d.stringForKey("R"), std::nullopt);
  // 3e11 seconds is about 9,500 years past 2001, which needs a five-digit year. The date is
  // refused when it is set, not later in synchronize().
  EXPECT_THROW(d.setObjectForKey(PropertyList::date(Date{3e11}), "Far"), std::invalid_argument);
}

}  // namespace
}  // namespace quillora
