// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/file_creation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/file_status.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchFolder;

// Exercises the functions that create, write, merge, rename, date and remove files and folders,
// mostly on entries in a ScratchFolder made for the test. Paths go in as UTF-16 and results are
// read back with std::filesystem or the testing helpers, so a function is not judged by its own
// answer alone. Refusals are usually checked twice: the call answers false, and the bytes that
// were at risk are still there. Symbolic links, dangling ones included, stand in many tests to
// show that a call acts on the link itself and not on what it points at.
std::u16string u16(const std::string& s) { return utf16FromUtf8(s); }

// Runs f in a child process whose files may grow to `limit` bytes, so that
// a write past it fails (EFBIG) as on a full disk; answers f's result.
bool withFileSizeLimit(rlim_t limit, bool (*f)(const std::string&), const std::string& arg) {
  // The limit is set in a child because it holds for the whole process, and a lowered hard limit
  // cannot be raised again without privilege. The test process keeps its own limits.
  const pid_t pid = ::fork();
  // SIGXFSZ ends a process by default, so it is ignored here and the write returns an error that f
  // can handle. The child leaves by _exit, which runs no destructors or exit handlers: its copy of
  // the caller's ScratchFolder must not clear the folder the parent is still using.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are the same value, in bytes for one file, not for the folder as a
    // whole.
    const struct rlimit r = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(f(arg) ? 1 : 0);
  }
  // The parent waits before it looks at the file, so the checks that follow a call see the
  // finished result.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit status 1 stands for true, the reverse of the shell's habit. A child that ended by a
  // signal did not exit and so reads as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Covers the form of createPath that takes a path and, if wanted, a dictionary of attributes for
