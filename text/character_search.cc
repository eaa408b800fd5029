/*
 * Searches plain text for one unit, either exactly through the view's own find or, for a cased
 * unit with case ignored, by comparing upper-table entries, and answers kNotFound without a match.
 */
#include "text/character_search.h"

#include "text/character_classes.h"

namespace quillora {

std::size_t findCharacter(std::u16string_view text, char16_t c, std::size_t start, bool caseInsensitive) {
  if (start >= text.size()) return kNotFound;
  const char16_t* upper = upperCharsTable();
  if (!caseInsensitive || upper[c] == lowerCharsTable()[c]) {
    const std::size_t at = text.find(c, start);
    return at == std::u16string_view::npos ? kNotFound : at;
  }
  const char16_t want = upper[c];
  for (std::size_t i = start; i < text.size(); ++i) {
    if (upper[text[i]] == want) return i;
  }
  return kNotFound;
}

}  // namespace quillora
