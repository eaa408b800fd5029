// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/removing.h"

#include <array>

#include "quillora/text/character_classes.h"
#include "quillora/text/collapsing.h"

namespace quillora {

namespace {

using Bitmap = std::array<std::uint8_t, kCharacterSetRepSize>;

// Eight units share a byte: the upper bits of the unit choose the byte, the low three the bit.
// U+000A goes to byte 1, bit 2, and U+FFFC to byte 8191. The layout has to be the one
// removeCharactersInRep reads.
constexpr void setBit(Bitmap& b, char16_t c) { b[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7)); }

// The feed characters of plain text, and TAB alone, as bitmaps so that the
// removals share the one compaction of text/collapsing.h.
constexpr Bitmap makeFeedBitmap() {
  // The braces clear the whole array; setBit only ever turns bits on.
  Bitmap b{};
  for (char16_t c : {u'\u0003', u'\n', u'\f', u'\r', u'\u2028', u'\u2029', u'\uFEFF', u'\uFFFC'}) setBit(b, c);
  return b;
}
constexpr Bitmap makeTabBitmap() {
  Bitmap b{};
  setBit(b, u'\t');
  return b;
}
// Built at compile time with static storage, so the pointers from data() hold for the whole run of
// the program.
constexpr Bitmap kFeeds = makeFeedBitmap();
constexpr Bitmap kTab = makeTabBitmap();

// A count of units, equal to the text size when all of them match. The bound is tested before the
// unit is read, so empty text gives 0.
template <class In>
std::size_t leadingRun(std::u16string_view text, In in) {
  std::size_t i = 0;
  while (i < text.size() && in(text[i])) ++i;
  return i;
}

// i stays one past the last unit that is kept: for u"a--" and '-' it stops at 1, and the run is 2.
template <class In>
std::size_t trailingRun(std::u16string_view text, In in) {
  std::size_t i = text.size();
  while (i > 0 && in(text[i - 1])) --i;
  return text.size() - i;
}

// Without the leading run (when `front`) and the trailing run (when `back`)
// of units for which `in` holds.
template <class In>
std::u16string_view trimRuns(std::u16string_view text, In in, bool front, bool back) {
  if (front) text.remove_prefix(leadingRun(text, in));
  // Measured on what the prefix step left. Text made up of matching units is empty by now, so no
  // unit is counted twice and remove_suffix never gets more than there is.
  if (back) text.remove_suffix(trailingRun(text, in));
  return text;
}

// The units that `keep` accepts, each through `map`: one pass, one copy.
template <class Keep, class Map>
std::u16string filtered(std::u16string_view text, Keep keep, Map map) {
  // Full size from the start, so the loop can store without a check: w never passes the index of
  // the unit being read.
  std::u16string out(text.size(), u'\0');
  std::size_t w = 0;
  for (char16_t c : text) {
    // Stores each unit, kept or not, and only a kept one moves w on. A rejected unit is
    // overwritten by the next or cut off by resize: u"a1b" without digits stores a at 0, 1 at 1,
    // then b at 1, and w ends at 2. `map` therefore has to accept rejected units too.
    out[w] = map(c);
    w += keep(c) ? 1 : 0;
  }
  out.resize(w);
  return out;
}

// The digit test sees the unit as it stands in the text, not its mapped form. `table` is indexed
// by any unit and must not be null.
std::u16string withoutDigitsMapped(std::u16string_view text, const char16_t* table) {
  const std::uint8_t* digits = digitCharacterSetRep();
  return filtered(text, [digits](char16_t c) { return !isMember(digits, c); },
                  [table](char16_t c) { return table[c]; });
}

void deleteRuns(AttributedText& text, char16_t c, bool front, bool back) {
  const std::u16string_view chars = text.string();
  const auto isC = [c](char16_t u) { return u == c; };
  const std::size_t lead = front ? leadingRun(chars, isC) : 0;
  // A text of c alone is deleted whole by the leading run.
  const std::size_t trail = back && lead < chars.size() ? trailingRun(chars, isC) : 0;
  // The tail goes first, while positions still count from the old start. For u"--a-" both runs are
  // measured beforehand (2 and 1), then {3, 1} is deleted, then {0, 2}. With the front deleted
  // first, the tail position would be wrong.
  if (trail > 0) text.mutableString().deleteCharactersInRange({chars.size() - trail, trail});
  if (lead > 0) text.mutableString().deleteCharactersInRange({0, lead});
}

void deleteRuns(std::u16string& text, char16_t c, bool front, bool back) {
  const std::u16string_view kept = trimRuns(std::u16string_view(text), [c](char16_t u) { return u == c; }, front, back);
  // `kept` points into `text`, so its offset is taken before anything is erased. When the leading
  // run takes the whole text, the empty view sits at the end and from equals the size, which erase
  // still accepts.
  const std::size_t from = static_cast<std::size_t>(kept.data() - text.data());
  // Back before front, since erasing the front moves the kept units down. u"--a-" has from 2 and
  // one unit kept: erase(3), then erase(0, 2).
  text.erase(from + kept.size());
  text.erase(0, from);
}

}  // namespace

void removeFeeds(std::u16string& text) { removeCharactersInRep(text, kFeeds.data()); }
void removeFeeds(AttributedText& text) { removeCharactersInRep(text, kFeeds.data()); }
void removeTabs(std::u16string& text) { removeCharactersInRep(text, kTab.data()); }
void removeTabs(AttributedText& text) { removeCharactersInRep(text, kTab.data()); }
void removeSpaces(std::u16string& text) { removeCharactersInRep(text, spaceCharacterSetRep()); }
void removeSpaces(AttributedText& text) { removeCharactersInRep(text, spaceCharacterSetRep()); }
void removeWhiteCharacters(std::u16string& text) { removeCharactersInRep(text, whiteCharacterSetRep()); }
void removeWhiteCharacters(AttributedText& text) { removeCharactersInRep(text, whiteCharacterSetRep()); }
void removeDigits(std::u16string& text) { removeCharactersInRep(text, digitCharacterSetRep()); }

