// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/system/file_metadata.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::readFile;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// What Debian's unzip lists, one name a line: the archive as another
// program reads it.
std::vector<std::string> unzipNames(const std::string& archive) {
  // The exit status is not looked at. The result is whatever was printed, so no output gives an
  // empty list.
  ProgramResult r = runProgram({"unzip", "-Z1", archive}, ProgramOptions().capture().quiet());
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

// Every path below a folder, relative, folders with a trailing "/".
std::vector<std::string> tree(const std::string& folder) {
  std::vector<std::string> out;
  // The iterator throws on a missing folder. An empty list instead lets a test ask for
  // tree(...).empty() whether or not the destination was made.
  if (!fs::exists(folder)) return out;
  for (auto& e : fs::recursive_directory_iterator(folder)) {
    std::string rel = fs::relative(e.path(), folder).string();
    // is_directory() follows links, so a link to a folder has to be ruled out to be listed as a
    // plain name. The iterator does not descend into such a link either.
    if (e.is_directory() && !e.is_symlink()) rel += "/";
    out.push_back(rel);
  }
  // Directory order is unspecified; sorting makes two trees comparable with ==.
  std::sort(out.begin(), out.end());
  return out;
}

// Writes an archive of hand-picked entries with libarchive directly, so a
// test can make what our writer never would.
struct RawEntry {
  std::string name;
  mode_t type;
  std::string data;  // a file's bytes, a link's target
};
RawEntry file(std::string name, std::string data = {}) { return {std::move(name), AE_IFREG, std::move(data)}; }
RawEntry folder(std::string name) { return {std::move(name), AE_IFDIR, {}}; }
RawEntry link(std::string name, std::string target) { return {std::move(name), AE_IFLNK, std::move(target)}; }
// libarchive writes no devices, pipes or sockets into a ZIP; the entry is
// written as a file and its mode patched in the central directory.
RawEntry special(std::string name, mode_t type) { return {std::move(name), type, {}}; }

// Works in two passes: libarchive writes the whole file, then the bytes are read back and the
// modes of special entries are patched in place. The ASSERTs need a void function, and a failing
// one leaves only this helper, not the test that called it.
void writeRawArchive(const std::string& path, const std::vector<RawEntry>& entries, bool deflate = true) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // Stored entries are quick to make by the 100,000; deflate for the bombs.
  if (!deflate) archive_write_zip_set_compression_store(a);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& r : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, r.name.c_str());
    const bool plain = r.type == AE_IFREG || r.type == AE_IFDIR || r.type == AE_IFLNK;
    archive_entry_set_filetype(e, plain ? r.type : AE_IFREG);
    archive_entry_set_perm(e, r.type == AE_IFDIR ? 0755 : 0644);
    if (r.type == AE_IFLNK) archive_entry_set_symlink(e, r.data.c_str());
    // The size must be known before the header is written. Special entries carry no data, so
    // theirs is 0; links and folders get none.
    if (r.type == AE_IFREG || !plain) archive_entry_set_size(e, static_cast<la_int64_t>(r.data.size()));
    ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << r.name;
    if (r.type == AE_IFREG && !r.data.empty()) archive_write_data(a, r.data.data(), r.data.size());
    archive_entry_free(e);
  }
  // Closing writes the central directory, which the patching below searches for, so it has to come
  // before the file is read back.
  archive_write_close(a);
  archive_write_free(a);
  std::string bytes = readFile(path);
  for (const RawEntry& r : entries) {
    if (r.type == AE_IFREG || r.type == AE_IFDIR || r.type == AE_IFLNK) continue;
    // Central directory header: external attributes at 38, the name at 46;
    // the high 16 bits are the Unix mode.
    for (std::size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4) {
      // The length is two bytes, low byte first. Without the casts a byte of 0x80 or more could be
      // negative where char is signed, and would spoil the sum.
      const std::size_t nameLength = static_cast<unsigned char>(bytes[at + 28]) | static_cast<unsigned char>(bytes[at + 29]) << 8;
      // Both the bytes and the length must agree, so an entry whose name merely starts the same is
      // left alone.
      if (bytes.compare(at + 46, nameLength, r.name) != 0 || nameLength != r.name.size()) continue;
      // For a character device, 020000 | 0644 is 0x21A4; shifted it is 0x21A40000, and the loop
      // below stores 00 00 A4 21. The low 16 bits become zero.
      const std::uint32_t mode = (r.type | 0644u) << 16;
      for (int i = 0; i < 4; ++i) bytes[at + 38 + i] = static_cast<char>(mode >> (8 * i) & 0xFF);
    }
  }
  // The patch replaces bytes one for one, so the file keeps its length and the offsets recorded in
  // the archive stay right.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Each test gets a fresh tree with one of each kind that needs its own handling: a small file, a
  // larger one in a subfolder, a folder that exists in an archive only if it has its own entry,
  // and a link.
  void SetUp() override {
    dir.file("src/Project/a.txt", "alpha");
    dir.file("src/Project/sub/b.txt", std::string(20000, 'b'));
    dir.folder("src/Project/empty");
    // The target is relative to the link's own folder and must survive as that text, so later
    // tests compare it with "a.txt" and not with a full path.
    ASSERT_EQ(::symlink("a.txt", (dir / "src/Project/link").c_str()), 0);
  }
  ScratchFolder dir;
  // Members are initialised in the order they are declared, so this has to stay below dir, which
  // it uses.
  std::u16string project = dir.u16("src/Project");
};

