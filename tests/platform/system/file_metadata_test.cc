// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_metadata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/resource_map.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::hex;
using testing::readFile;
using testing::ScratchFolder;

Resource resource(FourCharCode type, std::int16_t id, std::string data,
                  std::optional<std::string> name = std::nullopt) {
  Resource r;
  r.type = type;
  r.id = id;
  r.data = std::move(data);
  r.name = std::move(name);
  return r;
}

// The raw attribute as the kernel holds it, read past our own code.
std::optional<std::string> xattr(const std::string& path, const std::string& name) {
  // 64 KiB is the largest value Linux allows for one attribute, so the buffer holds whatever can
  // be there. The l-form of the call reads a link's own attributes, not its target's. An absent
  // attribute and any other failure both come back as nullopt.
  char buffer[1 << 16];
  const ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

void setXattr(const std::string& path, const std::string& name, std::string_view value) {
  // Flags of 0 create the attribute or replace it. A failed ASSERT here leaves only this helper,
  // so the calling test goes on with the failure recorded.
  ASSERT_EQ(::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

bool exists(const std::string& path) {
  // lstat doesn't follow links, so a side file that is a dangling link would still count as
  // existing.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Builds the expected 32-byte record by hand, apart from FinderInfo: type, creator, then the flags
// with the high byte first, then zeros. typeAndCreator must be exactly eight characters, or the
// flags land at the wrong offset.
std::string finderInfoBytes(std::string_view typeAndCreator, std::uint16_t flags) {
  std::string b(typeAndCreator);
  b += static_cast<char>(flags >> 8);
  b += static_cast<char>(flags & 0xFF);
  b.resize(32, '\0');
  return b;
}

TEST(FourCharCode, QuotedTextFormRoundTrips) {
  // The first character is the highest byte: i, l, h, t are 0x69, 0x6C, 0x68, 0x74.
  EXPECT_EQ(fourCharCode("ilht"), 0x696C6874u);
  EXPECT_EQ(fileTypeForHFSTypeCode(fourCharCode("ilht")), u"'ilht'");
  EXPECT_EQ(fileTypeForHFSTypeCode(fourCharCode("url ")), u"'url '");
  EXPECT_EQ(fileTypeForHFSTypeCode(0), u"''");
  EXPECT_EQ(hfsTypeCodeFromFileType(u"'ilht'"), fourCharCode("ilht"));
  // Empty quotes are the valid text of code 0, which differs from nullopt, the answer for
  // malformed text.
  EXPECT_EQ(hfsTypeCodeFromFileType(u"''"), 0u);
  // Bytes above 0x7F are Mac OS Roman: 0xA9 is the copyright sign.
  EXPECT_EQ(fileTypeForHFSTypeCode(0xA9616263), u"'\u00A9abc'");
  EXPECT_EQ(hfsTypeCodeFromFileType(u"'\u00A9abc'"), 0xA9616263u);
  // In turn: no quotes, three characters, five characters, a character Mac OS Roman lacks, a lone
  // quote, and empty text.
  for (std::u16string_view bad : {u"ilht", u"'ilh'", u"'ilhtx'", u"'il\u4E00t'", u"'", u""})
    EXPECT_EQ(hfsTypeCodeFromFileType(bad), std::nullopt) << std::string(bad.begin(), bad.end());
}

TEST(FinderInfo, FieldsSitWhereTheDesktopPutsThem) {
  FinderInfo info;
  info.setType(fourCharCode("TEXT"));
  info.setCreator(fourCharCode("ttxt"));
  info.setFlags(kHasCustomIcon | kIsInvisible);
  info.setLabel(6);
  // The label sits in bits 1 to 3 of the flags, so label 6 is 6 << 1 = 0x000C, next to the two
  // flags set before it.
  EXPECT_EQ(info.bytes(), finderInfoBytes("TEXTttxt", kHasCustomIcon | kIsInvisible | 0x000C));
  EXPECT_EQ(info.label(), 6);
  // Taking the label away clears just its three bits; the other flags stay.
  info.setLabel(0);
  EXPECT_EQ(info.flags(), kHasCustomIcon | kIsInvisible);
  EXPECT_FALSE(info.isEmpty());
  EXPECT_TRUE(FinderInfo().isEmpty());
  // A record one byte short of 32 is refused, not padded.
  EXPECT_EQ(FinderInfo::fromBytes(std::string(31, 'x')), std::nullopt);
}

TEST(Labels, OneTableOfNames) {
  const char16_t* names[] = {u"Gray", u"Green", u"Purple", u"Blue", u"Yellow", u"Red", u"Orange"};
  // Labels count from 1 and the array from 0. Label 0 means no colour and has no name.
  for (int label = 1; label <= kMaximumLabel; ++label) {
    EXPECT_EQ(labelColorName(label), names[label - 1]);
    EXPECT_EQ(labelForColorName(names[label - 1]), label);
  }
  EXPECT_EQ(labelColorName(0), std::nullopt);
  EXPECT_EQ(labelColorName(8), std::nullopt);
  // Outer spaces and letter case are ignored, and "grey" is taken as well as "gray", but the whole
  // name must match: "Redish" is not Red.
  EXPECT_EQ(labelForColorName(u" red "), 6);
  EXPECT_EQ(labelForColorName(u"GREY"), 1);
  EXPECT_EQ(labelForColorName(u"Redish"), std::nullopt);
  EXPECT_EQ(labelForColorName(u""), std::nullopt);
}

TEST(SideFilePath, BesideTheEntry) {
  EXPECT_EQ(appleDoublePathForPath(u"/a/b/c.txt"), u"/a/b/._c.txt");
  EXPECT_EQ(appleDoublePathForPath(u"c.txt"), u"._c.txt");
  // The trailing slash is dropped before the name is split off. "/" has no name to put the prefix
  // on, so it gives empty text, as an empty path does.
  EXPECT_EQ(appleDoublePathForPath(u"/a/folder/"), u"/a/._folder");
  EXPECT_EQ(appleDoublePathForPath(u"/"), u"");
  EXPECT_EQ(appleDoublePathForPath(u""), u"");
  EXPECT_TRUE(isAppleDoubleName(u"._c.txt"));
  // The prefix alone has no entry name behind it, so it isn't a side file.
  EXPECT_FALSE(isAppleDoubleName(u"._"));
  EXPECT_FALSE(isAppleDoubleName(u".c"));
}

class FileMetadataTest : public ::testing::Test {
 protected:
  // dir comes first because the initialisers of file and path use it. Both name the same file:
  // file in the 8-bit form for system calls, path in UTF-16 for the functions under test.
  ScratchFolder dir;
  std::string file = dir.file("report.txt", "text");
  std::u16string path = dir.u16("report.txt");
};

TEST_F(FileMetadataTest, TypeCreatorAndFlagsLiveInTheFinderInfoAttribute) {
  // With no record the type reads as 0, while finderInfoAtPath tells absence apart by giving
  // nullopt.
  EXPECT_EQ(typeCodeAtPath(path), 0u);
  EXPECT_EQ(finderInfoAtPath(path), std::nullopt);
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("ilht"), path));
  ASSERT_TRUE(setCreatorCodeAtPath(fourCharCode("MACS"), path));
  // The second argument is the mask of bits to change. The same mask with a value of 0, further
  // down, clears the flag again.
  ASSERT_TRUE(setFinderFlagsAtPath(kHasCustomIcon, kHasCustomIcon, path));
  // The three setters share one 32-byte attribute, so each must read it, change its own field and
  // write back the rest.
  EXPECT_EQ(xattr(file, "user.com.apple.FinderInfo"), finderInfoBytes("ilhtMACS", kHasCustomIcon));
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("ilht"));
  EXPECT_EQ(creatorCodeAtPath(path), fourCharCode("MACS"));
  EXPECT_EQ(finderFlagsAtPath(path), kHasCustomIcon);

  // Clearing every field removes the record, as the desktop does.
  ASSERT_TRUE(setFinderFlagsAtPath(0, kHasCustomIcon, path));
  ASSERT_TRUE(setTypeCodeAtPath(0, path));
  ASSERT_TRUE(setCreatorCodeAtPath(0, path));
  EXPECT_EQ(xattr(file, "user.com.apple.FinderInfo"), std::nullopt);
  EXPECT_FALSE(exists(dir / "._report.txt"));
}

TEST_F(FileMetadataTest, CommentsInTheFreedesktopAttribute) {
  EXPECT_EQ(commentAtPath(path), std::nullopt);
  ASSERT_TRUE(setCommentAtPath(u"f\u00FCr den Drucker", path));
  // Stored as UTF-8 without a terminator: U+00FC becomes the two bytes C3 BC.
  EXPECT_EQ(xattr(file, "user.xdg.comment"), "f\xC3\xBCr den Drucker");
  EXPECT_EQ(commentAtPath(path), u"f\u00FCr den Drucker");
  // Empty text and nullopt both remove the attribute, so no empty comment is left on the file.
  ASSERT_TRUE(setCommentAtPath(u"", path));
  EXPECT_EQ(xattr(file, "user.xdg.comment"), std::nullopt);
  ASSERT_TRUE(setCommentAtPath(u"again", path));
  ASSERT_TRUE(setCommentAtPath(std::nullopt, path));
  EXPECT_EQ(commentAtPath(path), std::nullopt);
  // A lone surrogate has no UTF-8 form. The call fails instead of storing a substitute.
  EXPECT_FALSE(setCommentAtPath(std::u16string(1, u'\xD800'), path));
}

TEST_F(FileMetadataTest, LabelsSetTheColourBitsAndMirrorTheTag) {
  setXattr(file, "user.xdg.tags", "work,Blue,later");
  // Red is label 6. The old colour tag Blue is dropped wherever it stands, the new one goes to the
  // end, and "work" and "later" keep their order.
  ASSERT_TRUE(setLabelAtPath(6, path));
  // The colour bits hold 6 << 1 = 12; the tag is a second copy of the same label for other
  // programs, so both must change together.
  EXPECT_EQ(finderInfoAtPath(path)->flags() & kColor, 6 << 1);
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "work,later,Red");
  EXPECT_EQ(labelAtPath(path), 6);

  ASSERT_TRUE(setLabelAtPath(2, path));
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "work,later,Green");
  ASSERT_TRUE(setLabelAtPath(0, path));
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "work,later");
  EXPECT_EQ(labelAtPath(path), 0);
  // Nothing else was in the record, so it went with the label.
  EXPECT_EQ(xattr(file, "user.com.apple.FinderInfo"), std::nullopt);

  // Labels run from 0 to 7. The range is checked before anything is written, which the unchanged
  // tags below confirm.
  EXPECT_FALSE(setLabelAtPath(8, path));
  EXPECT_FALSE(setLabelAtPath(-1, path));
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "work,later");
}

