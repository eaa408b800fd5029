// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_edits.h"

#include "quillora/strings/replacing.h"
#include "quillora/text/trimming.h"

namespace quillora {

// Edits the caller's string in place. Positions are checked before the string is touched, so a
// refused edit leaves it as it was; deletion goes through replaceString and trimming through
// trimmedWhiteSpaces.
bool appendSubstring(std::u16string& text, std::u16string_view other, Range range) {
  // Comparing the length with what remains avoids a sum that could wrap; the location test first
  // keeps the subtraction from wrapping. With 5 units, {3, 2} passes and {3, 3} fails.
  if (range.location > other.size() || range.length > other.size() - range.location) return false;
  text.append(other.substr(range.location, range.length));
  return true;
}

std::size_t deleteString(std::u16string& text, std::u16string_view target) {
  // No result from replaceString counts as 0 deleted.
  return replaceString(text, target, std::u16string_view()).value_or(0);
}

bool removeCharacterAtIndex(std::u16string& text, std::size_t index) {
  if (index >= text.size()) return false;
  text.erase(index, 1);
  return true;
}

void appendUnichars(std::u16string& text, const char16_t* units, std::size_t length) {
  if (units && length > 0) text.append(units, length);
}

void appendTrimmedString(std::u16string& text, std::optional<std::u16string_view> other) {
  if (other) text.append(trimmedWhiteSpaces(*other));
}

bool insertCharacter(std::u16string& text, char16_t c, std::size_t index) {
  if (index > text.size()) return false;
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(index), c);
  return true;
}

}  // namespace quillora