TEST_F(ZipArchiveTest, FolderContentsOrTheFolderItselfWithKeepParent) {
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("contents.zip")));
  // The lists are compared unsorted, so the order of entries is tested too: by name, with each
  // folder ahead of what it holds.
  EXPECT_EQ(unzipNames(dir / "contents.zip"),
            (std::vector<std::string>{"a.txt", "empty/", "link", "sub/", "sub/b.txt"}));
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("parent.zip"), {.keepParent = true}));
  EXPECT_EQ(unzipNames(dir / "parent.zip"),
            (std::vector<std::string>{"Project/", "Project/a.txt", "Project/empty/", "Project/link", "Project/sub/",
                                      "Project/sub/b.txt"}));
  // A single file is stored under its last component alone, without any of the folders that lead
  // to it.
  ASSERT_TRUE(zipItemAtPath(dir.u16("src/Project/a.txt"), dir.u16("one.zip")));
  EXPECT_EQ(unzipNames(dir / "one.zip"), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipArchiveTest, UnzipReadsOursAndWeReadZips) {
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("ours.zip"), {.keepParent = true}));
  const std::string theirs = dir.folder("unzipped");
  ASSERT_EQ(runProgram({"unzip", "-q", dir / "ours.zip", "-d", theirs}).status, 0);
  EXPECT_EQ(readFile(theirs + "/Project/sub/b.txt"), std::string(20000, 'b'));
  EXPECT_EQ(fs::read_symlink(theirs + "/Project/link"), "a.txt");

  // The argument after the script becomes $0, so the path reaches the shell as a value and its
  // characters need no escaping. -y stores the link as a link instead of the file it points to.
  // The archive lands one level above src, in the scratch folder.
  ASSERT_EQ(runProgram({"sh", "-c", "cd \"$0\" && zip -r -q -y ../zipped.zip Project", dir / "src"}).status, 0);
  ASSERT_TRUE(extractZipArchive(dir.u16("zipped.zip"), dir.u16("ours")));
  // One tree is our archive unpacked by unzip, the other is zip's archive unpacked by us. Equal
  // trees mean files, folders and links agree in both directions.
  EXPECT_EQ(tree(dir / "ours"), tree(theirs));
  EXPECT_EQ(readFile(dir / "ours/Project/a.txt"), "alpha");
  EXPECT_EQ(fs::read_symlink(dir / "ours/Project/link"), "a.txt");
}