TEST_F(FileMetadataTest, LabelKeepsTheRestOfTheRecordAndTagListLastColourGoes) {
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), path));
  ASSERT_TRUE(setLabelAtPath(4, path));
  ASSERT_TRUE(setLabelAtPath(0, path));
  // The type is still set, so here the record outlives its label, unlike in the test above.
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
  // Only the colour was there: no empty tag list is left behind.
  EXPECT_EQ(xattr(file, "user.xdg.tags"), std::nullopt);
}

TEST_F(FileMetadataTest, LabelFromALinuxFileManagersTag) {
  setXattr(file, "user.xdg.tags", "draft, orange");
  // With no Finder info the label comes from the tags. " orange" keeps its leading space in the
  // tag list, but the space and the case are ignored when it is matched to a colour, giving 7.
  EXPECT_EQ(labelAtPath(path), 7);
  EXPECT_EQ(tagsAtPath(path), (std::vector<std::u16string>{u"draft", u" orange"}));
}

TEST_F(FileMetadataTest, TagsRefuseWhatTheListCannotHold) {
  ASSERT_TRUE(setTagsAtPath({u"a", u"b c"}, path));
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "a,b c");
  // The comma separates tags in the stored text, so "x,y" would come back as two. One bad tag
  // refuses the whole list: "ok" isn't written and the old value stays.
  for (const std::u16string& bad : {std::u16string(u"x,y"), std::u16string(u""), std::u16string(u"l\nm")}) {
    EXPECT_FALSE(setTagsAtPath({u"ok", bad}, path));
    EXPECT_EQ(xattr(file, "user.xdg.tags"), "a,b c");
  }
  ASSERT_TRUE(setTagsAtPath({}, path));
  EXPECT_EQ(xattr(file, "user.xdg.tags"), std::nullopt);
}

