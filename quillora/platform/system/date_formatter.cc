// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/date_formatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "quillora/platform/text/unicode.h"

namespace quillora {

namespace {

// None leaves the switch by break, so the return after it answers both for None and for a value
// outside the enumeration.
icu::DateFormat::EStyle icuStyle(DateFormatterStyle style) {
  switch (style) {
    case DateFormatterStyle::Short: return icu::DateFormat::kShort;
    case DateFormatterStyle::Medium: return icu::DateFormat::kMedium;
    case DateFormatterStyle::Long: return icu::DateFormat::kLong;
    case DateFormatterStyle::Full: return icu::DateFormat::kFull;
    case DateFormatterStyle::None: break;
  }
  return icu::DateFormat::kNone;
}

// Copies by explicit length, since the buffer of an ICU string need not end in a NUL. The result
// stays valid after `s` is gone.
std::u16string fromIcu(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

enum class Names { Months, Weekdays };

// Reads the names straight from ICU's symbol tables for the locale, without a formatter. An ICU
// failure gives an empty list, so callers must check the size before indexing by month or weekday.
std::vector<std::u16string> symbols(const std::string& localeId, Names names,
                                    icu::DateFormatSymbols::DtWidthType width) {
  UErrorCode err = U_ZERO_ERROR;
  icu::DateFormatSymbols dfs(icu::Locale(localeId.c_str()), err);
  if (U_FAILURE(err)) return {};
  int32_t count = 0;
  // `list` points into storage owned by `dfs`, and the getter fills `count`. The strings are
  // therefore copied out before `dfs` goes out of scope. Weekdays with a count of 8 yield entries
  // 1 to 7, so Sunday lands at index 0 of the result.
  const icu::UnicodeString* list = names == Names::Months
                                       ? dfs.getMonths(count, icu::DateFormatSymbols::FORMAT, width)
                                       : dfs.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
  std::vector<std::u16string> out;
  // ICU numbers the weekdays from 1 (Sunday); entry 0 is empty.
  for (int32_t i = names == Names::Weekdays ? 1 : 0; i < count; ++i) out.push_back(fromIcu(list[i]));
  return out;
}

// The C and POSIX locales (and no locale set) are ICU's en_US_POSIX, as ICU
// itself maps them: its root locale would write "2024 M03 5".
std::string timeLocaleId() {
  std::string id = userLocaleId("LC_TIME");
  return id.empty() ? std::string("en_US_POSIX") : id;
}

// release() hands the formatter to the static for the life of the process, so callers must not
// delete it. A null from a failed creation is kept too: later calls return it without trying
// again, and the locale chosen at the first call stays.
template <DateFormatterStyle Date, DateFormatterStyle Time>
const DateFormatter* sharedFormatter() {
  // One static per style pair, that is per factory; made on first use, kept.
  static const DateFormatter* formatter = DateFormatter::initWithDateStyle(Date, Time).release();
  return formatter;
}

}  // namespace

DateFormatter::DateFormatter() : DateFormatter(timeLocaleId(), {}) {}

// Only stores the ids; the ICU formatter is made by rebuild(), which the style setters call. An
// empty zone id means ICU's default time zone.
DateFormatter::DateFormatter(std::string localeId, std::u16string timeZoneId)
    : localeId_(std::move(localeId)), timeZoneId_(std::move(timeZoneId)) {}

DateFormatter::~DateFormatter() = default;

// Each setter rebuilds, so only the state after the second one counts and is checked.
std::unique_ptr<DateFormatter> DateFormatter::initWithDateStyle(DateFormatterStyle dateStyle,
                                                                DateFormatterStyle timeStyle) {
  auto f = std::make_unique<DateFormatter>();
  f->setDateStyle(dateStyle);
  f->setTimeStyle(timeStyle);
  if (!f->isUsable()) return nullptr;
  return f;
}

void DateFormatter::setDateStyle(DateFormatterStyle style) {
  dateStyle_ = style;
  rebuild();
}

void DateFormatter::setTimeStyle(DateFormatterStyle style) {
  timeStyle_ = style;
  rebuild();
}

// An ICU formatter gets its styles when created, so a style change needs a new one. Dropping the
// old one first means that a failed creation leaves null, not a formatter with outdated styles.
void DateFormatter::rebuild() {
  format_.reset();
  if (dateStyle_ == DateFormatterStyle::None && timeStyle_ == DateFormatterStyle::None) return;
  format_.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_),
                                                        icu::Locale(localeId_.c_str())));
  if (format_ && !timeZoneId_.empty()) {
    // The formatter takes ownership of the zone. For an id it does not know, ICU returns a zone
    // that behaves as GMT, not null.
    format_->adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString(timeZoneId_.data(), static_cast<int32_t>(timeZoneId_.size()))));
  }
}

// A null `format_` counts as failure only if some style was asked for; with both None it is the
// expected state.
bool DateFormatter::isUsable() const {
  return format_ || (dateStyle_ == DateFormatterStyle::None && timeStyle_ == DateFormatterStyle::None);
}

std::u16string DateFormatter::stringFromDate(TimePoint date) const {
  if (!format_) return {};
  // UDate is a double counting milliseconds from the epoch: 1.5 seconds becomes 1500.0.
  const auto ms = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(date.time_since_epoch());
  icu::UnicodeString out;
  format_->format(static_cast<UDate>(ms.count()), out);
  return fromIcu(out);
}

// The symbol lists depend on the locale alone, so they work with no style set and when isUsable()
// is false.
std::vector<std::u16string> DateFormatter::monthSymbols() const {
  return symbols(localeId_, Names::Months, icu::DateFormatSymbols::WIDE);
}
std::vector<std::u16string> DateFormatter::shortMonthSymbols() const {
  return symbols(localeId_, Names::Months, icu::DateFormatSymbols::ABBREVIATED);
}
std::vector<std::u16string> DateFormatter::weekdaySymbols() const {
  return symbols(localeId_, Names::Weekdays, icu::DateFormatSymbols::WIDE);
}
std::vector<std::u16string> DateFormatter::shortWeekdaySymbols() const {
  return symbols(localeId_, Names::Weekdays, icu::DateFormatSymbols::ABBREVIATED);
}

using S = DateFormatterStyle;
// The template arguments are the date style, then the time style. The two long variants use Full,
// not Long. Any of these may return null.
const DateFormatter* timeFormatter() { return sharedFormatter<S::None, S::Medium>(); }
const DateFormatter* shortDateFormatter() { return sharedFormatter<S::Short, S::None>(); }
const DateFormatter* dateFormatter() { return sharedFormatter<S::Medium, S::None>(); }
const DateFormatter* longDateFormatter() { return sharedFormatter<S::Full, S::None>(); }
const DateFormatter* shortDateTimeFormatter() { return sharedFormatter<S::Short, S::Medium>(); }
const DateFormatter* dateTimeFormatter() { return sharedFormatter<S::Medium, S::Medium>(); }
const DateFormatter* longDateTimeFormatter() { return sharedFormatter<S::Full, S::Medium>(); }

// Each call makes a temporary formatter and so asks for the locale again, unlike the shared ones
// above.
std::vector<std::u16string> monthSymbols() { return DateFormatter().monthSymbols(); }
std::vector<std::u16string> shortMonthSymbols() { return DateFormatter().shortMonthSymbols(); }
std::vector<std::u16string> weekdaySymbols() { return DateFormatter().weekdaySymbols(); }
std::vector<std::u16string> shortWeekdaySymbols() { return DateFormatter().shortWeekdaySymbols(); }

}  // namespace quillora
