// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/property_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace quillora {
namespace {

using Type = PropertyList::Type;

// Checks the property list value type, its XML and binary readers and writers, and the ISO 8601
// dates they carry. everyType builds a reference value that is compared with fixture files and
// sent through roundTrip, writer first and reader second. Two other helpers assemble binary lists
// byte by byte, for shapes such as deep chains, cycles and heavily shared references. Copies of a
// container are handles on the same storage, so tests can grow a tree through a second handle, and
// must clear a container that holds itself before letting go of it.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLORA_TEST_FIXTURES) + "/plist/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes and reads back, letting the reader find the format from the bytes. A failed write returns
// the none value, which then also fails the caller's comparison. EXPECT is used throughout because
// ASSERT cannot leave a function that returns a value.
PropertyList roundTrip(const PropertyList& v, PropertyListFormat format) {
  const PropertyListWriteResult w = writePropertyList(v, format);
  EXPECT_TRUE(w.bytes) << w.error;
  if (!w.bytes) return {};
  const PropertyListReadResult r = readPropertyList(*w.bytes);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.format, format);
  return r.value;
}

// The value make_fixtures.py writes, built here by hand.
PropertyList everyType() {
  // The keys go in unsorted on purpose for the checks: the reading test expects this same order
  // from the XML fixture, so a key added or moved here needs the same change there and in the
  // fixtures.
  PropertyList d = PropertyList::dictionary();
  d.setObjectForKey(PropertyList::text(u"https://example.org/a?b=c&d"), u"URL");
  d.setObjectForKey(PropertyList::boolean(true), u"Zebra");
  d.setObjectForKey(PropertyList::integer(-42), u"Count");
  // Too large for a signed 64-bit integer, so it must stay unsigned all the way through.
  d.setObjectForKey(PropertyList::unsignedInteger(std::numeric_limits<std::uint64_t>::max()), u"Big");
  d.setObjectForKey(PropertyList::real(0.1), u"Ratio");
  // The explicit length is needed because the first byte is zero and would end a C string at once.
  d.setObjectForKey(PropertyList::data(Data("\x00\x01\xfe\xff", 4)), u"Blob");
  d.setObjectForKey(PropertyList::date(*dateFromIso8601String("2024-03-05T14:07:09Z")), u"When");
  d.setObjectForKey(PropertyList::text(u"Gr\u00fc\u00dfe \u2028 \U0001d11e"), u"Text");
  d.setObjectForKey(PropertyList::array({PropertyList::integer(1), PropertyList::text(u"two"), PropertyList::array(),
                                         PropertyList::dictionary()}),
                    u"List");
  PropertyList inner = PropertyList::dictionary();
  inner.setObjectForKey(PropertyList::array({PropertyList::boolean(false)}), u"b");
  PropertyList nested = PropertyList::dictionary();
  nested.setObjectForKey(inner, u"a");
  d.setObjectForKey(nested, u"Nested");
  return d;
}

// Lists the top-level keys in iteration order. The value must be a dictionary, since the result of
// asDictionary is dereferenced without a test.
std::vector<std::u16string> keysOf(const PropertyList& d) {
  std::vector<std::u16string> keys;
  for (const auto& [k, v] : *d.asDictionary()) keys.push_back(k);
  return keys;
}

TEST(PropertyList, ReadsWhatAnotherImplementationWrote) {
  const std::vector<std::u16string> order = {u"URL",  u"Zebra", u"Count", u"Big",  u"Ratio",
                                             u"Blob", u"When",  u"Text",  u"List", u"Nested"};
  for (const char* name : {"every_type.xml.plist", "every_type.binary.plist"}) {
    SCOPED_TRACE(name);
    // A fixture that cannot be opened comes back from the helper as an empty string, so it shows
    // up here as a read error.
    const PropertyListReadResult r = readPropertyList(fixture(name));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value, everyType());
    if (std::string_view(name).find("binary") != std::string_view::npos) {
      EXPECT_EQ(r.format, PropertyListFormat::binary);
    } else {
      // Binary dictionaries are read in libplist's own order; XML keeps the file's.
      EXPECT_EQ(keysOf(r.value), order);
    }
    EXPECT_EQ(r.value.objectForKey(u"Big").asUnsignedInteger(), std::numeric_limits<std::uint64_t>::max());
    // The signed reading gives nothing for a number it cannot hold, rather than wrapping it to -1.
    EXPECT_EQ(r.value.objectForKey(u"Big").asInteger(), std::nullopt);
    EXPECT_EQ(r.value.objectForKey(u"Count").asInteger(), -42);
    EXPECT_EQ(r.value.objectForKey(u"Count").type(), Type::integer);
  }
}

TEST(PropertyList, RoundTripsEveryTypeInBothFormats) {
  const PropertyList v = everyType();
  for (PropertyListFormat format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
    SCOPED_TRACE(format == PropertyListFormat::xml ? "xml" : "binary");
    const PropertyList back = roundTrip(v, format);
    EXPECT_EQ(back, v);
    // Equality ignores the order of entries, so the order of the top-level keys needs a check of
    // its own.
    EXPECT_EQ(keysOf(back), keysOf(v));
  }
}

