/*
 * Checks Unicode case mapping, the choice of the user's locale from the environment, and
 * comparison that ignores case. Case mapping is tested from three sides: fixed examples, long text
 * against the same text mapped in pieces, and ICU's own result for single code points and random
 * mixes. icuMapped supplies that reference, while mapCase changes a copy of the input in place.
 * The locale test changes process-wide environment variables and removes them at its end.
 */
#include "host/platform/text/unicode.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>

namespace quillora {
namespace {

TEST(CaseMapping, FullAndLocaleIndependent) {
  struct Case {
    const char* name;
    std::u16string_view in;
    CaseMapping mapping;
    std::u16string_view want;
  };
  // The first Σ ends a word after other letters and becomes the final form U+03C2; the second has
  // no letter before it and becomes U+03C3. Capitalize starts a word only after a blank, so the
  // letter after a hyphen stays small. It tries just the first character of the word, so "(hello)"
  // is unchanged.
  const Case cases[] = {
      {"sharp s grows", u"stra\u00DFe", CaseMapping::Upper, u"STRASSE"},
      {"no Turkish dotless i", u"i", CaseMapping::Upper, u"I"},
      {"final sigma in context", u"\u039F\u0394\u039F\u03A3 \u03A3", CaseMapping::Lower, u"\u03BF\u03B4\u03BF\u03C2 \u03C3"},
      {"ligature", u"\uFB01x", CaseMapping::Upper, u"FIX"},
      {"supplementary letters", u"\U00010428", CaseMapping::Upper, u"\U00010400"},
      {"words by blanks only", u"hello wORLD\tfoo-bar it's", CaseMapping::Capitalize, u"Hello World\tFoo-bar It's"},
      {"title case of digraph", u"\u01C6emal", CaseMapping::Capitalize, u"\u01C5emal"},
      {"first character only", u"(hello) 3rd", CaseMapping::Capitalize, u"(hello) 3rd"},
      {"sharp s at a word start", u"\u00DFa", CaseMapping::Capitalize, u"Ssa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // mapCase needs a string it can grow: ß alone becomes two units.
    std::u16string s(c.in);
    mapCase(s, c.mapping);
    EXPECT_EQ(s, c.want);
  }
}

// Blocks are cut for speed; the result must not depend on where.
TEST(CaseMapping, LongMixedTextMatchesPieceByPiece) {
  // ß becomes SS, so each piece comes out one unit longer than it went in. Output positions
  // therefore drift further from input positions with every repetition.
  std::u16string piece = u"Stra\u00DFe \u039F\u0394\u039F\u03A3 caf\u00E9 \U0001F600 ";
  std::u16string text, want;
  for (int i = 0; i < 2000; ++i) {
    text += piece;
    want += uppercaseString(piece);
  }
  EXPECT_TRUE(uppercaseString(text) == want);  // no dump of 50,000 units on failure
  // A long ASCII stretch with its only expansion at the very end: 40,001 units in, 40,002 out.
  std::u16string ascii(40000, u'a');
  ascii += u"\u00DF";
  EXPECT_TRUE(uppercaseString(ascii) == std::u16string(40000, u'A') + u"SS");
}

TEST(UserLocale, FromEnvironmentInOrder) {
  // The last argument 1 makes setenv overwrite values inherited from the shell.
  setenv("LC_ALL", "", 1);
  setenv("LC_COLLATE", "de_DE.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(userLocaleId("LC_COLLATE"), "de_DE");
  // The test sets no LC_TIME and expects none in its surroundings, so the lookup falls back to
  // LANG.
  EXPECT_EQ(userLocaleId("LC_TIME"), "fr_FR");
  // LC_ALL now wins over LC_COLLATE, which still names de_DE.
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(userLocaleId("LC_COLLATE"), "");
  // The variables are removed, not put back, so later tests in the same process find them unset.
  unsetenv("LC_ALL");
  unsetenv("LC_COLLATE");
  unsetenv("LANG");
}

TEST(Compare, IgnoresCaseNotAccents) {
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"apple", u"APPLE"), 0);
  // The result is exactly -1, 0 or 1, not just any number of the right sign.
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"a", u"B"), -1);
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"b", u"A"), 1);
  EXPECT_NE(compareLocalizedCaseInsensitive(u"e", u"\u00E9"), 0);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The fast paths (ASCII, the unit table, the code-point path for pairs) must
// agree with ICU's full mapping of the same text, unit for unit.
std::u16string icuMapped(std::u16string_view s, bool upper) {
  // Full case mapping makes at most three units out of one, as when U+FB03 becomes FFI. The extra
  // eight keep the buffer from being empty for empty input.
  std::u16string out(s.size() * 3 + 8, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = upper ? u_strToUpper(out.data(), static_cast<int32_t>(out.size()), s.data(), static_cast<int32_t>(s.size()), "", &err)
                    : u_strToLower(out.data(), static_cast<int32_t>(out.size()), s.data(), static_cast<int32_t>(s.size()), "", &err);
  // ICU returns the mapped length; the unused tail must go before strings are compared.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(CaseMapping, EveryCodePointAgreesWithIcu) {
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper ? "upper" : "lower");
    // The loop covers planes 0 and 1. Surrogate values are skipped because they are not characters
    // by themselves.
    for (char32_t cp = 0; cp < 0x20000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      std::u16string s;
      if (cp < 0x10000) {
        s.push_back(static_cast<char16_t>(cp));
      } else {
        // Splits the code point into a pair: for U+1F600 the offset is 0xF600, whose upper bits
        // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        s.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        s.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      }
      // Between non-ASCII neighbours so the table path, not the ASCII one, runs.
      std::u16string text = u"\u00E9" + s + u"\u00E9";
      std::u16string got = text;
      mapCase(got, upper ? CaseMapping::Upper : CaseMapping::Lower);
      // ASSERT stops at the first mismatch, so that one broken range does not print thousands of
      // failures.
      ASSERT_TRUE(got == icuMapped(text, upper)) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Texts built from the units that take the slow roads: Σ with cased and
// case-ignorable neighbours, expansions, pairs, ASCII breaks.
TEST(CaseMapping, RandomTextsAgreeWithIcu) {
  // U+0130 grows when lowered, U+FB03 and ß when raised. The apostrophe, U+00AD, U+0301 and the
  // full stop are skipped when deciding whether a Σ is final, so the decision can depend on units
  // further away.
  const std::u16string_view pieces[] = {u"\u03A3", u"\u039F", u"\u03BF", u"'", u"\u00AD", u"\u0301", u"\u00DF",
                                        u"\u0130", u"\uFB03", u" ", u"\n", u"a", u"Z", u"\U00010400",
                                        u"\U0001F600", u"\u01C5", u"\u0345", u".", u"1"};
  // The fixed seed repeats the same texts on each run with the same standard library; another
  // library may draw differently from the distributions.
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    int n = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int i = 0; i < n; ++i) text += pieces[pick(rng)];
    if (round % 10 == 0) text = std::u16string(5000, u'x') + text;  // past the first chunk
    for (bool upper : {true, false}) {
      std::u16string got = text;
      mapCase(got, upper ? CaseMapping::Upper : CaseMapping::Lower);
      ASSERT_TRUE(got == icuMapped(text, upper)) << "round " << round << (upper ? " upper" : " lower");
    }
  }
}

}  // namespace
}  // namespace quillora
