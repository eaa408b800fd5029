// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/character_search.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// For each value v, the units u with table[u] == v: units[start[v] ..
// start[v + 1]). A counting sort over the table, built once per table.
struct InverseTable {
  std::uint32_t start[65537];
  char16_t units[65536];
};

const InverseTable* inverseOf(const char16_t* table) {
  // Only the few conversion tables of character_classes.h ever come here;
  // each inverse is kept for the life of the process, like the tables.
  struct Slot {
    const char16_t* table;
    const InverseTable* inverse;
  };
  static std::array<Slot, 8> slots{};
  for (Slot& s : slots) {
    if (s.table == table) return s.inverse;
    if (s.table == nullptr) {
      auto inv = std::make_unique<InverseTable>();
      std::vector<std::uint32_t> counts(65536, 0);
      for (std::uint32_t u = 0; u < 65536; ++u) ++counts[table[u]];
      std::uint32_t sum = 0;
      for (std::uint32_t v = 0; v < 65536; ++v) {
        inv->start[v] = sum;
        sum += counts[v];
      }
      inv->start[65536] = sum;
      std::vector<std::uint32_t> next(inv->start, inv->start + 65536);
      for (std::uint32_t u = 0; u < 65536; ++u) inv->units[next[table[u]]++] = static_cast<char16_t>(u);
      s.table = table;
      s.inverse = inv.release();
      return s.inverse;
    }
  }
  return nullptr;
}

}  // namespace

bool unitsMappingTo(const char16_t* table, char16_t value, UnitChoice& out) {
  out = UnitChoice{};
  const InverseTable* inv = inverseOf(table);
  if (!inv) return false;
  for (std::uint32_t k = inv->start[value]; k < inv->start[value + 1u]; ++k) {
    if (!out.add(inv->units[k])) return false;
  }
  return true;
}

bool matchingUnits(char16_t c, bool caseInsensitive, UnitChoice& out) {
  const char16_t* upper = upperCharsTable();
  if (!caseInsensitive || upper[c] == lowerCharsTable()[c]) {
    out = UnitChoice::of(c);
    return true;
  }
  return unitsMappingTo(upper, upper[c], out);
}

std::size_t findCharacter(std::u16string_view text, char16_t c, std::size_t start, bool caseInsensitive) {
  const std::size_t n = text.size();
  if (start >= n) return kNotFound;
  UnitChoice choice;
  if (matchingUnits(c, caseInsensitive, choice)) {
    const std::size_t at = findUnitIn(text.data(), start, n, choice);
    return at == n ? kNotFound : at;
  }
  // More case variants than a UnitChoice holds: through the table.
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = start; i < n; ++i)
    if (upper[text[i]] == upper[c]) return i;
  return kNotFound;
}

std::size_t findLastCharacter(std::u16string_view text, char16_t c, std::size_t start, bool caseInsensitive) {
  const std::size_t n = text.size();
  if (start >= n) return kNotFound;
  UnitChoice choice;
  if (matchingUnits(c, caseInsensitive, choice)) {
    const std::size_t at = findLastUnitIn(text.data(), start, n, choice);
    return at == n ? kNotFound : at;
  }
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = n; i > start; --i)
    if (upper[text[i - 1]] == upper[c]) return i - 1;
  return kNotFound;
}

std::size_t countCharacter(std::u16string_view text, char16_t c, std::size_t start, bool caseInsensitive) {
  const std::size_t n = text.size();
  if (start >= n) return 0;
  UnitChoice choice;
  if (matchingUnits(c, caseInsensitive, choice)) return countUnitsIn(text.data(), start, n, choice);
  const char16_t* upper = upperCharsTable();
  std::size_t count = 0;
  for (std::size_t i = start; i < n; ++i) count += upper[text[i]] == upper[c] ? 1 : 0;
  return count;
}

std::size_t findOneOf(std::u16string_view text, std::optional<std::u16string_view> set, std::size_t start,
                      bool caseInsensitive) {
  const std::size_t n = text.size();
  if (!set || set->empty() || start >= n) return kNotFound;
  // A few units (a set of one or two, with their case variants) go to the
  // vector scan; more become a bitmap of every matching unit, so the walk
  // costs one load a unit however long the set is.
  UnitChoice all;
  bool fits = true;
  for (char16_t c : *set) {
    UnitChoice one;
    fits = matchingUnits(c, caseInsensitive, one);
    for (int k = 0; fits && k < one.count; ++k) fits = all.add(one.units[k]);
    if (!fits) break;
  }
  if (fits) {
    const std::size_t at = findUnitIn(text.data(), start, n, all);
    return at == n ? kNotFound : at;
  }
  std::uint8_t bitmap[kCharacterSetRepSize] = {};
  const char16_t* upper = upperCharsTable();
  const char16_t* lower = lowerCharsTable();
  bool folded = false;  // some cased unit of the set matches by its upper-table entry
  std::uint8_t upperBitmap[kCharacterSetRepSize] = {};
  for (char16_t c : *set) {
    bitmap[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
    if (caseInsensitive && upper[c] != lower[c]) {
      upperBitmap[upper[c] >> 3] |= static_cast<std::uint8_t>(1u << (upper[c] & 7));
      folded = true;
    }
  }
  for (std::size_t i = start; i < n; ++i) {
    const char16_t u = text[i];
    if (isMember(bitmap, u) || (folded && isMember(upperBitmap, upper[u]))) return i;
  }
  return kNotFound;
}

}  // namespace quillora
