// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/insensitive_comparison.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

#include "quillora/separation/unit_search.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// The units of a text under full case folding, one at a time: ASCII by
// arithmetic, anything else one code point at a time through ICU.
class FoldedUnits {
 public:
  // Holds a view, so the text must outlive the object. at_ is the next source unit to fold, while
  // pos_ and len_ delimit the part of folded_ not yet handed out; both start at 0, which means
  // nothing is pending.
  explicit FoldedUnits(std::u16string_view text) : text_(text) {}

  // The next folded unit, or -1 at the end.
  int next() {
    // Units left from an earlier folding go out before more source is read. U+00DF folds to "ss":
    // the first call stores both units and returns one, the next call returns the other from here.
    if (pos_ < len_) return folded_[pos_++];
    // The end marker is -1, which no unit can equal because units widen to 0..65535. Further calls
    // at the end keep returning it.
    if (at_ == text_.size()) return -1;
    const char16_t c = text_[at_];
    if (c < 0x80) {
      ++at_;
      return (c >= u'A' && c <= u'Z') ? c + 32 : c;
    }
    // A surrogate pair must be folded as one code point, so it is taken as two units; a lead
    // without its trail, or a stray trail, is taken alone. The length test precedes the look at
    // the following unit.
    const std::size_t width = U16_IS_LEAD(c) && at_ + 1 < text_.size() && U16_IS_TRAIL(text_[at_ + 1]) ? 2 : 1;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded_, kCapacity, text_.data() + at_, static_cast<int32_t>(width),
                                    U_FOLD_CASE_DEFAULT, &status);
    // When ICU reports an error or gives no units, the source units stand for themselves. This
    // keeps at least one unit in folded_, which the return below depends on, and lets the walk
    // always move forward.
    if (U_FAILURE(status) || n <= 0) {
      std::copy(text_.data() + at_, text_.data() + at_ + width, folded_);
      len_ = width;
    } else {
      len_ = static_cast<std::size_t>(n);
    }
    at_ += width;
    pos_ = 0;
    return folded_[pos_++];
  }

 private:
  static constexpr int32_t kCapacity = 8;  // a full folding of one code point is at most 3 units
  std::u16string_view text_;
  std::size_t at_ = 0;
  char16_t folded_[kCapacity];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Equal under full case folding. Case folding maps each code point on its
// own, so the stretch the two share exactly needs no folding: the walk
// starts at the code point where they first differ.
bool equalFolded(std::u16string_view a, std::u16string_view b) {
  // Limiting the mismatch search to the shorter length keeps it inside both texts, since
  // std::mismatch is given no end for b.
  const std::size_t shared = std::min(a.size(), b.size());
  std::size_t k = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + shared, b.begin()).first - a.begin());
  if (k == a.size() && k == b.size()) return true;
  // A first difference on a trail surrogate lies in the middle of a pair, so the walk backs up to
  // fold the whole code point. U+10400 and U+10428 are D801 DC00 and D801 DC28: they differ at k =
  // 1, and starting there would compare two lone trails and miss that the letters fold alike.
  if (k > 0 && ((k < a.size() && U16_IS_TRAIL(a[k])) || (k < b.size() && U16_IS_TRAIL(b[k])))) --k;
  FoldedUnits x(a.substr(k)), y(b.substr(k));
  // Both streams advance one folded unit a round, so foldings of different widths may drift
  // against the source. U+00DF followed by "ss" equals "ss" followed by U+00DF: three units each,
  // and both streams give four times 's'.
  for (;;) {
    const int u = x.next();
    if (u != y.next()) return false;
    // Both values are equal here, so a negative one means that both streams ended together.
    if (u < 0) return true;
  }
}

// Compares position by position, which is enough for maps that turn one unit into one unit.
// Identical units skip the map, so the tables are consulted just for pairs that differ.
template <class Map>
bool pairwiseEqual(std::u16string_view a, std::u16string_view b, Map map) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && map(a[i]) != map(b[i])) return false;
  }
  return true;
}

char16_t asciiFold(char16_t c) { return toUpperAscii(c); }

struct UpperUmlauts {
  // Fetched once when the map is built, so each comparison costs a plain index. char16_t reaches
  // 0xFFFF, hence the table needs 65,536 entries.
  const char16_t* table = upperUmlautsCharsTable();
  char16_t operator()(char16_t c) const { return table[c]; }
};

