// SPDX-License-Identifier: Apache-2.0
// The platform's Unicode character sets and the one-code-unit mappings the
// text library builds its tables from.
//
//   const CharacterSet& ws = whitespaceCharacterSet();
//   ws.characterIsMember(u' ');                       // true
//   std::vector<std::uint8_t> bits = ws.bitmapRepresentation();   // 8,192 bytes
//   UnitMapping m = lowercaseMappingOfUnit(u'A');     // m.view() == u"a"
//
// Membership comes from ICU's general categories (Unicode's character
// database), so the sets follow the ICU version the program runs with. The
// sets are built once, on first use, and live for the process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// Size of the bitmap of the Basic Multilingual Plane: one bit per code unit.
inline constexpr std::size_t kBMPBitmapSize = 8192;

// A set of code points by general category, for membership tests in constant time (a bitmap for the BMP).
class QUILLORA_API CharacterSet {
 public:
  // A set of the code points whose general category is in `categoryMask`
  // (ICU's U_GC_*_MASK bits), plus the code points in `extra`.
  CharacterSet(std::uint32_t categoryMask, std::u16string_view extra);
  ~CharacterSet();
  CharacterSet(const CharacterSet&) = delete;
  CharacterSet& operator=(const CharacterSet&) = delete;

  // Whether the code unit (the code point) is in the set.
  [[nodiscard]] bool characterIsMember(char16_t c) const;
  [[nodiscard]] bool longCharacterIsMember(char32_t c) const;

  // The Basic Multilingual Plane as a bitmap: the bit of code unit c is bit
  // (c & 7), least significant first, of byte (c >> 3). Always kBMPBitmapSize
  // bytes; the other planes are not represented.
  [[nodiscard]] std::vector<std::uint8_t> bitmapRepresentation() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// General categories Zs and U+0009.
[[nodiscard]] QUILLORA_API const CharacterSet& whitespaceCharacterSet();
// Zs, Zl, Zp, U+0009 to U+000D and U+0085.
[[nodiscard]] QUILLORA_API const CharacterSet& whitespaceAndNewlineCharacterSet();
// L and M (letters and marks).
[[nodiscard]] QUILLORA_API const CharacterSet& letterCharacterSet();
// L, M and N.
[[nodiscard]] QUILLORA_API const CharacterSet& alphanumericCharacterSet();
// Nd.
[[nodiscard]] QUILLORA_API const CharacterSet& decimalDigitCharacterSet();
// Ll.
[[nodiscard]] QUILLORA_API const CharacterSet& lowercaseLetterCharacterSet();
// Lu and Lt.
[[nodiscard]] QUILLORA_API const CharacterSet& uppercaseLetterCharacterSet();
// P (every punctuation category).
[[nodiscard]] QUILLORA_API const CharacterSet& punctuationCharacterSet();
// Cn: code points the Unicode data does not assign, noncharacters included.
[[nodiscard]] QUILLORA_API const CharacterSet& illegalCharacterSet();
// Cc and Cf (control and format characters).
[[nodiscard]] QUILLORA_API const CharacterSet& controlCharacterSet();
// S (math, currency, modifier and other symbols).
[[nodiscard]] QUILLORA_API const CharacterSet& symbolCharacterSet();

// The full mapping of a one-unit text. Full mappings may change the length:
// U+00DF upper-cases to "SS", U+0130 lower-cases to two units, and a
// combining mark folds to nothing. Callers that want a one-unit result check
// `length` themselves.
struct QUILLORA_API UnitMapping {
  // The most units a mapping has, the units and how many there are, and them as text.
  static constexpr std::size_t kCapacity = 8;
  std::array<char16_t, kCapacity> units{};
  std::size_t length = 0;
  [[nodiscard]] std::u16string_view view() const { return {units.data(), length}; }
};

// Locale-independent (root) full case mappings.
[[nodiscard]] QUILLORA_API UnitMapping lowercaseMappingOfUnit(char16_t c);
[[nodiscard]] QUILLORA_API UnitMapping uppercaseMappingOfUnit(char16_t c);
// The unit without its diacritics: canonical decomposition with every
// non-spacing mark (Mn) dropped, as a diacritic-insensitive fold does.
[[nodiscard]] QUILLORA_API UnitMapping diacriticFoldMappingOfUnit(char16_t c);

}  // namespace quillora
