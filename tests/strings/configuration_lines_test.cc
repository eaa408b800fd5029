// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/configuration_lines.h"

#include <gtest/gtest.h>

#include <array>

#include "quillora/platform/base/range.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using namespace std::literals;

using Lines = std::vector<std::u16string>;

// Covers the reading of simple configuration text: splitting it into significant lines, taking the
// value after a keyword, finding a word in a list and reading a truth value. Each function is
// tested on its own, though configValueForKey takes a single line of the kind configLines returns.
// Keywords and words are matched without regard to case.
TEST(ConfigLines, SignificantLinesOnly) {
  struct Case {
    const char* name;
    std::u16string_view text;
    Lines want;
  } cases[] = {
      {"the five-line example", u"# a comment\n  Port  80  \nx\n\nName Example", {u"Port  80", u"Name Example"}},
      {"'#' after other units stays", u"a # b", {u"a # b"}},
      {"indented comment", u" \t# no", {}},
      {"CR LF ends two pieces", u"ab\r\ncd", {u"ab", u"cd"}},
      {"every feed ends a piece", u"ab\u2028cd\u000Cef\uFFFCgh", {u"ab", u"cd", u"ef", u"gh"}},
      {"white set trimmed, NUL included", u"\u0000 ab\u00A0\u3000"sv, {u"ab"}},
      {"one unit is dropped", u"x\n y \n", {}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A piece is trimmed before it is judged, so an indented # still marks a comment and a y
    // between blanks counts as one unit, too short to keep.
    EXPECT_EQ(configLines(c.text), c.want);
  }
}

TEST(ConfigValueForKey, KeywordThenWhiteThenValue) {
  struct Case {
    std::u16string_view line;
    std::optional<std::u16string_view> key;
    std::optional<std::u16string> want;
  } cases[] = {
      {u"Port 80", u"port", u"80"},
      {u"Port 80", u"Por", std::nullopt},  // the next unit is no white character
      {u"Port=80", u"Port", std::nullopt},
      {u"Port   ", u"Port", std::nullopt},  // only blanks after it
      {u"Port", u"Port", std::nullopt},     // not longer than the key
      {u"Port\t 80 90 \t", u"PORT", u"80 90"},
      {u"Port 80", u"", std::nullopt},
      {u"Port 80", std::nullopt, std::nullopt},
      {u"\u212Aey v", u"key", u"v"},  // KELVIN SIGN folds to k
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.line));
    // The key must be followed by white and then by content. After "Port" the tab and blank are
    // skipped and the trailing white is cut, while the blank inside "80 90" stays.
    EXPECT_EQ(configValueForKey(c.line, c.key), c.want);
  }
}

TEST(TypedValueForKeys, IndexOfTheFirstEqualKeyword) {
  EXPECT_EQ(typedValueForKeys(u"Medium", {u"small", u"medium", u"large"}), 1u);
  EXPECT_EQ(typedValueForKeys(u"huge", {u"small", u"medium", u"large"}), kNotFound);
  // Both keywords equal the text once case is ignored, and the lower index wins.
  EXPECT_EQ(typedValueForKeys(u"a", {u"A", u"a"}), 0u);
  EXPECT_EQ(typedValueForKeys(u"a", {}), kNotFound);
  const std::array<std::u16string_view, 2> keys = {u"on", u"off"};
  EXPECT_EQ(typedValueForKeys(u"OFF", keys), 1u);
}

TEST(BoolValue, IntegersAndWords) {
  struct Case {
    std::u16string_view text;
    bool value;
  } cases[] = {
      {u"1", true},     {u"42", true},  {u"-3", true},   {u"0", false},    {u"TRUE", true},
      {u"Yes", true},   {u"on", true},  {u"y", false},   {u"no", false},   {u"off", false},
      {u"2abc", true},  {u"  7", true}, {u"+0", false},  {u"000", false},  {u"", false},
      {u"true ", false},  // the whole text must be the word
      {u"99999999999999999999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    // A leading integer decides: 2abc is true through its 2, +0 and 000 are false, and a number
    // with too many digits for an integer type still reads as true.
    EXPECT_EQ(boolValue(c.text), c.value);
  }
}

}  // namespace
}  // namespace quillora