// The range of the text it names, or nothing when it does not lie inside.
std::optional<std::u16string_view> inside(std::u16string_view text, Range range) {
  // Location is checked first so that the subtraction cannot wrap, and location + length is
  // avoided because it could overflow. For a text of 5 units, location 5 with length 0 passes and
  // gives an empty view.
  if (range.location > text.size() || range.length > text.size() - range.location) return std::nullopt;
  return text.substr(range.location, range.length);
}

// A byte as the unit its sign extension gives.
char16_t unitOfByte(char b) { return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(b))); }

// The accessors return the mapped unit at an index and are called just for indexes below both
// lengths, so a run of length 0 is not read. Widening to 64 bits first keeps the sign: "a" against
// "B" gives 97 - 66 = 31 exactly, but 65 - 66 = -1 through upper case.
template <class MapA, class MapB>
std::int64_t compareRuns(std::size_t na, std::size_t nb, MapA a, MapB b) {
  const std::size_t n = std::min(na, nb);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x = a(i);
    const std::int64_t y = b(i);
    if (x != y) return x - y;
  }
  return static_cast<std::int64_t>(na) - static_cast<std::int64_t>(nb);
}

// A byte needle widened to units: on the stack up to 256 of them.
class WidenedNeedle {
 public:
  WidenedNeedle(const char* bytes, std::size_t n) : size_(n) {
    // The buffer is left uninitialised because the loop below writes all n units. Up to 256 units,
    // data_ keeps its default and points into the object itself.
    if (n > kInline) {
      heap_ = std::make_unique_for_overwrite<char16_t[]>(n);
      data_ = heap_.get();
    }
    for (std::size_t i = 0; i < n; ++i) data_[i] = unitOfByte(bytes[i]);
  }
  // The pointer refers to storage this object owns, so it must not be used after the object is
  // gone; findBytes keeps the object alive for the whole search.
  [[nodiscard]] const char16_t* data() const { return data_; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kInline = 256;
  char16_t inline_[kInline];
  std::unique_ptr<char16_t[]> heap_;
  char16_t* data_ = inline_;
  std::size_t size_;
};

// The one place where the unit and byte searches meet. Ignoring case here means equal entries in
// upperCharsTable, not full folding, so a match has as many units as the needle.
std::size_t findInUnits(const char16_t* hay, std::size_t nh, const char16_t* needle, std::size_t nn, bool ignoreCase) {
  if (!hay || !needle) return kNotFound;
  if (ignoreCase) return findUnits(hay, nh, needle, nn, TableMap{upperCharsTable()});
  return findUnits(hay, nh, needle, nn);
}

std::size_t findBytes(const char16_t* hay, std::size_t nh, const char* needle, std::size_t nn, bool ignoreCase) {
  // Needles that cannot match are turned away before widening, so an overlong one costs no
  // allocation.
  if (!hay || !needle || nn == 0 || nn > nh) return kNotFound;
  const WidenedNeedle units(needle, nn);
  return findInUnits(hay, nh, units.data(), units.size(), ignoreCase);
}

std::u16string_view orEmpty(const std::optional<std::u16string_view>& text) { return text.value_or(std::u16string_view()); }

// Common entry of the four text forms. An absent text becomes a default view, whose null data
// pointer and zero length the walk accepts as an empty run.
bool membersEqual(const std::optional<std::u16string_view>& a, const std::optional<std::u16string_view>& b,
                  const std::uint8_t* set, bool caseInsensitive, bool prefix) {
  const std::u16string_view x = orEmpty(a);
  const std::u16string_view y = orEmpty(b);
  return insensitive_comparison_internal::equalCharsOfCharacterSetRep(x.data(), x.size(), y.data(), y.size(), set,
                                                                      caseInsensitive, prefix);
}

}  // namespace

bool isEqualToStringNoCase(std::u16string_view text, std::optional<std::u16string_view> other) {
  // Lengths are compared before folding, so U+00DF does not equal "ss" (1 unit against 2) even
  // though their foldings agree.
  return other && other->size() == text.size() && equalFolded(text, *other);
}

bool isAsciiEqualToStringNoCase(std::u16string_view text, std::optional<std::u16string_view> other) {
  return other && pairwiseEqual(text, *other, asciiFold);
}

bool isNonUmlautedEqualToStringNoCase(std::u16string_view text, std::optional<std::u16string_view> other) {
  return other && pairwiseEqual(text, *other, UpperUmlauts{});
}

bool hasPrefixNoCase(std::u16string_view text, std::optional<std::u16string_view> other) {
  return other && !other->empty() && other->size() <= text.size() &&
         equalFolded(text.substr(0, other->size()), *other);
}