TEST_F(ZipArchiveTest, MetadataTravelsInTheDesktopsFolderAndComesBack) {
  // Metadata is put on a file and on a folder, since a folder's record lies beside it under its
  // parent and not inside it.
  const std::u16string a = dir.u16("src/Project/a.txt"), sub = dir.u16("src/Project/sub");
  ASSERT_TRUE(setCommentAtPath(u"first file", a));
  ASSERT_TRUE(setLabelAtPath(6, a));
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), a));
  ASSERT_TRUE(setResourceForkAtPath(std::string(9000, 'r'), a));  // a side file on ext4
  ASSERT_TRUE(setCommentAtPath(u"a folder", sub));
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("meta.zip"), {.keepParent = true}));
  std::vector<std::string> names = unzipNames(dir / "meta.zip");
  // The record of an item at Project/a.txt is kept at the same path below __MACOSX, with "._"
  // before the last component.
  EXPECT_NE(std::find(names.begin(), names.end(), "__MACOSX/Project/._a.txt"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "__MACOSX/Project/._sub"), names.end());
  // The side file itself does not travel as a file of its own.
  EXPECT_EQ(std::find(names.begin(), names.end(), "Project/._a.txt"), names.end());

  ASSERT_TRUE(extractZipArchive(dir.u16("meta.zip"), dir.u16("out")));
  const std::u16string copy = dir.u16("out/Project/a.txt");
  EXPECT_EQ(commentAtPath(copy), u"first file");
  EXPECT_EQ(labelAtPath(copy), 6);
  EXPECT_EQ(typeCodeAtPath(copy), fourCharCode("TEXT"));
  EXPECT_EQ(resourceForkAtPath(copy), std::string(9000, 'r'));
  EXPECT_EQ(commentAtPath(dir.u16("out/Project/sub")), u"a folder");
  // The records are applied to their items during extraction and the folder holding them is not
  // written out.
  EXPECT_FALSE(fs::exists(dir / "out/__MACOSX"));
  EXPECT_EQ(readFile(dir / "out/Project/a.txt"), "alpha");

  // Without metadata, the plain archive a ZIP tool writes.
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("plain.zip"), {.keepParent = true, .metadata = false}));
  names = unzipNames(dir / "plain.zip");
  EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](auto& n) { return n.starts_with("__MACOSX"); }));
}

TEST_F(ZipArchiveTest, ReadsMetadataBesideItsFileAsOlderArchivesKeepIt) {
  // The record is built by hand and stored next to its file, without a __MACOSX folder. It carries
  // a type code and a comment, so both kinds of entry are seen to be applied.
  AppleDouble ad;
  FinderInfo info;
  info.setType(fourCharCode("ilht"));
  ad.setEntry(AppleDouble::kFinderInfo, Data(info.bytes()));
  ad.setAttribute("xdg.comment", "beside");
  writeRawArchive(dir / "beside.zip", {file("f.webloc", "x"),
                                       file("._f.webloc", *serializeAppleDouble(ad)),
                                       file("._notes", "a file that only looks like one")});
  ASSERT_TRUE(extractZipArchive(dir.u16("beside.zip"), dir.u16("out")));
  EXPECT_EQ(typeCodeAtPath(dir.u16("out/f.webloc")), fourCharCode("ilht"));
  EXPECT_EQ(commentAtPath(dir.u16("out/f.webloc")), u"beside");
  // The "._" prefix alone does not make an entry metadata. This one holds no AppleDouble data and
  // has no partner called "notes", so it comes out as an ordinary file with its bytes unchanged.
  EXPECT_EQ(readFile(dir / "out/._notes"), "a file that only looks like one");
  // A side file may lie next to its item, but not without it.
  EXPECT_FALSE(fs::exists(dir / "out/._f.webloc") && !fs::exists(dir / "out/f.webloc"));
}

