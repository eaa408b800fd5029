// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/date_descriptions.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <vector>

namespace quillora {

namespace {

// Copies by length, so a NUL inside the text does not cut it short.
std::u16string fromIcu(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

icu::UnicodeString toIcu(std::u16string_view s) { return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())); }

// What a code stands for: a fixed ICU pattern, or one of the locale's.
enum class LocalePattern { None, DateTime, Date, Time };
// Either `pattern` is filled and `fromLocale` is None, or `pattern` is empty and the text comes
// from localePattern().
struct Code {
  char16_t code;
  std::u16string_view pattern;
  LocalePattern fromLocale = LocalePattern::None;
};

// The one table from calendar format codes to ICU date patterns.
constexpr Code kCodes[] = {
    {u'Y', u"y"},    {u'y', u"yy"},   {u'm', u"MM"},  {u'b', u"MMM"}, {u'B', u"MMMM"},
    {u'd', u"dd"},   {u'e', u"d"},    {u'j', u"DDD"}, {u'a', u"EEE"}, {u'A', u"EEEE"},
    {u'H', u"HH"},   {u'I', u"hh"},   {u'p', u"a"},   {u'M', u"mm"},  {u'S', u"ss"},
    {u'F', u"SSS"},  {u'Z', u"zzz"},  {u'z', u"ZZZ"},
    {u'c', {}, LocalePattern::DateTime}, {u'x', {}, LocalePattern::Date}, {u'X', {}, LocalePattern::Time},
};

// Case matters: m is the month and M the minutes. The pointer leads into the constant table and
// stays valid; null means an unknown code.
const Code* findCode(char16_t c) {
  for (const Code& code : kCodes)
    if (code.code == c) return &code;
  return nullptr;
}

// ASCII letters only, the ones ICU reads as fields when they stand outside quotes.
bool isPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Answers an empty string when ICU gives no formatter or one that is not a SimpleDateFormat, the
// class that can tell its pattern. addField() then skips the code, so it prints nothing.
std::u16string localePattern(LocalePattern which, const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> f;
  switch (which) {
    case LocalePattern::DateTime:
      f.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, locale));
      break;
    case LocalePattern::Date: f.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)); break;
    case LocalePattern::Time: f.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)); break;
    case LocalePattern::None: break;
  }
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
  if (!simple) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return fromIcu(pattern);
}

// The format as ICU patterns, in order. A new pattern starts where a field
// would follow a field of the same letter directly: ICU would read "dd" "d" as
// one field "ddd".
std::vector<std::u16string> icuPatterns(std::u16string_view format, const icu::Locale& locale) {
  // Starts with one empty pattern, so back() is always valid. "%d/%m" stays one pattern, dd'/'MM,
  // while "%d%e" becomes two, dd and d.
  std::vector<std::u16string> patterns(1);
  std::u16string literal;
  char16_t lastLetter = 0;  // the field letter the current pattern ends with, 0 after a literal
  // Writes the gathered literal as one quoted run, with apostrophes doubled: o'clock becomes
  // 'o''clock'. Literal text is gathered first because two quoted runs side by side, 'a''b', would
  // be read as a, an apostrophe and b.
  auto flushLiteral = [&] {
    if (literal.empty()) return;
    std::u16string& p = patterns.back();
    p += u'\'';
    for (char16_t c : literal) {
      p += c;
      if (c == u'\'') p += u'\'';
    }
    p += u'\'';
    literal.clear();
    lastLetter = 0;
  };
  auto addField = [&](std::u16string_view field) {
    if (field.empty()) return;
    // Comes before the letter test: it keeps the text in order and clears lastLetter, as a literal
    // between two fields already separates them.
    flushLiteral();
    if (lastLetter != 0 && field.front() == lastLetter) patterns.emplace_back();
    patterns.back() += field;
    // A locale's pattern may end in something other than a letter, and then no following field can
    // merge with it.
    lastLetter = isPatternLetter(field.back()) ? field.back() : 0;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A % at the very end has no code after it and is kept as text.
    if (c != u'%' || i + 1 == format.size()) {
      literal += c;
      continue;
    }
    const char16_t next = format[i + 1];
    if (next == u'%') {
      literal += u'%';
      ++i;
      continue;
    }
    const Code* code = findCode(next);
    if (!code) {
      literal += c;  // kept as it stands; the letter follows as a literal
      continue;
    }
    ++i;
    if (code->fromLocale == LocalePattern::None) {
      addField(code->pattern);
    } else {
      addField(localePattern(code->fromLocale, locale));
    }
  }
  // Text after the last field is still waiting in `literal`.
  flushLiteral();
  return patterns;
}