TEST(PropertyList, KeepsValuesAtTheEdgesOfWhatTheFormatsHold) {
  // Each value sits where a careless writer would lose something. 0.1 + 0.2 needs 17 significant
  // digits to read back as itself, 2^63 is one more than the signed maximum, and 300 bytes are too
  // many for the four-bit count in a binary marker.
  struct Case {
    const char* name;
    PropertyList value;
    bool xmlToo;  // XML keeps dates to the second
  } cases[] = {
      {"min int64", PropertyList::integer(std::numeric_limits<std::int64_t>::min()), true},
      {"max int64", PropertyList::integer(std::numeric_limits<std::int64_t>::max()), true},
      {"2^63", PropertyList::unsignedInteger(std::uint64_t{1} << 63), true},
      {"-1", PropertyList::integer(-1), true},
      {"smallest subnormal", PropertyList::real(std::numeric_limits<double>::denorm_min()), true},
      {"0.1 + 0.2", PropertyList::real(0.1 + 0.2), true},
      {"-0.0", PropertyList::real(-0.0), true},
      {"fraction of a second", PropertyList::date(Date{0.125}), false},
      {"before 2001 with a fraction", PropertyList::date(Date{-1.5}), false},
      {"year 1", PropertyList::date(*dateFromIso8601String("0001-01-01T00:00:00Z")), true},
      {"year 4000", PropertyList::date(*dateFromIso8601String("4000-12-31T23:59:59Z")), true},
      {"past 2038 and 2069", PropertyList::date(*dateFromIso8601String("2100-06-01T12:00:00Z")), true},
      {"empty text", PropertyList::text(u""), true},
      {"markup in text", PropertyList::text(u"<a>&amp;</a>]]>"), true},
      {"empty data", PropertyList::data(""), true},
      {"data with zeros", PropertyList::data(Data(300, '\0')), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case goes through the binary form; the two dates with fractions skip XML below.
    EXPECT_EQ(roundTrip(c.value, PropertyListFormat::binary), c.value);
    if (c.xmlToo) {
      EXPECT_EQ(roundTrip(c.value, PropertyListFormat::xml), c.value);
    }
  }
  // Distinct from the negative integer of the same bits.
  EXPECT_NE(PropertyList::unsignedInteger(std::numeric_limits<std::uint64_t>::max()), PropertyList::integer(-1));
}

TEST(PropertyList, CopiesShareStorageAndIdentityIsTheStorage) {
  PropertyList a = PropertyList::array();
  PropertyList alias = a;
  // The object is added through the second handle and must be seen through the first.
  alias.addObject(PropertyList::text(u"x"));
  EXPECT_EQ(a.count(), 1u);
  EXPECT_TRUE(a.isIdenticalTo(alias));

  const PropertyList x1 = PropertyList::text(u"same");
  const PropertyList x2 = PropertyList::text(u"same");
  EXPECT_EQ(x1, x2);
  // Equal contents do not make two texts identical, since each has storage of its own. The
  // booleans and none values below are identical even when made separately.
  EXPECT_FALSE(x1.isIdenticalTo(x2));
  EXPECT_TRUE(PropertyList::boolean(true).isIdenticalTo(PropertyList::boolean(true)));
  EXPECT_TRUE(PropertyList().isIdenticalTo(PropertyList()));

  const PropertyList shallow = a.shallowCopy();
  const PropertyList deep = a.deepCopy();
  // The shallow copy has its own list, so a stays at one element, but that element is still the
  // shared object. A const handle does not stop the change, because the change is made to the
  // storage behind it.
  shallow.addObject(PropertyList::integer(2));
  EXPECT_EQ(a.count(), 1u);
  EXPECT_TRUE(shallow.objectAtIndex(0).isIdenticalTo(a.objectAtIndex(0)));
  EXPECT_EQ(deep, a);
  EXPECT_FALSE(deep.isIdenticalTo(a));
}

TEST(PropertyList, DictionariesKeepInsertionOrderAndNoneRemoves) {
  PropertyList d = PropertyList::dictionary();
  // Past the size where lookups switch to the index, so both paths are used.
  std::vector<std::u16string> want;
  // The last letter runs downward from the character 30 past 'A' to 'B', so insertion order is the
  // reverse of sorted order and any sorting would show.
  for (int i = 30; i > 0; --i) {
    std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    d.setObjectForKey(PropertyList::integer(i), key);
    want.push_back(key);
  }
  d.setObjectForKey(PropertyList::text(u"again"), want[3]);  // keeps its place
  EXPECT_EQ(keysOf(d), want);
  EXPECT_EQ(*d.objectForKey(want[3]).asText(), u"again");
  // Storing none under a key removes the entry, just as removeObjectForKey does on the next line;
  // both keys then leave the expected list.
  d.setObjectForKey(PropertyList(), want[0]);
  d.removeObjectForKey(want[1]);
  want.erase(want.begin(), want.begin() + 2);
  EXPECT_EQ(keysOf(d), want);
  // Removing the two first entries moves all the others up by two places. Each remaining key is
  // looked up, so an index still holding the old places would be caught.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FALSE(d.objectForKey(want[i]).isNone()) << i;

  // A copy of a large dictionary is independent of the original.
  PropertyList copy = d.shallowCopy();
  // The new key must reach neither the entries nor the lookup of the original.
  copy.setObjectForKey(PropertyList::integer(0), u"new");
  EXPECT_TRUE(d.objectForKey(u"new").isNone());
  EXPECT_EQ(copy.objectForKey(u"new").asInteger(), 0);

  PropertyList a = PropertyList::array({PropertyList(), PropertyList::integer(1)});
  a.addObject(PropertyList());
  // None is skipped both in the initial list and by addObject, which leaves the single integer.
  EXPECT_EQ(a.count(), 1u);
}

TEST(PropertyList, EqualityIsThePlatformsOwn) {
  // Numbers compare by exact value across kinds. The signed maximum is 2^63 - 1 and becomes 2^63
  // when converted to double, so comparing both as doubles would wrongly call that pair equal. NaN
  // equals NaN here, unlike with the language's own ==.
  struct Case {
    const char* name;
    PropertyList a, b;
    bool equal;
  } cases[] = {
      {"true and 1", PropertyList::boolean(true), PropertyList::integer(1), true},
      {"2 and 2.0", PropertyList::integer(2), PropertyList::real(2.0), true},
      {"2^63 and 2^63 real", PropertyList::unsignedInteger(std::uint64_t{1} << 63), PropertyList::real(0x1p63), true},
      {"max int64 and its nearest real", PropertyList::integer(std::numeric_limits<std::int64_t>::max()),
       PropertyList::real(0x1p63), false},
      {"NaN and NaN", PropertyList::real(NAN), PropertyList::real(NAN), true},
      {"1 and text 1", PropertyList::integer(1), PropertyList::text(u"1"), false},
      {"data and text", PropertyList::data("a"), PropertyList::text(u"a"), false},
      {"none and empty text", PropertyList(), PropertyList::text(u""), false},
      {"arrays in order", PropertyList::array({PropertyList::integer(1), PropertyList::integer(2)}),
       PropertyList::array({PropertyList::integer(2), PropertyList::integer(1)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Checked both ways round, since the two sides often hold different kinds and either may lead
    // the comparison.
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  PropertyList d1 = PropertyList::dictionary(), d2 = PropertyList::dictionary();
  d1.setObjectForKey(PropertyList::integer(1), u"a");
  d1.setObjectForKey(PropertyList::integer(2), u"b");
  d2.setObjectForKey(PropertyList::integer(2), u"b");
  d2.setObjectForKey(PropertyList::integer(1), u"a");
  EXPECT_EQ(d1, d2);  // entries in any order

  // A container that holds itself neither recurses forever nor writes.
  PropertyList loop = PropertyList::array();
  loop.addObject(loop);
  PropertyList other = PropertyList::array();
  other.addObject(other);
  EXPECT_TRUE(loop == loop);
  // These two have the same shape but separate storage. Following their contents would never end,
  // so the answer has to come from a limit or a check for repetition.
  EXPECT_FALSE(loop == other);
  const PropertyListWriteResult w = writePropertyList(loop, PropertyListFormat::binary);
  EXPECT_FALSE(w.bytes);
  EXPECT_NE(w.error.find("holds itself"), std::string::npos);
  // Break the cycles so the storage is freed.
  loop.asArray()->clear();
  other.asArray()->clear();
}

TEST(PropertyList, NumberReadingsFollowThePlatformAndSaturate) {
  // Out-of-range numbers stop at the nearest limit: 2^40 reads as INT32_MAX, and -1 reads as 0
  // when unsigned. Reals are cut toward zero, so -2.7 gives -2, while NaN gives 0 yet counts as
  // true. Text is read up to the first character that does not fit: "  -7.5e1xyz" gives -7 as an
  // integer, stopping at the point, but -75.0 as a double. Dates, data and none read as zero and
  // false.
  struct Case {
    const char* name;
    PropertyList v;
    bool b;
    std::int32_t i32;
    std::int64_t i64;
    std::uint32_t u32;
    std::uint64_t u64;
    double d;
  } cases[] = {
      {"integer 3", PropertyList::integer(3), true, 3, 3, 3, 3, 3.0},
      {"integer -1", PropertyList::integer(-1), true, -1, -1, 0, 0, -1.0},
      {"integer 2^40", PropertyList::integer(std::int64_t{1} << 40), true, INT32_MAX, std::int64_t{1} << 40,
       UINT32_MAX, std::uint64_t{1} << 40, 0x1p40},
      {"unsigned max", PropertyList::unsignedInteger(UINT64_MAX), true, INT32_MAX, INT64_MAX, UINT32_MAX, UINT64_MAX,
       0x1p64},
      {"real -2.7", PropertyList::real(-2.7), true, -2, -2, 0, 0, -2.7},
      {"real 1e300", PropertyList::real(1e300), true, INT32_MAX, INT64_MAX, UINT32_MAX, UINT64_MAX, 1e300},
      {"real NaN", PropertyList::real(NAN), true, 0, 0, 0, 0, NAN},
      {"false", PropertyList::boolean(false), false, 0, 0, 0, 0, 0.0},
      {"true", PropertyList::boolean(true), true, 1, 1, 1, 1, 1.0},
      {"text 12", PropertyList::text(u"12"), true, 12, 12, 12, 12, 12.0},
      {"text with blanks and tail", PropertyList::text(u"  -7.5e1xyz"), true, -7, -7, 0, 0, -75.0},
      {"text YES", PropertyList::text(u"YES"), true, 0, 0, 0, 0, 0.0},
      {"text true", PropertyList::text(u"true"), true, 0, 0, 0, 0, 0.0},
      {"text 0010", PropertyList::text(u"0010"), true, 10, 10, 10, 10, 10.0},
      {"text no", PropertyList::text(u"no"), false, 0, 0, 0, 0, 0.0},
      {"text huge", PropertyList::text(u"99999999999999999999999"), true, INT32_MAX, INT64_MAX, UINT32_MAX,
       UINT64_MAX, 1e23},
      {"text very negative", PropertyList::text(u"-99999999999999999999999"), true, INT32_MIN, INT64_MIN, 0, 0,
       -1e23},
      {"date", PropertyList::date(Date{5}), false, 0, 0, 0, 0, 0.0},
      {"data", PropertyList::data("1"), false, 0, 0, 0, 0, 0.0},
      {"none", PropertyList(), false, 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.v.boolValue(), c.b);
    EXPECT_EQ(c.v.intValue(), c.i32);
    EXPECT_EQ(c.v.integerValue(), c.i64);
    EXPECT_EQ(c.v.unsignedIntValue(), c.u32);
    EXPECT_EQ(c.v.unsignedIntegerValue(), c.u64);
    // NaN differs from itself, so it needs a test other than a comparison.
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(c.v.doubleValue()));
    } else {
      EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d);
    }
  }
  // The answer depends on the kind of value and not on its contents: a text has a number value
  // even when it holds no digits.
  EXPECT_TRUE(PropertyList::text(u"x").hasNumberValue());
  EXPECT_FALSE(PropertyList::date(Date{}).hasNumberValue());
}

// A binary property list of `depth` arrays, each holding the next (and with
// `cycle` the last holding the first), written byte by byte so the test needs
// no writer that could refuse it.
std::string binaryChain(std::size_t depth, bool cycle = false) {
  std::string b = "bplist00";
  // Writes the lowest bytes of v with the most significant first, as the format wants: put(3, 4)
  // adds 00 00 00 03.
  auto put = [&](std::uint64_t v, int bytes) {
    for (int s = (bytes - 1) * 8; s >= 0; s -= 8) b.push_back(static_cast<char>(v >> s & 0xFF));
  };
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < depth; ++i) {
    offsets.push_back(b.size());
    // 0xA1 marks an array of one element, followed by a four-byte object number. The last array is
    // the empty 0xA0, or with cycle refers back to object 0. For a depth of 3 without a cycle the
    // objects start at bytes 8, 13 and 18, and the offset table at 19.
    if (i + 1 < depth || cycle) {
      b.push_back('\xA1');
      put(i + 1 < depth ? i + 1 : 0, 4);
    } else {
      b.push_back('\xA0');
    }
  }
  const std::uint64_t table = b.size();
  for (std::uint64_t o : offsets) put(o, 8);
  // The trailer is 32 bytes: six zeros, the size of an offset (8), the size of a reference (4),
  // then the object count, the number of the root object and the start of the table, each in eight
  // bytes. The sizes must agree with the put calls above.
  b.append(6, '\0');
  b.push_back(8);
  b.push_back(4);
  put(depth, 8);
  put(0, 8);
  put(table, 8);
  return b;
}

TEST(PropertyList, RefusesBadInputWithAReason) {
  std::string deepXml = "<plist>";
  // The arrays are opened and never closed, so the expected reason also shows that depth is judged
  // before the missing end tags.
  for (int i = 0; i < 200000; ++i) deepXml += "<array>";
  // Texts with a NUL are built with a length, or they would stop at that byte. The last case is a
  // whole binary list: a dictionary at byte 8 refers to the key at 0x0B and the value true at
  // 0x0E, the offset table starts at 0x0F, and the key's two characters are an a and a zero.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "no bytes"},
      {"text", "hello", "not a valid XML"},
      {"truncated binary", fixture("every_type.binary.plist").substr(0, 100), "binary"},
      {"truncated XML", fixture("every_type.xml.plist").substr(0, 300), "XML"},
      {"invalid UTF-8 text", "<plist><string>caf\xE9</string></plist>", "UTF-8"},
      {"invalid UTF-8 key", "<plist><dict><key>\xFF</key><true/></dict></plist>", "UTF-8"},
      {"200,000 nested arrays in XML", deepXml, "nested deeper"},
      // libplist would cut the key to "a".
      {"NUL byte in an XML key", std::string("<plist><dict><key>a\0b</key><true/></dict></plist>", 48), "NUL"},
      {"NUL byte in an XML text", std::string("<plist><string>a\0b</string></plist>", 36), "NUL"},
      // libplist wraps the fields into 9998-12-31.
      {"date with every field out of range", "<plist><date>99999-99-99T99:99:99Z</date></plist>", "date"},
      {"date on 30 February", "<plist><array><date>2024-02-30T00:00:00Z</date></array></plist>", "date"},
      {"date at hour 24", "<plist><date>2024-01-01T24:00:00Z</date></plist>", "date"},
      {"empty date", "<plist><date></date></plist>", "date"},
      {"date with no contents", "<plist><array><date/></array></plist>", "date"},
      {"date tag with a blank", "<plist><date >2024-13-01T00:00:00Z</date></plist>", "date"},
      {"100,000 nested arrays in binary", binaryChain(100000), "nested deeper"},
      {"binary arrays holding each other", binaryChain(3, true), "refers back"},
      // libplist asserts on such a key and would end the process.
      {"binary key holding U+0000",
       std::string("bplist00\xD1\x01\x02\x52\x61\x00\x09\x08\x0B\x0E\0\0\0\0\0\0\x01\x01"
                   "\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0F",
                   8 + 7 + 3 + 32),
       "U+0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropertyListReadResult r = readPropertyList(c.bytes);
    EXPECT_FALSE(r.ok());
    // The reason is checked as well, so that an input refused for some other fault does not pass.
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
  // Just within the bound reads.
  EXPECT_TRUE(readPropertyList(binaryChain(kMaxPropertyListDepth)).ok());
}

TEST(PropertyList, RefusesToWriteWhatWouldBeCutOrLost) {
  PropertyList withNul = PropertyList::dictionary();
  withNul.setObjectForKey(PropertyList::text(std::u16string(u"a\0b", 3)), u"k");
  PropertyList nulKey = PropertyList::dictionary();
  nulKey.setObjectForKey(PropertyList::integer(1), std::u16string(u"a\0b", 3));
  // Both handles start on the same array. Each turn adds a new array at the bottom and moves the
  // second handle down, so the first ends with kMaxPropertyListDepth arrays below it, one level
  // more than the reader accepts.
  PropertyList deep = PropertyList::array();
  PropertyList at = deep;
  for (std::size_t i = 0; i < kMaxPropertyListDepth; ++i) {
    PropertyList next = PropertyList::array();
    at.addObject(next);
    at = next;
  }
  struct Case {
    const char* name;
    PropertyList value;
    PropertyListFormat format;
    const char* reason;
  } cases[] = {
      {"none", PropertyList(), PropertyListFormat::xml, "none"},
      {"text with U+0000", withNul, PropertyListFormat::binary, "U+0000"},
      {"key with U+0000", nulKey, PropertyListFormat::xml, "U+0000"},
      {"lone surrogate", PropertyList::text(std::u16string(1, u'\xD800')), PropertyListFormat::xml, "surrogate"},
      {"date in the year 10000 as XML", PropertyList::date(*dateFromIso8601String("9999-12-31T23:59:59Z")),
       PropertyListFormat::xml, ""},
      {"date past the year 9999 as XML", PropertyList::date(Date{3e11}), PropertyListFormat::xml, "XML"},
      {"too deep", deep, PropertyListFormat::binary, "nested deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropertyListWriteResult w = writePropertyList(c.value, c.format);
    // An empty reason marks the case that must succeed: the last second of the year 9999 still
    // fits in XML. Date{3e11} lies some 9,500 years after 2001 and does not.
    if (*c.reason == '\0') {
      EXPECT_TRUE(w.bytes) << w.error;
      continue;
    }
    EXPECT_FALSE(w.bytes);
    EXPECT_NE(w.error.find(c.reason), std::string::npos) << w.error;
  }
  // The binary form holds any date.
  EXPECT_EQ(roundTrip(PropertyList::date(Date{3e11}), PropertyListFormat::binary), PropertyList::date(Date{3e11}));
}

TEST(PropertyList, ReadsXmlDatesByTheStrictReader) {
  struct Case {
    const char* xml;
    const char* date;
  } cases[] = {
      // libplist alone reads the bare day as 1970-01-01.
      {"<plist><date>2024-03-05</date></plist>", "2024-03-05T00:00:00Z"},
      {"<plist><date>\n 2024-03-05T14:07:09Z\t</date></plist>", "2024-03-05T14:07:09Z"},
      {"<plist><array><!-- <date>99-99</date> --><date>0001-01-01T00:00:00Z</date></array></plist>",
       "0001-01-01T00:00:00Z"},
      // As libplist writes the years before 1000.
      {"<plist><date>999-12-31T23:59:59Z</date></plist>", "0999-12-31T23:59:59Z"},
      {"<plist><date>9999-12-31T23:59:59Z</date></plist>", "9999-12-31T23:59:59Z"},
  };
  // Blanks and line breaks around a date are ignored, a bare day means midnight, and a three-digit
  // year is filled up with a zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const PropertyListReadResult r = readPropertyList(c.xml);
    ASSERT_TRUE(r.ok()) << r.error;
    // In the array case the date inside the XML comment is no element. Taking it for one would
    // pair the real date with the wrong text, which the comparison below would show.
    const PropertyList date = r.value.type() == Type::array ? r.value.objectAtIndex(r.value.count() - 1) : r.value;
    ASSERT_TRUE(date.asDate());
    EXPECT_EQ(iso8601StringFromDate(*date.asDate()), std::string(c.date));
  }
}

// A binary list of `levels` arrays, each referring `fanOut` times to the
// next, the last referring `fanOut` times to one data object of `dataSize`
// bytes: few bytes that stand for a tree of fanOut^levels values.
std::string binarySharedReferences(std::size_t levels, std::size_t fanOut, std::size_t dataSize) {
  std::string b = "bplist00";
  auto put = [&](std::uint64_t v, int bytes) {
    for (int s = (bytes - 1) * 8; s >= 0; s -= 8) b.push_back(static_cast<char>(v >> s & 0xFF));
  };
  // Counts below 15 fit in the low half of the marker byte. Larger ones put 0xF there and follow
  // with 0x13 and an eight-byte integer: 65,536 bytes of data start with 4F 13 and then the count.
  auto marker = [&](unsigned kind, std::uint64_t count) {
    if (count < 15) {
      b.push_back(static_cast<char>(kind << 4 | count));
    } else {
      b.push_back(static_cast<char>(kind << 4 | 0xF));
      b.push_back('\x13');
      put(count, 8);
    }
  };
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < levels; ++i) {
    offsets.push_back(b.size());
    marker(0xA, fanOut);
    // All references of a level name the same next object. The last level names object number
    // `levels`, which is the data object written after the loop.
    for (std::size_t k = 0; k < fanOut; ++k) put(i + 1, 4);
  }
  offsets.push_back(b.size());
  marker(0x4, dataSize);
  b.append(dataSize, 'd');
  const std::uint64_t table = b.size();
  for (std::uint64_t o : offsets) put(o, 8);
  b.append(6, '\0');
  b.push_back(8);
  b.push_back(4);
  // There is one more object than there are levels, because of the data at the end.
  put(offsets.size(), 8);
  put(0, 8);
  put(table, 8);
  return b;
}

TEST(PropertyList, BoundsWhatSharedReferencesExpandTo) {
  // Each of 60 arrays refers twice to the next: 2^61 values from 1 KB.
  const std::string bomb = binarySharedReferences(60, 2, 5);
  // The size works out as 8 for the header, 60 arrays of 9, 6 for the data, 61 offsets of 8 and 32
  // for the trailer: 1,074 bytes.
  ASSERT_LT(bomb.size(), 1500u);
  const PropertyListReadResult refused = readPropertyList(bomb);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error.find("shared values"), std::string::npos) << refused.error;

  // Modest sharing reads, and every place gets a value of its own.
  const PropertyListReadResult shared = readPropertyList(binarySharedReferences(8, 2, 3));
  ASSERT_TRUE(shared.ok()) << shared.error;
  PropertyList left = shared.value.objectAtIndex(0), right = shared.value.objectAtIndex(1);
  EXPECT_EQ(left, right);
  EXPECT_FALSE(left.isIdenticalTo(right));
  // The two halves were one object in the file. Changing one must leave the other at its two
  // elements.
  left.addObject(PropertyList::integer(1));
  EXPECT_EQ(right.count(), 2u);

  // The bound is the documented one, to the byte: one array referring n
  // times to one data object of 64 KiB, on both sides of it.
  constexpr std::size_t kDataSize = 64 * 1024;
  // The full charge for one array with n data objects: a fixed cost for every value, plus the
  // bytes of the data counted once for each reference to it.
  auto cost = [&](std::size_t n) {
    return kPropertyListValueCost + n * (kPropertyListValueCost + kDataSize);
  };
  std::size_t n = 1;
  // Looks for the largest n still within the bound. The input is built anew for each candidate
  // because the allowance grows with its length, and each further reference makes it four bytes
  // longer.
  while (cost(n + 1) <= kPropertyListExpansionBase +
                            kPropertyListExpansionFactor * binarySharedReferences(1, n + 1, kDataSize).size())
    ++n;
  for (std::size_t fanOut : {n, n + 1}) {
    SCOPED_TRACE(fanOut);
    const std::string bytes = binarySharedReferences(1, fanOut, kDataSize);
    const bool within = cost(fanOut) <= kPropertyListExpansionBase + kPropertyListExpansionFactor * bytes.size();
    // Confirms that n and n + 1 really lie on different sides of the bound; otherwise the reads
    // below would not test the edge.
    EXPECT_EQ(within, fanOut == n);
    const PropertyListReadResult r = readPropertyList(bytes);
    EXPECT_EQ(r.ok(), within) << r.error;
    if (r.ok()) {
      EXPECT_EQ(r.value.count(), fanOut);
    }
  }
}