TEST_F(FileMetadataTest, SmallForkInTheAttributeLargeOneInTheSideFile) {
  ResourceMap map;
  map.add(resource(fourCharCode("TEXT"), 256, "https://example.org"));
  // serialize gives an optional; the fork is handled as plain bytes from here on.
  const std::string small = *map.serialize();
  ASSERT_TRUE(setResourceForkAtPath(small, path));
  EXPECT_EQ(xattr(file, "user.com.apple.ResourceFork"), small);
  EXPECT_FALSE(exists(dir / "._report.txt"));

  // Too big for one attribute block: the side file takes it, the stale
  // attribute goes.
  map.add(resource(fourCharCode("PICT"), 128, std::string(100000, 'p')));
  // The fork is now over 100000 bytes, beyond the 64 KiB that Linux accepts for one attribute
  // value.
  const std::string big = *map.serialize();
  ASSERT_TRUE(setResourceForkAtPath(big, path));
  // If the small fork stayed in the attribute, there would be two differing forks, and the old one
  // could be read in place of the new.
  EXPECT_EQ(xattr(file, "user.com.apple.ResourceFork"), std::nullopt);
  AppleDoubleParse side = parseAppleDouble(readFile(dir / "._report.txt"));
  ASSERT_TRUE(side.value) << side.error;
  EXPECT_EQ(*side.value->entry(AppleDouble::kResourceFork), big);
  EXPECT_EQ(resourceForkAtPath(path), big);

  // Small again: back in the attribute, and the side file, now empty, goes.
  ASSERT_TRUE(setResourceForkAtPath(small, path));
  EXPECT_EQ(resourceForkAtPath(path), small);
  EXPECT_FALSE(exists(dir / "._report.txt"));

  // An empty fork means no fork: the attribute is removed and reading gives nullopt, not an empty
  // string.
  ASSERT_TRUE(setResourceForkAtPath("", path));
  EXPECT_EQ(resourceForkAtPath(path), std::nullopt);
  EXPECT_EQ(xattr(file, "user.com.apple.ResourceFork"), std::nullopt);
}

