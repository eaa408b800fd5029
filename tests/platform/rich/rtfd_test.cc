// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtfd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>

#include "quillora/platform/text/exception.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/rtf_test_support.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::describeRuns;
using testing::readBytes;
using testing::rtfFixture;
using testing::styled;
using testing::with;

namespace fs = std::filesystem;

// The contents sit behind a shared pointer, so one buffer can back several attachments, as `one`
// and `two` do in the name test below.
std::shared_ptr<const std::string> bytes(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

// Builds a run's attributes holding the attachment under a single key. Callers pair it with the
// one-character text U+FFFC, which stands in for the file in the text.
Attributes attachmentAttributes(std::string name, std::shared_ptr<const std::string> contents) {
  return with({{std::string(NSAttachmentAttributeName), Attachment{std::move(name), std::move(contents)}}});
}

// Binary mode keeps the bytes exact, and the stream closes on return, so the contents are on disk
// before the caller reads them. The parent folder has to exist already, since a failed open isn't
// reported here.
void writeFile(const fs::path& p, std::string_view contents) {
  std::ofstream out(p, std::ios::binary);
  out << contents;
}

// ---- the container ----

TEST(RTFDContainer, RoundTripsDocumentAndFiles) {
  // The second file needs its explicit length because a plain literal would end at the leading
  // NUL. The third has a null contents pointer, which encoding must accept.
  RTFDPackage p{"{\\rtf1 x}", {{"a.png", bytes("AAA")}, {"b b.pdf", bytes(std::string("\0\1\2", 3))}, {"empty", nullptr}}};
  Data data = encodeRTFD(p);
  EXPECT_TRUE(isRTFDData(data));
  auto back = decodeRTFD(data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rtf, p.rtf);
  ASSERT_EQ(back->files.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back->files[i].name, p.files[i].name);
    // A null pointer goes in, but an empty string comes out: the left side is dereferenced without
    // a check, so the decoder has to supply contents for each file, even one of no bytes.
    EXPECT_EQ(*back->files[i].contents, p.files[i].contents ? *p.files[i].contents : "");
  }
}

