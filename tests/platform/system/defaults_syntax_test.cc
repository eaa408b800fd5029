// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/defaults_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

using Type = PropertyList::Type;

TEST(DefaultsSyntax, LiteralsAreWrittenAsDocumentedAndReadBack) {
  // The literal lists entries in the order they are set here. The last two keys cannot be written
  // bare, one for its space and one for being empty, so both must come out in quotes.
  PropertyList dict = PropertyList::dictionary();
  dict.setObjectForKey(PropertyList::integer(10), u"x");
  dict.setObjectForKey(PropertyList::text(u"Main"), u"title");
  dict.setObjectForKey(PropertyList::data("\x01"), u"two words");
  dict.setObjectForKey(PropertyList::boolean(false), u"");
  struct Case {
    const char* name;
    PropertyList value;
    const char* literal;
  } cases[] = {
      {"integer", PropertyList::integer(-42), "-42"},
      {"unsigned beyond the signed range", PropertyList::unsignedInteger(18446744073709551615u),
       "18446744073709551615"},
      {"real", PropertyList::real(0.1), "0.1"},
      {"whole real", PropertyList::real(3), "3.0"},
      {"tiny real", PropertyList::real(5e-324), "5e-324"},
      {"negative infinity", PropertyList::real(-INFINITY), "-inf"},
      {"boolean", PropertyList::boolean(true), "true"},
      {"date", PropertyList::date(*dateFromIso8601String("2024-03-05T14:07:09Z")), "2024-03-05T14:07:09Z"},
      {"data", PropertyList::data(Data("\x0f\xbd\x77\xff", 4)), "<0fbd77ff>"},
      {"empty data", PropertyList::data(""), "<>"},
      {"text with escapes", PropertyList::text(u"a\"b\\c\nd\te\x01 \u00E9\U0001F600"),
       "\"a\\\"b\\\\c\\nd\\te\\u0001 \xC3\xA9\xF0\x9F\x98\x80\""},
      {"lone surrogate", PropertyList::text(std::u16string(u"\xDC00x", 2)), "\"\\udc00x\""},
      {"array", PropertyList::array({PropertyList::text(u"a"), PropertyList::integer(2), PropertyList::array()}),
       "(\"a\", 2, ())"},
      {"dictionary", dict, "{x = 10; title = \"Main\"; \"two words\" = <01>; \"\" = false}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultsLiteral(c.value), c.literal);
    // Read without being told a type, so the literal alone has to reveal it. That is why the real
    // 3 is written "3.0": as "3" it would come back as an integer and fail the type check below.
    const DefaultsLiteralResult r = parseDefaultsValue(c.literal);
    ASSERT_TRUE(r.ok()) << r.error << " at " << r.errorPosition;
    EXPECT_EQ(r.value.type(), c.value.type());
    EXPECT_EQ(r.value, c.value);
  }
  // NaN is not equal to itself, so it cannot go through the comparison in the table.
  EXPECT_TRUE(std::isnan(*parseDefaultsValue("nan").value.asReal()));
}

// A caller can nest values deeper than the stack holds frames: what the
// reader would refuse has no literal, and writing it never recurses so far.
TEST(DefaultsSyntax, NestingPastWhatReadsBackHasNoLiteral) {
  // Builds arrays nested depth levels deep, the root being the first; a depth of 3 is written
  // "((()))". It relies on a copied PropertyList referring to the same value: adding to at also
  // changes the tree under root. Building in a loop keeps this helper itself from recursing.
  auto chain = [](std::size_t depth) {
    PropertyList root = PropertyList::array();
    PropertyList at = root;
    for (std::size_t i = 1; i < depth; ++i) {
      PropertyList next = PropertyList::array();
      at.addObject(next);
      at = next;
    }
    return root;
  };
  // The limit is tested from both sides: a value of exactly the greatest depth is written and
  // reads back equal, and one level more has no literal.
  const std::optional<std::string> deepest = defaultsLiteral(chain(kMaxPropertyListDepth));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(parseDefaultsValue(*deepest).value, chain(kMaxPropertyListDepth));
  EXPECT_EQ(defaultsLiteral(chain(kMaxPropertyListDepth + 1)), std::nullopt);
  EXPECT_EQ(defaultsLiteral(chain(200000)), std::nullopt);
  // A dictionary that contains itself has no end, so the writer can finish only by giving up at
  // the depth limit.
  PropertyList loop = PropertyList::dictionary();
  loop.setObjectForKey(loop, u"self");
  EXPECT_EQ(formatDefaultsEntry("k", loop), std::nullopt);
  // Takes the dictionary out of itself again, so that the value does not outlast the test as a
  // cycle.
  loop.removeObjectForKey(u"self");
}

// Knowing the type allows looser forms: "1" counts as true when a boolean is wanted, "4" becomes a
// real without a decimal point, and data may come without its angle brackets and with spaces
// between bytes. Blanks around a value and a trailing comma in an array are accepted too.
TEST(DefaultsSyntax, TypedLiteralsTakeTheFormsOfTheirType) {
  struct Case {
    const char* text;
    Type type;
    PropertyList want;
  } cases[] = {
      {" yes ", Type::boolean, PropertyList::boolean(true)},
      {"NO", Type::boolean, PropertyList::boolean(false)},
      {"1", Type::boolean, PropertyList::boolean(true)},
      {"4", Type::real, PropertyList::real(4)},
      {"+7", Type::integer, PropertyList::integer(7)},
      {"-9223372036854775808", Type::integer, PropertyList::integer(std::numeric_limits<std::int64_t>::min())},
      {"0fbd 77", Type::data, PropertyList::data(Data("\x0f\xbd\x77", 3))},
      {"2024-03-05", Type::date, PropertyList::date(*dateFromIso8601String("2024-03-05"))},
      {"{}", Type::dictionary, PropertyList::dictionary()},
      {"(1,)", Type::array, PropertyList::array({PropertyList::integer(1)})},
      {" \"tab\\there\" ", Type::text, PropertyList::text(u"tab\there")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DefaultsLiteralResult r = parseDefaultsLiteral(c.text, c.type);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.type(), c.want.type());
    EXPECT_EQ(r.value, c.want);
  }
}

TEST(DefaultsSyntax, BadLiteralsSayWhatAndWhere) {
  // More levels than the reader accepts. The error is expected at offset 512, the 513th opening
  // bracket, so reading stops there and does not go on to the innermost level.
  std::string deep(600, '(');
  deep += std::string(600, ')');
  struct Case {
    std::string text;
    Type type;
    // A fragment of the message, so the rest of the wording may change.
    const char* error;
    // Counted from zero. In "{a = 1 b = 2}" it is 7, the b standing where a separator should be;
    // in "(1, 2" it is 5, the end of the text. A scalar that is wrong as a whole is reported at 0.
    std::size_t at;
  } cases[] = {
      {"abc", Type::integer, "not a number", 0},
      {"4.5", Type::integer, "whole number", 0},
      {"18446744073709551616", Type::integer, "out of range", 0},
      {"-9223372036854775809", Type::integer, "out of range", 0},
      {"1e400", Type::real, "out of range", 0},
      {"maybe", Type::boolean, "boolean", 0},
      {"2023-02-29", Type::date, "date", 0},
      {"<0g>", Type::data, "hex digit", 2},
      {"<0>", Type::data, "odd number", 2},
      {"<00", Type::data, "closing '>'", 1},
      {"(1, 2", Type::array, "closing ')'", 5},
      {"(1 2)", Type::array, "',' or ')'", 3},
      {"(abc)", Type::array, "double quotes", 1},
      {"\"abc", Type::array, "parentheses", 0},
      {"(\"a\\qb\")", Type::array, "unknown escape", 3},
      {"(\"\\u12\")", Type::array, "four hex digits", 2},
      {"(\"\xFF\")", Type::array, "UTF-8", 2},
      {"{a 1}", Type::dictionary, "'='", 3},
      {"{a = 1 b = 2}", Type::dictionary, "';' or '}'", 7},
      {"{= 1}", Type::dictionary, "key is missing", 1},
      {"(1) 2", Type::array, "more after", 4},
      {deep, Type::array, "nested too deeply", 512},
      {"", Type::integer, "missing", 0},
      {"bare", Type::text, "double quotes", 0},
  };
  for (const Case& c : cases) {
    // Shortened because the deeply nested text would fill the log with 1200 brackets.
    SCOPED_TRACE(c.text.substr(0, 40));
    const DefaultsLiteralResult r = parseDefaultsLiteral(c.text, c.type);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.errorPosition, c.at);
  }
}

TEST(DefaultsSyntax, EntriesAreLinesOfTheFile) {
  // Text is the one type here written without a type in brackets. Its leading blank is written as
  // \s, which keeps it apart from the blank after the equals sign.
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList::text(u" x")), "K = \\sx");
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList::integer(4)), "[integer] K = 4");
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList::array()), "[array] K = ()");
  // A value that cannot be written gives no line at all, so a caller has to check the result
  // before adding it to a file.
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList()), std::nullopt);
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList::date(Date{3e11})), std::nullopt);
  // A lone surrogate has no untyped form; inside an array it is escaped.
  EXPECT_EQ(formatDefaultsEntry("K", PropertyList::text(std::u16string(1, u'\xD800'))), std::nullopt);
  EXPECT_EQ(defaultsTypeName(Type::dictionary), "dictionary");
  // The name for text in the file is "string", not the name of the enumerator. An unknown name
  // gives nullopt and does not fall back to a default type.
  EXPECT_EQ(defaultsTypeNamed("string"), Type::text);
  EXPECT_EQ(defaultsTypeNamed("colour"), std::nullopt);
}

}  // namespace
}  // namespace quillora