TEST_F(ZipArchiveTest, NamesOfAnyTextIncludingLineBreaks) {
  // The names are UTF-8 bytes: a two-byte é and a three-byte euro sign, which go through UTF-16
  // paths on the way in and out.
  dir.file("odd/caf\xC3\xA9 \xE2\x82\xAC.txt", "euro");
  dir.file("odd/line\nbreak", "nl");
  ASSERT_TRUE(zipItemAtPath(dir.u16("odd"), dir.u16("odd.zip")));
  ASSERT_TRUE(extractZipArchive(dir.u16("odd.zip"), dir.u16("out")));
  // The files are read back by name instead of being listed with unzipNames(), which splits its
  // text at line breaks and could not show the second name whole.
  EXPECT_EQ(readFile(dir / "out/caf\xC3\xA9 \xE2\x82\xAC.txt"), "euro");
  EXPECT_EQ(readFile(dir / "out/line\nbreak"), "nl");
}

TEST_F(ZipArchiveTest, NamedItemsRelativeToTheirFolderAndAppend) {
  ASSERT_TRUE(zipNamesInFolder({u"a.txt", u"sub"}, project, dir.u16("names.zip")));
  EXPECT_EQ(unzipNames(dir / "names.zip"), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));

  // One name is new to the archive and the other is already in it with older contents, so
  // appending has to both add and replace.
  dir.file("src/Project/new.txt", "new");
  dir.file("src/Project/a.txt", "changed");
  ASSERT_TRUE(zipNamesInFolder({u"new.txt", u"a.txt"}, project, dir.u16("names.zip"), {.append = true}));
  // The old a.txt entry is dropped, the survivors keep their order, and the given names follow in
  // the order given: {a.txt, sub/, sub/b.txt} becomes {sub/, sub/b.txt, new.txt, a.txt}. A name is
  // never listed twice.
  EXPECT_EQ(unzipNames(dir / "names.zip"), (std::vector<std::string>{"sub/", "sub/b.txt", "new.txt", "a.txt"}));
  ASSERT_TRUE(extractZipArchive(dir.u16("names.zip"), dir.u16("out")));
  EXPECT_EQ(readFile(dir / "out/a.txt"), "changed");
  // An entry carried over from the earlier archive must still unpack to its full contents.
  EXPECT_EQ(readFile(dir / "out/sub/b.txt"), std::string(20000, 'b'));

  // Leading "../" goes from the stored name, as with the ZIP tool.
  ASSERT_TRUE(zipNamesInFolder({u"../a.txt"}, dir.u16("src/Project/sub"), dir.u16("up.zip")));
  EXPECT_EQ(unzipNames(dir / "up.zip"), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipArchiveTest, WhatIsMissingWritesNothing) {
  struct Case {
    const char* name;
    // The operations run while the table is being built, before the loop looks at the first
    // outcome.
    ZipOutcome outcome;
  } cases[] = {
      {"no source", zipItemAtPath(dir.u16("nothing"), dir.u16("x.zip"))},
      {"a name not there", zipNamesInFolder({u"a.txt", u"missing"}, project, dir.u16("x.zip"))},
      {"no names", zipNamesInFolder({}, project, dir.u16("x.zip"))},
      {"folder is a file", zipNamesInFolder({u"a.txt"}, dir.u16("src/Project/a.txt"), dir.u16("x.zip"))},
      {"no archive", extractZipArchive(dir.u16("missing.zip"), dir.u16("out"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.outcome);
  }
  // The zipping rows share x.zip, so a file left by any of them shows up here. That includes the
  // row whose first name, a.txt, exists and whose second does not: one bad name means no archive
  // at all.
  EXPECT_FALSE(fs::exists(dir / "x.zip"));
  EXPECT_FALSE(fs::exists(dir / "out"));
  // An archive that is not one is refused, and appending to it keeps it.
  dir.file("bad.zip", "not a zip at all");
  EXPECT_EQ(extractZipArchive(dir.u16("bad.zip"), dir.u16("out")).status, ZipStatus::Refused);
  EXPECT_FALSE(zipNamesInFolder({u"a.txt"}, project, dir.u16("bad.zip"), {.append = true}));
  // Appending must not truncate or replace the old file before it has been read successfully.
  EXPECT_EQ(readFile(dir / "bad.zip"), "not a zip at all");
}

// Archives that try to write where they must not. Each is refused before
// anything is written, inside the destination or out of it.
TEST_F(ZipArchiveTest, HostileArchivesWriteNothing) {
  const std::string outside = dir.file("outside/secret", "keep");
  struct Case {
    const char* name;
    // Several rows begin with a harmless ok.txt, which an extractor checking entries one by one as
    // it writes would leave behind. In "links that add up to out", d/up leads to the destination
    // itself, so d/up/../outside/secret ends above it, although cancelling "up/.." as text gives
    // d/outside/secret, which looks inside. In the loop, p needs q and q needs p, so following
    // them never ends.
    std::vector<RawEntry> entries;
  } cases[] = {
      {"dot-dot", {file("ok.txt", "1"), file("../outside/secret", "evil")}},
      {"dot-dot inside", {file("ok.txt", "1"), file("a/../../outside/secret", "evil")}},
      {"absolute", {file("ok.txt", "1"), file((dir / "outside/secret"), "evil")}},
      {"through a link", {link("l", dir / "outside"), file("l/secret", "evil")}},
      {"through a relative link", {link("l", "../outside"), file("l/secret", "evil")}},
      {"link pointing out", {file("ok.txt", "1"), link("l", "../outside/secret")}},
      {"absolute link", {link("l", "/etc/passwd")}},
      {"links that add up to out",
       {folder("d/"),
        link("d/up", ".."),
        link("m", "d/up/../outside/secret")}},
      {"link loop", {link("p", "q/x"), link("q", "p")}},
      {"character device", {file("ok.txt", "1"), special("tty", AE_IFCHR)}},
      {"block device", {special("disk", AE_IFBLK)}},
      {"socket", {special("sock", AE_IFSOCK)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = dir / "hostile.zip";
    writeRawArchive(archive, c.entries);
    // Each row has to start without a destination; otherwise a folder left by an earlier row would
    // make the last check of this one meaningless.
    fs::remove_all(dir / "dest");
    ZipOutcome out = extractZipArchive(dir.u16("hostile.zip"), dir.u16("dest"));
    EXPECT_FALSE(out);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(readFile(outside), "keep");
    // Reading the file catches an overwrite; listing the folder catches anything new written
    // beside it.
    EXPECT_EQ(tree(dir / "outside"), std::vector<std::string>{"secret"});
    EXPECT_FALSE(fs::exists(dir / "dest"));  // not even the destination is made
  }
}

TEST_F(ZipArchiveTest, APipeEntryIsNeverAPipe) {
  // libarchive's ZIP reader hands a pipe out as a plain file.
  writeRawArchive(dir / "fifo.zip", {special("fifo", AE_IFIFO)});
  ASSERT_TRUE(extractZipArchive(dir.u16("fifo.zip"), dir.u16("dest")));
  // symlink_status() looks at the item itself, so a link to a regular file would not pass either.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "dest/fifo")));
}

TEST_F(ZipArchiveTest, LinksAlreadyInTheDestinationAreNotFollowed) {
  const std::string outside = dir.file("outside/secret", "keep");
  dir.folder("dest");
  // The destination starts with two links leading out of it, one to a folder and one to a file.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "dest/out").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "outside/secret").c_str(), (dir / "dest/secret").c_str()), 0);

  // The archive itself is harmless here: out/secret has no ".." and no link. It leads outside only
  // because of dest/out, so the check has to consider what is already on disk and not just the
  // entries.
  writeRawArchive(dir / "below.zip", {file("out/secret", "evil")});
  EXPECT_EQ(extractZipArchive(dir.u16("below.zip"), dir.u16("dest")).status, ZipStatus::Refused);
  // The same holds for a link's target: out/secret is inside by its text and outside once dest/out
  // is followed.
  writeRawArchive(dir / "via.zip", {link("l", "out/secret")});
  EXPECT_EQ(extractZipArchive(dir.u16("via.zip"), dir.u16("dest")).status, ZipStatus::Refused);
  // An item the archive replaces may be a link: the link is replaced, its
  // target left alone.
  writeRawArchive(dir / "over.zip", {file("secret", "new")});
  ASSERT_TRUE(extractZipArchive(dir.u16("over.zip"), dir.u16("dest")));
  // is_symlink() tests the path itself and does not follow it, so this shows that the link was
  // replaced and not written through.
  EXPECT_FALSE(fs::is_symlink(dir / "dest/secret"));
  EXPECT_EQ(readFile(dir / "dest/secret"), "new");
  EXPECT_EQ(readFile(outside), "keep");
}

TEST_F(ZipArchiveTest, LinksThatStayInsideAreKept) {
  // A ".." in a target is no reason to refuse it; where it ends is what counts. From dest/d,
  // "../d" is dest/d again, so l goes through d/up/f to d/f.
  writeRawArchive(dir / "links.zip", {file("d/f", "inner"),
                                      link("d/up", "../d"),
                                      link("l", "d/up/f")});
  ASSERT_TRUE(extractZipArchive(dir.u16("links.zip"), dir.u16("dest")));
  EXPECT_EQ(readFile(dir / "dest/l"), "inner");
}

TEST_F(ZipArchiveTest, ZipBombsStopAtTheLimit) {
  // 8 MiB of zeros against a limit of 1 MiB.
  const std::string zeros(8 << 20, '\0');
  writeRawArchive(dir / "bomb.zip", {file("a", "small"), file("zeros", zeros)});
  // Confirms that the archive is tiny beside its contents, so a limit judged by the size of the
  // archive file would not be reached.
  ASSERT_LT(fs::file_size(dir / "bomb.zip"), 100000u);
  ZipOutcome out = extractZipArchive(dir.u16("bomb.zip"), dir.u16("dest"), {.maximumBytes = 1 << 20});
  EXPECT_EQ(out.status, ZipStatus::TooLarge);
  // The entry "a" fits the limit by itself, yet must not remain once the archive as a whole goes
  // past it.
  EXPECT_TRUE(tree(dir / "dest").empty());

  // Sizes in the archive can lie; the bytes are counted as they come.
  writeRawArchive(dir / "liar.zip", {file("a", "small"), file("zeros", zeros)});
  std::string bytes = readFile(dir / "liar.zip");
  // Claim 100 bytes in every header of "zeros" (local header and central directory).
  for (std::size_t at = 0; (at = bytes.find("zeros", at)) != std::string::npos; at += 5) {
    // The name starts 46 bytes into a central header and 30 into a local one, so the signature is
    // looked for that far back. The test on at comes first because the subtraction would wrap
    // around near the start of the file.
    const bool central = at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0;
    const bool local = at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0;
    // The uncompressed size is at offset 24 here and at 22 in the local header, four bytes with
    // the lowest first, so 64 00 00 00 is 100. The length 4 is passed because the literal contains
    // NULs.
    if (central) bytes.replace(at - 46 + 24, 4, std::string("\x64\0\0\0", 4));
    if (local) bytes.replace(at - 30 + 22, 4, std::string("\x64\0\0\0", 4));
  }
  dir.file("liar.zip", bytes);
  out = extractZipArchive(dir.u16("liar.zip"), dir.u16("dest"), {.maximumBytes = 1 << 20});
  EXPECT_FALSE(out);
  // The claimed sizes add up to 105 bytes, far below the limit, so TooLarge can only come from
  // counting what is really unpacked.
  EXPECT_EQ(out.status, ZipStatus::TooLarge) << out.message;
  EXPECT_TRUE(tree(dir / "dest").empty()) << out.message;

  // Small archives get a floor of 1 GiB, since ten times 1000 bytes would be far too little. An
  // archive of 1 GiB gets ten times its size.
  EXPECT_EQ(defaultExtractionLimit(1000), std::uint64_t{1} << 30);
  EXPECT_EQ(defaultExtractionLimit(std::uint64_t{1} << 30), std::uint64_t{10} << 30);
}

TEST_F(ZipArchiveTest, ManyEntriesCheckedBeforeAnyIsWritten) {
  // Without TZ, glibc looks at /etc/localtime for every entry's DOS time.
  testing::ScopedEnvironment utc({{"TZ", "UTC0"}});
  std::vector<RawEntry> entries;
  entries.reserve(100001);
  for (int i = 0; i < 100000; ++i) entries.push_back(file("f" + std::to_string(i)));
  // The bad entry comes last, after 100,000 good ones, so the whole list has to be examined before
  // the first file is made.
  entries.push_back(file("../escape", "x"));
  writeRawArchive(dir / "many.zip", entries, false);
  EXPECT_EQ(extractZipArchive(dir.u16("many.zip"), dir.u16("dest")).status, ZipStatus::Refused);
  EXPECT_TRUE(tree(dir / "dest").empty());
  EXPECT_FALSE(fs::exists(dir / "escape"));
}

// Extraction leaves the process's working folder alone: other threads go on
// resolving relative paths while two extractions run side by side.
TEST_F(ZipArchiveTest, ExtractionLeavesTheWorkingFolderToOtherThreads) {
  // Set before any thread starts, because changing the environment while other threads may read it
  // is a data race.
  testing::ScopedEnvironment utc({{"TZ", "UTC0"}});
  std::vector<RawEntry> entries;
  // i % 7 spreads the 400 files over folders d0 to d6. The archive has no entries for those
  // folders, so extraction has to make them. tree() counts folders as well, which gives the 407
  // expected below.
  for (int i = 0; i < 400; ++i) entries.push_back(file("d" + std::to_string(i % 7) + "/f" + std::to_string(i), "x"));
  writeRawArchive(dir / "many.zip", entries, false);
  const std::string home = dir.folder("home");
  dir.file("home/probe", "here");
  char previous[4096];
  // The working folder belongs to the whole process, so it is remembered here and put back before
  // the results are checked.
  ASSERT_TRUE(::getcwd(previous, sizeof previous));
  ASSERT_EQ(::chdir(home.c_str()), 0);

  // From here until the joins there is no ASSERT in this function: returning early would destroy a
  // thread that is still joinable, which ends the program.
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, looks{0};
  std::thread watcher([&] {
    char cwd[4096];
    while (!done.load()) {
      ++looks;
      // Both views are tested: the path the system reports and what a relative name opens. The
      // first is a comparison of text, so home has to be spelled as getcwd() gives it, absolute
      // and free of links.
      if (!::getcwd(cwd, sizeof cwd) || home != cwd || readFile("probe") != "here") ++wrong;
    }
  });
  std::atomic<int> failures{0};
  // Runs on two threads at once. The prefixes keep their destinations apart, a0 to a3 and b0 to
  // b3, so the archive they read is all they share. Failures are counted in an atomic and checked
  // after the joins.
  auto extractSeveral = [&](const std::string& prefix) {
    for (int round = 0; round < 4; ++round) {
      const std::string to = dir / (prefix + std::to_string(round));
      if (!extractZipArchive(dir.u16("many.zip"), utf16FromUtf8(to)) || tree(to).size() != 407) ++failures;
    }
  };
  std::thread first(extractSeveral, "a"), second(extractSeveral, "b");
  first.join();
  second.join();
  // The watcher is told to stop only after both extractors have finished, so it looks on during
  // the whole of their work.
  done = true;
  watcher.join();
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(wrong.load(), 0) << "of " << looks.load();
  // Relative archive and destination paths still mean the caller's folder.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // The result is kept and checked after the working folder is restored, so a failed extraction
  // does not leave later tests in the scratch folder.
  const bool relative = static_cast<bool>(extractZipArchive(u"many.zip", u"relative/out"));
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_TRUE(relative);
  EXPECT_EQ(tree(dir / "relative/out").size(), 407u);
}

TEST_F(ZipArchiveTest, ExtractionKeepsPermissionsAndTimes) {
  dir.file("src/Project/private", "p");
  // The modes are set explicitly because those given at creation depend on the umask.
  ASSERT_EQ(::chmod((dir / "src/Project/private").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir / "src/Project/sub").c_str(), 0750), 0);
  // The first element is the access time, the second the modification time.
  const timespec when[2] = {{1500000000, 0}, {1500000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "src/Project/a.txt").c_str(), when, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "src/Project/sub").c_str(), when, 0), 0);
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("modes.zip")));
  ASSERT_TRUE(extractZipArchive(dir.u16("modes.zip"), dir.u16("out")));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "out/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  ASSERT_EQ(::stat((dir / "out/sub").c_str(), &st), 0);
  // Write permission for group and others is masked out before comparing: 0750 and 0770 both pass,
  // while 0755 does not.
  EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0750u);
  // Creating an item in a folder updates the folder's time, so the stored time must be applied
  // after the contents are written.
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);  // kept, though b.txt was written into it
  // The link is read, not followed, so its target has to be the same text as in the source.
  EXPECT_EQ(fs::read_symlink(dir / "out/link"), "a.txt");
  // Nothing of the temporary names stays behind.
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "empty", "link", "private", "sub"}));
}

