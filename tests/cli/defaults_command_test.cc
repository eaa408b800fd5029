// SPDX-License-Identifier: Apache-2.0
// `quillora defaults` as a user of the desktop's defaults command would use it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quillora/platform/system/file_contents.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runQuillora;

// Runs the defaults command against a configuration folder of its own and checks exit status,
// messages and the exact bytes of the file. A test writes through defaults(), then reads back
// through the command or looks at the file with contents(), so what one call stores is seen by the
// next. The statuses tell failures apart: 1 for a key without a value, 2 for a refused request, 5
// for a file that may not be written. The last two tests also start a service, to see that an
// unusual defaults file does not stop it.
class DefaultsCommand : public ::testing::Test {
 protected:

  Outcome defaults(std::vector<std::string> args) {
    args.insert(args.begin(), "defaults");
    return runQuillora(args, "", {"XDG_CONFIG_HOME=" + home_.string()});
  }
  // A file that does not exist reads as an empty string, so tests that care about its existence
  // ask fs::exists instead.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testing::ScratchFolder scratch_{"quillora-defaults-command"};
  // Members are initialised in the order of their declaration: the folder must come first, since
  // this refers to its path, and file_ is built from this in turn. Neither the defaults file nor
  // its parent folder is created here.
  const fs::path& home_ = scratch_.path();
  const fs::path file_ = home_ / "quillora" / "defaults";
};

TEST_F(DefaultsCommand, TypeFlagsWriteTypedLinesThatReadBack) {
  // A type flag holds for the next value only: in the array, "b c" after "-bool no" is a string
  // again. Strings stand bare as a key's own value but are quoted inside an array or dictionary.
  // The -string flag lets "-5" be stored as text although it starts with a dash.
  struct Case {
    std::vector<std::string> write;
    const char* line;  // in the file
    const char* read;  // what `defaults read KEY` prints
  } cases[] = {
      {{"Text", "two words"}, "Text = two words", "two words\n"},
      {{"Text2", "-string", "-5"}, "Text2 = -5", "-5\n"},
      {{"Int", "-int", "-42"}, "[integer] Int = -42", "-42\n"},
      {{"Float", "-float", "2.5"}, "[real] Float = 2.5", "2.5\n"},
      {{"Bool", "-bool", "YES"}, "[boolean] Bool = true", "true\n"},
      {{"Date", "-date", "2024-03-05T14:07:09Z"}, "[date] Date = 2024-03-05T14:07:09Z", "2024-03-05T14:07:09Z\n"},
      {{"Data", "-data", "0fbd77ff"}, "[data] Data = <0fbd77ff>", "<0fbd77ff>\n"},
      {{"List", "-array", "a", "-int", "2", "-bool", "no", "b c"}, "[array] List = (\"a\", 2, false, \"b c\")",
       "(\"a\", 2, false, \"b c\")\n"},
      {{"Dict", "-dict", "width", "-int", "10", "title", "Main"}, "[dictionary] Dict = {width = 10; title = \"Main\"}",
       "{width = 10; title = \"Main\"}\n"},
  };
  // The cases share one file, and their expected lines are gathered in the order of writing. New
  // keys must therefore be added at the end of the file, and nothing else may appear in it.
  std::string all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args{"write"};
    args.insert(args.end(), c.write.begin(), c.write.end());
    const Outcome w = defaults(args);
    ASSERT_EQ(w.status, 0) << w.err;
    const Outcome r = defaults({"read", c.write[0]});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.read);
    all += std::string(c.line) + "\n";
  }
  EXPECT_EQ(contents(file_), all);
  // With no key, every key and value, as lines of the file.
  EXPECT_EQ(defaults({"read"}).out, all);
}

