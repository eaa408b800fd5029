// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_list_markers.h"

#include <string>
#include <string_view>
#include <utility>

#include "quillora/platform/text/utf.h"

namespace quillora::html_internal {

namespace {

// Turns an item's counter into the marker text shown before it. listMarker picks by list type:
// bullets are fixed characters, the numbered kinds get a trailing period, and None gives an empty
// string. The upper-case kinds reuse the lower-case helpers and shift their letters. Both helpers
// fall back to plain decimal digits for counters they have no letters for.
std::u16string romanNumeral(long n) {
  static constexpr std::pair<int, std::u16string_view> kDigits[] = {
      {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
      {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
  if (n <= 0 || n >= 4000) return utf16FromUtf8(std::to_string(n));
  std::u16string out;
  for (auto [value, digits] : kDigits)
    while (n >= value) {
      out += digits;
      n -= value;
    }
  return out;
}

std::u16string alphabetic(long n) {
  if (n <= 0) return utf16FromUtf8(std::to_string(n));
  std::u16string out;
  while (n > 0) {
    // Letters have no zero digit, so each round first shifts to 0..25: 28 becomes 27, giving b and
    // leaving 1, which becomes 0 and gives a, so the result is "ab".
    --n;
    out.insert(out.begin(), static_cast<char16_t>(u'a' + n % 26));
    n /= 26;
  }
  return out;
}

}  // namespace

std::u16string listMarker(ListType type, long counter) {
  switch (type) {
    case ListType::None: return {};
    case ListType::Disc: return u"\u2022";
    case ListType::Circle: return u"\u25E6";
    case ListType::Square: return u"\u25AA";
    case ListType::Decimal: return utf16FromUtf8(std::to_string(counter)) + u".";
    case ListType::LowerAlpha: return alphabetic(counter) + u".";
    case ListType::UpperAlpha: {
      std::u16string s = alphabetic(counter);
      for (char16_t& c : s) c = static_cast<char16_t>(c - 32);
      return s + u".";
    }
    case ListType::LowerRoman: return romanNumeral(counter) + u".";
    case ListType::UpperRoman: {
      std::u16string s = romanNumeral(counter);
      for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      return s + u".";
    }
  }
  return {};
}

}  // namespace quillora::html_internal
