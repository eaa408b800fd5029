// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/date_formatter.h"

#include <gtest/gtest.h>


#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

using S = DateFormatterStyle;

// 2024-03-05 14:07:09 UTC, a Tuesday.
const TimePoint kDate = std::chrono::system_clock::from_time_t(1709647629);

// ICU versions differ in the space before "PM" (U+0020 or U+202F), so the
// English times are compared with that space made plain.
std::string plainSpaces(std::u16string s) {
  // Works on its own copy of the text, as the parameter is taken by value. U+00A0 is replaced
  // along with the narrow space.
  for (char16_t& c : s)
    if (c == u'\u202F' || c == u'\u00A0') c = u' ';
  return utf8FromUtf16(s);
}

TEST(DateFormatter, StylesInFixedLocales) {
  struct Case {
    const char* locale;
    S date, time;
    const char* want;
  };
  const Case cases[] = {
      {"en_US", S::None, S::Medium, "2:07:09 PM"},
      {"en_US", S::Short, S::None, "3/5/24"},
      {"en_US", S::Medium, S::None, "Mar 5, 2024"},
      {"en_US", S::Long, S::None, "March 5, 2024"},
      {"en_US", S::Full, S::None, "Tuesday, March 5, 2024"},
      {"en_US", S::Short, S::Medium, "3/5/24, 2:07:09 PM"},
      {"de_DE", S::None, S::Medium, "14:07:09"},
      {"de_DE", S::Short, S::None, "05.03.24"},
      {"de_DE", S::Medium, S::None, "05.03.2024"},
      {"de_DE", S::Full, S::None, "Dienstag, 5. M\xC3\xA4rz 2024"},
      {"de_DE", S::Short, S::Medium, "05.03.24, 14:07:09"},
      {"de_DE", S::None, S::None, ""},
  };
  // The locale and the zone are both given outright, so the results do not depend on the machine.
  // With both styles None the formatter still has to count as usable and returns an empty string.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(static_cast<int>(c.date)) + "/" +
                 std::to_string(static_cast<int>(c.time)));
    DateFormatter f(c.locale, u"UTC");
    f.setDateStyle(c.date);
    f.setTimeStyle(c.time);
    EXPECT_TRUE(f.isUsable());
    EXPECT_EQ(plainSpaces(f.stringFromDate(kDate)), c.want);
  }
}

TEST(DateFormatter, FullDateAndTimeHoldsBoth) {
  // Unlike the table above, this uses a zone away from UTC, which shows that the formatter applies
  // it: 14:07:09 becomes 15:07:09.
  DateFormatter f("de_DE", u"Europe/Berlin");
  f.setDateStyle(S::Full);
  f.setTimeStyle(S::Medium);
  const std::string s = utf8FromUtf16(f.stringFromDate(kDate));
  // The two parts are searched for separately, which leaves open the words or punctuation that
  // join a full date and a time.
  EXPECT_NE(s.find("Dienstag, 5. M\xC3\xA4rz 2024"), std::string::npos) << s;
  EXPECT_NE(s.find("15:07:09"), std::string::npos) << s;  // the zone applies: CET is UTC+1
}

TEST(DateFormatter, Symbols) {
  DateFormatter en("en_US", u"UTC"), de("de_DE", u"UTC");
  // The sizes are asserted before the lists are indexed. Months count from zero, so index 2 is
  // March.
  ASSERT_EQ(en.monthSymbols().size(), 12u);
  EXPECT_EQ(en.monthSymbols()[0], u"January");
  EXPECT_EQ(en.shortMonthSymbols()[2], u"Mar");
  ASSERT_EQ(en.weekdaySymbols().size(), 7u);
  // Index 0 is Sunday in every locale tested, also in German, where the calendar week begins on
  // Monday.
  EXPECT_EQ(en.weekdaySymbols()[0], u"Sunday");
  EXPECT_EQ(en.weekdaySymbols()[6], u"Saturday");
  EXPECT_EQ(en.shortWeekdaySymbols()[1], u"Mon");
  EXPECT_EQ(de.monthSymbols()[2], u"M\u00E4rz");
  EXPECT_EQ(de.weekdaySymbols()[0], u"Sonntag");
}

TEST(DateFormatter, LocaleFromTheEnvironment) {
  struct Case {
    const char* variable;
    const char* value;
    const char* locale;
  };
  const Case cases[] = {
      {"LC_ALL", "de_DE.UTF-8", "de_DE"},
      {"LC_TIME", "fr_CA.UTF-8", "fr_CA"},
      {"LANG", "C", "en_US_POSIX"},
      {"LANG", "", "en_US_POSIX"},
  };
  testing::ScopedEnvironment env;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    // One object serves all rounds, so what the last round set has to go first. Otherwise
    // LC_ALL=de_DE.UTF-8 from the first case would still outrank LC_TIME in the second.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) env.unset(name);
    env.set(c.variable, c.value);
    // The formatter is created after the variables are set and takes its locale from them. The
    // codeset is cut off, and both "C" and an empty value become en_US_POSIX, ICU's name for the C
    // locale.
    EXPECT_EQ(DateFormatter().localeId(), c.locale);
  }
}

TEST(SharedFormatters, MadeOnceWithTheirStyles) {
  struct Case {
    const char* name;
    const DateFormatter* (*factory)();
    // Note that the long date formatters are expected to use Full, not Long.
    S date, time;
  };
  const Case cases[] = {
      {"time", timeFormatter, S::None, S::Medium},
      {"short date", shortDateFormatter, S::Short, S::None},
      {"date", dateFormatter, S::Medium, S::None},
      {"long date", longDateFormatter, S::Full, S::None},
      {"short date and time", shortDateTimeFormatter, S::Short, S::Medium},
      {"date and time", dateTimeFormatter, S::Medium, S::Medium},
      {"long date and time", longDateTimeFormatter, S::Full, S::Medium},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DateFormatter* f = c.factory();
    ASSERT_NE(f, nullptr);
    // The second call must give the same pointer: the object is shared, and callers neither own
    // nor delete it.
    EXPECT_EQ(f, c.factory());
    EXPECT_EQ(f->dateStyle(), c.date);
    EXPECT_EQ(f->timeStyle(), c.time);
    // These formatters follow the locale and zone of the machine, so the exact text is unknown
    // here and only an empty one is an error. The same goes for the symbol lists below, of which
    // only the length is checked.
    EXPECT_FALSE(f->stringFromDate(kDate).empty());
  }
  EXPECT_EQ(monthSymbols().size(), 12u);
  EXPECT_EQ(shortMonthSymbols().size(), 12u);
  EXPECT_EQ(weekdaySymbols().size(), 7u);
  EXPECT_EQ(shortWeekdaySymbols().size(), 7u);
}

}  // namespace
}  // namespace quillora