TEST_F(DefaultsCommand, AddingToArraysAndDictionaries) {
  ASSERT_EQ(defaults({"write", "List", "-array-add", "a"}).status, 0);  // made when missing
  ASSERT_EQ(defaults({"write", "List", "-array-add", "b", "-int", "3"}).status, 0);
  EXPECT_EQ(defaults({"read", "List"}).out, "(\"a\", \"b\", 3)\n");
  ASSERT_EQ(defaults({"write", "Dict", "-dict", "a", "1", "b", "2"}).status, 0);
  // Only "b" has the -int flag, so it becomes the number 20 while "3" stays a quoted string. The
  // changed key keeps its place between "a" and the new "c".
  ASSERT_EQ(defaults({"write", "Dict", "-dict-add", "b", "-int", "20", "c", "3"}).status, 0);
  EXPECT_EQ(defaults({"read", "Dict"}).out, "{a = \"1\"; b = 20; c = \"3\"}\n");

  const Outcome wrongKind = defaults({"write", "Dict", "-array-add", "x"});
  // Adding to a value of another kind is refused like a malformed request, with 2, and the message
  // names the kind that the key holds.
  EXPECT_EQ(wrongKind.status, 2);
  EXPECT_NE(wrongKind.err.find("Dict holds a dictionary, not an array"), std::string::npos) << wrongKind.err;
}

TEST_F(DefaultsCommand, DeleteRemovesTheKey) {
  ASSERT_EQ(defaults({"write", "A", "1"}).status, 0);
  ASSERT_EQ(defaults({"write", "B", "-int", "2"}).status, 0);
  EXPECT_EQ(defaults({"delete", "A"}).status, 0);
  EXPECT_EQ(contents(file_), "[integer] B = 2\n");
  const Outcome again = defaults({"delete", "A"});
  // A missing key gives 1, for delete as for read, so a script can tell it from wrong usage, which
  // gives 2.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("no value for 'A'"), std::string::npos);
  EXPECT_EQ(defaults({"read", "A"}).status, 1);
}

TEST_F(DefaultsCommand, BadValuesAreRefusedAndNothingIsWritten) {
  // TabulatorWidth is held to a whole number whatever type flag comes with it: -float 4.5 is
  // refused here, though other keys take a -float value. The remaining cases use a key with no
  // rule of its own and fail on the flag, the value, the key or the verb.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      // Stored and read as 0, then clamped to 2, until it was refused here.
      {{"write", "TabulatorWidth", "abc"}, "TabulatorWidth must be a whole number"},
      {{"write", "TabulatorWidth", "-float", "4.5"}, "TabulatorWidth must be a whole number"},
      {{"write", "TabulatorWidth", "-array", "4"}, "TabulatorWidth must be a whole number"},
      {{"write", "N", "-int", "abc"}, "'abc' is not a number"},
      {{"write", "N", "-int", "4.5"}, "not a whole number"},
      {{"write", "N", "-bool", "maybe"}, "not a boolean"},
      {{"write", "N", "-date", "tomorrow"}, "not a date"},
      {{"write", "N", "-data", "0g"}, "not a hex digit"},
      {{"write", "N", "-date", "10000-01-01"}, "not a date"},
      {{"write", "N", "-dict", "k"}, "the key 'k' has no value"},
      {{"write", "N", "-array", "-int"}, "-int needs a value"},
      {{"write", "N", "-array", "-colour", "red"}, "'-colour' is no type flag here"},
      {{"write", "N", "-int", "1", "2"}, "-int takes one value"},
      {{"write", "N", "-colour", "red"}, "'-colour' is no type flag"},
      {{"write", "a=b", "x"}, "not a valid key"},
      {{"write", "N"}, "use 'defaults read"},
      {{"frobnicate"}, "use 'defaults read"},
  };
  for (const Case& c : cases) {
    // The case with only a verb has no second argument, so its trace shows the first one.
    SCOPED_TRACE(c.args[1 < c.args.size() ? 1 : 0] + " " + c.says);
    const Outcome r = defaults(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The cases share one folder, so the check holds only while no earlier case has created the
    // file. Even an empty file would fail it.
    EXPECT_FALSE(fs::exists(file_));
  }
  EXPECT_EQ(defaults({"write", "TabulatorWidth", "-int", "8"}).status, 0);
  // An untyped value passes for this key when its text is a whole number, even with blanks around
  // it.
  EXPECT_EQ(defaults({"write", "TabulatorWidth", " 6 "}).status, 0);
}