TEST_F(FileMetadataTest, SideFileKeepsWhatElseItHolds) {
  // A side file the desktop left: a big fork, the Finder info and an entry
  // we do not use (dates). Moving the fork out must keep the rest.
  AppleDouble ad;
  ad.setEntry(AppleDouble::kFinderInfo, finderInfoBytes("TEXTttxt", 0));
  ad.setEntry(AppleDouble::kFileDates, std::string(16, 'd'));
  // 70000 bytes is more than an attribute can hold, so this fork could live nowhere but in the
  // side file.
  ad.setEntry(AppleDouble::kResourceFork, std::string(70000, 'r'));
  dir.file("._report.txt", *serializeAppleDouble(ad));
  // The file has no Finder info attribute yet, so the type is read from the side file.
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
  ASSERT_TRUE(setResourceForkAtPath("small", path));
  AppleDoubleParse side = parseAppleDouble(readFile(dir / "._report.txt"));
  ASSERT_TRUE(side.value);
  // The fork's entry is gone, but the side file stays because the dates are still in it. In the
  // test above it held nothing else and was removed.
  EXPECT_EQ(side.value->entry(AppleDouble::kResourceFork), nullptr);
  EXPECT_EQ(*side.value->entry(AppleDouble::kFileDates), std::string(16, 'd'));
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
}