TEST(PropertyList, LetsGoOfAndCopiesNestingDeeperThanTheStack) {
  // At this depth a destructor or copy that called itself once per level would be likely to run
  // out of stack.
  constexpr std::size_t kDepth = 200000;
  for (bool dictionaries : {false, true}) {
    SCOPED_TRACE(dictionaries ? "dictionaries" : "arrays");
    PropertyList root = dictionaries ? PropertyList::dictionary() : PropertyList::array();
    PropertyList at = root;
    for (std::size_t i = 0; i < kDepth; ++i) {
      PropertyList next = dictionaries ? PropertyList::dictionary() : PropertyList::array();
      if (dictionaries) {
        at.setObjectForKey(next, u"k");
        // A second entry beside the nested one gives each dictionary something to compare, and
        // makes the copy handle more than a plain chain.
        at.setObjectForKey(PropertyList::integer(static_cast<std::int64_t>(i)), u"i");
      } else {
        at.addObject(next);
      }
      at = next;
    }
    // Lets go of the innermost container, so that root alone keeps the tree alive and releasing it
    // has to free every level.
    at = PropertyList();
    const PropertyList copy = root.deepCopy();
    std::size_t depth = 0;
    // Walks both trees together with a loop, since recursion would fail here as well. The
    // innermost container is empty, so asking it for a child gives none and ends the walk.
    for (PropertyList a = root, b = copy; !a.isNone(); ++depth) {
      ASSERT_FALSE(b.isNone());
      ASSERT_FALSE(a.isIdenticalTo(b));
      ASSERT_EQ(a.count(), b.count());
      if (dictionaries && a.count() == 2) {
        ASSERT_EQ(b.objectForKey(u"i").asInteger(), a.objectForKey(u"i").asInteger());
      }
      a = dictionaries ? a.objectForKey(u"k") : a.objectAtIndex(0);
      b = dictionaries ? b.objectForKey(u"k") : b.objectAtIndex(0);
    }
    // The root counts as a level too: 200,000 nested containers and one on top.
    EXPECT_EQ(depth, kDepth + 1);
    // Past the bound the writers refuse, and equality answers without recursing further.
    EXPECT_FALSE(writePropertyList(root, PropertyListFormat::binary).bytes);
    // The contents were just found to match level by level, yet equality says no past its depth
    // limit. Unequal therefore does not prove a difference in trees this deep.
    EXPECT_NE(root, copy);
  }  // both let go here

  // A container that holds itself has no deep copy.
  PropertyList loop = PropertyList::array({PropertyList::integer(1)});
  // The cycle runs through an inner array, so checking just the direct elements of a container
  // would miss it. Without the clear() below, the two arrays would keep each other alive.
  loop.addObject(PropertyList::array({loop}));
  EXPECT_TRUE(loop.deepCopy().isNone());
  loop.asArray()->clear();
  // The same container in two places is copied into each.
  const PropertyList twice = PropertyList::array();
  // Meeting a container a second time is not a cycle by itself. The copy must refuse a container
  // found inside itself, but accept one that stands twice side by side.
  const PropertyList holder = PropertyList::array({twice, twice});
  const PropertyList copied = holder.deepCopy();
  EXPECT_EQ(copied, holder);
  EXPECT_FALSE(copied.objectAtIndex(0).isIdenticalTo(copied.objectAtIndex(1)));
}

