// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/apple_double.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex_bytes.h"

namespace quillora {
namespace {

using testing::hex;

// A side file laid out by hand as the desktop writes one: Finder info with
// one attribute in its 'ATTR' block, then the resource fork.
std::string handMadeSideFile() {
  // Magic, version, 16 filler bytes and a two-byte entry count make 26 bytes. Two descriptors of
  // 12 bytes each follow, so the first entry starts at 50. Numbers are big-endian.
  std::string f = hex("00051607 00020000") + "Mac OS X        " + hex("0002");
  f += hex("00000009 00000032 00000060");  // Finder info at 50, 96 bytes with the attributes
  f += hex("00000002 00000092 00000003");  // fork at 146, 3 bytes
  // Eight bytes of type and creator, two of flags and 22 zeros make the 32-byte Finder record,
  // which ends at 82. Two bytes of padding then put the attribute block at 84.
  f += "TEXTttxt" + hex("000c") + std::string(22, '\0');  // type, creator, flags: label 6
  f += hex("0000");                                       // padding to four bytes
  // This header is 36 bytes, from 84 to 120. It gives the end of the file (0x95 = 149), where the
  // values start (0x90 = 144), their total length (2) and, last, the number of attributes.
  f += "ATTR" + hex("00000000 00000095 00000090 00000002 00000000 00000000 00000000 0000 0001");
  // The value's offset counts from the start of the file, not of the entry. The name length 0x0c
  // is 12, the 11 letters plus the terminating NUL. With one byte of padding the record fills 24
  // bytes, 120 to 144, where "hi" begins.
  f += hex("00000090 00000002 0000 0c") + std::string("xdg.comment") + '\0' + hex("00");  // record, padded
  f += "hi";
  f += "RSC";
  return f;
}

TEST(AppleDouble, ReadsAndWritesTheDesktopsLayout) {
  const std::string bytes = handMadeSideFile();
  ASSERT_EQ(bytes.size(), 0x95u);
  AppleDoubleParse read = parseAppleDouble(bytes);
  ASSERT_TRUE(read.value) << read.error << " at " << read.errorOffset;
  const AppleDouble& ad = *read.value;
  ASSERT_NE(ad.entry(AppleDouble::kFinderInfo), nullptr);
  // The descriptor says 96 bytes, but the entry holds the bare 32: the parser moves the rest into
  // `attributes`.
  EXPECT_EQ(ad.entry(AppleDouble::kFinderInfo)->size(), 32u);
  EXPECT_EQ(ad.entry(AppleDouble::kFinderInfo)->substr(0, 8), "TEXTttxt");
  ASSERT_NE(ad.entry(AppleDouble::kResourceFork), nullptr);
  EXPECT_EQ(*ad.entry(AppleDouble::kResourceFork), "RSC");
  ASSERT_EQ(ad.attributes.size(), 1u);
  EXPECT_EQ(ad.attributes[0].name, "xdg.comment");
  EXPECT_EQ(ad.attributes[0].value, "hi");

  AppleDouble made;
  made.setEntry(AppleDouble::kResourceFork, "RSC");  // the fork goes last whatever the order here
  made.setEntry(AppleDouble::kFinderInfo, "TEXTttxt" + hex("000c") + std::string(22, '\0'));
  made.setAttribute("xdg.comment", "hi");
  // Matching byte for byte fixes the padding, the offsets and the default filler, which `made`
  // leaves unset.
  EXPECT_EQ(serializeAppleDouble(made), bytes);
}

TEST(AppleDouble, AttributesWithoutFinderInfoGetAnEmptyRecord) {
  AppleDouble ad;
  ad.setAttribute("com.example.a", "1");
  ad.setAttribute("com.example.bb", std::string(5000, 'v'));
  ad.setAttribute("com.example.a", "one");  // replaces
  std::optional<Data> bytes = serializeAppleDouble(ad);
  ASSERT_TRUE(bytes);
  AppleDoubleParse read = parseAppleDouble(*bytes);
  ASSERT_TRUE(read.value) << read.error;
  // Attributes live inside the Finder info entry, so the serializer has to create one to carry
  // them, zero-filled because no Finder info was set.
  EXPECT_EQ(*read.value->entry(AppleDouble::kFinderInfo), std::string(32, '\0'));
  EXPECT_EQ(read.value->attributes, ad.attributes);
}

TEST(AppleDouble, KeepsOtherEntriesAndAFinderInfoWithoutAttributes) {
  // netatalk's record: Finder info of 32 bytes, a comment entry, dates.
  AppleDouble ad;
  // The filler is exactly 16 bytes and differs from the default, so the comparison at the end
  // fails if it's dropped or replaced.
  ad.filler = "Netatalk        ";
  ad.setEntry(AppleDouble::kFinderInfo, std::string(32, 'f'));
  ad.setEntry(AppleDouble::kComment, "comment");
  ad.setEntry(AppleDouble::kFileDates, std::string(16, 'd'));
  AppleDoubleParse read = parseAppleDouble(*serializeAppleDouble(ad));
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(*read.value, ad);
}

TEST(AppleDouble, RefusesNamesTheFormatCannotHold) {
  // The name's length is stored in one byte that includes the terminator, so 255 letters would
  // need 256 and 254 is the longest that fits. The middle name is built with an explicit length to
  // keep its embedded NUL.
  for (std::string name : {std::string(), std::string("a\0b", 3), std::string(255, 'n')}) {
    AppleDouble ad;
    // Added straight to the vector, so the refusal has to come from the serializer itself.
    ad.attributes.push_back({name, "v", 0});
    EXPECT_FALSE(serializeAppleDouble(ad)) << name.size();
  }
}

TEST(AppleDouble, RefusesBrokenContainers) {
  const std::string good = handMadeSideFile();
  auto with = [&](std::size_t at, std::string_view bytes) {
    std::string f = good;
    f.replace(at, bytes.size(), bytes);
    return f;
  };
  // Positions in the hand-made file: 84 is the entry at 50 plus 32 bytes of Finder info and 2 of
  // padding, and 120 is that plus the 36-byte attribute header.
  const std::size_t attr = 84, record = 120;
  // The overflow cases need sums wider than 32 bits. The fork's offset 0xfffffffe plus its length
  // 3 would wrap to 1 and look in range, and the attribute's offset plus 2 would wrap to 0. A name
  // length of 0x0b ends on the "t" of "comment" instead of the NUL, and 25 bytes is one short of
  // the header.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 25)},
      {"wrong magic", with(0, hex("00051600"))},
      {"unknown version", with(4, hex("00030000"))},
      {"descriptors past the end", with(24, hex("0100"))},
      {"entry offset past the end", with(26 + 4, hex("0000ff00"))},
      {"entry length past the end", with(26 + 8, hex("00000100"))},
      {"entry length overflowing", with(38 + 4, hex("fffffffe"))},
      {"too many attributes", with(attr + 34, hex("0009"))},
      {"attribute value past the end", with(record + 4, hex("00001000"))},
      {"attribute offset overflowing", with(record, hex("fffffffe"))},
      {"attribute name past the entry", with(record + 10, hex("ff"))},
      {"attribute name not terminated", with(record + 10, hex("0b"))},
      {"attribute name empty", with(record + 10, hex("00"))},
      {"cut in the fork", good.substr(0, good.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppleDoubleParse read = parseAppleDouble(c.bytes);
    EXPECT_FALSE(read.value);
    EXPECT_FALSE(read.error.empty());
  }
}

TEST(AppleDouble, RefusesEntriesThatListOneBlockManyTimes) {
  // 2,000 descriptors of one 4,000-byte block: 8 MB out of 28 KB.
  std::string f = hex("00051607 00020000") + std::string(16, ' ') + hex("07d0");
  // The block starts right after the table, at 26 + 24,000 = 24,026, written below as the bytes 00
  // 00 5d da. It ends at 28,026, exactly the end of the file. Each descriptor is therefore in
  // bounds on its own, and a range check per entry would let them all through.
  const std::uint32_t dataAt = 26 + 2000 * 12;
  for (int i = 0; i < 2000; ++i) {
    f += hex("00000001");
    f += static_cast<char>(dataAt >> 24);
    f += static_cast<char>(dataAt >> 16 & 0xFF);
    f += static_cast<char>(dataAt >> 8 & 0xFF);
    f += static_cast<char>(dataAt & 0xFF);
    f += hex("00000fa0");
  }
  f += std::string(4000, 'x');
  EXPECT_FALSE(parseAppleDouble(f).value);
}

}  // namespace
}  // namespace quillora