TEST_F(FileMetadataTest, ReadsAFileFromTheDesktopsVolume) {
  // What the desktop writes beside a file on a volume without attributes.
  AppleDouble ad;
  // 0x0004 is 2 << 1, the colour bits of label 2.
  ad.setEntry(AppleDouble::kFinderInfo, finderInfoBytes("ilhtMACS", 0x0004));  // label 2
  ad.setEntry(AppleDouble::kResourceFork, "fork bytes");
  ad.setAttribute("com.example.rating", "5");
  dir.file("._report.txt", *serializeAppleDouble(ad));
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("ilht"));
  EXPECT_EQ(labelAtPath(path), 2);
  EXPECT_EQ(resourceForkAtPath(path), "fork bytes");
  EXPECT_EQ(metadataAttributeAtPath("com.example.rating", path), "5");

  // The attribute, when there is one, wins.
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), path));
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
  // Only the type was set, yet the creator survives: the new attribute starts from the record in
  // the side file. Starting from a blank record would hide the old creator, since the attribute
  // wins.
  EXPECT_EQ(creatorCodeAtPath(path), fourCharCode("MACS"));
}

TEST_F(FileMetadataTest, ReadsWhatNetatalkAndSambaKeep) {
  AppleDouble record;
  // The filler field of an AppleDouble header is 16 bytes wide, so the name is padded with spaces
  // to that length.
  record.filler = "Netatalk        ";
  // 0x000A is 5 << 1, the colour bits of label 5.
  record.setEntry(AppleDouble::kFinderInfo, finderInfoBytes("TEXTR*ch", 0x000A));  // label 5
  record.setEntry(AppleDouble::kComment, "from the share");
  setXattr(file, "user.org.netatalk.Metadata", *serializeAppleDouble(record));
  setXattr(file, "user.org.netatalk.ResourceFork", "netatalk fork");
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
  EXPECT_EQ(labelAtPath(path), 5);
  EXPECT_EQ(commentAtPath(path), u"from the share");
  EXPECT_EQ(resourceForkAtPath(path), "netatalk fork");

  // Removing what only netatalk holds must not let it show through again.
  ASSERT_TRUE(setLabelAtPath(0, path));
  EXPECT_EQ(labelAtPath(path), 0);
  // Clearing the label must not take the type along, though both came from netatalk's record.
  EXPECT_EQ(typeCodeAtPath(path), fourCharCode("TEXT"));
  // Deleting an attribute of ours is not enough here, as there is none and the read would fall
  // back to netatalk's record. The removal has to leave something behind that reads as no comment.
  ASSERT_TRUE(setCommentAtPath(std::nullopt, path));
  EXPECT_EQ(commentAtPath(path), std::nullopt);
  ASSERT_TRUE(setResourceForkAtPath("", path));
  EXPECT_EQ(resourceForkAtPath(path), std::nullopt);
  // netatalk's own record is left as it was.
  EXPECT_EQ(xattr(file, "user.org.netatalk.ResourceFork"), "netatalk fork");

  // Listed for archives in the desktop's names, without the empty records.
  std::vector<ExtendedAttribute> all = metadataAttributesAtPath(path);
  // Names are listed without the "user." prefix. The fork was removed above, so it must not be
  // listed even though netatalk's copy is still on the file.
  for (const ExtendedAttribute& a : all) EXPECT_FALSE(a.name.starts_with("org.netatalk")) << a.name;
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](auto& a) { return a.name == "com.apple.ResourceFork"; }));
}

TEST_F(FileMetadataTest, ASymbolicLinkKeepsItsOwnMetadataInItsSideFile) {
  // The target is relative, so it is found from the folder that holds the link.
  ASSERT_EQ(::symlink("report.txt", (dir / "link").c_str()), 0);
  const std::u16string link = dir.u16("link");
  // Linux takes no user attribute on a link: the side file does.
  ASSERT_TRUE(setCommentAtPath(u"the link", link));
  ASSERT_TRUE(setLabelAtPath(3, link));
  EXPECT_EQ(commentAtPath(link), u"the link");
  EXPECT_EQ(labelAtPath(link), 3);
  EXPECT_TRUE(exists(dir / "._link"));
  // The target is untouched.
  EXPECT_EQ(commentAtPath(path), std::nullopt);
  // Following the link by mistake would have put the comment and label on report.txt.
  EXPECT_EQ(labelAtPath(path), 0);
  EXPECT_EQ(readFile(file), "text");
}

