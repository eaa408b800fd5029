// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/character_set.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillora {

// Builds sets of characters from Unicode general categories through ICU, and maps single UTF-16
// units to lower case, upper case or a form without diacritics. A set is filled and frozen in its
// constructor, and after that only membership tests and the bitmap export read it. The shared sets
// are function-local statics, so their first use is thread-safe. The mappings use no set; each
// returns a small fixed buffer with a length, since one unit can become several.
struct CharacterSet::Impl {
  icu::UnicodeSet set;
};

CharacterSet::CharacterSet(std::uint32_t categoryMask, std::u16string_view extra) : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  impl_->set.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, static_cast<int32_t>(categoryMask), status);
  if (U_FAILURE(status)) {
    // Only a broken ICU data library gets here; no set could be trusted then.
    throw std::runtime_error(std::string("ICU character set: ") + u_errorName(status));
  }
  // Applying the property replaces the set's contents, so the extra characters must come after it.
  // They are added unit by unit, so a surrogate pair here would add its two halves, not the
  // character.
  for (char16_t c : extra) impl_->set.add(c);
  // A frozen set can no longer change, which lets several threads read it at once, and its lookups
  // are faster.
  impl_->set.freeze();
}

CharacterSet::~CharacterSet() = default;

// A surrogate half is looked up as a code point of its own; characters above U+FFFF need
// longCharacterIsMember.
bool CharacterSet::characterIsMember(char16_t c) const { return impl_->set.contains(c); }

bool CharacterSet::longCharacterIsMember(char32_t c) const {
  return impl_->set.contains(static_cast<UChar32>(c));
}

std::vector<std::uint8_t> CharacterSet::bitmapRepresentation() const {
  std::vector<std::uint8_t> bits(kBMPBitmapSize, 0);
  const icu::UnicodeSet& set = impl_->set;
  for (int32_t r = 0; r < set.getRangeCount(); ++r) {
    const UChar32 start = set.getRangeStart(r);
    // Ranges come in ascending order, so nothing after this one can be in the BMP. A range that
    // crosses U+FFFF is clipped below.
    if (start > 0xFFFF) break;
    const UChar32 end = std::min<UChar32>(set.getRangeEnd(r), 0xFFFF);
    // Eight characters share a byte, lowest bit first: U+0041 sets bit 1 of byte 8.
    for (UChar32 c = start; c <= end; ++c) bits[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
  }
  return bits;
}

// Each set is made on first use and lives for the process.
const CharacterSet& whitespaceCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_ZS_MASK, u"\u0009");
  return *set;
}

const CharacterSet& whitespaceAndNewlineCharacterSet() {
  static const auto* set =
      new CharacterSet(U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK, u"\u0009\u000A\u000B\u000C\u000D\u0085");
  return *set;
}

const CharacterSet& letterCharacterSet() {
  // Marks are included so that a combining accent counts as part of the word it sits in.
  static const auto* set = new CharacterSet(U_GC_L_MASK | U_GC_M_MASK, {});
  return *set;
}

const CharacterSet& alphanumericCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK, {});
  return *set;
}

const CharacterSet& decimalDigitCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_ND_MASK, {});
  return *set;
}

const CharacterSet& lowercaseLetterCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_LL_MASK, {});
  return *set;
}

const CharacterSet& uppercaseLetterCharacterSet() {
  // Titlecase letters such as U+01C5 count as upper case here.
  static const auto* set = new CharacterSet(U_GC_LU_MASK | U_GC_LT_MASK, {});
  return *set;
}

const CharacterSet& punctuationCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_P_MASK, {});
  return *set;
}

const CharacterSet& illegalCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_CN_MASK, {});
  return *set;
}

const CharacterSet& controlCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_CC_MASK | U_GC_CF_MASK, {});
  return *set;
}

const CharacterSet& symbolCharacterSet() {
  static const auto* set = new CharacterSet(U_GC_S_MASK, {});
  return *set;
}

namespace {

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// The empty locale name selects ICU's root rules, so results do not vary with the user's language:
// "I" always lowers to "i". Upper-casing U+00DF gives "SS", length 2.
UnitMapping caseMapping(CaseMapper mapper, char16_t c) {
  UnitMapping m;
  UErrorCode status = U_ZERO_ERROR;
  const UChar src = c;
  const int32_t n = mapper(reinterpret_cast<UChar*>(m.units.data()), UnitMapping::kCapacity, &src, 1, "", &status);
  // Unicode's longest full case mapping of one code point is three units.
  if (U_FAILURE(status) || n < 0 || static_cast<std::size_t>(n) > UnitMapping::kCapacity) {
    // On failure the unit maps to itself, so callers still get a usable result.
    m.units[0] = c;
    m.length = 1;
    return m;
  }
  m.length = static_cast<std::size_t>(n);
  return m;
}

}  // namespace

UnitMapping lowercaseMappingOfUnit(char16_t c) { return caseMapping(u_strToLower, c); }

UnitMapping uppercaseMappingOfUnit(char16_t c) { return caseMapping(u_strToUpper, c); }

// Decomposes the unit and drops its nonspacing marks: U+00E9 becomes "e" plus U+0301, and only "e"
// is kept. What remains is not recomposed, so a Hangul syllable comes back as separate jamo, and a
// nonspacing mark on its own contributes nothing.
UnitMapping diacriticFoldMappingOfUnit(char16_t c) {
  UnitMapping m;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU NFD: ") + u_errorName(status));
  const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(static_cast<UChar>(c)), status);
  if (U_FAILURE(status)) {
    m.units[0] = c;
    m.length = 1;
    return m;
  }
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 cp = decomposed.char32At(i);
    // Steps by whole code points, because a surrogate pair must be classified and copied as one
    // character.
    const int32_t width = U16_LENGTH(cp);
    if (u_charType(cp) != U_NON_SPACING_MARK) {
      for (int32_t k = 0; k < width; ++k) {
        // Canonical decompositions of one unit are at most four units long.
        if (m.length == UnitMapping::kCapacity) return m;
        m.units[m.length++] = static_cast<char16_t>(decomposed.charAt(i + k));
      }
    }
    i += width;
  }
  return m;
}

}  // namespace quillora
