// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/number_formatting.h"

#include <gtest/gtest.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

// The shared formatters take the user's locale on first use: the C locale
// here (root data: "," groups, "." separates), set before any test runs.
const bool kCLocale = [] {
  ::setenv("LC_ALL", "C", 1);
  // The value carries nothing; the lambda runs for its setenv call.
  return true;
}();

std::string narrow(std::u16string_view s) { return utf8FromUtf16(s); }

// A size of 2^20 - 1 bytes is still counted in KB, although 1023.999 rounds to 1,024. TB is the
// largest unit, so beyond it the number grows instead: 2^64 / 2^40 = 2^24 = 16,777,216.
TEST(StringForSize, UnitsAndOneDecimalRoundedHalfEven) {
  struct Case {
    std::uint64_t bytes;
    std::u16string_view want;
  } cases[] = {
      {0, u"0 bytes"},
      {1023, u"1023 bytes"},
      {1024, u"1 KB"},
      {1280, u"1.2 KB"},  // 1.25: half-even, where ls -h says 1.3K
      {1536, u"1.5 KB"},
      {1792, u"1.8 KB"},  // 1.75
      {(1u << 20) - 1, u"1,024 KB"},
      {1u << 20, u"1 MB"},
      {3ull << 30, u"3 GB"},
      {1ull << 40, u"1 TB"},
      {1500ull << 40, u"1,500 TB"},
      {~0ull, u"16,777,216 TB"},  // 2^64 after the conversion to 32-bit floating point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(narrow(stringForSize(c.bytes)), narrow(c.want));
  }
}

TEST(StringForSize, RoundsAsTheFormatterRoundsTheFloat) {
  // The fast path computes the tenths in integers; ICU rounding the same
  // float value is the reference.
  const NumberFormatter reference(u"#,###.#;0;-#,###.#", "", true);
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const int shift = 10 * (1 + i % 4);
    // The random part stays below 1023 << shift, so the size lies between 1 and just under 1024 of
    // the unit, and the unit chosen from shift is the right one.
    const std::uint64_t bytes = (std::uint64_t{1} << shift) + random() % (std::uint64_t{1023} << shift);
    // The cast to float comes first because its rounding to 24 significant bits is part of the
    // expected result; ldexp then divides by a power of two without further loss.
    const double value = std::ldexp(static_cast<double>(static_cast<float>(bytes)), -shift);
    const std::u16string unit = shift == 10 ? u" KB" : shift == 20 ? u" MB" : shift == 30 ? u" GB" : u" TB";
    ASSERT_EQ(narrow(stringForSize(bytes)), narrow(reference.stringForDouble(value) + unit)) << bytes;
  }
}

TEST(NumberFormatter, FixedPointMatchesTheDoublePathInEveryLocale) {
  for (const char* locale : {"en_US", "de_DE", "fr_FR", "de_CH", "ar_EG", "hi_IN"}) {
    SCOPED_TRACE(locale);
    const NumberFormatter f(u"#,###.#;0;-#,###.#", locale, true);
    for (std::uint64_t tenths : {0ull, 1ull, 10ull, 12ull, 9999ull, 12345678ull, 167772160ull}) {
      // The second argument is the number of decimal digits held in the integer: 12 means 1.2, and
      // 10 means 1. The largest value, 167772160, is the 16,777,216 that the greatest size in TB
      // reaches.
      EXPECT_EQ(narrow(f.stringForFixedPoint(tenths, 1)), narrow(f.stringForDouble(static_cast<double>(tenths) / 10)))
          << tenths;
    }
  }
}

