// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/trimming.h"

#include <cstdint>
#include <vector>

#include "quillora/platform/text/character_set.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

const std::uint8_t* sideSet(bool feeds) { return feeds ? whiteCharacterSetRep() : spaceCharacterSetRep(); }

// The class the platform's whitespace trimming removes, as a bitmap, so the
// trim services (one call per line) pay no set lookup per unit.
const std::uint8_t* platformWhiteBitmap() {
  static const auto* bits = new std::vector<std::uint8_t>(whitespaceAndNewlineCharacterSet().bitmapRepresentation());
  return bits->data();
}

std::size_t leadingMembers(std::u16string_view text, const std::uint8_t* set) {
  std::size_t k = 0;
  while (k < text.size() && isMember(set, text[k])) ++k;
  return k;
}

// Index one past the last non-member at or after `floor`; `floor` when none.
std::size_t endOfNonMembers(std::u16string_view text, const std::uint8_t* set, std::size_t floor) {
  std::size_t end = text.size();
  while (end > floor && isMember(set, text[end - 1])) --end;
  return end;
}

std::u16string_view trimBoth(std::u16string_view text, const std::uint8_t* set) {
  const std::size_t k = leadingMembers(text, set);
  if (k == text.size()) return text.substr(text.size());  // empty, or members only
  return text.substr(k, endOfNonMembers(text, set, k) - k);
}

}  // namespace

std::u16string_view stringByTrimmingSpacesOfLeftSideAndFeeds(std::u16string_view text, bool feeds) {
  return text.substr(leadingMembers(text, sideSet(feeds)));
}

std::u16string_view stringByTrimmingSpacesOfRightSideAndFeeds(std::u16string_view text, bool feeds) {
  return text.substr(0, endOfNonMembers(text, sideSet(feeds), 0));
}

std::u16string_view stringByTrimmingSpacesAndFeeds(std::u16string_view text, bool feeds) {
  return trimBoth(text, sideSet(feeds));
}

std::u16string_view trimmedWhiteSpaces(std::u16string_view text) { return trimBoth(text, platformWhiteBitmap()); }

std::u16string stringByTrimmingWhiteSpaces(std::u16string_view text) {
  return std::u16string(trimmedWhiteSpaces(text));
}

void trimWhiteSpaces(std::u16string& text) {
  const std::u16string_view kept = trimmedWhiteSpaces(text);
  const auto start = static_cast<std::size_t>(kept.data() - text.data());
  text.erase(start + kept.size());
  text.erase(0, start);
}

void trimWhiteSpaces(AttributedText& text) { trimWhiteSpacesAndAttachments(text, true); }

void trimWhiteSpacesAndAttachments(AttributedText& text, bool attachments) {
  const std::uint8_t* white = whiteCharacterSetRep();
  const auto trimmable = [&](char16_t c) { return isMember(white, c) && (attachments || c != u'\uFFFC'); };
  const std::size_t n = text.length();
  if (n == 0) return;
  std::size_t k = 0;
  while (k < n && trimmable(text.string()[k])) ++k;
  MutableCharacterView chars = text.mutableString();
  if (k > 0) chars.deleteCharactersInRange({0, k});
  if (k == n) return;
  // Index 0 now holds the first untrimmable unit, so the walk stops above it.
  const std::size_t m = n - k;
  std::size_t end = m;
  while (end > 1 && trimmable(text.string()[end - 1])) --end;
  if (end < m) chars.deleteCharactersInRange({end, m - end});
}

}  // namespace quillora
