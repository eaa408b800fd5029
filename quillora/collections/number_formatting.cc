// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/number_formatting.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>

#include <array>
#include <cmath>
#include <vector>

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/format.h"
#include "quillora/platform/text/unicode.h"

namespace quillora {

namespace {

std::u16string fromIcu(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

icu::UnicodeString toIcu(std::u16string_view s) {
  return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

// The sections of a format, split at the semicolons outside quotes.
std::vector<std::u16string_view> sections(std::u16string_view format) {
  std::vector<std::u16string_view> out;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'\'') quoted = !quoted;
    if (format[i] == u';' && !quoted) {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

enum class Rounding { Pinned, ForIntegersOnly };

std::unique_ptr<icu::DecimalFormat> makeFormat(std::u16string_view pattern, const icu::Locale& locale,
                                               Rounding rounding) {
  UErrorCode err = U_ZERO_ERROR;
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(locale, err);
  if (U_FAILURE(err)) return nullptr;
  auto f = std::make_unique<icu::DecimalFormat>(toIcu(pattern), symbols.release(), err);
  if (U_FAILURE(err)) return nullptr;
  // Pinned, not left to ICU's default (half-even today): the platform's
  // formatter rounds half-even. Setting it, even to the default, turns off
  // ICU's short path for 32-bit integers, ten times faster
  // (bench/number_formatting_bench.cc); integers never round, so the formats
  // that only ever see integers leave it.
  if (rounding == Rounding::Pinned) f->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
  return f;
}

// ICU's int32 overload has the short path, its int64 one has not. Exact either way.
icu::UnicodeString formatInteger(const icu::DecimalFormat& f, std::int64_t value) {
  icu::UnicodeString s;
  if (value >= INT32_MIN && value <= INT32_MAX) {
    f.format(static_cast<int32_t>(value), s);
  } else {
    f.format(static_cast<int64_t>(value), s);
  }
  return s;
}

// The positive section up to its decimal separator: the integer part of the
// pattern, with its prefix and grouping.
std::u16string integerPattern(std::u16string_view positive) {
  bool quoted = false;
  for (std::size_t i = 0; i < positive.size(); ++i) {
    if (positive[i] == u'\'') quoted = !quoted;
    if (positive[i] == u'.' && !quoted) return std::u16string(positive.substr(0, i));
  }
  return std::u16string(positive);
}

}  // namespace

NumberFormatter::NumberFormatter(std::u16string_view format, std::string_view localeId, bool allowsFloats)
    : localeId_(localeId), allowsFloats_(allowsFloats) {
  const icu::Locale locale(localeId_.c_str());
  const std::vector<std::u16string_view> parts = sections(format);
  if (parts.size() > 3) return;
  // ICU knows two sections, positive and negative: the platform's middle one,
  // the zero case, is kept apart and answered for the value 0.
  std::u16string icuPattern(parts.front());
  if (parts.size() >= 2) {
    icuPattern += u';';
    icuPattern += parts.back();
  }
  positive_ = makeFormat(icuPattern, locale, Rounding::Pinned);
  integers_ = makeFormat(icuPattern, locale, Rounding::ForIntegersOnly);
  if (!positive_ || !integers_) {
    positive_.reset();
    return;
  }
  if (parts.size() == 3) {
    std::unique_ptr<icu::DecimalFormat> zero = makeFormat(parts[1], locale, Rounding::Pinned);
    if (!zero) {
      positive_.reset();
      return;
    }
    icu::UnicodeString s;
    zero->format(0.0, s);
    zero_ = fromIcu(s);
    hasZero_ = true;
  }
  minFractionDigits_ = positive_->getMinimumFractionDigits();
  maxFractionDigits_ = positive_->getMaximumFractionDigits();
  integer_ = makeFormat(integerPattern(parts.front()), locale, Rounding::ForIntegersOnly);
  icu::UnicodeString suffix;
  positive_->getPositiveSuffix(suffix);
  fixedPointShortcut_ = integer_ && suffix.isEmpty() && !positive_->isDecimalSeparatorAlwaysShown();
  const icu::DecimalFormatSymbols* symbols = positive_->getDecimalFormatSymbols();
  decimalSeparator_ = fromIcu(symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  groupingSeparator_ = fromIcu(symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  // The wide shortcut knows only groups of three and nothing after the
  // digits, and writes the digits after the leading ones as they are: no
  // leading zeros for those (a minimum of one integer digit), no multiplier,
  // rounding increment, significant digits, exponent or padding.
  icu::UnicodeString negativeSuffix;
  positive_->getNegativeSuffix(negativeSuffix);
  const int32_t secondary = positive_->getSecondaryGroupingSize();
  wideShortcut_ = positive_->isGroupingUsed() && positive_->getGroupingSize() == 3 &&
                  (secondary <= 0 || secondary == 3) && suffix.isEmpty() && negativeSuffix.isEmpty() &&
                  minFractionDigits_ == 0 && positive_->getMinimumIntegerDigits() <= 1 &&
                  positive_->getMultiplier() == 1 && positive_->getMultiplierScale() == 0 &&
                  positive_->getRoundingIncrement() == 0 && !positive_->areSignificantDigitsUsed() &&
                  !positive_->isScientificNotation() && positive_->getFormatWidth() == 0;
  static constexpr std::array<icu::DecimalFormatSymbols::ENumberFormatSymbol, 10> kDigits = {
      icu::DecimalFormatSymbols::kZeroDigitSymbol,  icu::DecimalFormatSymbols::kOneDigitSymbol,
      icu::DecimalFormatSymbols::kTwoDigitSymbol,   icu::DecimalFormatSymbols::kThreeDigitSymbol,
      icu::DecimalFormatSymbols::kFourDigitSymbol,  icu::DecimalFormatSymbols::kFiveDigitSymbol,
      icu::DecimalFormatSymbols::kSixDigitSymbol,   icu::DecimalFormatSymbols::kSevenDigitSymbol,
      icu::DecimalFormatSymbols::kEightDigitSymbol, icu::DecimalFormatSymbols::kNineDigitSymbol};
  for (std::size_t d = 0; d < 10; ++d) digits_[d] = fromIcu(symbols->getSymbol(kDigits[d]));
}

NumberFormatter::~NumberFormatter() = default;

std::u16string NumberFormatter::stringForInt(std::int32_t value) const { return stringForInteger(value); }

std::u16string NumberFormatter::stringForInteger(std::int64_t value) const {
  if (!positive_) return {};
  if (value == 0 && hasZero_) return zero_;
  if ((value >= INT32_MIN && value <= INT32_MAX) || !wideShortcut_) return fromIcu(formatInteger(*integers_, value));
  // Beyond 32 bits: the leading digits through ICU's short path (with the
  // sign and prefix of their section), then the remaining groups of three,
  // nine digits at a time. Four times faster than ICU's general path
  // (bench/number_formatting_bench.cc), and tested against it.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint32_t chunks[2];
  int n = 0;
  while (magnitude >= 1000000000u) {
    chunks[n++] = static_cast<std::uint32_t>(magnitude % 1000000000u);
    magnitude /= 1000000000u;
  }
  const auto lead = static_cast<std::int32_t>(magnitude);
  std::u16string out = fromIcu(formatInteger(*integers_, value < 0 ? -lead : lead));
  while (n > 0) {
    std::uint32_t chunk = chunks[--n];
    char16_t digits[9];
    for (int i = 8; i >= 0; --i, chunk /= 10) digits[i] = static_cast<char16_t>(chunk % 10);
    for (int i = 0; i < 9; ++i) {
      if (i % 3 == 0) out += groupingSeparator_;
      out += digits_[digits[i]];
    }
  }
  return out;
}

std::u16string NumberFormatter::stringForFloat(float value) const { return stringForDouble(value); }

std::u16string NumberFormatter::stringForDouble(double value) const {
  if (!positive_) return {};
  if (value == 0 && hasZero_) return zero_;
  icu::UnicodeString s;
  positive_->format(value, s);
  return fromIcu(s);
}

std::u16string NumberFormatter::stringForFixedPoint(std::uint64_t units, int scale) const {
  static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (!positive_) return {};
  if (!fixedPointShortcut_ || scale < 0 || scale > maxFractionDigits_ || scale > 6) {
    return stringForDouble(static_cast<double>(units) * std::pow(10.0, -scale));
  }
  if (units == 0 && hasZero_) return zero_;
  const std::uint64_t whole = units / kPowers[scale];
  std::uint64_t fraction = units % kPowers[scale];
  int digits = scale;
  // Trailing zeros go, down to the pattern's minimum.
  while (digits > minFractionDigits_ && fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  std::u16string out = fromIcu(formatInteger(*integer_, static_cast<std::int64_t>(whole)));
  if (digits == 0) return out;
  out += decimalSeparator_;
  char16_t reversed[8];
  for (int i = 0; i < digits; ++i) {
    reversed[i] = static_cast<char16_t>(fraction % 10);
    fraction /= 10;
  }
  for (int i = digits - 1; i >= 0; --i) out += digits_[reversed[i]];
  return out;
}

namespace {

const NumberFormatter& sharedFormatter(std::u16string_view format, bool allowsFloats) {
  auto* f = new NumberFormatter(format, userLocaleId("LC_NUMERIC"), allowsFloats);
  if (!f->isUsable()) {
    // A locale ICU cannot serve: the root locale's symbols rather than no text.
    delete f;
    f = new NumberFormatter(format, "", allowsFloats);
  }
  return *f;
}

// The unit texts, looked up once.
struct SizeUnits {
  std::u16string bytes, kb, mb, gb, tb;
};

const SizeUnits& sizeUnits() {
  static const SizeUnits* units = [] {
    const Bundle bundle(Bundle::defaultRoot());
    auto text = [&](std::u16string_view key) { return bundle.localizedStringForKey(key, {}); };
    return new SizeUnits{text(u"%d bytes"), text(u"%@ KB"), text(u"%@ MB"), text(u"%@ GB"), text(u"%@ TB")};
  }();
  return *units;
}

const NumberFormatter& sizeFormatter() {
  static const NumberFormatter& formatter = sharedFormatter(u"#,###.#;0;-#,###.#", true);
  return formatter;
}

}  // namespace

const NumberFormatter& intFormatter() {
  static const NumberFormatter& formatter = sharedFormatter(u"#,###;0;-#,###", false);
  return formatter;
}

const NumberFormatter& integerFormatter() { return intFormatter(); }

const NumberFormatter& floatFormatter() {
  static const NumberFormatter& formatter = sharedFormatter(u"#,###.##;0;-#,###.##", true);
  return formatter;
}

std::u16string stringForInt(std::int32_t value) {
  // Through 32-bit floating point, as the platform's number object held it.
  return intFormatter().stringForInteger(static_cast<std::int64_t>(static_cast<float>(value)));
}

std::u16string stringForInteger(std::int64_t value) { return intFormatter().stringForInteger(value); }

std::u16string stringForFloat(float value) { return floatFormatter().stringForFloat(value); }

std::u16string stringForSize(std::uint64_t bytes) {
  const SizeUnits& units = sizeUnits();
  if (bytes < 1024) return formatString(units.bytes, {static_cast<std::int64_t>(bytes)});
  int shift;
  const std::u16string* unit;
  if (bytes >= (std::uint64_t{1} << 40)) {
    shift = 40, unit = &units.tb;
  } else if (bytes >= (std::uint64_t{1} << 30)) {
    shift = 30, unit = &units.gb;
  } else if (bytes >= (std::uint64_t{1} << 20)) {
    shift = 20, unit = &units.mb;
  } else {
    shift = 10, unit = &units.kb;
  }
  // The value is float(bytes) * 2^-shift, exactly: a 24-bit integer mantissa
  // times a power of two. Its tenths, rounded half-even, follow exactly in
  // integers, so the text is the one the float would give without a detour
  // through binary-to-decimal conversion (bench/number_formatting_bench.cc).
  const auto scaled = static_cast<unsigned __int128>(static_cast<float>(bytes)) * 10;
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << shift) - 1;
  auto tenths = static_cast<std::uint64_t>(scaled >> shift);
  const unsigned __int128 rest = scaled & mask;
  if (rest > half || (rest == half && (tenths & 1))) ++tenths;
  return formatString(*unit, {sizeFormatter().stringForFixedPoint(tenths, 1)});
}

}  // namespace quillora