// The two flags of deleteRuns choose the front and the back, in that order; the overload follows
// the type of the text.
void trimPrefixCharacter(std::u16string& text, char16_t c) { deleteRuns(text, c, true, false); }
void trimPrefixCharacter(AttributedText& text, char16_t c) { deleteRuns(text, c, true, false); }
void trimSuffixCharacter(std::u16string& text, char16_t c) { deleteRuns(text, c, false, true); }
void trimSuffixCharacter(AttributedText& text, char16_t c) { deleteRuns(text, c, false, true); }
void trimCharacter(std::u16string& text, char16_t c) { deleteRuns(text, c, true, true); }
void trimCharacter(AttributedText& text, char16_t c) { deleteRuns(text, c, true, true); }

// A null bitmap is handed on unchecked; leaving the text as it is then depends on
// removeCharactersInRep.
std::u16string stringByRemovingCharactersInRep(std::u16string_view text, const std::uint8_t* bitmap) {
  std::u16string out(text);
  removeCharactersInRep(out, bitmap);
  return out;
}

std::u16string stringByRemovingFeeds(std::u16string_view text) {
  return stringByRemovingCharactersInRep(text, kFeeds.data());
}
std::u16string stringByRemovingTabs(std::u16string_view text) {
  return stringByRemovingCharactersInRep(text, kTab.data());
}
std::u16string stringByRemovingSpaces(std::u16string_view text) {
  return stringByRemovingCharactersInRep(text, spaceCharacterSetRep());
}
std::u16string stringByRemovingWhiteCharacters(std::u16string_view text) {
  return stringByRemovingCharactersInRep(text, whiteCharacterSetRep());
}
std::u16string stringByRemovingDigits(std::u16string_view text) {
  return stringByRemovingCharactersInRep(text, digitCharacterSetRep());
}

// Case is mapped one unit to one unit, so the result has exactly as many units as the text has
// non-digits, and the halves of a surrogate pair are looked up separately.
std::u16string lowercaseStringByRemovingDigits(std::u16string_view text) {
  return withoutDigitsMapped(text, lowerCharsTable());
}
std::u16string uppercaseStringByRemovingDigits(std::u16string_view text) {
  return withoutDigitsMapped(text, upperCharsTable());
}

std::u16string stringByRemovingNonAlphaNumericCharactersAndApplyingConversionTable(std::u16string_view text,
                                                                                   const char16_t* table) {
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  const auto keep = [alphaNum](char16_t c) { return isMember(alphaNum, c); };
  // The null test is made once, not for each unit. In both branches membership is decided before
  // conversion, so a unit that `table` turns into something outside the set still stays.
  if (!table) return filtered(text, keep, [](char16_t c) { return c; });
  return filtered(text, keep, [table](char16_t c) { return table[c]; });
}

std::u16string stringByApplyingConversionTable(std::u16string_view text, const char16_t* table) {
  std::u16string out(text);
  if (table) {
    // By reference, so the copy is changed in place and keeps its length.
    for (char16_t& c : out) c = table[c];
  }
  return out;
}

std::u16string stringByRemovingMultipleSpacesAndFeeds(std::u16string_view text, bool feeds) {
  std::u16string out(text);
  removeMultipleSpacesAndFeeds(out, feeds);
  return out;
}

std::u16string stringByRemovingMultipleFeeds(std::u16string_view text) {
  std::u16string out(text);
  removeMultipleFeeds(out);
  return out;
}

// Nothing is copied: the answer is valid only as long as the units behind `text`, so a temporary
// string must not be passed if the view is kept.
std::u16string_view stringByTrimmingCharacter(std::u16string_view text, char16_t c) {
  return trimRuns(text, [c](char16_t u) { return u == c; }, true, true);
}
std::u16string_view stringByTrimmingPrefixCharacter(std::u16string_view text, char16_t c) {
  return trimRuns(text, [c](char16_t u) { return u == c; }, true, false);
}
std::u16string_view stringByTrimmingSuffixCharacter(std::u16string_view text, char16_t c) {
  return trimRuns(text, [c](char16_t u) { return u == c; }, false, true);
}

std::u16string_view stringByTrimmingEnclosingCharacter(std::u16string_view text, char16_t c) {
  const std::size_t n = text.size();
  if (n < 2) return text;
  std::size_t k = 0;
  while (k < n / 2 && text[k] == c && text[n - 1 - k] == c) ++k;
  return text.substr(k, n - 2 * k);
}

// The two ends are trimmed independently and need not match: u"\"a'" gives u"a", and a lone quote
// at one end goes as well. Quotes between other units stay.
std::u16string_view stringByTrimmingQuotes(std::u16string_view text) {
  return trimRuns(text, [](char16_t u) { return u == u'"' || u == u'\''; }, true, true);
}

// A single full stop counts as a run too, so u"End." loses it; leading stops stay.
std::u16string_view stringByTrimmingEllipsis(std::u16string_view text) {
  return trimRuns(text, [](char16_t u) { return u == u'.' || u == u'\u2026'; }, false, true);
}

// Digits between other units stay: u"12a3b4" gives u"a3b".
std::u16string_view stringByTrimmingDigits(std::u16string_view text) {
  const std::uint8_t* digits = digitCharacterSetRep();
  return trimRuns(text, [digits](char16_t u) { return isMember(digits, u); }, true, true);
}

}  // namespace quillora