// The entries here are symbolic links on purpose: their metadata has to go to the side file,
// whereas a regular file would take the comment as an attribute and leave the side file alone.
TEST_F(FileMetadataTest, NeverWritesThroughOrOverAForeignSideFile) {
  const std::string outside = dir.file("outside/secret", "keep");
  ASSERT_EQ(::symlink("report.txt", (dir / "link").c_str()), 0);
  // The side file's name is itself a link to a file elsewhere. Writing through it would overwrite
  // "keep", so the setter has to fail.
  ASSERT_EQ(::symlink(outside.c_str(), (dir / "._link").c_str()), 0);
  EXPECT_FALSE(setCommentAtPath(u"x", dir.u16("link")));
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_EQ(commentAtPath(dir.u16("link")), std::nullopt);

  // A side file that is not AppleDouble is someone's data: it stays.
  ASSERT_EQ(::symlink("report.txt", (dir / "link2").c_str()), 0);
  dir.file("._link2", "not metadata");
  EXPECT_FALSE(setCommentAtPath(u"x", dir.u16("link2")));
  EXPECT_EQ(readFile(dir / "._link2"), "not metadata");
}

// Damaged data in an attribute, in netatalk's record or in the side file reads as if it were
// absent. "short" is five bytes where the Finder info takes 32.
TEST_F(FileMetadataTest, CorruptRecordsReadAsNone) {
  setXattr(file, "user.com.apple.FinderInfo", "short");
  setXattr(file, "user.org.netatalk.Metadata", hex("00051607 00020000") + std::string(16, ' ') + hex("0001 00000009 00001000 00000020"));
  EXPECT_EQ(finderInfoAtPath(path), std::nullopt);
  EXPECT_EQ(typeCodeAtPath(path), 0u);
  EXPECT_EQ(labelAtPath(path), 0);
  dir.file("._report.txt", hex("00051607 00020000") + std::string(16, ' ') + hex("0001 00000002 00000100 00010000"));
  EXPECT_EQ(resourceForkAtPath(path), std::nullopt);
}

TEST_F(FileMetadataTest, NothingAtThePath) {
  // Setters fail and getters give their empty answer, the same as for a file without metadata.
  const std::u16string missing = dir.u16("missing");
  EXPECT_FALSE(setTypeCodeAtPath(1, missing));
  EXPECT_FALSE(setCommentAtPath(u"x", missing));
  EXPECT_FALSE(setLabelAtPath(1, missing));
  EXPECT_FALSE(setResourceForkAtPath("x", missing));
  EXPECT_FALSE(setMetadataAttributeAtPath("a", "b", missing));
  EXPECT_EQ(commentAtPath(missing), std::nullopt);
  EXPECT_EQ(labelAtPath(missing), 0);
  EXPECT_TRUE(metadataAttributesAtPath(missing).empty());
  // A failed setter must not leave a side file for an entry that doesn't exist.
  EXPECT_FALSE(exists(dir / "._missing"));
  EXPECT_EQ(commentAtPath(u""), std::nullopt);
  // The length is given because the literal would otherwise end at the NUL. Such a path must be
  // refused, not shortened to "a".
  EXPECT_FALSE(setCommentAtPath(u"x", std::u16string(u"a\0b", 3)));
}

TEST_F(FileMetadataTest, AppleDoubleCarriesEverythingToAnotherFile) {
  ASSERT_TRUE(setTypeCodeAtPath(fourCharCode("TEXT"), path));
  ASSERT_TRUE(setLabelAtPath(5, path));
  ASSERT_TRUE(setCommentAtPath(u"note", path));
  ASSERT_TRUE(setMetadataAttributeAtPath("com.example.rating", "4", path));
  // 80000 bytes go to the side file while the other values are attributes, so the collected
  // AppleDouble has to draw on both places.
  ASSERT_TRUE(setResourceForkAtPath(std::string(80000, 'f'), path));
  std::optional<AppleDouble> ad = appleDoubleForPath(path);
  ASSERT_TRUE(ad);
  ASSERT_NE(ad->entry(AppleDouble::kResourceFork), nullptr);

  const std::string other = dir.file("copy.txt", "text");
  const std::u16string copy = dir.u16("copy.txt");
  // Applying goes through the same storage rules: the large fork ends up in a side file of the
  // copy.
  ASSERT_TRUE(applyAppleDoubleToPath(*ad, copy));
  EXPECT_EQ(typeCodeAtPath(copy), fourCharCode("TEXT"));
  EXPECT_EQ(labelAtPath(copy), 5);
  // The tag travels along with the colour bits, so the copy has Yellow in both places.
  EXPECT_EQ(tagsAtPath(copy), std::vector<std::u16string>{u"Yellow"});
  EXPECT_EQ(commentAtPath(copy), u"note");
  EXPECT_EQ(metadataAttributeAtPath("com.example.rating", copy), "4");
  EXPECT_EQ(resourceForkAtPath(copy), std::string(80000, 'f'));

  // No entry named "plain" was created, so there is nothing to collect from.
  EXPECT_EQ(appleDoubleForPath(dir.u16("plain")), std::nullopt);
}