bool hasSuffixNoCase(std::u16string_view text, std::optional<std::u16string_view> other) {
  return other && !other->empty() && other->size() <= text.size() &&
         equalFolded(text.substr(text.size() - other->size()), *other);
}

bool rangeIsEqualTo(std::u16string_view text, Range range, std::optional<std::u16string_view> other) {
  const auto part = inside(text, range);
  return part && *part == orEmpty(other);
}

bool rangeIsEqualToNoCase(std::u16string_view text, Range range, std::optional<std::u16string_view> other) {
  const auto part = inside(text, range);
  // The explicit length test keeps this in step with isEqualToStringNoCase; equalFolded alone
  // would accept texts of different lengths whose foldings agree.
  return part && part->size() == orEmpty(other).size() && equalFolded(*part, orEmpty(other));
}

bool rangeIsAsciiEqualToNoCase(std::u16string_view text, Range range, std::optional<std::u16string_view> other) {
  const auto part = inside(text, range);
  return part && other && pairwiseEqual(*part, *other, asciiFold);
}

bool rangeIsNonUmlautedEqualToNoCase(std::u16string_view text, Range range,
                                     std::optional<std::u16string_view> other) {
  const auto part = inside(text, range);
  return part && other && pairwiseEqual(*part, *other, UpperUmlauts{});
}

bool equalStringsUsingConversionTable(std::optional<std::u16string_view> a, std::optional<std::u16string_view> b,
                                      const char16_t* table) {
  const std::u16string_view x = orEmpty(a);
  const std::u16string_view y = orEmpty(b);
  if (!table) return x == y;
  // The table is indexed with whatever units the texts hold, so the caller must supply an entry
  // for each of the 65,536 values.
  return pairwiseEqual(x, y, [table](char16_t c) { return table[c]; });
}

bool equalStringsUsingCharacterSetRep(std::optional<std::u16string_view> a, std::optional<std::u16string_view> b,
                                      const std::uint8_t* set) {
  return membersEqual(a, b, set, false, false);
}

bool equalStringsNoCaseUsingCharacterSetRep(std::optional<std::u16string_view> a,
                                            std::optional<std::u16string_view> b, const std::uint8_t* set) {
  return membersEqual(a, b, set, true, false);
}

bool hasPrefixUsingCharacterSetRep(std::optional<std::u16string_view> a, std::optional<std::u16string_view> b,
                                   const std::uint8_t* set) {
  return membersEqual(a, b, set, false, true);
}

bool hasPrefixNoCaseUsingCharacterSetRep(std::optional<std::u16string_view> a, std::optional<std::u16string_view> b,
                                         const std::uint8_t* set) {
  return membersEqual(a, b, set, true, true);
}

bool equalCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                 const std::uint8_t* set) {
  return insensitive_comparison_internal::equalCharsOfCharacterSetRep(a, na, b, nb, set, false, false);
}

bool equalCharsNoCaseOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                       const std::uint8_t* set) {
  return insensitive_comparison_internal::equalCharsOfCharacterSetRep(a, na, b, nb, set, true, false);
}

bool hasPrefixCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                     const std::uint8_t* set) {
  return insensitive_comparison_internal::equalCharsOfCharacterSetRep(a, na, b, nb, set, false, true);
}

bool hasPrefixCharsNoCaseOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                           const std::uint8_t* set) {
  return insensitive_comparison_internal::equalCharsOfCharacterSetRep(a, na, b, nb, set, true, true);
}

namespace insensitive_comparison_internal {

// Two cursors: i visits each unit of a, while j moves through b just when a has a member to match.
// With letters as the set, "a-bc" against "ab" pairs a and b, then finds b used up at c, so the
// answer is true for a prefix and false for equality.
bool equalCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                 const std::uint8_t* set, bool caseInsensitive, bool prefix) {
  if (!a) na = 0;
  if (!b) nb = 0;
  const char16_t* upper = caseInsensitive ? upperCharsTable() : nullptr;
  std::size_t j = 0;
  for (std::size_t i = 0; i < na; ++i) {
    const char16_t x = a[i];
    if (!isMember(set, x)) continue;
    while (j < nb && !isMember(set, b[j])) ++j;
    if (j == nb) return prefix;
    const char16_t y = b[j++];
    // Without case folding upper is null, and any difference decides at once; the null test must
    // stay ahead of the lookups.
    if (x != y && (!upper || upper[x] != upper[y])) return false;
  }
  while (j < nb && !isMember(set, b[j])) ++j;
  // a is used up, so b may hold just non-members from here on. This applies to the prefix form
  // too, since a b with further members cannot be a prefix of a.
  return j == nb;
}

}  // namespace insensitive_comparison_internal

