// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/separator_sets.h"

#include <cstring>
#include <span>
#include <vector>

#include "quillora/platform/text/character_set.h"

namespace quillora {

namespace {

// Builds the separator bitmaps and hands each out through a function-local static. Two sets start
// from a unit table, two are copies of another default set with some units cleared, and the word
// set merges the platform's character sets with fixed units and ranges. A unit's bit is found by
// shifting: ',' is 44, so byte 5, bit 4.
void setBit(std::uint8_t* bitmap, char16_t c) { bitmap[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7)); }
void clearBit(std::uint8_t* bitmap, char16_t c) { bitmap[c >> 3] &= static_cast<std::uint8_t>(~(1u << (c & 7))); }

// The counter is wider than char16_t, so a range ending at U+FFFF would still end instead of
// wrapping to 0.
void setRange(std::uint8_t* bitmap, char16_t first, char16_t last) {
  for (char32_t c = first; c <= last; ++c) setBit(bitmap, static_cast<char16_t>(c));
}

// The trailing () zeroes the array, which the OR in setBit relies on.
std::uint8_t* setOf(std::span<const char16_t> units) {
  auto* bitmap = new std::uint8_t[kCharacterSetRepSize]();
  for (char16_t c : units) setBit(bitmap, c);
  return bitmap;
}

std::uint8_t* copyWithout(const std::uint8_t* from, std::span<const char16_t> removed) {
  auto* bitmap = new std::uint8_t[kCharacterSetRepSize];
  std::memcpy(bitmap, from, kCharacterSetRepSize);
  for (char16_t c : removed) clearBit(bitmap, c);
  return bitmap;
}

// Every member of `set` in U+0000..U+FFFE; U+FFFF stays as it is.
void addMembers(std::uint8_t* bitmap, const CharacterSet& set) {
  const std::vector<std::uint8_t> bits = set.bitmapRepresentation();
  // The last byte is left to the next statement, whose mask 0x7F keeps the bit of U+FFFF out.
  for (std::size_t i = 0; i + 1 < kCharacterSetRepSize; ++i) bitmap[i] |= bits[i];
  bitmap[kCharacterSetRepSize - 1] |= bits[kCharacterSetRepSize - 1] & 0x7F;
}

const std::uint8_t* buildWordSeparators() {
  const std::vector<std::uint8_t> white = whitespaceAndNewlineCharacterSet().bitmapRepresentation();
  auto* bitmap = new std::uint8_t[kCharacterSetRepSize];
  std::memcpy(bitmap, white.data(), kCharacterSetRepSize);
  // From here on bits are only added, so the order of these steps does not change the result.
  for (char16_t c : kDefaultWordSeparatorCharacters) setBit(bitmap, c);
  setRange(bitmap, 0xD800, 0xDFFE);
  setRange(bitmap, 0xF400, 0xF8FE);
  addMembers(bitmap, punctuationCharacterSet());
  addMembers(bitmap, illegalCharacterSet());
  addMembers(bitmap, controlCharacterSet());
  addMembers(bitmap, symbolCharacterSet());
  return bitmap;
}

constexpr char16_t kWildcardUnits[] = {u'*', u'?', u'[', u']'};
constexpr char16_t kSentenceRemoved[] = {u',', u';'};

}  // namespace

// The array is never freed, so callers may keep the pointer.
const std::uint8_t* defaultWordSeparators() {
  static const std::uint8_t* defaultWordSeparators = buildWordSeparators();
  return defaultWordSeparators;
}

const std::uint8_t* defaultComponentSeparators() {
  static const std::uint8_t* defaultComponentSeparators = setOf(kDefaultComponentSeparatorCharacters);
  return defaultComponentSeparators;
}

// Asking for the component set here builds it first if needed; the copy leaves that set unchanged.
const std::uint8_t* defaultSentenceSeparators() {
  static const std::uint8_t* sentenceSeparators = copyWithout(defaultComponentSeparators(), kSentenceRemoved);
  return sentenceSeparators;
}

const std::uint8_t* defaultLineSeparators() {
  static const std::uint8_t* defaultLineSeparators = setOf(kDefaultLineSeparatorCharacters);
  return defaultLineSeparators;
}

const std::uint8_t* defaultWildcardSeparators() {
  static const std::uint8_t* defaultWildcardSeparators = copyWithout(defaultWordSeparators(), kWildcardUnits);
  return defaultWildcardSeparators;
}

// The sentence set is not built here and waits for its first request.
void initSeparators() {
  (void)defaultWordSeparators();
  (void)defaultComponentSeparators();
  (void)defaultLineSeparators();
}

void initWildcardSeparators() { (void)defaultWildcardSeparators(); }

}  // namespace quillora
