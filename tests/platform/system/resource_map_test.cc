// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/resource_map.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex_bytes.h"

namespace quillora {
namespace {

using testing::hex;

// Checks the reader and writer of resource forks against bytes laid out by hand, so that the same
// mistake made in both cannot cancel out. handMadeFork() supplies a well-formed fork: one test
// compares parsed fields and serialized bytes with it, another patches single fields to provoke
// rejections. Other tests build maps through add() and then serialize, parse back or query them. A
// refused fork must yield no map and an error text, and a map that does not fit the format yields
// no bytes.
Resource resource(FourCharCode type, std::int16_t id, std::string data,
                  std::optional<std::string> name = std::nullopt) {
  Resource r;
  r.type = type;
  r.id = id;
  r.data = std::move(data);
  r.name = std::move(name);
  return r;
}

// A fork laid out by hand from the format: one 'TEXT' resource, ID 128,
// named "hi", holding "abc". Data at 256, map right after it.
std::string handMadeFork() {
  // The header words are data offset 0x100, map offset 0x107, data length 7 and map length 0x35.
  // Data is 4 length bytes plus 3 of content. The map is 28 bytes up to the type list, then 10, 12
  // and 3 for types, reference and name: 53, or 0x35. A change to any part has to be carried into
  // these words and the header copy below.
  std::string fork = hex("00000100 00000107 00000007 00000035");
  fork.resize(256, '\0');
  fork += hex("00000003 'a'b'c");                              // data: length, bytes
  fork += hex("00000100 00000107 00000007 00000035");          // map: header copy
  fork += hex("00000000 0000");                                // in-memory fields
  fork += hex("0000 001c 0032");                               // attributes, type list, name list
  // Counts are stored less one, so 0000 means one type and then one resource. The list offset runs
  // from the start of the type list: 2 count bytes plus one 8-byte entry make 0x0a.
  fork += hex("0000 'T'E'X'T 0000 000a");                      // one type, one resource, list at +10
  fork += hex("0080 0000 00 000000 00000000");                 // ID 128, name at 0, data at 0
  fork += hex("02 'h'i");                                      // names
  return fork;
}

TEST(ResourceMap, ReadsAndWritesTheClassicLayout) {
  const std::string fork = handMadeFork();
  ResourceMapParse read = ResourceMap::parse(fork);
  ASSERT_TRUE(read.map) << read.error << " at " << read.errorOffset;
  ASSERT_EQ(read.map->resources().size(), 1u);
  const Resource& r = read.map->resources()[0];
  EXPECT_EQ(r.type, fourCharCode("TEXT"));
  EXPECT_EQ(r.id, 128);
  EXPECT_EQ(r.name, "hi");
  EXPECT_EQ(r.data, "abc");

  ResourceMap made;
  made.add(resource(fourCharCode("TEXT"), 128, "abc", "hi"));
  EXPECT_EQ(made.serialize(), fork);
}

TEST(ResourceMap, EmptyMapRoundTrips) {
  std::optional<Data> bytes = ResourceMap().serialize();
  ASSERT_TRUE(bytes);
  ResourceMapParse read = ResourceMap::parse(*bytes);
  ASSERT_TRUE(read.map) << read.error;
  EXPECT_TRUE(read.map->empty());
}

TEST(ResourceMap, KeepsTypesTogetherAndLooksUpByIndexAndId) {
  ResourceMap map;
  map.add(resource(fourCharCode("TEXT"), 256, "one"));
  map.add(resource(fourCharCode("url "), 256, "two"));
  map.add(resource(fourCharCode("TEXT"), 300, "three"));
  map.add(resource(fourCharCode("drag"), 128, std::string(16, '\0')));
  // Replacing keeps one resource per type and ID.
  map.add(resource(fourCharCode("url "), 256, "two again"));

  ResourceMapParse read = ResourceMap::parse(*map.serialize());
  ASSERT_TRUE(read.map) << read.error;
  EXPECT_EQ(*read.map, map);
  EXPECT_EQ(read.map->count(fourCharCode("TEXT")), 2u);
  EXPECT_EQ(read.map->first(fourCharCode("TEXT"))->data, "one");
  EXPECT_EQ(read.map->indexed(fourCharCode("TEXT"), 2)->data, "three");
  // Indexes count from 1 within a type, so with two TEXT resources both 3 and 0 are out of range.
  EXPECT_EQ(read.map->indexed(fourCharCode("TEXT"), 3), nullptr);
  EXPECT_EQ(read.map->indexed(fourCharCode("TEXT"), 0), nullptr);
  EXPECT_EQ(read.map->find(fourCharCode("url "), 256)->data, "two again");
  EXPECT_EQ(read.map->find(fourCharCode("url "), 257), nullptr);

  EXPECT_TRUE(map.remove(fourCharCode("TEXT"), 256));
  EXPECT_FALSE(map.remove(fourCharCode("TEXT"), 256));
  EXPECT_EQ(map.first(fourCharCode("TEXT"))->data, "three");
}

TEST(ResourceMap, RefusesWhatDoesNotFitTheFormat) {
  ResourceMap longName;
  // The name's length takes a single byte, so 255 is the longest that fits.
  longName.add(resource(fourCharCode("TEXT"), 1, "x", std::string(256, 'n')));
  EXPECT_FALSE(longName.serialize());

  ResourceMap many;  // 16-bit offsets in the map cannot reach past about 5,400 references
  // The IDs differ, so no add replaces an earlier one. At 12 bytes a reference, 6,000 take 72,000
  // bytes, which puts the name list beyond what its 16-bit offset can express.
  for (int i = 0; i < 6000; ++i) many.add(resource(fourCharCode("TEXT"), static_cast<std::int16_t>(i), ""));
  EXPECT_FALSE(many.serialize());
}

TEST(ResourceMap, RefusesBrokenForks) {
  const std::string good = handMadeFork();
  // Overwrites as many bytes as it is given, so the fork's length and its other offsets stay valid
  // and a case fails for its own field.
  auto with = [&](std::size_t at, std::string_view bytes) {
    std::string f = good;
    f.replace(at, bytes.size(), bytes);
    return f;
  };
  // The name list starts at map + 50. As examples of the patches, 0010 at typeList + 6 asks for 17
  // references, or 204 bytes in a 53-byte map, and 0040 at ref + 2 puts the name at 50 + 64 = 114.
  const std::size_t map = 0x107, typeList = map + 28, ref = typeList + 10;
  struct Case {
    const char* name;
    std::string fork;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", good.substr(0, 15)},
      {"cut inside the map", good.substr(0, good.size() - 1)},
      {"data length past the end", with(8, hex("00010000"))},
      {"map offset past the end", with(4, hex("ffffff00"))},
      {"map length overflowing", with(12, hex("ffffffff"))},
      {"map shorter than its header", with(12, hex("00000010"))},
      {"type list offset past the map", with(map + 24, hex("ff00"))},
      {"name list offset past the map", with(map + 26, hex("ff00"))},
      {"many types in a small map", with(typeList, hex("00ff"))},
      {"reference list past the map", with(typeList + 8, hex("0f00"))},
      {"too many references", with(typeList + 6, hex("0010"))},
      {"data offset past the data", with(ref + 5, hex("000010"))},
      {"resource length past the data", with(0x100, hex("00000004"))},
      {"name offset past the map", with(ref + 2, hex("0040"))},
      {"name length past the map", with(map + 50, hex("09"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceMapParse read = ResourceMap::parse(c.fork);
    EXPECT_FALSE(read.map);
    EXPECT_FALSE(read.error.empty());
  }
}

TEST(ResourceMap, RefusesForksThatListOneBlockManyTimes) {
  // Ten types whose reference lists are one and the same: 104 bytes of data
  // would come out as 1,000. With 65,536 types and a big block that is how a
  // small file asks for gigabytes.
  std::string fork = hex("00000100 00000168 00000068 0000007a");
  fork.resize(256, '\0');
  fork += hex("00000064") + std::string(100, 'x');
  fork += hex("00000100 00000168 00000068 0000007a 00000000 0000 0000 001c 007a");
  fork += hex("0009");
  // Offset 0x52 is 82, the 2 count bytes plus ten 8-byte entries, where the single shared
  // reference lands.
  for (char t = '0'; t <= '9'; ++t) fork += std::string("TYP") + t + hex("0000 0052");
  fork += hex("0001 ffff 00 000000 00000000");
  ASSERT_EQ(fork.size(), 0x168u + 0x7a);
  ResourceMapParse read = ResourceMap::parse(fork);
  EXPECT_FALSE(read.map);
  EXPECT_EQ(read.error, "resource data overlap");

  // The same fork listing it once reads.
  fork[0x168 + 28 + 1] = 0;
  // The cleared byte turns the stored type count from 9 to 0, meaning one type. The other nine
  // entries stay in the map but are no longer counted.
  read = ResourceMap::parse(fork);
  ASSERT_TRUE(read.map) << read.error;
  EXPECT_EQ(read.map->resources().size(), 1u);
}

}  // namespace
}  // namespace quillora