TEST(RTFDContainer, DamagedDataIsRefusedWithItsPlace) {
  // Two files with contents, so that the cuts below fall in the header, the RTF, both names, both
  // lengths and both bodies.
  Data good = encodeRTFD({"{\\rtf1 x}", {{"a.png", bytes("AAA")}, {"b.png", bytes("BB")}}});
  // Every cut-off form is refused, never read past its end.
  for (std::size_t n = 0; n < good.size(); ++n) {
    RTFDError e;
    ASSERT_FALSE(decodeRTFD(std::string_view(good).substr(0, n), &e)) << n;
    // The reported offset may equal the length, which means the data ended where more was needed,
    // but it may not point beyond what was passed in.
    EXPECT_LE(e.offset, n);
    EXPECT_FALSE(e.message.empty());
  }
  // Overwrites bytes in place, so the size stays the same and only the patched field is at fault.
  // A literal passed here ends at its first NUL: "\2" changes one byte.
  auto patched = [&](std::size_t at, std::string_view with) {
    Data d = good;
    d.replace(at, with.size(), with);
    return d;
  };
  // Builds a container by hand around a single name, because the encoder would throw on the bad
  // ones. It keeps the first 12 header bytes, then adds a file count of 1, an RTF length of 0, a
  // two-byte name length, the name and a contents length of 0. Numbers are little-endian, and the
  // second length byte is fixed at zero, so names must stay under 256 bytes.
  auto name = [](std::string_view n) {
    return encodeRTFD({"", {}}).substr(0, 12) + std::string("\1\0\0\0", 4) + std::string(8, '\0') +
           std::string(1, char(n.size())) + std::string(1, '\0') + std::string(n) + std::string(8, '\0');
  };
  ASSERT_TRUE(decodeRTFD(name("ok.png")));  // the hand-made form itself is sound
  // The offsets follow the header: version at 8, reserved bits at 10, file count at 12 and the
  // eight-byte RTF length at 16. The count patch reads as 0x7fffffff files. The last case spells
  // out two entries, each with a name length of 5, the name, a contents length of 1 and one byte,
  // so the case-insensitive clash is the one thing wrong with it.
  struct Case {
    const char* what;
    Data data;
  } cases[] = {
      {"other magic", patched(0, "XRTFD")},
      {"newer version", patched(8, "\2")},
      {"reserved bits", patched(10, "\1")},
      {"file count past the data", patched(12, "\xff\xff\xff\x7f")},
      {"RTF length past the data", patched(16, "\xff\xff\xff\xff\xff\xff\xff\xff")},
      {"trailing bytes", good + "x"},
      {"path in a name", name("../evil")},
      {"slash in a name", name("a/b")},
      {"dot dot", name("..")},
      {"the text file's name", name("txt.RTF")},
      {"control character", name("a\nb")},
      {"invalid UTF-8", name("a\xff")},
      {"empty name", name("")},
      {"the same name twice (ignoring case)",
       encodeRTFD({"", {{"A.png", bytes("1")}}}).substr(0, 12) + std::string("\2\0\0\0", 4) + std::string(8, '\0') +
           std::string("\5\0A.png", 7) + std::string("\1\0\0\0\0\0\0\0", 8) + "1" + std::string("\5\0a.PNG", 7) +
           std::string("\1\0\0\0\0\0\0\0", 8) + "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RTFDError e;
    EXPECT_FALSE(decodeRTFD(c.data, &e));
    EXPECT_FALSE(e.message.empty());
  }
  // A count that the data could never hold is refused before anything is kept.
  EXPECT_FALSE(decodeRTFD(patched(12, "\xff\xff\xff\xff")));
}

TEST(RTFDContainer, EncodeRefusesUnsafeNames) {
  // Encoding reports a bad name by throwing, unlike decoding, which answers with no value. The
  // cast marks the unused result as intended.
  EXPECT_THROW((void)encodeRTFD({"", {{"../x", bytes("")}}}), PlatformException);
  // Two names that differ only in case would land on one file where the file system ignores case,
  // so they count as duplicates.
  EXPECT_THROW((void)encodeRTFD({"", {{"a", bytes("")}, {"A", bytes("")}}}), PlatformException);
}

TEST(RTFDNames, SanitisedNamesCannotLeaveTheFolder) {
  // What follows the last '/', '\' or ':' is kept, so "../../etc/passwd" gives "passwd", and
  // "folder/", with nothing after the slash, falls back to "attachment". Control characters and
  // invalid bytes become one underscore each: two bad bytes give "bad__ utf8". "TXT.rtf" in any
  // case is taken by the document's own text, so only its extension survives.
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"dot.png", "dot.png"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\me\\pic.jpg", "pic.jpg"},
      {"/absolute/path.png", "path.png"},
      {"folder/", "attachment"},
      {"..", "attachment"},
      {".", "attachment"},
      {"", "attachment"},
      {"  spaced name.png  ", "spaced name.png"},
      {"new\nline\x01.txt", "new_line_.txt"},
      {"bad\xff\xfe utf8", "bad__ utf8"},
      {"TXT.rtf", "attachment.rtf"},
      {"mac:old:style", "style"},
      {"café ☕.png", "café ☕.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string got = sanitizedAttachmentName(c.in);
    EXPECT_EQ(got, c.want);
    // Ties the two functions together: whatever the sanitiser returns must pass the check,
    // fallback names included.
    EXPECT_TRUE(isSafeAttachmentName(got));
  }
  std::string longName = std::string(300, 'x') + ".png";
  std::string cut = sanitizedAttachmentName(longName);
  // The input is 304 bytes. To fit 255 the stem is shortened rather than the extension: 251 times
  // 'x' plus the four bytes of ".png".
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".png"));
  // Cut at a character boundary, never inside a UTF-8 sequence.
  std::string wide;
  // Each "é" takes two bytes and each emoji four, so one `wide` is 200 + 12 + 5 = 217 bytes and
  // the doubled name is 434. Keeping ".jpeg" leaves 250 bytes for the stem, 33 into the second
  // copy, which is the middle of an "é".
  for (int i = 0; i < 100; ++i) wide += "é";
  wide += "😀😀😀.jpeg";
  EXPECT_TRUE(isSafeAttachmentName(sanitizedAttachmentName(wide + wide)));
}

