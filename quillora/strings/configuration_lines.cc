// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/configuration_lines.h"

#include "quillora/platform/base/range.h"
#include "quillora/strings/insensitive_comparison.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/trimming.h"

namespace quillora {

// Cuts a configuration text into trimmed, significant lines, then reads single settings out of
// them. A caller takes configLines first and passes each line to configValueForKey, which expects
// the keyword at the very first unit and so relies on the leading trim. The value can then be
// turned into a keyword index by typedValueForKeys or a flag by boolValue. The functions share no
// state, and lines and values are returned as owned strings.
std::vector<std::u16string> configLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  const std::uint8_t* white = whiteCharacterSetRep();
  const std::size_t n = text.size();
  std::size_t start = 0;
  // i runs up to n inclusive so that the end of the text closes the last piece as a feed would; i
  // < n must be tested before text[i].
  for (std::size_t i = 0; i <= n; ++i) {
    if (i < n && !isFeedCharacter(text[i])) continue;
    // [start, i) is a piece.
    std::size_t first = start;
    while (first < i && isMember(white, text[first])) ++first;
    if (first < i && text[first] != u'#') {
      std::size_t last = i;
      while (last > first && isMember(white, text[last - 1])) --last;
      if (last - first >= 2) lines.emplace_back(text.substr(first, last - first));
    }
    start = i + 1;
  }
  return lines;
}

std::optional<std::u16string> configValueForKey(std::u16string_view line, std::optional<std::u16string_view> key) {
  // Requiring a line longer than the key also guarantees that line[key->size()] exists for the
  // white test below.
  if (!key || key->empty() || line.size() <= key->size()) return std::nullopt;
  if (!isEqualToStringNoCase(line.substr(0, key->size()), *key)) return std::nullopt;
  if (!isMember(whiteCharacterSetRep(), line[key->size()])) return std::nullopt;
  const std::u16string_view value = trimmedWhiteSpaces(line.substr(key->size()));
  if (value.empty()) return std::nullopt;
  return std::u16string(value);
}

std::size_t typedValueForKeys(std::u16string_view word, std::span<const std::u16string_view> keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (isEqualToStringNoCase(word, keys[i])) return i;
  }
  return kNotFound;
}

std::size_t typedValueForKeys(std::u16string_view word, std::initializer_list<std::u16string_view> keys) {
  return typedValueForKeys(word, std::span<const std::u16string_view>(keys.begin(), keys.size()));
}

bool boolValue(std::u16string_view value) {
  const std::uint8_t* blanks = spaceCharacterSetRep();
  std::size_t i = 0;
  while (i < value.size() && isMember(blanks, value[i])) ++i;
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) ++i;
  // Any digit but 0 makes the reading non-zero, however long the number.
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    if (value[i] != u'0') return true;
  }
  // The words are compared with the whole untrimmed value, so " yes" is false although " 1" is
  // true.
  return isEqualToStringNoCase(value, u"true") || isEqualToStringNoCase(value, u"yes") ||
         isEqualToStringNoCase(value, u"on");
}

}  // namespace quillora