std::string timeLocaleId() { return DateFormatter().localeId(); }

// An empty format gives an empty string; none means that ICU refused a pattern.
std::optional<std::u16string> describe(TimePoint date, std::u16string_view format, const std::string& localeId,
                                       std::optional<std::u16string_view> timeZoneId) {
  if (format.empty()) return std::u16string();
  const icu::Locale locale(localeId.c_str());
  // Whole milliseconds, exactly: a double count of them would show 041 for 042.
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
  // ICU answers an unknown zone id with a zone that behaves as GMT, not with null, so a misspelt
  // id gives GMT times and no failure.
  std::unique_ptr<icu::TimeZone> zone(timeZoneId ? icu::TimeZone::createTimeZone(toIcu(*timeZoneId))
                                                 : icu::TimeZone::createDefault());
  icu::UnicodeString out;
  for (const std::u16string& pattern : icuPatterns(format, locale)) {
    // Happens only when nothing was added at all, as for "%c" alone in a locale without a usable
    // pattern.
    if (pattern.empty()) continue;
    UErrorCode err = U_ZERO_ERROR;
    icu::SimpleDateFormat f(toIcu(pattern), locale, err);
    if (U_FAILURE(err)) return std::nullopt;
    if (zone) f.setTimeZone(*zone);
    // format() appends to `out`, which joins the pieces in order. As `ms` is rounded down, half a
    // millisecond before the epoch counts as -1 and %F shows 999.
    f.format(static_cast<UDate>(ms.count()), out);
  }
  return fromIcu(out);
}

// A missing formatter gives none, so the callers below need no check of their own.
std::optional<std::u16string> formatted(const DateFormatter* formatter, TimePoint date) {
  if (!formatter) return std::nullopt;
  return formatter->stringFromDate(date);
}

}  // namespace

// A failure comes out as an empty string, just as an empty format does;
// localizedDescriptionWithCalendarFormat() keeps the two apart.
std::u16string descriptionWithCalendarFormat(TimePoint date, std::u16string_view format,
                                             std::optional<std::string_view> localeId,
                                             std::optional<std::u16string_view> timeZoneId) {
  const std::string id = localeId ? std::string(*localeId) : timeLocaleId();
  return describe(date, format, id, timeZoneId).value_or(std::u16string());
}

std::u16string descriptionWithCalendarFormat(TimePoint date, std::u16string_view format) {
  // The explicit nullopt selects the longer overload, which then takes the locale from
  // timeLocaleId().
  return descriptionWithCalendarFormat(date, format, std::nullopt);
}

std::u16string descriptionWithLocale(TimePoint date, std::string_view localeId) {
  return descriptionWithCalendarFormat(date, kCalendarDateDescriptionFormat, localeId);
}

// The flag is accepted and has no effect. The locale is timeLocaleId()'s and the zone ICU's
// default.
std::optional<std::u16string> localizedDescriptionWithCalendarFormat(TimePoint date, std::u16string_view format,
                                                                     bool /*allowNaturalLanguage*/) {
  return describe(date, format, timeLocaleId(), std::nullopt);
}

// This and the functions below take their layout from a formatter, not from the code table, and
// fetch it anew on each call.
std::optional<std::u16string> localizedTimeDescription(TimePoint d) { return formatted(timeFormatter(), d); }
std::optional<std::u16string> localizedShortDateDescription(TimePoint d) { return formatted(shortDateFormatter(), d); }
std::optional<std::u16string> localizedDateDescription(TimePoint d) { return formatted(dateFormatter(), d); }
std::optional<std::u16string> localizedLongDateDescription(TimePoint d) { return formatted(longDateFormatter(), d); }
std::optional<std::u16string> localizedShortDateTimeDescription(TimePoint d) {
  return formatted(shortDateTimeFormatter(), d);
}
std::optional<std::u16string> localizedDateTimeDescription(TimePoint d) { return formatted(dateTimeFormatter(), d); }
std::optional<std::u16string> localizedLongDateTimeDescription(TimePoint d) {
  return formatted(longDateTimeFormatter(), d);
}

}  // namespace quillora