TEST(RTFDNames, UniqueNamesIgnoreCase) {
  // The namer remembers what it has handed out, so the expectations below depend on their order.
  AttachmentNamer namer;
  EXPECT_EQ(namer.uniqueName("dot.png"), "dot.png");
  // The clash is found without regard to case, but the caller's spelling is kept and the number
  // goes before the extension.
  EXPECT_EQ(namer.uniqueName("DOT.png"), "DOT-2.png");
  EXPECT_EQ(namer.uniqueName("dot.png"), "dot-3.png");
  // The path is stripped before the comparison, so this is the fourth "dot.png".
  EXPECT_EQ(namer.uniqueName("../dot.png"), "dot-4.png");
  EXPECT_EQ(namer.uniqueName(".profile"), ".profile");
  // A leading dot doesn't start an extension, so the number goes at the end and not in front of
  // ".profile".
  EXPECT_EQ(namer.uniqueName(".profile"), ".profile-2");
  EXPECT_EQ(namer.uniqueName(""), "attachment");
  EXPECT_EQ(namer.uniqueName("attachment"), "attachment-2");
}

// ---- styled text through RTFD ----

TEST(RTFDText, TwoAttachmentsRoundTripBytesAndNames) {
  std::string png = readBytes(rtfFixture("square.png"));
  std::string pdf = "%PDF-1.4 not really\n\0\xff";
  // Plain text before, between and after the attachments shows that neighbouring runs don't pick
  // up the attachment attribute. The second name has a dash outside ASCII, which must survive the
  // trip through RTF.
  AttributedText t = styled({{u"first "},
                             {u"\uFFFC", attachmentAttributes("square.png", bytes(png))},
                             {u" then\n"},
                             {u"\uFFFC", attachmentAttributes("Notes – draft.pdf", bytes(pdf))},
                             {u" end"}});
  ASSERT_TRUE(t.containsAttachments());
  auto data = RTFDFromRange(t, {0, t.length()});
  ASSERT_TRUE(data);
  auto package = decodeRTFD(*data);
  ASSERT_TRUE(package);
  ASSERT_EQ(package->files.size(), 2u);
  EXPECT_EQ(package->files[0].name, "square.png");
  EXPECT_EQ(package->files[1].name, "Notes – draft.pdf");
  // The RTF refers to the file by the name it has in the package. That name is the sole link
  // between the two, so they have to agree exactly.
  EXPECT_NE(package->rtf.find("{{\\NeXTGraphic square.png}\\'ac}"), std::string::npos) << package->rtf;
  auto back = initWithRTFD(*data);
  ASSERT_TRUE(back);
  // The decoded attachments own new buffers, so equality here can't come from shared pointers.
  EXPECT_TRUE(*back == t) << describeRuns(*back);
  DocumentAttributes doc;
  ASSERT_TRUE(initWithRTFD(*data, &doc));
  EXPECT_EQ(doc["DocumentType"], "NSRTFD");
}

