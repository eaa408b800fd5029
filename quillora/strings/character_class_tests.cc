// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/character_class_tests.h"

#include <algorithm>

#include "quillora/text/character_classes.h"
#include "quillora/text/unit_scan.h"

namespace quillora {

namespace {

// ASCII digits only. The number functions below use this test, while the digit functions built on
// sets use digitCharacterSetRep.
[[nodiscard]] constexpr bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether no unit changes through `table`.
[[nodiscard]] bool unchangedBy(std::u16string_view text, const char16_t* table) {
  // The unit itself is the index, so the table needs an entry for every 16-bit value.
  for (char16_t c : text)
    if (table[c] != c) return false;
  return true;
}

}  // namespace

// A null set has no members, so the answer is false. The scan stops at the first member.
bool characterPartOfSet(std::u16string_view text, const std::uint8_t* set) {
  if (set == nullptr) return false;
  for (char16_t c : text)
    if (isMember(set, c)) return true;
  return false;
}

// Counts UTF-16 units, so each half of a surrogate pair is tested by itself.
std::size_t countCharactersPartOfSet(std::u16string_view text, const std::uint8_t* set) {
  if (set == nullptr) return 0;
  std::size_t count = 0;
  for (char16_t c : text) count += isMember(set, c);
  return count;
}

// Emptiness is decided before the set is looked at, so empty text answers whenEmpty even with a
// null set.
bool charactersPartOfSet(std::u16string_view text, const std::uint8_t* set, bool whenEmpty) {
  if (text.empty()) return whenEmpty;
  if (set == nullptr) return false;
  for (char16_t c : text)
    if (!isMember(set, c)) return false;
  return true;
}

bool containsAlphaNumCharacter(std::u16string_view text) { return characterPartOfSet(text, alphaNumCharacterSetRep()); }
bool containsAlphaCharacter(std::u16string_view text) { return characterPartOfSet(text, alphaCharacterSetRep()); }
bool containsWhiteCharacter(std::u16string_view text) { return characterPartOfSet(text, whiteCharacterSetRep()); }
bool containsDigitCharacter(std::u16string_view text) { return characterPartOfSet(text, digitCharacterSetRep()); }

std::size_t countAlphaNumCharacters(std::u16string_view text) {
  return countCharactersPartOfSet(text, alphaNumCharacterSetRep());
}
std::size_t countAlphaCharacters(std::u16string_view text) {
  return countCharactersPartOfSet(text, alphaCharacterSetRep());
}
std::size_t countWhiteCharacters(std::u16string_view text) {
  return countCharactersPartOfSet(text, whiteCharacterSetRep());
}
std::size_t countDigitCharacters(std::u16string_view text) {
  return countCharactersPartOfSet(text, digitCharacterSetRep());
}

// Empty text passes as space and as white, but not as digits, letters or alphanumerics: the last
// argument decides.
bool isSpaceString(std::u16string_view text) { return charactersPartOfSet(text, spaceCharacterSetRep(), true); }
bool isWhiteString(std::u16string_view text) { return charactersPartOfSet(text, whiteCharacterSetRep(), true); }
bool isDigitString(std::u16string_view text) { return charactersPartOfSet(text, digitCharacterSetRep(), false); }
bool isAlphaString(std::u16string_view text) { return charactersPartOfSet(text, alphaCharacterSetRep(), false); }
bool isAlphaNumString(std::u16string_view text) {
  return charactersPartOfSet(text, alphaNumCharacterSetRep(), false);
}

// The scan stops at the first unit above 0x7F, so reaching the end means there is none. Empty text
// passes.
bool isAsciiString(std::u16string_view text) {
  return skipUnitsInRange(text.data(), 0, text.size(), 0, 0x7F) == text.size();
}

// True when the table changes at least one unit.
bool isUmlautedString(std::u16string_view text) { return !text.empty() && !unchangedBy(text, umlautsCharsTable()); }
// Units that the table maps to themselves do not count against the text, and empty text passes
// both this test and the next.
bool isLowerCaseString(std::u16string_view text) { return unchangedBy(text, lowerCharsTable()); }
bool isUpperCaseString(std::u16string_view text) { return unchangedBy(text, upperCharsTable()); }

// Matches an upper case unit, one or more lower case units, then upper and lower again, at the
// start only. "McDonald" stops at k = 2 on D, and the o after it makes it true; "ABc" fails with k
// still 1.
bool isMashedWordCharacters(const char16_t* units, std::size_t count) {
  if (units == nullptr || count < 3) return false;
  const std::uint8_t* upper = upperCharacterSetRep();
  const std::uint8_t* lower = lowerCharacterSetRep();
  if (!isMember(upper, units[0])) return false;
  std::size_t k = 1;
  while (k < count && isMember(lower, units[k])) ++k;
  if (k == count || k == 1) return false;
  // The k + 1 test keeps the read below inside the units: "McD" ends here.
  if (!isMember(upper, units[k]) || k + 1 == count) return false;
  return isMember(lower, units[k + 1]);
}

// A number is counted at its first digit, so "12a3" gives 2.
std::size_t countNumbers(std::u16string_view text) {
  std::size_t count = 0;
  bool inNumber = false;
  for (char16_t c : text) {
    const bool digit = isAsciiDigit(c);
    count += digit && !inNumber;
    inNumber = digit;
  }
  return count;
}

// Finds the digits only where no other digit touches them: for "12" in "112 12", the hit at 1
// follows a digit and is passed over, and the one at 4 counts. Empty digits are refused first, as
// a step of m = 0 would not move the search on.
bool containsNumber(std::u16string_view text, std::optional<std::u16string_view> digits) {
  if (!digits || digits->empty() || digits->size() > text.size()) return false;
  const std::size_t m = digits->size();
  for (std::size_t hit = text.find(*digits); hit != std::u16string_view::npos; hit = text.find(*digits, hit + m)) {
    if (hit > 0 && isAsciiDigit(text[hit - 1])) continue;
    if (hit + m == text.size() || !isAsciiDigit(text[hit + m])) return true;
  }
  return false;
}

// n is a minimum: a run of five digits also answers true for 3. Values below 1 are refused before
// the cast to unsigned.
bool containsNumberWithNDigits(std::u16string_view text, std::int64_t n) {
  if (n < 1 || static_cast<std::uint64_t>(n) > text.size()) return false;
  std::int64_t run = 0;
  for (char16_t c : text) {
    run = isAsciiDigit(c) ? run + 1 : 0;
    if (run >= n) return true;
  }
  return false;
}

// Copies as many units as fit and keeps the low byte of each, so U+0141 becomes 0x41. No
// terminating zero is written, and the rest of the buffer stays as it was.
void getChars(std::u16string_view text, std::span<char> buffer) {
  const std::size_t n = std::min(text.size(), buffer.size());
  for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(text[i] & 0xFF);
}

}  // namespace quillora
