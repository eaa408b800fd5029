// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/character_classes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "quillora/platform/text/character_set.h"

namespace quillora {

namespace character_classes_internal {
// Null means not built yet. The null initializers are constant, so these are already set before
// any dynamic initialization runs, and an accessor called that early still reaches its init
// function.
const char16_t* lowerTable = nullptr;
const char16_t* upperTable = nullptr;
const char16_t* umlautsTable = nullptr;
const char16_t* lowerUmlautsTable = nullptr;
const char16_t* upperUmlautsTable = nullptr;
}  // namespace character_classes_internal

namespace {

constexpr std::size_t kTableSize = 65536;
// The tab may already be in the platform set; setBit only ORs, so adding a member twice changes
// nothing.
constexpr std::array<char16_t, 2> kSpaceAddedCharacters = {u'\u0000', u'\u0009'};

// buildBitmap copies exactly kCharacterSetRepSize bytes, and isMember reads up to byte 0xFFFF >> 3
// = 8191, so the two sizes have to agree.
static_assert(kCharacterSetRepSize == kBMPBitmapSize);

// For U+0009 this sets bit 1 of byte 1, the same layout that isMember reads.
void setBit(std::uint8_t* bitmap, char16_t c) { bitmap[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7)); }

// A process-lifetime copy of the platform set's bitmap with `added` set on top.
const std::uint8_t* buildBitmap(const CharacterSet& set, std::span<const char16_t> added = {}) {
  const std::vector<std::uint8_t> bits = set.bitmapRepresentation();
  // The vector dies on return, so the bits move to a heap array that the caller's static pointer
  // keeps.
  auto* bitmapRep = new std::uint8_t[kCharacterSetRepSize];
  std::memcpy(bitmapRep, bits.data(), kCharacterSetRepSize);
  for (char16_t c : added) setBit(bitmapRep, c);
  return bitmapRep;
}

// entry c = the one-unit `map` of c when c is in `from`, else c.
char16_t* buildTable(const CharacterSet& from, UnitMapping (*map)(char16_t)) {
  const std::vector<std::uint8_t> members = from.bitmapRepresentation();
  auto* table = new char16_t[kTableSize];
  for (std::size_t i = 0; i < kTableSize; ++i) {
    const auto c = static_cast<char16_t>(i);
    // Identity goes in first, so units outside the set and units without a one-unit mapping need
    // no further handling.
    table[i] = c;
    if (!isMember(members.data(), c)) continue;
    const UnitMapping m = map(c);
    // A longer result, such as "SS" for U+00DF in full upper-casing, cannot fit one entry, so c
    // stays.
    if (m.length == 1) table[i] = m.units[0];
  }
  return table;
}

// The inner table applies first: with umlauts inside and lower outside, U+00C4 goes to U+0041 and
// then to U+0061. Any char16_t value is a valid index, so no bounds check is needed.
char16_t* composeTables(const char16_t* outer, const char16_t* inner) {
  auto* table = new char16_t[kTableSize];
  for (std::size_t i = 0; i < kTableSize; ++i) table[i] = outer[inner[i]];
  return table;
}

}  // namespace

const std::uint8_t* emptyCharacterSetRep() {
  // The trailing parentheses zero the array; without them its bytes would be indeterminate.
  static const std::uint8_t* bitmapRep = new std::uint8_t[kCharacterSetRepSize]();
  return bitmapRep;
}

const std::uint8_t* spaceCharacterSetRep() {
  // The static initializer runs on the first call only, which is what keeps the pointer the same
  // afterwards.
  static const std::uint8_t* bitmapRep = buildBitmap(whitespaceCharacterSet(), kSpaceAddedCharacters);
  return bitmapRep;
}

const std::uint8_t* whiteCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(whitespaceAndNewlineCharacterSet(), kWhiteAddedCharacters);
  return bitmapRep;
}

const std::uint8_t* alphaCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(letterCharacterSet());
  return bitmapRep;
}

const std::uint8_t* alphaNumCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(alphanumericCharacterSet());
  return bitmapRep;
}

const std::uint8_t* digitCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(decimalDigitCharacterSet());
  return bitmapRep;
}

const std::uint8_t* lowerCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(lowercaseLetterCharacterSet());
  return bitmapRep;
}

const std::uint8_t* upperCharacterSetRep() {
  static const std::uint8_t* bitmapRep = buildBitmap(uppercaseLetterCharacterSet());
  return bitmapRep;
}

const char16_t* initLowerCharsTable() {
  using character_classes_internal::lowerTable;
  // Membership in the set decides, not the mapping alone: U+2160 is a letter number, so it keeps
  // its own value although Unicode gives it a lower case.
  if (!lowerTable) lowerTable = buildTable(uppercaseLetterCharacterSet(), lowercaseMappingOfUnit);
  return lowerTable;
}

const char16_t* initUpperCharsTable() {
  using character_classes_internal::upperTable;
  if (!upperTable) upperTable = buildTable(lowercaseLetterCharacterSet(), uppercaseMappingOfUnit);
  return upperTable;
}

const char16_t* initUmlautsCharsTable() {
  using character_classes_internal::umlautsTable;
  if (!umlautsTable) umlautsTable = buildTable(letterCharacterSet(), diacriticFoldMappingOfUnit);
  return umlautsTable;
}

const char16_t* initLowerUmlautsCharsTable() {
  using character_classes_internal::lowerUmlautsTable;
  // Going through the init functions builds whichever source table is still null; their order does
  // not matter, as neither depends on the other.
  if (!lowerUmlautsTable) lowerUmlautsTable = composeTables(initLowerCharsTable(), initUmlautsCharsTable());
  return lowerUmlautsTable;
}

const char16_t* initUpperUmlautsCharsTable() {
  using character_classes_internal::upperUmlautsTable;
  if (!upperUmlautsTable) upperUmlautsTable = composeTables(initUpperCharsTable(), initUmlautsCharsTable());
  return upperUmlautsTable;
}

// 0 in the cache means "not computed yet", so an empty set is scanned on every
// call; no real Unicode data has an empty letter set.
char16_t firstAlphaCharacter() {
  static char16_t minChar = 0;
  if (minChar == 0) {
    const std::uint8_t* bits = alphaCharacterSetRep();
    // The break below leaves only the bit loop; the minChar test here ends the byte loop.
    for (std::size_t byte = 0; byte < kCharacterSetRepSize && minChar == 0; ++byte) {
      if (bits[byte] == 0) continue;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((bits[byte] >> bit) & 1) {
          // Byte 8 with bit 1 gives 8 * 8 + 1 = 65, the letter A.
          minChar = static_cast<char16_t>(byte * 8 + bit);
          break;
        }
      }
    }
  }
  return minChar;
}

char16_t lastAlphaCharacter() {
  static char16_t maxChar = 0;
  if (maxChar == 0) {
    const std::uint8_t* bits = alphaCharacterSetRep();
    // Comparing before decrementing visits bytes 8191 down to 0 and stops without using a wrapped
    // unsigned index.
    for (std::size_t byte = kCharacterSetRepSize; byte-- > 0 && maxChar == 0;) {
      if (bits[byte] == 0) continue;
      // Bits run from 7 down to 0, so the first one set is the highest member in the byte.
      for (unsigned bit = 8; bit-- > 0;) {
        if ((bits[byte] >> bit) & 1) {
          maxChar = static_cast<char16_t>(byte * 8 + bit);
          break;
        }
      }
    }
  }
  return maxChar;
}

}  // namespace quillora