TEST(RTFDText, FileNamesAreMadeSafeAndDistinct) {
  auto one = bytes("one"), two = bytes("two");
  // Four attachments give three files. "x.png" comes first, "X.PNG" clashes with it and becomes
  // "X-2.PNG", the repeated first attachment reuses "x.png", and "TXT.rtf" has to make way for the
  // document's text.
  AttributedText t = styled({{u"\uFFFC", attachmentAttributes("../../x.png", one)},
                             {u"\uFFFC", attachmentAttributes("sub/X.PNG", two)},
                             {u"\uFFFC", attachmentAttributes("../../x.png", one)},  // the same file again
                             {u"\uFFFC", attachmentAttributes("TXT.rtf", two)}});
  auto package = decodeRTFD(*RTFDFromRange(t, {0, t.length()}));
  ASSERT_TRUE(package);
  ASSERT_EQ(package->files.size(), 3u);
  EXPECT_EQ(package->files[0].name, "x.png");
  EXPECT_EQ(package->files[1].name, "X-2.PNG");
  EXPECT_EQ(package->files[2].name, "attachment.rtf");
  auto back = initWithRTFD(*RTFDFromRange(t, {0, t.length()}));
  ASSERT_TRUE(back);
  std::string names;
  for (std::size_t i = 0; i < back->length(); ++i) {
    // The text is four attachment characters and nothing else, so each index must carry an
    // attachment; std::get would throw on another type.
    names += std::get<Attachment>(*back->attribute(NSAttachmentAttributeName, i)).fileName + ";";
  }
  EXPECT_EQ(names, "x.png;X-2.PNG;x.png;attachment.rtf;");
}

TEST(RTFDText, DataThatIsNoContainerAnswersNone) {
  // The two inputs fail at different depths: the first isn't a container, while the second is a
  // valid one whose text isn't RTF.
  EXPECT_FALSE(initWithRTFD("{\\rtf1 plain RTF is not RTFD}"));
  EXPECT_FALSE(initWithRTFD(encodeRTFD({"not RTF inside", {}})));
}

// ---- folders ----

TEST(RTFDFolder, WriteThenReadGivesTheSameContainer) {
  testing::ScratchFolder dir;
  fs::path folder = dir.path() / "out.rtfd";
  Data data = encodeRTFD({"{\\rtf1 x}", {{"a.png", bytes("AAA")}, {"b c.txt", bytes("B")}}});
  // Writing answers with an error text, so nullopt means success.
  ASSERT_EQ(writeRTFDFolder(data, folder), std::nullopt);
  EXPECT_EQ(readBytes(folder / "TXT.rtf"), "{\\rtf1 x}");
  EXPECT_EQ(readBytes(folder / "a.png"), "AAA");
  EXPECT_EQ(readBytes(folder / "b c.txt"), "B");
  auto back = readRTFDFolder(folder);
  ASSERT_TRUE(back);
  // Comparing the bytes also compares the order of the files, which were listed by name above.
  EXPECT_EQ(*back, data);
  // Writing again over the same folder replaces its files.
  ASSERT_EQ(writeRTFDFolder(encodeRTFD({"{\\rtf1 y}", {{"a.png", bytes("new")}}}), folder), std::nullopt);
  EXPECT_EQ(readBytes(folder / "a.png"), "new");
}