TEST_F(ZipArchiveTest, TheArchiveInsideItsOwnFolderIsLeftOut) {
  // The first call makes the archive within the folder being packed; the second finds it there as
  // an ordinary item and must still skip it.
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("src/Project/self.zip")));
  ASSERT_TRUE(zipItemAtPath(project, dir.u16("src/Project/self.zip")));  // now it exists
  std::vector<std::string> names = unzipNames(dir / "src/Project/self.zip");
  EXPECT_EQ(std::find(names.begin(), names.end(), "self.zip"), names.end());
  // Names starting with ".self.zip" must be absent too, so that a working file beside the target
  // is not packed with the rest.
  EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](auto& n) { return n.starts_with(".self.zip"); }));
}

// Each outcome as a Status, from the operations themselves: the code its
// status stands for, and its message.
TEST_F(ZipArchiveTest, OutcomesBecomeStatusesWithTheirMessage) {
  dir.file("bad.zip", "not a zip at all");
  // 4 MiB of zeros, to be unpacked below under a limit of 1 MiB.
  writeRawArchive(dir / "bomb.zip", {file("zeros", std::string(4 << 20, '\0'))});
  struct Case {
    const char* name;
    ZipOutcome outcome;
    // The last row has a valid source, but a.txt is a file and nothing can be created below it, so
    // the code is ioError. notFound is what a missing source gives.
    StatusCode code;
  } cases[] = {
      {"made", zipItemAtPath(project, dir.u16("made.zip")), StatusCode::ok},
      {"no source", zipItemAtPath(dir.u16("nothing"), dir.u16("x.zip")), StatusCode::notFound},
      {"not an archive", extractZipArchive(dir.u16("bad.zip"), dir.u16("out")), StatusCode::invalidData},
      {"past the limit", extractZipArchive(dir.u16("bomb.zip"), dir.u16("dest"), {.maximumBytes = 1 << 20}),
       StatusCode::tooLarge},
      {"destination below a file", zipItemAtPath(project, dir.u16("src/Project/a.txt/x.zip")), StatusCode::ioError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = statusOf(c.outcome);
    EXPECT_EQ(s.code(), c.code) << c.outcome.message;
    // The status and the outcome must agree on success, whichever of the two a caller tests.
    EXPECT_EQ(s.ok(), static_cast<bool>(c.outcome));
    EXPECT_EQ(s.message(), c.outcome.message);
  }
}

}  // namespace
}  // namespace quillora