// Integers beyond 32 bits take a shortcut for the formats it knows (groups
// of three, nothing after the digits); every other format must go to ICU.
// Each format here defeats one condition of that guard.
TEST(NumberFormatter, WideIntegersMatchIcusGeneralPath) {
  struct Format {
    std::u16string_view ours, icu;  // ICU's pattern: the zero section left out
  } formats[] = {
      {u"#,###;0;-#,###", u"#,###;-#,###"},   // the shortcut's own
      {u"#,###", u"#,###"},
      {u"+#,###;-#,###", u"+#,###;-#,###"},   // prefixes are ICU's part
      {u"#,####", u"#,####"},                 // groups of four
      {u"#,##", u"#,##"},
      {u"#,##,###", u"#,##,###"},             // a second grouping size
      {u"####", u"####"},                     // no grouping
      {u"0000", u"0000"},
      {u"#,#00,000", u"#,#00,000"},           // more integer digits than the leading ones
      {u"#,###;(#,###)", u"#,###;(#,###)"},   // a negative suffix
      {u"#,###;#,###-", u"#,###;#,###-"},
      {u"#,### 'pcs'", u"#,### 'pcs'"},       // a positive suffix
      {u"#,###.00", u"#,###.00"},             // fraction digits shown
      {u"#,###%", u"#,###%"},                 // a multiplier
      {u"\u2030#,###", u"\u2030#,###"},
      {u"#,##5", u"#,##5"},                   // a rounding increment
      {u"#,##0,000,000,001", u"#,##0,000,000,001"},
      {u"@@@", u"@@@"},                       // significant digits
      {u"#,##@@@", u"#,##@@@"},
      {u"*x#,###,###,###,###,###,##0", u"*x#,###,###,###,###,###,##0"},  // padding
  };
  std::mt19937_64 random(3);
  for (const char* locale : {"en_US", "de_DE", "fr_FR", "de_CH", "ar_EG", "hi_IN"}) {
    for (const Format& format : formats) {
      SCOPED_TRACE(::testing::Message() << locale << " " << narrow(format.ours));
      const NumberFormatter f(format.ours, locale, false);
      UErrorCode err = U_ZERO_ERROR;
      const icu::DecimalFormat icu(icu::UnicodeString(format.icu.data(), static_cast<int32_t>(format.icu.size())),
                                   new icu::DecimalFormatSymbols(icu::Locale(locale), err), err);
      ASSERT_TRUE(U_SUCCESS(err));
      ASSERT_TRUE(f.isUsable());
      auto reference = [&](std::int64_t v) {
        icu::UnicodeString s;
        icu.format(static_cast<int64_t>(v), s);
        std::string out;
        return s.toUTF8String(out);
      };
      for (int i = 0; i < 400; ++i) {
        const auto v = static_cast<std::int64_t>(random() >> (random() % 30));
        const std::int64_t value = i % 2 ? v : -v;
        ASSERT_EQ(narrow(f.stringForInteger(value)), reference(value)) << value;
      }
      for (const std::int64_t edge : {INT64_MIN, INT64_MAX, std::int64_t{INT32_MAX} + 1, std::int64_t{INT32_MIN} - 1,
                                      std::int64_t{1000000000000}, std::int64_t{-1000000000001}})
        EXPECT_EQ(narrow(f.stringForInteger(edge)), reference(edge)) << edge;
    }
  }
}

TEST(NumberFormatter, SeparatorsFollowTheLocale) {
  struct Case {
    const char* locale;
    std::int64_t value;
    std::u16string_view want;
  } cases[] = {
      {"en_US", 1234567, u"1,234,567"},
      {"de_DE", 1234567, u"1.234.567"},
      {"fr_FR", 1234567, u"1\u202F234\u202F567"},
      {"de_DE", -1234, u"-1.234"},
      {"en_US", 999, u"999"},
      {"en_US", 5000000000, u"5,000,000,000"},  // beyond 32 bits, exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const NumberFormatter f(u"#,###;0;-#,###", c.locale, false);
    ASSERT_TRUE(f.isUsable());
    EXPECT_EQ(narrow(f.stringForInteger(c.value)), narrow(c.want));
  }
  // The comma and point in the pattern only mark places; the locale supplies the characters, so
  // 1234.5 comes out as 1.234,5.
  const NumberFormatter de(u"#,###.##;0;-#,###.##", "de_DE", true);
  EXPECT_EQ(narrow(de.stringForFloat(1234.5f)), "1.234,5");
}

