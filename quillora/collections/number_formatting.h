// SPDX-License-Identifier: Apache-2.0
// Number formatters with the library's grouping formats, and the
// human-readable size of a byte count.
//
//   stringForInteger(1234567);          // u"1,234,567" (en_US), u"1.234.567" (de_DE)
//   stringForFloat(1234.5f);            // u"1,234.5"
//   stringForSize(1536);                // u"1.5 KB"
//   NumberFormatter f(u"#,###.##;0;-#,###.##", "fr_FR", true);
//   f.stringForFloat(-1234.5f);         // u"-1\u202F234,5": a narrow no-break space
//
// A formatter holds the platform's format text: up to three sections
// "positive;zero;negative" in ICU's decimal pattern syntax ("#,###.##"), a
// zero section that stands for the value 0 as it is (no digits placeholders
// needed), and a negative one with its own minus sign. The format is
// localised: "," and "." in it stand for the locale's grouping and decimal
// separators, the digits are the locale's. Rounding is half-even, to the
// pattern's fraction digits: 1.25 with one digit gives 1.2.
//
// The shared formatters are made on first use in the user's locale for
// numbers (LC_ALL, LC_NUMERIC, LANG; C and POSIX give the root locale, with
// "," and ".") and kept for the life of the process; single-threaded use only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "quillora/platform/base/export.h"

U_NAMESPACE_BEGIN
class DecimalFormat;
U_NAMESPACE_END

namespace quillora {

// Numbers as text in one of the platform's format texts and an ICU locale, as described above.
class QUILLORA_API NumberFormatter {
 public:
  // `format` as above; `localeId` an ICU locale id ("de_DE"; "" is the root
  // locale). `allowsFloats` is whether the formatter is meant for values with
  // a fraction: one that does not takes integers only, its patterns should
  // have no fraction digits.
  NumberFormatter(std::u16string_view format, std::string_view localeId, bool allowsFloats);
  ~NumberFormatter();
  NumberFormatter(const NumberFormatter&) = delete;
  NumberFormatter& operator=(const NumberFormatter&) = delete;

  // False when ICU rejected the format or the locale; every string is empty then.
  [[nodiscard]] bool isUsable() const { return positive_ != nullptr; }
  [[nodiscard]] bool allowsFloats() const { return allowsFloats_; }
  [[nodiscard]] const std::string& localeId() const { return localeId_; }

  // The value's text. Zero (also -0.0) gives the zero section when the format
  // has one. NaN and the infinities give the locale's symbols.
  [[nodiscard]] std::u16string stringForInt(std::int32_t value) const;
  [[nodiscard]] std::u16string stringForInteger(std::int64_t value) const;
  [[nodiscard]] std::u16string stringForFloat(float value) const;
  [[nodiscard]] std::u16string stringForDouble(double value) const;

  // The text of units * 10^-scale, a non-negative exact decimal, as
  // stringForDouble would give it when it has at most the pattern's fraction
  // digits. Faster than the double path: the integer part goes through ICU's
  // integer formatting and the fraction is appended with the locale's
  // separator and digits. Falls back to stringForDouble where that shortcut
  // does not hold (a positive suffix, or more fraction digits than the
  // pattern allows).
  [[nodiscard]] std::u16string stringForFixedPoint(std::uint64_t units, int scale) const;

 private:
  std::string localeId_;
  bool allowsFloats_;
  std::unique_ptr<icu::DecimalFormat> positive_;  // positive and negative sections
  std::unique_ptr<icu::DecimalFormat> integers_;  // the same for integer values, ICU's rounding left as is
  std::unique_ptr<icu::DecimalFormat> integer_;   // the positive section without its fraction
  std::u16string zero_;                           // the zero section's text, when there is one
  bool hasZero_ = false;
  bool fixedPointShortcut_ = false;
  bool wideShortcut_ = false;
  int minFractionDigits_ = 0, maxFractionDigits_ = 0;
  std::u16string decimalSeparator_, groupingSeparator_;
  std::u16string digits_[10];
};

// The integer formatter ("#,###;0;-#,###", no floats). intFormatter and
// integerFormatter are the very same object.
[[nodiscard]] QUILLORA_API const NumberFormatter& intFormatter();
[[nodiscard]] QUILLORA_API const NumberFormatter& integerFormatter();
// The float formatter ("#,###.##;0;-#,###.##").
[[nodiscard]] QUILLORA_API const NumberFormatter& floatFormatter();

// The integer formatter's text of the value converted to 32-bit floating
// point: above 2^24 it may be rounded (16,777,217 gives 16,777,216).
[[nodiscard]] QUILLORA_API std::u16string stringForInt(std::int32_t value);
// The integer formatter's text of the value, exactly.
[[nodiscard]] QUILLORA_API std::u16string stringForInteger(std::int64_t value);
// The float formatter's text of the value.
[[nodiscard]] QUILLORA_API std::u16string stringForFloat(float value);

// A byte count for people: below 1,024 the localised "%d bytes"; else the
// count in KB, MB, GB or TB (powers of 1,024), computed in 32-bit floating
// point, with at most one decimal (half-even: 1,280 gives 1.2 KB) and grouped
// thousands, in the localised "%@ KB", "%@ MB", "%@ GB" or "%@ TB". The unit
// texts are looked up once in the installed bundle (Bundle::defaultRoot); an
// untranslated key is used as it stands.
[[nodiscard]] QUILLORA_API std::u16string stringForSize(std::uint64_t bytes);

}  // namespace quillora
