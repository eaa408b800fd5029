// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/ellipsizing.h"

#include <algorithm>

#include "quillora/separation/separator_sets.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Shortens a text by words, by characters or by lines. The word and character forms find a cut
// position and hand the kept part to withEllipsis, or return the text whole. The line form splits
// at feed characters through ellipsizeLines, shortens each line with the character form, and joins
// the results.
constexpr std::u16string_view kEllipsis = u"...";

std::u16string withEllipsis(std::u16string_view kept) {
  std::u16string out;
  out.reserve(kept.size() + kEllipsis.size());
  out.append(kept).append(kEllipsis);
  return out;
}

}  // namespace

std::u16string stringByEllipsizingAfterNWords(std::u16string_view text, std::size_t n) {
  // A text of at most n units cannot hold more than n words, so it needs no walk.
  if (n == 0 || text.size() <= n) return std::u16string(text);
  // Walk the words without collecting them: the end of word n, and whether
  // another word starts after it.
  const std::uint8_t* separators = defaultWordSeparators();
  const char16_t* u = text.data();
  const std::size_t length = text.size();
  std::size_t words = 0;
  std::size_t endOfLast = 0;
  bool inWord = false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool separator = isSeparatorAt(u, length, i, separators);
    if (!separator && !inWord) {
      // Only the start of word n + 1 proves there is something to cut, so trailing separators
      // alone leave the text whole.
      if (words == n) return withEllipsis(text.substr(0, endOfLast));
      ++words;
    }
    if (separator && inWord) endOfLast = i;
    inWord = !separator;
  }
  return std::u16string(text);
}

std::u16string stringByEllipsizingAfterNCharacters(std::u16string_view text, std::size_t n) {
  if (n == 0 || text.size() <= n) return std::u16string(text);
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  std::size_t i = n;
  // Back over the word the limit touches, then over what separates it from
  // the word before.
  do {
    // Reaching the start means no earlier word end exists. With n = 10, "Hello wonderful world"
    // goes back from unit 9 to the blank at 5, then to the 'o' at 4, and keeps five units.
    if (i == 0) return std::u16string(text);
    --i;
  } while (isMember(alphaNum, text[i]));
  do {
    if (i == 0) return std::u16string(text);
    --i;
  } while (!isMember(alphaNum, text[i]));
  return withEllipsis(text.substr(0, i + 1));
}

void ellipsizeLines(std::vector<std::u16string>& list, const char16_t* units, std::size_t length,
                    std::size_t lines, std::size_t n) {
  if (!units) return;
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!isFeedCharacter(units[i])) continue;
    if (i > start) {
      list.push_back(stringByEllipsizingAfterNCharacters(std::u16string_view(units + start, i - start), n));
      // The count is at least 1 here, so lines = 0 never stops the loop.
      if (++count == lines) return;
      if (units[i] == u'\r' && i + 1 < length && units[i + 1] == u'\n') ++i;
    }
    start = i + 1;
  }
  if (start < length) {
    list.push_back(stringByEllipsizingAfterNCharacters(std::u16string_view(units + start, length - start), n));
  }
}

std::u16string stringByEllipsizingNLines(std::u16string_view text, std::size_t lines, std::size_t n) {
  if (text.empty() || lines == 0) return std::u16string(text);
  std::vector<std::u16string> list;
  // Room for the lines asked for, but never for more than the text can hold.
  list.reserve(std::min(lines, text.size()));
  ellipsizeLines(list, text.data(), text.size(), lines, n);
  // One LINE FEED goes between neighbours; the empty case is split off because size() - 1 would
  // wrap.
  std::size_t size = list.empty() ? 0 : list.size() - 1;
  for (const std::u16string& line : list) size += line.size();
  std::u16string out;
  out.reserve(size);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.push_back(u'\n');
    out.append(list[i]);
  }
  return out;
}

}  // namespace quillora