// A defaults file that links elsewhere had "TabulatorWidth = 4" appended to
// the link's target by every run.
TEST_F(DefaultsCommand, ALinkedFileIsReadButNeverWritten) {
  const fs::path target = home_ / "dotfiles" / "defaults";
  fs::create_directories(target.parent_path());
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(replaceFileAtomically(target, "Other = 1\n"));
  fs::create_symlink(target, file_);
  // The tests that run a service need this environment themselves, because defaults() puts its own
  // command first.
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + home_.string()};

  const Outcome run = runQuillora({"run", "upper"}, "hello", env);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "HELLO");
  // Counting line ends shows that the warning about the link is printed once, even though the
  // service still succeeds.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;

  EXPECT_EQ(defaults({"read", "Other"}).out, "1\n");
  const Outcome write = defaults({"write", "Other", "2"});
  EXPECT_EQ(write.status, 5);
  EXPECT_NE(write.err.find("symbolic link"), std::string::npos) << write.err;

  // The target keeps its bytes and the link is still a link; replacing the file by a rename would
  // have put a regular file in its place. No lock file may be left beside the target either.
  EXPECT_EQ(contents(target), "Other = 1\n");
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_FALSE(fs::exists(target.parent_path() / ".defaults.lock"));
}

// A defaults file past the size cap is neither read nor written: one line
// says so and every command runs with the built-in defaults, whatever its
// size, sparse files of gigabytes included.
TEST_F(DefaultsCommand, AFileTooLargeIsReportedOnceAndTheBuiltInDefaultsHold) {
  // This is 1,048,576 bytes, the 1 MiB that the message names. A file of exactly this size is
  // still read; the next byte is too much.
  constexpr std::size_t kCap = std::size_t{1} << 20;
  const std::string entry = "TabulatorWidth = 8\n";
  struct Case {
    const char* what;
    std::size_t size;  // the entry first, then comment lines
    bool sparse;
    bool read;  // whether the entry counts
  } cases[] = {
      {"at the cap", kCap, false, true},
      {"one byte past it", kCap + 1, false, false},
      {"8 GB, sparse", std::size_t{8} << 30, true, false},
  };
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + home_.string()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(file_.parent_path());
    std::string contents = entry;
    if (!c.sparse) {
      while (contents.size() < c.size) contents += "# padding of a large defaults file\n";
      // The padding overshoots, so it is cut to one byte less than the wanted size and a line end
      // fills the last byte. The file then has exactly c.size bytes and its last line is complete.
      contents.resize(c.size - 1);
      contents += '\n';
    }
    ASSERT_TRUE(replaceFileAtomically(file_, contents));
    if (c.sparse) {
      // Extending the file this way gives it a size of 8,589,934,592 bytes without writing them;
      // the added part reads as zeros. Only the entry at the start is real data.
      ASSERT_EQ(::truncate(file_.c_str(), static_cast<off_t>(c.size)), 0);
    }
    ASSERT_EQ(fs::file_size(file_), c.size);

    const Outcome detab = runQuillora({"run", "detab"}, "\tx\n", env);
    EXPECT_EQ(detab.status, 0) << detab.err;
    // The tab at the start of the line shows which width was used: 8 blanks when the entry counts,
    // 4 when the built-in default holds.
    EXPECT_EQ(detab.out, std::string(c.read ? 8 : 4, ' ') + "x\n");
    const Outcome read = defaults({"read", "TabulatorWidth"});
    // The built-in width is not reported as a stored value, so reading the key from an ignored
    // file fails as for a missing key.
    EXPECT_EQ(read.status, c.read ? 0 : 1);
    const Outcome write = defaults({"write", "Other", "2"});
    EXPECT_EQ(write.status, c.read ? 0 : 5);
    for (const Outcome* o : {&detab, &read, &write}) {
      if (c.read) {
        EXPECT_EQ(o->err.find("larger than"), std::string::npos) << o->err;
        continue;
      }
      // One line for the file; `defaults read` adds the missing key's.
      EXPECT_TRUE(o->err.starts_with("quillora: " + file_.string() + " is larger than 1 MiB")) << o->err;
      EXPECT_EQ(std::count(o->err.begin(), o->err.end(), '\n'), o == &read ? 2 : 1) << o->err;
    }
    if (!c.read) {
      EXPECT_EQ(fs::file_size(file_), c.size);  // left as it was
    }
    fs::remove(file_);
  }
}

}  // namespace
}  // namespace quillora
