// SPDX-License-Identifier: Apache-2.0
// Descriptions of a point in time: in the old calendar formats, and in the
// user's formats of the date services.
//
//   TimePoint t = std::chrono::system_clock::now();
//   descriptionWithCalendarFormat(t, u"%A, %e. %B %Y", "de_DE");   // u"Dienstag, 5. März 2024"
//   descriptionWithLocale(t, "en_US");                             // u"2024-03-05 14:07:09 +0100"
//   localizedShortDateDescription(t);                              // shortDateFormatter()'s text
//
// Calendar format codes (everything else is copied as it stands, an unknown
// code such as %q too, and a lone % at the end):
//
//   %Y year with century     %y year without century, 00-99
//   %m month, 01-12          %b %B abbreviated and full month name
//   %d day of month, 01-31   %e day of month without leading zero
//   %j day of year, 001-366  %a %A abbreviated and full weekday name
//   %H hour, 00-23           %I hour, 01-12        %p AM or PM
//   %M minute, 00-59         %S second, 00-59      %F milliseconds, 000-999
//   %Z time-zone name        %z offset from GMT as +hhmm
//   %c %x %X the locale's date and time, date, time (medium, short, medium)
//   %% a percent sign
//
// Names, AM/PM, digits and the %c %x %X forms are the locale's. Without a
// locale the user's locale for dates is used (LC_ALL, LC_TIME, LANG; C and
// POSIX give en_US_POSIX), as by the date formatters; without a time zone the
// process's (TZ, else the system's). The codes are turned into ICU date
// patterns through one table; fields that would run together in a pattern
// (%d%e, %Y%y) are formatted apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/date_formatter.h"

namespace quillora {

// The format of a calendar date's plain description.
inline constexpr std::u16string_view kCalendarDateDescriptionFormat = u"%Y-%m-%d %H:%M:%S %z";

// The date in `format` (the codes above) in the given locale (an ICU id,
// "de_DE") or the user's, and the given time-zone id ("Europe/Berlin", "UTC")
// or the process's. An empty format gives the empty text. An unknown locale id
// gets ICU's root data and an unknown zone GMT, as everywhere in ICU.
[[nodiscard]] QUILLORA_API std::u16string descriptionWithCalendarFormat(TimePoint date, std::u16string_view format,
                                                           std::optional<std::string_view> localeId,
                                                           std::optional<std::u16string_view> timeZoneId = {});
// The same in the user's locale.
[[nodiscard]] QUILLORA_API std::u16string descriptionWithCalendarFormat(TimePoint date, std::u16string_view format);
// The plain description (kCalendarDateDescriptionFormat) in a locale.
[[nodiscard]] QUILLORA_API std::u16string descriptionWithLocale(TimePoint date, std::string_view localeId);

// The text of a formatter made with the format, in the user's locale: the
// description above. `allowNaturalLanguage` matters only to parsing and has no
// effect here. None when ICU can make no formatter.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedDescriptionWithCalendarFormat(TimePoint date,
                                                                                   std::u16string_view format,
                                                                                   bool allowNaturalLanguage = false);

// The date as the shared formatters of the date services give it
// (date_formatter.h): timeFormatter, shortDateFormatter, dateFormatter,
// longDateFormatter, shortDateTimeFormatter, dateTimeFormatter and
// longDateTimeFormatter in turn. None when that formatter could not be made.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedTimeDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedShortDateDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedDateDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedLongDateDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedShortDateTimeDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedDateTimeDescription(TimePoint date);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedLongDateTimeDescription(TimePoint date);

}  // namespace quillora