TEST(NumberFormatter, ThreeSectionsPositiveZeroNegative) {
  // ICU alone refuses three sections; the zero one is answered for 0 only.
  const NumberFormatter f(u"#,###;0.0;(#,###)", "en_US", false);
  ASSERT_TRUE(f.isUsable());
  EXPECT_EQ(narrow(f.stringForInteger(0)), "0.0");
  // -0.0 compares equal to 0, so it takes the zero section and shows no sign.
  EXPECT_EQ(narrow(f.stringForDouble(-0.0)), "0.0");
  EXPECT_EQ(narrow(f.stringForInteger(1234)), "1,234");
  EXPECT_EQ(narrow(f.stringForInteger(-1234)), "(1,234)");
  EXPECT_EQ(narrow(f.stringForDouble(0.4)), "0");  // rounds to zero, but is not zero

  // Four sections are refused without an exception: the object exists, reports itself unusable and
  // answers empty text.
  EXPECT_FALSE(NumberFormatter(u"#;0;-#;x", "en_US", false).isUsable());
  EXPECT_EQ(NumberFormatter(u"#;0;-#;x", "en_US", false).stringForInteger(5), u"");
}

TEST(NumberFormatter, RoundsHalfEven) {
  const NumberFormatter& f = floatFormatter();
  struct Case {
    // 0.125 and 0.375 are exact in binary and thus true ties; each goes to the even digit, 0.12
    // and 0.38. Decimals that end up zero are not shown, so 1234.005 gives 1,234.
    double value;
    std::u16string_view want;
  } cases[] = {{0.125, u"0.12"}, {0.375, u"0.38"}, {2.5, u"2.5"}, {1234.005, u"1,234"}, {-0.625, u"-0.62"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(narrow(f.stringForDouble(c.value)), narrow(c.want));
  }
  const NumberFormatter whole(u"#,###;0;-#,###", "", false);
  EXPECT_EQ(narrow(whole.stringForDouble(2.5)), "2");
  EXPECT_EQ(narrow(whole.stringForDouble(3.5)), "4");
}

TEST(SharedFormatters, IntegersFloatsAndTheirIdentity) {
  EXPECT_EQ(&intFormatter(), &integerFormatter());
  EXPECT_FALSE(intFormatter().allowsFloats());
  EXPECT_TRUE(floatFormatter().allowsFloats());
  EXPECT_EQ(narrow(stringForInt(1234567)), "1,234,567");
  // 16777217 is 2^24 + 1, one more than a float can hold exactly, so the last digit changes;
  // stringForInteger below keeps it.
  EXPECT_EQ(narrow(stringForInt(16777217)), "16,777,216");  // through 32-bit floating point
  EXPECT_EQ(narrow(stringForInt(0)), "0");
  EXPECT_EQ(narrow(stringForInt(-2147483647 - 1)), "-2,147,483,648");
  EXPECT_EQ(narrow(stringForInteger(16777217)), "16,777,217");
  EXPECT_EQ(narrow(stringForInteger(INT64_MIN)), "-9,223,372,036,854,775,808");
  EXPECT_EQ(narrow(stringForFloat(1234.5f)), "1,234.5");
  EXPECT_EQ(narrow(stringForFloat(0.0f)), "0");
}

TEST(SizeUnits, TheCataloguesTranslateThem) {
  const Bundle bundle(Bundle::defaultRoot());
  testing::ScopedEnvironment german({{"LANGUAGE", "de"}, {"LC_ALL", "de_DE.UTF-8"}});
  EXPECT_EQ(narrow(bundle.localizedStringForKey(u"%d bytes")), "%d Bytes");
  EXPECT_EQ(narrow(bundle.localizedStringForKey(u"%@ KB")), "%@ KB");
}

}  // namespace
}  // namespace quillora
