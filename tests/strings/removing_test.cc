// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/removing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "quillora/platform/text/text_attributes.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// Checks the functions that take characters out of a text: by class, by collapsing runs, and by
// trimming at the ends. Many exist as an in-place form, for plain or styled text, and as a copying
// form. Styled cases also check that each surviving unit keeps its own attributes after moving to
// a lower index. The trims at the end return views, so their tests look at addresses as well as
// contents.
TEST(RemoveCharacters, Classes) {
  using Remove = void (*)(std::u16string&);
  struct Case {
    const char* name;
    // The pointer type selects the plain string overload, as some of these names also accept an
    // AttributedText.
    Remove remove;
    std::u16string_view in, want;
  };
  // The explicit length of 9 keeps the text behind the NUL. The rows also mark where classes
  // differ: U+000B survives the removal of feeds but not that of white characters, and a
  // superscript two is no digit.
  const Case cases[] = {
      {"spaces take TAB and NUL too", removeSpaces, std::u16string_view(u"a\tb c\0d\u00A0e", 9), u"abcde"},
      {"tabs only", removeTabs, u"a\tb c", u"ab c"},
      {"feeds with the attachment", removeFeeds, u"a\r\nb\uFFFC\u2028c\u000B", u"abc\u000B"},
      {"white characters", removeWhiteCharacters, u" a\u000B\u0085b\r\n", u"ab"},
      {"digits of every script", removeDigits, u"42a\u0661\u00B2", u"a\u00B2"},
      {"runs and the ends", removeSpaces, u"  a  b  ", u"ab"},
      {"nothing to remove", removeTabs, u"abc", u"abc"},
      {"empty", removeFeeds, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.in);
    c.remove(s);
    EXPECT_EQ(s, c.want);
  }
  EXPECT_EQ(stringByRemovingFeeds(u"a\nb"), u"ab");
  EXPECT_EQ(stringByRemovingTabs(u"a\tb"), u"ab");
  EXPECT_EQ(stringByRemovingSpaces(u"a \tb"), u"ab");
  EXPECT_EQ(stringByRemovingWhiteCharacters(u"a \nb"), u"ab");
  EXPECT_EQ(stringByRemovingDigits(u"abc"), u"abc");
  EXPECT_EQ(stringByRemovingCharactersInRep(u"a1b", digitCharacterSetRep()), u"ab");
  // A null set means that nothing is removed.
  EXPECT_EQ(stringByRemovingCharactersInRep(u"a1b", nullptr), u"a1b");
}

TEST(RemoveCharacters, StyledUnitsKeepTheirAttributes) {
  const Attributes bold = {{std::string(NSFontAttributeName), Font{u"Helvetica-Bold", 12}}};
  const Attributes plain = {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}};
  AttributedText t(u"a\r\n", bold);
  t.append(u"b\uFFFC", plain);
  // The b moves from index 3 to index 1. Attributes kept by position instead of by unit would make
  // it bold.
  removeFeeds(t);
  EXPECT_EQ(t.string(), u"ab");
  EXPECT_EQ(t.attributesAtIndex(0), bold);
  EXPECT_EQ(t.attributesAtIndex(1), plain);

  AttributedText s(u"a \t", bold);
  s.append(u"b c", plain);
  // The blanks to remove lie on both sides of the change of attributes, so both runs shrink.
  removeSpaces(s);
  EXPECT_EQ(s.string(), u"abc");
  EXPECT_EQ(s.attributesAtIndex(0), bold);
  EXPECT_EQ(s.attributesAtIndex(2), plain);
}

TEST(MappingCopies, DigitsAndTables) {
  EXPECT_EQ(lowercaseStringByRemovingDigits(u"A1B"), u"ab");
  EXPECT_EQ(uppercaseStringByRemovingDigits(u"a1b\u00E9"), u"AB\u00C9");
  // With a null table the kept characters pass through unmapped; the filtering still takes place.
  EXPECT_EQ(stringByRemovingNonAlphaNumericCharactersAndApplyingConversionTable(u"a-1 \u00E9", nullptr),
            u"a1\u00E9");
  EXPECT_EQ(stringByRemovingNonAlphaNumericCharactersAndApplyingConversionTable(u"A-\u00C9",
                                                                                 lowerUmlautsCharsTable()),
            u"ae");
  EXPECT_EQ(stringByApplyingConversionTable(u"ABc", lowerCharsTable()), u"abc");
  EXPECT_EQ(stringByApplyingConversionTable(u"ABc", nullptr), u"ABc");
}

