// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/words_at_position.h"

#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

constexpr Range kNoRange{kNotFound, 0};

std::u16string_view textOf(std::u16string_view text, Range r) {
  return r.location == kNotFound ? std::u16string_view() : text.substr(r.location, r.length);
}

// The run around `index` of units for which `inRun` holds; no range when the
// unit at `index` is outside the run.
template <class InRun>
Range runAround(std::u16string_view text, std::size_t index, InRun inRun) {
  if (index >= text.size() || !inRun(text[index])) return kNoRange;
  std::size_t e = index + 1;
  while (e < text.size() && inRun(text[e])) ++e;
  std::size_t b = index;
  while (b > 0 && inRun(text[b - 1])) --b;
  return {b, e - b};
}

constexpr char16_t kAt = u'@';

bool isQuoteMark(char16_t c) { return c >= 0x201C && c <= 0x201F; }

bool stopsForward(char16_t c, bool onAt, const std::uint8_t* white) {
  return isMember(white, c) || c == u'>' || (onAt && c == kAt);
}

bool stopsBackward(std::u16string_view text, std::size_t i, bool onAt, const std::uint8_t* white) {
  const char16_t c = text[i];
  if (isMember(white, c) || c == u'<') return true;
  if (!onAt) return false;
  switch (c) {
    case u'"': case u'\'': case u'(': case kAt: case u'[': case u'|': return true;
    case u'.': return i == 0 || text[i - 1] == u'.';
    default: return isQuoteMark(c);
  }
}

bool isTrailing(char16_t c, bool onAt) {
  switch (c) {
    case u'!': case u'"': case u'\'': case u',': case u'.': case u':': case u';': case u'?': return true;
    case u')': case u'*': case u']': case u'|': return onAt;
    default: return isQuoteMark(c);
  }
}

}  // namespace

Range getWordRangeAtIndex(std::u16string_view text, std::size_t index) {
  if (index == kNotFound) {
    if (text.empty()) return kNoRange;
    index = text.size() - 1;
  }
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  return runAround(text, index, [alphaNum](char16_t c) { return isMember(alphaNum, c); });
}

std::u16string_view getWordAtIndex(std::u16string_view text, std::size_t index) {
  return textOf(text, getWordRangeAtIndex(text, index));
}

std::u16string_view firstWord(std::u16string_view text) { return getWordAtIndex(text, 0); }

std::u16string_view lastWord(std::u16string_view text) { return getWordAtIndex(text, kNotFound); }

Range getSubstringRangeAtIndex(std::u16string_view text, std::size_t index, const std::uint8_t* separators) {
  if (!separators) return kNoRange;
  return runAround(text, index, [separators](char16_t c) { return !isMember(separators, c); });
}

std::u16string_view getSubstringAtIndex(std::u16string_view text, std::size_t index,
                                        const std::uint8_t* separators) {
  return textOf(text, getSubstringRangeAtIndex(text, index, separators));
}

Range getLinkRangeAtIndex(std::u16string_view text, std::size_t index) {
  const std::size_t n = text.size();
  if (index >= n) return kNoRange;
  const bool onAt = text[index] == kAt;
  if (onAt && index == 0) return kNoRange;
  const std::uint8_t* white = whiteCharacterSetRep();

  std::size_t last = index;
  while (last + 1 < n && !stopsForward(text[last + 1], onAt, white)) ++last;

  // `start` is one past the unit that stopped the walk (0 when none did).
  std::size_t start = onAt ? index : index + 1;
  while (start > 0 && !stopsBackward(text, start - 1, onAt, white)) --start;

  if (last + 1 <= start) return kNoRange;
  // Trailing marks go down to nothing: a lone mark is no link.
  std::size_t end = last + 1;
  while (end > start && isTrailing(text[end - 1], onAt)) --end;
  if (end == start) return kNoRange;
  const Range link{start, end - start};
  // A link is what covers the position: a blank, a bracket or the trailing
  // punctuation there is next to a link, not in it.
  return link.contains(index) ? link : kNoRange;
}

std::u16string_view getLinkAtIndex(std::u16string_view text, std::size_t index) {
  return textOf(text, getLinkRangeAtIndex(text, index));
}

}  // namespace quillora
