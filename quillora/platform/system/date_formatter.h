// SPDX-License-Identifier: Apache-2.0
// Date formatters of the text system, on ICU, and the process's shared ones.
//
//   const DateFormatter* f = shortDateTimeFormatter();    // made once, kept
//   std::u16string s = f->stringFromDate(std::chrono::system_clock::now());
//                                                         // "05.03.24, 14:07:09" under de_DE
//   monthSymbols();                                       // u"January", ... in the user's locale
//
// A formatter turns a point in time into text by a date style and a time
// style, in its locale and time zone. The default construction takes the
// user's locale for LC_TIME (userLocaleId, so LC_ALL, LC_TIME, LANG; C,
// POSIX or nothing set give en_US_POSIX, as in ICU's own default) and the process's
// time zone (TZ, else the system's), and both styles none. The exact text of
// each style in each locale is ICU's. There is only one formatter behaviour,
// ICU's pattern formatting.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <unicode/uversion.h>

#include "quillora/platform/base/export.h"

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace quillora {

using TimePoint = std::chrono::system_clock::time_point;

// The platform's style values.
enum class DateFormatterStyle : int { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

// Dates as text in a locale's date and time styles, through ICU.
class QUILLORA_API DateFormatter {
 public:
  DateFormatter();
  // A fixed ICU locale id ("de_DE", "" for root) and time-zone id ("UTC",
  // "Europe/Berlin"; empty for the process's zone).
  DateFormatter(std::string localeId, std::u16string timeZoneId);
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // A default-constructed formatter with the two styles; none when ICU can
  // make no format for them in the user's locale.
  [[nodiscard]] static std::unique_ptr<DateFormatter> initWithDateStyle(DateFormatterStyle dateStyle,
                                                                         DateFormatterStyle timeStyle);

  // The date style and the time style (None leaves that part out), set and read; and the ICU locale id formatted in.
  void setDateStyle(DateFormatterStyle style);
  void setTimeStyle(DateFormatterStyle style);
  [[nodiscard]] DateFormatterStyle dateStyle() const { return dateStyle_; }
  [[nodiscard]] DateFormatterStyle timeStyle() const { return timeStyle_; }
  [[nodiscard]] const std::string& localeId() const { return localeId_; }

  // Whether the styles have a format (ICU could build one); always true when
  // both styles are none.
  [[nodiscard]] bool isUsable() const;
  // The date in the two styles: the date part, then the time part, as the
  // locale joins them. Empty when both styles are none or there is no format.
  [[nodiscard]] std::u16string stringFromDate(TimePoint date) const;

  // Names in the formatter's locale: the months of the year from January, the
  // days of the week from Sunday; wide and abbreviated.
  [[nodiscard]] std::vector<std::u16string> monthSymbols() const;
  [[nodiscard]] std::vector<std::u16string> shortMonthSymbols() const;
  [[nodiscard]] std::vector<std::u16string> weekdaySymbols() const;
  [[nodiscard]] std::vector<std::u16string> shortWeekdaySymbols() const;

 private:
  void rebuild();

  std::string localeId_;
  std::u16string timeZoneId_;
  DateFormatterStyle dateStyle_ = DateFormatterStyle::None;
  DateFormatterStyle timeStyle_ = DateFormatterStyle::None;
  std::unique_ptr<icu::DateFormat> format_;  // none when both styles are none or ICU failed
};

// The shared formatters: each made on its first call with initWithDateStyle
// and kept, unchanged, for the life of the process (never freed). None when
// it could not be made. Single-threaded use only.
//
//   factory                  date style  time style
//   timeFormatter            none        medium
//   shortDateFormatter       short       none
//   dateFormatter            medium      none
//   longDateFormatter        full        none
//   shortDateTimeFormatter   short       medium
//   dateTimeFormatter        medium      medium
//   longDateTimeFormatter    full        medium
[[nodiscard]] QUILLORA_API const DateFormatter* timeFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* shortDateFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* dateFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* longDateFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* shortDateTimeFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* dateTimeFormatter();
[[nodiscard]] QUILLORA_API const DateFormatter* longDateTimeFormatter();

// Each from a fresh default-constructed formatter (the user's locale).
[[nodiscard]] QUILLORA_API std::vector<std::u16string> monthSymbols();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> shortMonthSymbols();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> weekdaySymbols();
[[nodiscard]] QUILLORA_API std::vector<std::u16string> shortWeekdaySymbols();

}  // namespace quillora
