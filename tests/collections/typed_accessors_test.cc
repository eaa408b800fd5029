// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/typed_accessors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Exercises the typed readers and writers over two kinds of store, a dictionary property list and
// a UserDefaults file. The dictionary tests put a value under a key, often through this one-entry
// helper, and read it back at several widths, with and without a default. The localized lookup
// runs both with a list of languages handed in and with the choice left to the environment. The
// last test writes through one UserDefaults, synchronizes, and reads through others opened on the
// same path, so the order of those steps matters.
PropertyList dictionaryWith(std::u16string_view key, PropertyList value) {
  PropertyList d = PropertyList::dictionary();
  d.setObjectForKey(std::move(value), key);
  return d;
}

TEST(TypedAccessors, DictionaryReadersAskTheStoredValueForTheirType) {
  // One stored value and what the readers make of it. A real loses its fraction toward zero, so
  // -2.5 reads as -2, and the unsigned readers stop at 0 for it. 5 << 32 is 21474836480, past both
  // 32-bit ranges, so intForKey gives INT32_MAX and unsignedIntForKey UINT32_MAX, while the 64-bit
  // readers and the double keep the number.
  struct Case {
    const char* name;
    PropertyList stored;  // none: the key is absent
    // integerOr7 is the answer with 7 as the default. It parts from integer only in the absent
    // row: the date has no number to give, yet its key is present, so it reads as 0 and not 7.
    std::int64_t integer, integerOr7;
    std::int32_t i32;
    std::uint32_t u32;
    std::uint64_t u64;
    bool b;
    double d;
  } cases[] = {
      {"absent", PropertyList(), 0, 7, 0, 0, 0, false, 0},
      {"the number 3", PropertyList::integer(3), 3, 3, 3, 3, 3, true, 3},
      {"the text 12", PropertyList::text(u"12"), 12, 12, 12, 12, 12, true, 12},
      {"a real", PropertyList::real(-2.5), -2, -2, -2, 0, 0, true, -2.5},
      {"a boolean", PropertyList::boolean(true), 1, 1, 1, 1, 1, true, 1},
      {"past 32 bits", PropertyList::integer(std::int64_t{5} << 32), std::int64_t{5} << 32, std::int64_t{5} << 32,
       INT32_MAX, UINT32_MAX, std::uint64_t{5} << 32, true, 0x5p32},
      {"a date", PropertyList::date(Date{100}), 0, 0, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row holding none becomes an empty dictionary, so the readers meet a key that is not
    // there.
    const PropertyList d = c.stored.isNone() ? PropertyList::dictionary() : dictionaryWith(u"k", c.stored);
    EXPECT_EQ(integerForKey(d, u"k"), c.integer);
    EXPECT_EQ(longLongForKey(d, u"k"), c.integer);
    EXPECT_EQ(integerForKey(d, u"k", 7), c.integerOr7);
    EXPECT_EQ(intForKey(d, u"k"), c.i32);
    EXPECT_EQ(unsignedIntForKey(d, u"k"), c.u32);
    EXPECT_EQ(unsignedIntegerForKey(d, u"k"), c.u64);
    EXPECT_EQ(unsignedLongForKey(d, u"k"), c.u64);
    EXPECT_EQ(unsignedLongLongForKey(d, u"k"), c.u64);
    EXPECT_EQ(boolForKey(d, u"k"), c.b);
    EXPECT_DOUBLE_EQ(doubleForKey(d, u"k"), c.d);
    // The row values all fit a float exactly, 5 * 2^32 included, so narrowing the double loses
    // nothing.
    EXPECT_FLOAT_EQ(floatForKey(d, u"k"), static_cast<float>(c.d));
  }
  // Readers on something that is no dictionary see nothing stored.
  EXPECT_EQ(integerForKey(PropertyList::text(u"5"), u"k", 9), 9);
}

TEST(TypedAccessors, DefaultsAnswerOnlyForAnAbsentKey) {
  // A stored 0 tells a present key from a missing one: a reader that took 0 for absent would hand
  // back the default.
  const PropertyList d = dictionaryWith(u"zero", PropertyList::integer(0));
  EXPECT_FALSE(boolForKey(d, u"zero", true));
  EXPECT_TRUE(boolForKey(d, u"missing", true));
  EXPECT_EQ(intForKey(d, u"missing", -4), -4);
  EXPECT_EQ(unsignedIntForKey(d, u"missing", 4u), 4u);
  EXPECT_EQ(unsignedIntegerForKey(d, u"missing", 5u), 5u);
  EXPECT_EQ(unsignedLongForKey(d, u"missing", 6u), 6u);
  EXPECT_EQ(longLongForKey(d, u"missing", -7), -7);
  EXPECT_EQ(unsignedLongLongForKey(d, u"missing", 8u), 8u);
  EXPECT_FLOAT_EQ(floatForKey(d, u"missing", 1.5f), 1.5f);
  // The double reader's default passes through 32 bits on its way.
  EXPECT_EQ(doubleForKey(d, u"missing", 0.1f), static_cast<double>(0.1f));
  // 0.1f widened to double is about 0.1000000015, so it cannot equal the double 0.1.
  EXPECT_NE(doubleForKey(d, u"missing", 0.1f), 0.1);
  EXPECT_EQ(doubleForKey(d, u"zero", 0.1f), 0.0);

  // Texts and objects: stored whatever they are, else the default.
  const PropertyList n = dictionaryWith(u"n", PropertyList::integer(1));
  // No conversion takes place: the number 1 comes back as a number, not as the text 1.
  EXPECT_EQ(stringForKey(n, u"n"), PropertyList::integer(1));
  EXPECT_TRUE(stringForKey(n, u"missing").isNone());
  EXPECT_EQ(stringForKey(n, u"missing", u"fallback"), PropertyList::text(u"fallback"));
  EXPECT_EQ(objectForKey(n, u"missing", PropertyList::boolean(false)), PropertyList::boolean(false));
  EXPECT_TRUE(objectForKey(n, u"n", PropertyList()).isIdenticalTo(n.objectForKey(u"n")));
  EXPECT_TRUE(dictionaryRepresentation(n).isIdenticalTo(n));
}

// The code becomes its decimal text, sign included, and that text is the key: -1 finds the entry
// under "-1".
TEST(TypedAccessors, ObjectForCodeLooksUpTheCodesText) {
  PropertyList d = PropertyList::dictionary();
  d.setObjectForKey(PropertyList::text(u"five"), u"5");
  d.setObjectForKey(PropertyList::text(u"minus one"), u"-1");
  EXPECT_EQ(objectForCode(d, 5), PropertyList::text(u"five"));
  EXPECT_EQ(objectForCode(d, -1), PropertyList::text(u"minus one"));
  EXPECT_TRUE(objectForCode(d, 6).isNone());
  EXPECT_EQ(objectForCode(d, 6, PropertyList::integer(0)), PropertyList::integer(0));
}

TEST(TypedAccessors, WritersStoreValuesOfTheirType) {
  // The writers take a const list and their values still show up in it, so const covers the handle
  // and not the contents behind it.
  const PropertyList d = PropertyList::dictionary();
  setBool(d, true, u"b");
  setInt(d, -3, u"i");
  setInteger(d, std::numeric_limits<std::int64_t>::min(), u"i64");
  // 4000000000 lies between INT32_MAX (2147483647) and UINT32_MAX, so a detour through a signed
  // 32-bit value would spoil it.
  setUnsignedInt(d, 4000000000u, u"u32");
  // The largest unsigned 64-bit number does not fit a signed one, hence asUnsignedInteger when it
  // is read back.
  setUnsignedInteger(d, std::numeric_limits<std::uint64_t>::max(), u"u64");
  setUnsignedLong(d, 1, u"ul");
  setLongLong(d, -1, u"ll");
  setUnsignedLongLong(d, 2, u"ull");
  setFloat(d, 0.1f, u"f");
  setDouble(d, 0.1, u"d");
  setString(d, u"text", u"s");
  EXPECT_TRUE(d.objectForKey(u"b").isIdenticalTo(PropertyList::boolean(true)));
  EXPECT_EQ(d.objectForKey(u"i").asInteger(), -3);
  EXPECT_EQ(d.objectForKey(u"i64").asInteger(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(unsignedIntForKey(d, u"u32"), 4000000000u);
  EXPECT_EQ(d.objectForKey(u"u64").asUnsignedInteger(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(unsignedLongForKey(d, u"ul"), 1u);
  EXPECT_EQ(longLongForKey(d, u"ll"), -1);
  EXPECT_EQ(unsignedLongLongForKey(d, u"ull"), 2u);
  // setFloat stores the widened 0.1f and setDouble the closer 0.1; these exact comparisons keep
  // the two apart.
  EXPECT_EQ(d.objectForKey(u"f").asReal(), static_cast<double>(0.1f));
  EXPECT_EQ(d.objectForKey(u"d").asReal(), 0.1);
  EXPECT_EQ(*d.objectForKey(u"s").asText(), u"text");
  // Writers leave what is no dictionary alone.
  const PropertyList a = PropertyList::array();
  setInteger(a, 1, u"k");
  EXPECT_EQ(a.count(), 0u);
}

TEST(TypedAccessors, LocalizedStringsComeFromTheTableInThePreferredOrder) {
  PropertyList table = PropertyList::dictionary();
  table.setObjectForKey(PropertyList::text(u"A"), u"German");
  table.setObjectForKey(PropertyList::text(u"B"), u"English");
  PropertyList byCode = PropertyList::dictionary();
  byCode.setObjectForKey(PropertyList::text(u"Hallo"), u"de");
  byCode.setObjectForKey(PropertyList::text(u"Bonjour"), u"fr");
  PropertyList d = PropertyList::dictionary();
  d.setObjectForKey(table, u"table");
  d.setObjectForKey(byCode, u"byCode");
  d.setObjectForKey(PropertyList::text(u"plain"), u"plain");
  d.setObjectForKey(dictionaryWith(u"German", PropertyList::integer(3)), u"numberOnly");
  d.setObjectForKey(PropertyList::integer(1), u"number");

  // Entries may be keyed by language name or by code: de finds German in table and de in byCode.
  // de_AT falls back to de. An empty list still gets table's English entry, while byCode asked for
  // Italian alone has nothing to match and yields the default.
  struct Case {
    const char* key;
    std::vector<std::string> preferred;
    std::optional<std::u16string> want;
  } cases[] = {
      {"table", {"de", "en"}, u"A"},
      {"table", {"de_AT", "en"}, u"A"},
      {"table", {"fr", "en"}, u"B"},
      {"table", {}, u"B"},
      {"byCode", {"de"}, u"Hallo"},
      {"byCode", {"it", "fr"}, u"Bonjour"},
      {"byCode", {"it"}, u"default"},
      {"plain", {"de"}, u"plain"},
      {"numberOnly", {"de"}, u"default"},
      {"number", {"de"}, u"default"},
      {"missing", {"de"}, u"default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.preferred.empty() ? "" : c.preferred[0]));
    // Copying char by char widens correctly only because the keys are ASCII.
    const std::u16string key(c.key, c.key + std::strlen(c.key));
    EXPECT_EQ(localizedStringForKey(d, key, u"default", c.preferred), c.want);
  }
  EXPECT_EQ(localizedStringForKey(d, u"missing", std::nullopt, {"de"}), std::nullopt);

  // The main bundle's choice, which follows the environment.
  testing::ScopedEnvironment german({{"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt},
                             {"LANG", "de_DE.UTF-8"}});
  // No languages are passed, so LANG decides; the variables that would outrank it were unset
  // above.
  EXPECT_EQ(localizedStringForKey(d, u"table"), u"A");
  // The table has no French, so English answers. The result changes within one process, so a
  // lookup must not reuse the language found by an earlier one.
  german.set({{"LANG", "fr_FR.UTF-8"}});
  EXPECT_EQ(localizedStringForKey(d, u"table"), u"B");
}

TEST(TypedAccessors, UserDefaults) {
  const testing::ScratchFolder scratch("quillora-typed-accessors");
  const fs::path dir = scratch.path() / "config";
  UserDefaults defaults(dir / "defaults");
  setString(defaults, u"12", "Text");
  setValue(defaults, PropertyList::date(Date{5}), "Date");
  setValue(defaults, PropertyList::integer(3), "Number");
  ASSERT_TRUE(defaults.synchronize());
  // A second object on the same path, so the reads below see what synchronize wrote and not the
  // first object's memory.
  UserDefaults d(dir / "defaults");
  EXPECT_EQ(integerForKey(d, "Text", 7), 12);
  EXPECT_EQ(integerForKey(d, "Missing", 7), 7);
  EXPECT_TRUE(boolForKey(d, "Number", false));
  EXPECT_FALSE(boolForKey(d, "Missing", false));
  EXPECT_FLOAT_EQ(floatForKey(d, "Missing", 2.5f), 2.5f);
  // A date has no number: the default, not 0.
  EXPECT_EQ(doubleForKey(d, "Date", 0.25), 0.25);
  EXPECT_EQ(doubleForKey(d, "Text", 0.25), 12.0);
  EXPECT_EQ(stringForKey(d, "Text", u"default"), u"12");
  // Unlike the dictionary form, this reader returns text only: a stored number gives the default.
  EXPECT_EQ(stringForKey(d, "Number", u"default"), u"default");
  EXPECT_EQ(objectForKey(d, "Date", PropertyList()), PropertyList::date(Date{5}));
  // Storing none removes the key, so the default answers again.
  setValue(d, PropertyList(), "Number");
  EXPECT_EQ(integerForKey(d, "Number", 9), 9);
  ASSERT_TRUE(d.synchronize());
  // A third object shows that the removal reached the file too.
  UserDefaults reread(dir / "defaults");
  EXPECT_EQ(integerForKey(reread, "Number", 9), 9);
}

}  // namespace
}  // namespace quillora