std::int64_t fastCompareUnichars(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb) {
  return compareRuns(na, nb, [a](std::size_t i) { return a[i]; }, [b](std::size_t i) { return b[i]; });
}

std::int64_t fastCaseInsensitiveCompareUnichars(const char16_t* a, std::size_t na, const char16_t* b,
                                                std::size_t nb) {
  const char16_t* upper = upperCharsTable();
  return compareRuns(
      na, nb, [a, upper](std::size_t i) { return upper[a[i]]; }, [b, upper](std::size_t i) { return upper[b[i]]; });
}

// Sign extension puts high bytes at the top of the unit range: byte 0xE9 stands for U+FFE9, so
// U+00E9 against it gives 233 - 65513 = -65280, not 0.
std::int64_t fastCompareUnicharsWithChars(const char16_t* a, std::size_t na, const char* b, std::size_t nb) {
  return compareRuns(na, nb, [a](std::size_t i) { return a[i]; }, [b](std::size_t i) { return unitOfByte(b[i]); });
}

std::int64_t fastCaseInsensitiveCompareUnicharsWithChars(const char16_t* a, std::size_t na, const char* b,
                                                         std::size_t nb) {
  const char16_t* upper = upperCharsTable();
  return compareRuns(
      na, nb, [a, upper](std::size_t i) { return upper[a[i]]; },
      [b, upper](std::size_t i) { return upper[unitOfByte(b[i])]; });
}

// High bytes are negative here and sort before ASCII: 0xE9 against 'a' gives -23 - 97 = -120. The
// case-insensitive form below orders the same byte through its unit U+FFE9 instead, so the two may
// disagree on high bytes.
std::int64_t fastCompareChars(const char* a, std::size_t na, const char* b, std::size_t nb) {
  return compareRuns(
      na, nb, [a](std::size_t i) { return static_cast<signed char>(a[i]); },
      [b](std::size_t i) { return static_cast<signed char>(b[i]); });
}

std::int64_t fastCaseInsensitiveCompareChars(const char* a, std::size_t na, const char* b, std::size_t nb) {
  const char16_t* upper = upperCharsTable();
  // Bytes pass through unitOfByte before the lookup because a negative char would index in front
  // of the table.
  return compareRuns(
      na, nb, [a, upper](std::size_t i) { return upper[unitOfByte(a[i])]; },
      [b, upper](std::size_t i) { return upper[unitOfByte(b[i])]; });
}

std::int64_t fastCompareUnicharsUsingConversionTable(const char16_t* a, std::size_t na, const char16_t* b,
                                                     std::size_t nb, const char16_t* table) {
  // A null table falls back to the exact ordering, matching what equalStringsUsingConversionTable
  // does for equality.
  if (!table) return fastCompareUnichars(a, na, b, nb);
  return compareRuns(
      na, nb, [a, table](std::size_t i) { return table[a[i]]; }, [b, table](std::size_t i) { return table[b[i]]; });
}

std::size_t fastContainsUnichars(const char16_t* hay, std::size_t nh, const char16_t* needle, std::size_t nn) {
  return findInUnits(hay, nh, needle, nn, false);
}

std::size_t fastCaseInsensitiveContainsUnichars(const char16_t* hay, std::size_t nh, const char16_t* needle,
                                                std::size_t nn) {
  return findInUnits(hay, nh, needle, nn, true);
}

std::size_t fastUnicharsContainChars(const char16_t* hay, std::size_t nh, const char* needle, std::size_t nn) {
  return findBytes(hay, nh, needle, nn, false);
}

std::size_t fastCaseInsensitiveUnicharsContainChars(const char16_t* hay, std::size_t nh, const char* needle,
                                                    std::size_t nn) {
  return findBytes(hay, nh, needle, nn, true);
}

std::size_t positionOfCharacters(const char* needle, std::size_t nn, const char16_t* hay, std::size_t nh,
                                 bool caseSensitive) {
  // The needle comes first in this signature and the flag has the opposite sense, so both are
  // switched around for findBytes.
  return findBytes(hay, nh, needle, nn, !caseSensitive);
}

bool onlyWhiteCharacters(const char16_t* units, std::size_t length) {
  // A null run counts as empty whatever its length; otherwise length units must be readable. The
  // scan stops at the first unit that is not white.
  if (!units) return true;
  const std::uint8_t* white = whiteCharacterSetRep();
  return std::all_of(units, units + length, [white](char16_t c) { return isMember(white, c); });
}

}  // namespace quillora