TEST(Iso8601, ReadsAndWritesTheFormsWeUse) {
  // A missing number means the text must be refused, as with 29 February in a year that is no leap
  // year, hour 24, an offset instead of Z, or a time without Z. Seconds count from the start of
  // 2001 in UTC, so 1.5 seconds before it gives -1.5.
  struct Case {
    const char* text;
    std::optional<double> sinceReference;
    const char* written;  // nullptr: as given
  } cases[] = {
      {"2001-01-01T00:00:00Z", 0.0, nullptr},
      {"2001-01-01", 0.0, "2001-01-01T00:00:00Z"},
      {"2000-12-31T23:59:58.5Z", -1.5, nullptr},
      {"2024-02-29T12:00:00Z", 730900800.0, nullptr},
      {"1970-01-01T00:00:00.000001Z", -978307200.0 + 1e-6, nullptr},
      {"2023-02-29T00:00:00Z", std::nullopt, nullptr},
      {"2024-13-01T00:00:00Z", std::nullopt, nullptr},
      {"2024-01-01T24:00:00Z", std::nullopt, nullptr},
      {"2024-01-01T00:00:00", std::nullopt, nullptr},
      {"2024-01-01T00:00:00+01:00", std::nullopt, nullptr},
      {"2024-01-01T00:00:00.Z", std::nullopt, nullptr},
      {"0000-01-01", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = dateFromIso8601String(c.text);
    // ASSERT is needed here: the lines below dereference both values, and would have nothing to
    // read if just one of them were present.
    ASSERT_EQ(d.has_value(), c.sinceReference.has_value());
    if (!d) continue;
    EXPECT_NEAR(d->timeIntervalSinceReferenceDate, *c.sinceReference, 1e-7);
    EXPECT_EQ(iso8601StringFromDate(*d), std::string(c.written ? c.written : c.text));
  }
  EXPECT_EQ(iso8601StringFromDate(Date{NAN}), std::nullopt);
  // Texts keep the microsecond; what they say reads back as the very same
  // moment, and a fraction never carries into the next second (here: the
  // year 10000).
  for (const char* text : {"9999-12-31T23:59:59.9999999Z", "2024-03-05T14:07:09.123456789Z"}) {
    SCOPED_TRACE(text);
    const Date d = *dateFromIso8601String(text);
    const std::optional<std::string> written = iso8601StringFromDate(d);
    ASSERT_TRUE(written);
    // The first 20 characters run up to and including the decimal point. Rounding .9999999 up to a
    // whole second would change them, and in the first text would reach the year 10000.
    EXPECT_EQ(written->substr(0, 20), std::string(text).substr(0, 20));
    EXPECT_EQ(dateFromIso8601String(*written), d);
  }
  // These moments do not fall on whole microseconds, and two lie before the reference date. The
  // first pass through text may move a moment by up to a microsecond.
  for (double t : {0.1, 1e-300, -0.3, 7.5e8 + 1.0 / 3, -6e10 + 0.9999996}) {
    SCOPED_TRACE(t);
    const Date once = *dateFromIso8601String(*iso8601StringFromDate(Date{t}));
    EXPECT_NEAR(once.timeIntervalSinceReferenceDate, t, 1e-6);
    // After that first pass the moment must stay put: writing and reading it again gives exactly
    // the same value.
    EXPECT_EQ(dateFromIso8601String(*iso8601StringFromDate(once)), once);
  }
  // A double keeps today's dates to well under a microsecond.
  const TimePoint now = std::chrono::system_clock::now();
  // Present dates are about 8e8 seconds from the reference, where neighbouring doubles lie 2^-23
  // seconds apart, roughly 0.12 microseconds.
  EXPECT_LT(std::chrono::abs(Date::fromTimePoint(now).timePoint() - now), std::chrono::microseconds(1));
}

// The Status form: the same answer as readPropertyList, tooLarge only for the
// expansion bound, and the same reason as its message.
TEST(PropertyList, ParseGivesTheReasonAsAStatus) {
  struct Case {
    const char* name;
    std::string bytes;
    StatusCode code;
    PropertyListFormat format;
  } cases[] = {
      {"xml", fixture("every_type.xml.plist"), StatusCode::ok, PropertyListFormat::xml},
      {"binary", fixture("every_type.binary.plist"), StatusCode::ok, PropertyListFormat::binary},
      {"empty", "", StatusCode::invalidData, PropertyListFormat::xml},
      {"text", "hello", StatusCode::invalidData, PropertyListFormat::xml},
      {"truncated binary", fixture("every_type.binary.plist").substr(0, 100), StatusCode::invalidData,
       PropertyListFormat::binary},
      {"bad date", "<plist><date>2024-01-01T24:00:00Z</date></plist>", StatusCode::invalidData,
       PropertyListFormat::xml},
      {"too deep", binaryChain(100000), StatusCode::invalidData, PropertyListFormat::binary},
      {"past the expansion bound", binarySharedReferences(60, 2, 5), StatusCode::tooLarge,
       PropertyListFormat::binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected format, so a call that leaves it untouched is
    // noticed. The format is reported for refused input as well, and empty or plain text counts as
    // XML.
    PropertyListFormat format = c.format == PropertyListFormat::xml ? PropertyListFormat::binary : PropertyListFormat::xml;
    const Result<PropertyList> r = parsePropertyList(c.bytes, &format);
    // The same bytes go through the plain reader too, so that both forms are held to one value or
    // one message.
    const PropertyListReadResult plain = readPropertyList(c.bytes);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    EXPECT_EQ(format, c.format);
    if (r.ok()) {
      EXPECT_EQ(*r, plain.value);
    } else {
      EXPECT_FALSE(plain.ok());
      EXPECT_EQ(r.status().message(), plain.error);
    }
  }
}

}  // namespace
}  // namespace quillora