// the folders it makes.
TEST(CreatePath, MakesMissingFoldersAndRefusesFiles) {
  ScratchFolder dir;
  const std::string file = dir.file("file", "keep");
  // A file in the place of the wanted folder gives false and keeps its content; a folder already
  // there gives true, as the repeated a/b/c call shows.
  EXPECT_FALSE(createPath(u16(file)));
  EXPECT_EQ(readFile(file), "keep");
  EXPECT_TRUE(createPath(dir.u16("a/b/c")));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(createPath(dir.u16("a/b/c")));  // there already
  // Here the file stands in the middle of the path, where a parent folder would have to be.
  EXPECT_FALSE(createPath(u16(file + "/sub")));
  EXPECT_FALSE(createPath(u""));

  // The attributes use the same keys as a permission record, which is why the record read back
  // further down can be passed in unchanged. The mode is octal: 0750 is rwxr-x---.
  PropertyList attributes = PropertyList::dictionary();
  attributes.setObjectForKey(PropertyList::integer(0750), NSFilePosixPermissions);
  attributes.setObjectForKey(PropertyList::date(Date::fromTimeIntervalSince1970(1'000'000'000)), NSFileModificationDate);
  // Folder a exists from the a/b/c call, so its mode is noted first; the call below makes only x
  // and y under it, and the attributes must reach just those two.
  const mode_t before = testing::modeOf(dir / "a");
  EXPECT_TRUE(createPath(dir.u16("a/x/y"), attributes));
  EXPECT_EQ(testing::modeOf(dir / "a/x"), 0750u);  // exactly, whatever the umask
  EXPECT_EQ(testing::modeOf(dir / "a/x/y"), 0750u);
  EXPECT_EQ(testing::modificationTime(dir / "a/x/y"), 1'000'000'000);
  EXPECT_EQ(testing::modeOf(dir / "a"), before);  // folders that were there stay as they were

  // The permission record of one folder makes another like it.
  const std::optional<PropertyList> record = permissionsAtPath(dir.u16("a/x"), true);
  // A missing record would make the dereference in the next line undefined, so the test stops here
  // instead of going on.
  ASSERT_TRUE(record);
  EXPECT_TRUE(createPath(dir.u16("copy"), *record));
  EXPECT_EQ(testing::modeOf(dir / "copy"), 0750u);
  // An owner name that no account has makes the whole call answer false, instead of a folder made
  // with the attribute passed over.
  PropertyList stranger = PropertyList::dictionary();
  stranger.setObjectForKey(PropertyList::text(u"no-such-user-quillora"), NSFileOwnerAccountName);
  EXPECT_FALSE(createPath(dir.u16("stranger"), stranger));
}

// The destination comes first and the source second: createPath(new, old) moves old to new. The
// type of the second argument, a path or a property list, selects this form.
TEST(CreatePath, MovingFormKeepsTheFoldersContents) {
  ScratchFolder dir;
  dir.file("old/inside.txt", "x");
  EXPECT_TRUE(createPath(dir.u16("new"), dir.u16("old")));
  EXPECT_EQ(readFile(dir / "new/inside.txt"), "x");
  EXPECT_FALSE(fs::exists(dir / "old"));
  EXPECT_FALSE(createPath(dir.u16("new"), dir.u16("new")));  // something is there
  // With no source to move, the call still makes an empty folder at the destination and answers
  // true.
  EXPECT_TRUE(createPath(dir.u16("fresh"), dir.u16("missing")));
  EXPECT_TRUE(fs::is_directory(dir / "fresh"));
}

// True means that a file is there afterwards, not that this call made it: for f, which exists, the
// answer is true and its data stays.
TEST(CreateFile, CreatesOnlyWhereNothingIs) {
  ScratchFolder dir;
  const std::string file = dir.file("f", "data");
  EXPECT_TRUE(createFile(u16(file)));
  EXPECT_EQ(readFile(file), "data");
  EXPECT_TRUE(createFile(dir.u16("new")));
  EXPECT_EQ(fs::file_size(dir / "new"), 0u);
  // The link's target does not exist, so a check that follows links would find the name free, and
  // creating through it would make a file at target. Hence the second check, that target is still
  // missing.
  fs::create_symlink(dir / "target", dir / "dangling");
  EXPECT_FALSE(createFile(dir.u16("dangling")));  // never through a link
  EXPECT_FALSE(fs::exists(dir / "target"));
  // createFile makes no parent folders; createPathAndFile, given the same path, makes the folder
  // no first and then the file.
  EXPECT_FALSE(createFile(dir.u16("no/folder")));
  EXPECT_TRUE(createPathAndFile(dir.u16("no/folder")));
  EXPECT_TRUE(fs::is_regular_file(dir / "no/folder"));
}

TEST(CreateWritableTemporaryPath, ReplacesWhatWasThere) {
  ScratchFolder dir;
  const std::string file = dir.file("t", "old");
  // Unlike createPath, this call clears a file out of the way: t is a file before and a folder
  // after.
  EXPECT_TRUE(createWritableTemporaryPath(u16(file)));
  EXPECT_TRUE(fs::is_directory(file));
  dir.file("outside/keep", "k");
  // This removes only an empty folder, so it also relies on the call above having left t empty.
  // The name must be free before the link can take it.
  fs::remove(file);
  fs::create_symlink(dir / "outside", file);
  EXPECT_TRUE(createWritableTemporaryPath(u16(file)));  // the link goes, not what it points at
  // symlink_status looks at the entry itself. The plain is_directory(file) would also be true if
  // the link to outside were still there.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(file)));
  EXPECT_EQ(readFile(dir / "outside/keep"), "k");
}

TEST(CreatePathAndWriteObject, WritesEachKindInItsFormat) {
  ScratchFolder dir;
  // Text is written as UTF-8 with the missing folders a and b made on the way: U+00E9 becomes the
  // two bytes C3 A9.
  EXPECT_TRUE(createPathAndWriteObject(PropertyList::text(u"h\u00E9llo"), dir.u16("a/b/t.txt"), true));
  EXPECT_EQ(readFile(dir / "a/b/t.txt"), "h\xC3\xA9llo");
  // The length 3 is given because the data starts with a zero byte, at which a plain C string
  // would end.
  EXPECT_TRUE(createPathAndWriteObject(PropertyList::data(std::string("\0\1\2", 3)), dir.u16("d.bin"), false));
  EXPECT_EQ(readFile(dir / "d.bin"), std::string("\0\1\2", 3));
  PropertyList lock = PropertyList::dictionary();
  lock.setObjectForKey(PropertyList::text(u"ann"), u"userName");
  EXPECT_TRUE(createPathAndWriteObject(lock, dir.u16("l.plist"), true));
  const std::string xml = readFile(dir / "l.plist");
  EXPECT_NE(xml.find("<?xml"), std::string::npos);
  // The dictionary is compared after parsing, so the test does not depend on the layout of the
  // XML.
  EXPECT_EQ(propertyListWithData(xml), lock);
  EXPECT_TRUE(createPathAndWriteObject(PropertyList::array({PropertyList::integer(1)}), dir.u16("a.plist"), true));

  // Refused are an absent object, a bare number, and text that has no UTF-8 form, here the lone
  // surrogate D800. For the number, the test also checks that no file was left.
  EXPECT_FALSE(createPathAndWriteObject(PropertyList(), dir.u16("none"), true));
  EXPECT_FALSE(createPathAndWriteObject(PropertyList::integer(1), dir.u16("number"), true));
  EXPECT_FALSE(createPathAndWriteObject(PropertyList::text(u"\xD800"), dir.u16("lone"), true));
  EXPECT_FALSE(fs::exists(dir / "number"));
  const std::string victim = dir.file("victim", "v");
  // Refusing the link protects the file behind it: victim must still hold v.
  fs::create_symlink(victim, dir / "link");
  EXPECT_FALSE(createPathAndWriteObject(PropertyList::text(u"x"), dir.u16("link"), true));
  EXPECT_EQ(readFile(victim), "v");
}

TEST(WriteData, ReplacesOrAppendsAndNeverWritesThroughALink) {
  ScratchFolder dir;
  // The old content is 25 bytes and the new one 3, so a write that failed to shorten the file
  // would leave 22 old bytes behind.
  const std::string file = dir.file("f", "a much longer old content");
  EXPECT_TRUE(writeData("new", u16(file), false));
  EXPECT_EQ(readFile(file), "new");  // exactly the new data
  EXPECT_TRUE(writeData(" more", u16(file), true));
  EXPECT_EQ(readFile(file), "new more");
  // Appending to a name that is not there creates the file.
  EXPECT_TRUE(writeData("x", dir.u16("created"), true));
  EXPECT_EQ(readFile(dir / "created"), "x");
  EXPECT_TRUE(writeString(u"\u00E9", dir.u16("s"), false));
  EXPECT_EQ(readFile(dir / "s"), "\xC3\xA9");
  // Empty text is refused and makes no file, so writeString cannot be used to empty one.
  EXPECT_FALSE(writeString(u"", dir.u16("empty"), false));
  EXPECT_FALSE(fs::exists(dir / "empty"));
  EXPECT_FALSE(writeData("x", u"", false));

  const std::string victim = dir.file("victim", "v");
  fs::create_symlink(victim, dir / "link");
  EXPECT_FALSE(writeData("x", dir.u16("link"), false));
  EXPECT_FALSE(writeData("x", dir.u16("link"), true));
  EXPECT_EQ(readFile(victim), "v");
  // Opening a FIFO for writing normally waits for a reader, and there is none here. A writeData
  // that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(writeData("x", dir.u16("fifo"), true));  // refused, not blocked on
  EXPECT_FALSE(writeData("x", dir.u16("fifo"), false));
}

// A write that fails must say so and leave the file as it was.
TEST(WriteData, AFailedWriteAnswersFalseAndLosesNothing) {
  ScratchFolder dir;
  const std::string file = dir.file("f", "12345");
  // Both lambdas capture nothing, so they convert to the plain function pointer withFileSizeLimit
  // takes. They differ only in the last argument, append or replace.
  const auto appendMuch = [](const std::string& path) { return writeData(std::string(100, 'x'), u16(path), true); };
  const auto replaceMuch = [](const std::string& path) { return writeData(std::string(100, 'x'), u16(path), false); };
  // The file holds 5 bytes and may grow to 10, so up to 5 of the 100 new bytes can land before the
  // write fails. Leaving the file as it was means that such a part must be taken off again.
  EXPECT_FALSE(withFileSizeLimit(10, appendMuch, file));
  EXPECT_EQ(readFile(file), "12345");
  EXPECT_FALSE(withFileSizeLimit(10, replaceMuch, file));
  EXPECT_EQ(readFile(file), "12345");
  EXPECT_TRUE(withFileSizeLimit(1000, appendMuch, file));
  // Under the wider limit the append goes through: 5 + 100 = 105 bytes. This shows that the
  // failures above came from the limit and not from the child.
  EXPECT_EQ(fs::file_size(file), 105u);
  EXPECT_EQ(testing::hiddenEntries(dir.path()), 0);  // no temporary file left
}

TEST(UpdatePath, CopiesWhatIsMissingOrNewer) {
  ScratchFolder dir;
  // The two trees cover the cases of a merge: a file in both with either side newer, a file or
  // folder only in the source, and entries only in the target, which must stay.
  dir.file("src/newer.txt", "source");
  dir.file("src/older.txt", "source");
  dir.file("src/sub/deep.txt", "deep");
  dir.file("src/fresh/x.txt", "x");
  dir.file("dst/newer.txt", "target");
  dir.file("dst/older.txt", "target");
  dir.file("dst/sub/other.txt", "only in target");
  dir.file("dst/only.txt", "only");
  // newer.txt is newer in the source (2,000,000,000 against 1,000,000,000) and gets copied;
  // older.txt has the times the other way round and keeps the target's content.
  ASSERT_TRUE(testing::setModificationTime(dir / "src/newer.txt", 2'000'000'000));
  ASSERT_TRUE(testing::setModificationTime(dir / "dst/newer.txt", 1'000'000'000));
  ASSERT_TRUE(testing::setModificationTime(dir / "src/older.txt", 1'000'000'000));
  ASSERT_TRUE(testing::setModificationTime(dir / "dst/older.txt", 2'000'000'000));
  EXPECT_TRUE(updatePath(dir.u16("src"), dir.u16("dst")));
  EXPECT_EQ(readFile(dir / "dst/newer.txt"), "source");
  EXPECT_EQ(testing::modificationTime(dir / "dst/newer.txt"), 2'000'000'000);  // times kept
  EXPECT_EQ(readFile(dir / "dst/older.txt"), "target");
  EXPECT_EQ(readFile(dir / "dst/sub/deep.txt"), "deep");
  EXPECT_EQ(readFile(dir / "dst/sub/other.txt"), "only in target");
  EXPECT_EQ(readFile(dir / "dst/fresh/x.txt"), "x");
  EXPECT_EQ(readFile(dir / "dst/only.txt"), "only");

  // With true as the third argument the times no longer decide: older.txt is now overwritten
  // although the target's copy is newer.
  EXPECT_TRUE(updatePath(dir.u16("src"), dir.u16("dst"), true));
  EXPECT_EQ(readFile(dir / "dst/older.txt"), "source");
  EXPECT_TRUE(updatePath(dir.u16("missing"), dir.u16("dst")));  // nothing to copy
}

TEST(UpdatePath, NeverFollowsALinkOutOfEitherTree) {
  ScratchFolder dir;
  // escape is a link to a folder in the source but a real folder in the target. A merge that
  // followed the link would see two folders and copy secret.txt across.
  dir.file("outside/secret.txt", "secret");
  const std::string victim = dir.file("victim.txt", "victim");
  dir.file("src/a.txt", "new");
  fs::create_symlink(dir / "outside", dir / "src/escape");
  dir.folder("dst/escape");
  dir.file("dst/escape/mine.txt", "mine");
  fs::create_symlink(victim, dir / "dst/a.txt");
  EXPECT_TRUE(updatePath(dir.u16("src"), dir.u16("dst"), true));
  EXPECT_FALSE(fs::exists(dir / "dst/escape/secret.txt"));  // the source link was not followed
  EXPECT_EQ(readFile(victim), "victim");                    // the target link was replaced, not written through
  EXPECT_FALSE(fs::is_symlink(dir / "dst/a.txt"));
  EXPECT_EQ(readFile(dir / "dst/a.txt"), "new");
  // dst3 has no entry named escape, so here the link itself is copied.
  dir.folder("dst3");
  EXPECT_TRUE(updatePath(dir.u16("src"), dir.u16("dst3")));
  EXPECT_TRUE(fs::is_symlink(dir / "dst3/escape"));  // copied as the link it is
}

TEST(NonExistingFilename, NumbersBeforeTheExtension) {
  ScratchFolder dir;
  const std::string report = dir.file("Report.txt");
  // The number goes between stem and extension and is the first one free, which is why Report-2
  // follows once Report-1 exists. A name that is free comes back unchanged.
  EXPECT_EQ(nonExistingFilenameAtPath(u16(report)), dir.u16("Report-1.txt"));
  dir.file("Report-1.txt");
  EXPECT_EQ(nonExistingFilenameAtPath(u16(report)), dir.u16("Report-2.txt"));
  dir.folder("Data");
  EXPECT_EQ(nonExistingFilenameAtPath(dir.u16("Data")), dir.u16("Data-1"));
  EXPECT_EQ(nonExistingFilenameAtPath(dir.u16("free.txt")), dir.u16("free.txt"));
  fs::create_symlink(dir / "nowhere", dir / "link");
  EXPECT_EQ(nonExistingFilenameAtPath(dir.u16("link")), dir.u16("link-1"));  // a dangling link takes its name
  EXPECT_EQ(nonExistingFilenameAtPath(u""), u"");
  // A long name is cut so that the whole name keeps 250 units.
  const std::string longName(248, 'n');
  // The name has 248 + 3 = 251 units, already over 250 but still one that common file systems
  // accept.
  dir.file(longName + ".md");
  const std::optional<std::u16string> free = nonExistingFilenameAtPath(dir.u16(longName + ".md"));
  ASSERT_TRUE(free);
  // Only the last component is measured; the folder's own path does not count towards the 250.
  const std::u16string name = free->substr(free->rfind(u'/') + 1);
  EXPECT_EQ(name.size(), 250u);
  // The stem pays for the number: 250 less 3 for .md and 2 for -1 leaves 245 of the 248 letters.
  EXPECT_EQ(name, std::u16string(245, u'n') + u"-1.md");
}

TEST(RenamePath, WithinTheFolderOnly) {
  ScratchFolder dir;
  const std::string a = dir.file("a.txt", "a");
  dir.file("taken.txt", "t");
  // The new name must be one plain component, so that a rename cannot move the file elsewhere:
  // empty, dot, dot-dot and names with a slash are refused.
  for (std::u16string_view bad : {u"", u".", u"..", u"../x.txt", u"sub/x.txt"}) {
    EXPECT_FALSE(renamePath(u16(a), bad));
  }
  // The system's rename would replace taken.txt without a word; renamePath must refuse and leave
  // it alone.
  EXPECT_FALSE(renamePath(u16(a), u"taken.txt"));
  EXPECT_EQ(readFile(dir / "taken.txt"), "t");
  EXPECT_TRUE(renamePath(u16(a), u"b.txt"));
  EXPECT_EQ(readFile(dir / "b.txt"), "a");
}

TEST(Permissions, RecordWithoutExecuteBitsUnlessAsked) {
  ScratchFolder dir;
  const std::string file = dir.file("tool");
  // With false the three execute bits are dropped from the record, 0755 becoming 0644; with true
  // the mode is recorded as it is.
  ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
  const std::optional<PropertyList> plain = permissionsAtPath(u16(file), false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->objectForKey(NSFilePosixPermissions).integerValue(), 0644);
  EXPECT_EQ(permissionsAtPath(u16(file), true)->objectForKey(NSFilePosixPermissions).integerValue(), 0755);
  EXPECT_EQ(plain->objectForKey(NSFileOwnerAccountID).integerValue(), static_cast<std::int64_t>(::getuid()));
  EXPECT_NE(plain->objectForKey(NSFileOwnerAccountName).asText(), nullptr);
  EXPECT_TRUE(permissionsAtPathByDeletingLastPathComponent(u16(file), true));
  EXPECT_EQ(permissionsAtPath(dir.u16("missing"), true), std::nullopt);
}

TEST(FileDates, OnlyTheModificationDateCanBeSet) {
  ScratchFolder dir;
  const std::string file = dir.file("f");
  ASSERT_TRUE(testing::setModificationTime(file, 1'500'000'000));
  // The half second shows that a date with a fraction is accepted; the whole-second time read back
  // is 1,000,000,000.
  const Date d = Date::fromTimeIntervalSince1970(1'000'000'000.5);
  EXPECT_FALSE(setFileCreationDate(d, u16(file)));
  EXPECT_EQ(testing::modificationTime(file), 1'500'000'000);
  // The arguments are creation date, modification date and path. Since the creation date cannot be
  // set, the call must fail before it applies the modification date, so the old time is checked
  // again.
  EXPECT_FALSE(setFileCreationDate(d, d, u16(file)));  // nothing changed
  EXPECT_EQ(testing::modificationTime(file), 1'500'000'000);
  // With neither date given there is nothing to set, and the answer is false.
  EXPECT_FALSE(setFileCreationDate(std::nullopt, std::nullopt, u16(file)));
  EXPECT_TRUE(setFileCreationDate(std::nullopt, d, u16(file)));
  EXPECT_EQ(testing::modificationTime(file), 1'000'000'000);
  EXPECT_TRUE(setFileModificationDate(Date::fromTimeIntervalSince1970(7), u16(file)));
  EXPECT_EQ(testing::modificationTime(file), 7);
  EXPECT_FALSE(setFileModificationDate(d, dir.u16("missing")));
}

TEST(FreeDiskSpace, OfTheVolumeOrZero) {
  EXPECT_GT(freeDiskSpaceAtPath(u"/tmp"), 0u);
  // Zero doubles as the answer for a path that does not exist, so callers cannot tell that from a
  // full volume.
  EXPECT_EQ(freeDiskSpaceAtPath(u"/no/such/place"), 0u);
}

TEST(DirectoryRemoveFiles, RemovesNamesInTheFolderAndLogsEach) {
  ScratchFolder dir;
  dir.file("f/a.txt");
  dir.file("f/sub/b.txt");
  const std::string outside = dir.file("outside.txt", "o");
  std::vector<std::u16string> lines;
  // The sink gathers log lines while capture is in scope; lines is declared first because the
  // lambda holds a reference to it.
  LogSinkScope capture([&lines](std::u16string_view line) { lines.emplace_back(line); });
  // Only a.txt and sub may go, sub with its content. The missing name is passed over, and the two
  // that lead out of the folder are refused; none of these three is logged.
  const std::vector<std::u16string> names = {u"a.txt", u"missing", u"../outside.txt", u"sub", u".."};
  directoryRemoveFiles(dir.u16("f"), names);
  EXPECT_FALSE(fs::exists(dir / "f/a.txt"));
  EXPECT_FALSE(fs::exists(dir / "f/sub"));
  EXPECT_EQ(readFile(outside), "o");
  // The size is asserted because the next two lines index into the vector. The log follows the
  // order of the names given.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"Removed: " + dir.u16("f/a.txt"));
  EXPECT_EQ(lines[1], u"Removed: " + dir.u16("f/sub"));
}

}  // namespace
}  // namespace quillora
