// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/date_descriptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Checks date texts against one fixed instant, so expected strings can be literal wherever locale
// and zone are given. Where a description takes only the instant, the test instead matches a shape
// or compares with the shared formatter that should have produced it. Formats go in as UTF-16 and
// results come back through this helper as UTF-8, which keeps the tables in plain string literals
// and failures readable.
std::string narrow(std::u16string_view s) { return utf8FromUtf16(s); }

// Tuesday, 5 March 2024, 14:07:09.042 UTC.
const TimePoint kInstant = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours(14) +
                           std::chrono::minutes(7) + std::chrono::seconds(9) + std::chrono::milliseconds(42);

TEST(DescriptionWithCalendarFormat, TheCodes) {
  struct Case {
    const char* format;
    const char* locale;
    const char16_t* zone;
    const char* want;
  } cases[] = {
      {"%Y-%m-%d %H:%M:%S %z", "en_US", u"UTC", "2024-03-05 14:07:09 +0000"},
      {"%Y-%m-%d %H:%M:%S %z", "en_US", u"Europe/Berlin", "2024-03-05 15:07:09 +0100"},
      {"%A, %e. %B %Y", "de_DE", u"Europe/Berlin", "Dienstag, 5. März 2024"},
      {"%a %b %d '%y", "en_US", u"UTC", "Tue Mar 05 '24"},
      {"day %j, %I %p, %F ms", "en_US", u"UTC", "day 065, 02 PM, 042 ms"},
      {"%Z", "en_US", u"UTC", "UTC"},
      {"%x %X", "de_DE", u"Europe/Berlin", "05.03.24 15:07:09"},
      {"%c", "de_DE", u"Europe/Berlin", "05.03.2024, 15:07:09"},
      // Fields of one letter side by side stay apart ("dd" "d" is no "ddd").
      {"%d%e %Y%y %m%b", "en_US", u"UTC", "055 202424 03Mar"},
      // Letters and quotes outside the codes are text, not pattern.
      {"at %H o'clock, year %Y", "en_US", u"UTC", "at 14 o'clock, year 2024"},
      {"100%% %q %", "en_US", u"UTC", "100% %q %"},
      {"", "en_US", u"UTC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Zone and locale act separately: 14:07 UTC reads 15:07 +0100 in Berlin because early March is
    // still winter time, while the locale supplies "Dienstag" and "März". Day 065 is 31 + 29 + 5,
    // counting the leap day.
    EXPECT_EQ(narrow(descriptionWithCalendarFormat(kInstant, utf16FromUtf8(c.format), c.locale, c.zone)), c.want);
  }
}

TEST(DescriptionWithLocale, IsThePlainCalendarDateDescription) {
  // In the process's time zone: the shape is fixed, the hour is not.
  const std::string s = narrow(descriptionWithLocale(kInstant, "en_US"));
  // An offset of +10 hours or more carries 14:07 UTC into 6 March, so the day may vary. Minutes
  // may too, since some zones are off by half an hour, but seconds stay 09.
  EXPECT_TRUE(std::regex_match(s, std::regex(R"(2024-03-0[456] \d\d:\d\d:09 [+-]\d{4})"))) << s;
  EXPECT_EQ(narrow(descriptionWithCalendarFormat(kInstant, u"%S.%F")), "09.042");
  EXPECT_EQ(localizedDescriptionWithCalendarFormat(kInstant, u"%Y %%", true), u"2024 %");
}

TEST(LocalizedDescriptions, UseTheFormattersOfTheDateServices) {
  struct Case {
    const char* what;
    std::optional<std::u16string> (*describe)(TimePoint);
    const DateFormatter* (*formatter)();
  } cases[] = {
      {"time", localizedTimeDescription, timeFormatter},
      {"short date", localizedShortDateDescription, shortDateFormatter},
      {"date", localizedDateDescription, dateFormatter},
      {"long date", localizedLongDateDescription, longDateFormatter},
      {"short date and time", localizedShortDateTimeDescription, shortDateTimeFormatter},
      {"date and time", localizedDateTimeDescription, dateTimeFormatter},
      {"long date and time", localizedLongDateTimeDescription, longDateTimeFormatter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stops the test here, since the last check dereferences the formatter.
    ASSERT_NE(c.formatter(), nullptr);
    const std::optional<std::u16string> text = c.describe(kInstant);
    ASSERT_TRUE(text);
    // Without this, two empty strings would pass the comparison below.
    EXPECT_FALSE(text->empty());
    // Comparing with the formatter's own output, not a literal, keeps the test valid in any user
    // locale and time zone.
    EXPECT_EQ(*text, c.formatter()->stringFromDate(kInstant));
  }
}

}  // namespace
}  // namespace quillora