TEST_F(FileMetadataTest, CommentsAndTagsTheDesktopWroteInItsOwnAttributes) {
  // As a copy from the desktop brings them: binary property lists.
  PropertyList tags = PropertyList::array({PropertyList::text(u"Red\n6"), PropertyList::text(u"work")});
  setXattr(file, "user.com.apple.metadata:kMDItemFinderComment",
           *dataWithPropertyList(PropertyList::text(u"from the desktop"), PropertyListFormat::binary));
  setXattr(file, "user.com.apple.metadata:_kMDItemUserTags", *dataWithPropertyList(tags, PropertyListFormat::binary));
  EXPECT_EQ(commentAtPath(path), u"from the desktop");
  EXPECT_EQ(tagsAtPath(path), (std::vector<std::u16string>{u"Red", u"work"}));
  EXPECT_EQ(labelAtPath(path), 6);

  // Ours replace them, so the two can never disagree.
  ASSERT_TRUE(setCommentAtPath(u"ours", path));
  // The new list starts from the desktop's tags, Red and work: Red is dropped as the old colour
  // and Blue is added, giving "work,Blue".
  ASSERT_TRUE(setLabelAtPath(4, path));
  EXPECT_EQ(xattr(file, "user.com.apple.metadata:kMDItemFinderComment"), std::nullopt);
  EXPECT_EQ(xattr(file, "user.com.apple.metadata:_kMDItemUserTags"), std::nullopt);
  EXPECT_EQ(xattr(file, "user.xdg.tags"), "work,Blue");

  // Going to the desktop, both forms travel.
  std::optional<AppleDouble> ad = appleDoubleForPath(path);
  ASSERT_TRUE(ad);
  const ExtendedAttribute* comment = ad->attribute("com.apple.metadata:kMDItemFinderComment");
  ASSERT_NE(comment, nullptr);
  // Only user.xdg.comment is on the file by now, so the property list is made while collecting.
  EXPECT_EQ(*propertyListWithData(comment->value).asText(), u"ours");
  const ExtendedAttribute* desktopTags = ad->attribute("com.apple.metadata:_kMDItemUserTags");
  ASSERT_NE(desktopTags, nullptr);
  PropertyList read = propertyListWithData(desktopTags->value);
  ASSERT_EQ(read.count(), 2u);
  // The label number is put back behind a colour name on the way out: Blue is label 4.
  EXPECT_EQ(*read.objectAtIndex(1).asText(), u"Blue\n4");

  // And from an archive of the desktop's with only its own forms.
  AppleDouble theirs;
  // The values come from ad, which is still alive here, so this also checks that what we write we
  // can read back.
  theirs.setAttribute("com.apple.metadata:kMDItemFinderComment", comment->value);
  theirs.setAttribute("com.apple.metadata:_kMDItemUserTags", desktopTags->value);
  const std::string other = dir.file("other.txt", "x");
  ASSERT_TRUE(applyAppleDoubleToPath(theirs, dir.u16("other.txt")));
  EXPECT_EQ(xattr(other, "user.xdg.comment"), "ours");
  EXPECT_EQ(xattr(other, "user.xdg.tags"), "work,Blue");
  // The desktop's form is turned into ours on arrival and not kept beside it, so one copy of the
  // comment remains to be changed later.
  EXPECT_EQ(xattr(other, "user.com.apple.metadata:kMDItemFinderComment"), std::nullopt);
}

}  // namespace
}  // namespace quillora