TEST(RTFDFolder, NothingIsWrittenThroughALinkOrOutsideTheFolder) {
  testing::ScratchFolder dir;
  fs::path folder = dir.path() / "out.rtfd";
  fs::path outside = dir.path() / "victim";
  writeFile(outside, "keep");
  fs::create_directory(folder);
  fs::create_symlink(outside, folder / "a.png");
  fs::create_hard_link(outside, folder / "b.png");
  // The text file marks the folder as a document. Without it the write would be refused, like the
  // one to "photos" in the next test, and the links would never be put to the test.
  writeFile(folder / "TXT.rtf", "{\\rtf1 old}");
  auto err = writeRTFDFolder(encodeRTFD({"{\\rtf1 x}", {{"a.png", bytes("EVIL")}, {"b.png", bytes("EVIL")}}}), folder);
  EXPECT_EQ(err, std::nullopt);
  EXPECT_EQ(readBytes(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(folder / "a.png"));
  // The name now holds the new bytes while `outside` is unchanged, so the hard link was replaced
  // rather than written into.
  EXPECT_EQ(readBytes(folder / "b.png"), "EVIL");
}

TEST(RTFDFolder, ReplacesTheWholeFolderOrNothing) {
  testing::ScratchFolder dir;
  fs::path folder = dir.path() / "out.rtfd";
  ASSERT_EQ(writeRTFDFolder(encodeRTFD({"{\\rtf1 one}", {{"old.png", bytes("O")}}}), folder), std::nullopt);
  ASSERT_EQ(writeRTFDFolder(encodeRTFD({"{\\rtf1 two}", {{"new.png", bytes("N")}}}), folder), std::nullopt);
  // The second document doesn't mention "old.png", so a write that merely added files would leave
  // it behind.
  EXPECT_FALSE(fs::exists(folder / "old.png"));
  EXPECT_EQ(readBytes(folder / "new.png"), "N");
  // A folder that is no document is never emptied into one.
  fs::create_directory(dir.path() / "photos");
  writeFile(dir.path() / "photos" / "holiday.jpg", "J");
  auto err = writeRTFDFolder(encodeRTFD({"{\\rtf1 x}", {}}), dir.path() / "photos");
  ASSERT_TRUE(err);
  EXPECT_EQ(readBytes(dir.path() / "photos" / "holiday.jpg"), "J");
  std::vector<std::string> left;
  // Listing the parent shows that neither the successful writes nor the refused one left a working
  // folder beside the target. Directory order is unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"out.rtfd", "photos"}));
}

TEST(RTFDFolder, AFifoInTheFolderIsRefusedNotWaitedFor) {
  testing::ScratchFolder dir;
  fs::path folder = dir.path() / "in.rtfd";
  fs::create_directory(folder);
  // Opening a FIFO for reading normally blocks until a writer appears. There is none here, so a
  // reader that didn't guard against this would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((folder / "TXT.rtf").c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(readRTFDFolder(folder, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(RTFDFolder, ReadingSkipsLinksFoldersAndUnsafeNames) {
  testing::ScratchFolder dir;
  fs::path folder = dir.path() / "in.rtfd";
  fs::create_directory(folder);
  writeFile(folder / "TXT.rtf", "{\\rtf1 x}");
  writeFile(folder / "pic.png", "P");
  writeFile(dir.path() / "secret", "S");
  // Three entries that must be passed over without failing the read: a link to a file outside, a
  // subfolder, and a name that is legal on disk but has a backslash, which the container refuses.
  fs::create_symlink(dir.path() / "secret", folder / "link.png");
  fs::create_directory(folder / "sub");
  writeFile(folder / "back\\slash", "B");
  auto data = readRTFDFolder(folder);
  ASSERT_TRUE(data);
  auto package = decodeRTFD(*data);
  ASSERT_TRUE(package);
  ASSERT_EQ(package->files.size(), 1u);
  EXPECT_EQ(package->files[0].name, "pic.png");
}

TEST(RTFDFolder, ErrorsNameTheProblem) {
  testing::ScratchFolder dir;
  std::string error;
  EXPECT_FALSE(readRTFDFolder(dir.path() / "missing.rtfd", &error));
  EXPECT_NE(error.find("missing.rtfd"), std::string::npos) << error;
  EXPECT_FALSE(readRTFDFolder(dir.path(), &error));  // no TXT.rtf
  EXPECT_NE(error.find("TXT.rtf"), std::string::npos) << error;
  // The link dangles, as "elsewhere" is never created. The folder now has an entry of the right
  // name, yet it still can't be read as a document.
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "TXT.rtf");
  EXPECT_FALSE(readRTFDFolder(dir.path(), &error));  // TXT.rtf is a link
  writeFile(dir.path() / "file", "x");
  auto err = writeRTFDFolder(encodeRTFD({"", {}}), dir.path() / "file");
  ASSERT_TRUE(err);
  // The data is checked before the disk is touched, so the refusal leaves no "new.rtfd" behind.
  auto notRtfd = writeRTFDFolder("{\\rtf1 x}", dir.path() / "new.rtfd");
  ASSERT_TRUE(notRtfd);
  EXPECT_NE(notRtfd->find("not RTFD"), std::string::npos) << *notRtfd;
  EXPECT_FALSE(fs::exists(dir.path() / "new.rtfd"));
}

}  // namespace
}  // namespace quillora