TEST(CollapsingCopies, SpacesAndFeeds) {
  // With false, blanks and feeds are collapsed separately, so a space remains on each side of the
  // feed. With true, the whole mixed run becomes one space.
  EXPECT_EQ(stringByRemovingMultipleSpacesAndFeeds(u"a  \n b", false), u"a \n b");
  EXPECT_EQ(stringByRemovingMultipleSpacesAndFeeds(u"a  \n b", true), u"a b");
  EXPECT_EQ(stringByRemovingMultipleSpacesAndFeeds(u"a  ", false), u"a ");
  // Two CR LF pairs, four units, come out as a single LF.
  EXPECT_EQ(stringByRemovingMultipleFeeds(u"a\r\n\r\nb"), u"a\nb");
  EXPECT_EQ(stringByRemovingMultipleFeeds(u"ab"), u"ab");
}

TEST(TrimCharacter, InPlace) {
  struct Case {
    const char* name;
    void (*trim)(std::u16string&, char16_t);
    std::u16string_view in, want;
  };
  // Only the ends are touched: the hyphen between a and b stays in each row that has one.
  const Case cases[] = {
      {"both ends", trimCharacter, u"--a-b-", u"a-b"},
      {"prefix", trimPrefixCharacter, u"--a-", u"a-"},
      {"suffix", trimSuffixCharacter, u"-a--", u"-a"},
      {"all of it", trimCharacter, u"---", u""},
      {"none of it", trimCharacter, u"a-b", u"a-b"},
      {"empty", trimCharacter, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.in);
    c.trim(s, u'-');
    EXPECT_EQ(s, c.want);
  }
  const Attributes a = {{std::string(NSUnderlineStyleAttributeName), std::int64_t{1}}};
  AttributedText t(u"--a-b-", a);
  trimCharacter(t, u'-');
  EXPECT_EQ(t.string(), u"a-b");
  EXPECT_EQ(t.attributesAtIndex(0), a);
  AttributedText all(u"--", a);
  // Trimming everything has to leave a valid empty text, with no attribute run left over a missing
  // unit.
  trimCharacter(all, u'-');
  EXPECT_TRUE(all.empty());
}

TEST(Trims, Views) {
  using Trim = std::function<std::u16string_view(std::u16string_view)>;
  struct Case {
    const char* name;
    Trim trim;
    std::u16string_view in, want;
  };
  const auto enclosing = [](std::u16string_view t) { return stringByTrimmingEnclosingCharacter(t, u'"'); };
  // Enclosing characters go in pairs, so "a"" loses one from each side and keeps the last, and a
  // single quote mark cannot be its own partner. stringByTrimmingQuotes treats each side by itself
  // and mixes both kinds, while stringByTrimmingEllipsis works only at the end.
  const Case cases[] = {
      {"enclosing pair", enclosing, u"\"ab\"", u"ab"},
      {"two enclosing pairs", enclosing, u"\"\"a\"\"", u"a"},
      {"only one side", enclosing, u"\"a", u"\"a"},
      {"a pair alone", enclosing, u"\"\"", u""},
      {"uneven pairs", enclosing, u"\"a\"\"", u"a\""},
      {"one unit", enclosing, u"\"", u"\""},
      {"quotes mixed", stringByTrimmingQuotes, u"\"'a'", u"a"},
      {"quotes inside stay", stringByTrimmingQuotes, u"'it's'", u"it's"},
      {"ellipsis mixed", stringByTrimmingEllipsis, u"a.\u2026", u"a"},
      {"ellipsis only", stringByTrimmingEllipsis, u"...", u""},
      {"ellipsis in front stays", stringByTrimmingEllipsis, u"..a", u"..a"},
      {"digits", stringByTrimmingDigits, u"12a3b4", u"a3b"},
      {"Arabic-Indic digits", stringByTrimmingDigits, u"\u0661a\u0662", u"a"},
      {"prefix character", [](std::u16string_view t) { return stringByTrimmingPrefixCharacter(t, u'x'); },
       u"xxaxx", u"axx"},
      {"suffix character", [](std::u16string_view t) { return stringByTrimmingSuffixCharacter(t, u'x'); },
       u"xxaxx", u"xxa"},
      {"character", [](std::u16string_view t) { return stringByTrimmingCharacter(t, u'x'); }, u"xxaxx", u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string_view got = c.trim(c.in);
    EXPECT_EQ(got, c.want);
    // A view into the receiver, the receiver itself when nothing is trimmed.
    if (got.size() == c.in.size()) {
      // With equal sizes nothing was trimmed, and the view has to start where the input does, not
      // in a copy.
      EXPECT_EQ(got.data(), c.in.data());
    }
  }
}

}  // namespace
}  // namespace quillora
