// SPDX-License-Identifier: Apache-2.0
// Word-for-word versions of the in-place edit walks, one edit at a time
// through the character view, for plain and styled text alike. The library
// builds its results in one pass instead; the tests check it against these.
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/text/attributed_text.h"
#include "quillora/text/character_classes.h"

namespace quillora::samples {

inline std::u16string_view chars(const std::u16string& t) { return t; }
inline std::u16string_view chars(const AttributedText& t) { return t.string(); }
inline void replace(std::u16string& t, Range r, std::u16string_view with) { t.replace(r.location, r.length, with); }
inline void replace(AttributedText& t, Range r, std::u16string_view with) {
  t.mutableString().replaceCharactersInRange(r, with);
}

template <class Text>
void literalDecodeTabs(Text& text, unsigned w) {
  const std::u16string spaces(w, u' ');
  std::size_t i = 0, c = 0;
  while (i < chars(text).size()) {
    const char16_t u = chars(text)[i];
    if (u == u'\t') {
      const std::size_t n = w - c % w;
      replace(text, {i, 1}, std::u16string_view(spaces).substr(0, n));
      i += n;
      c += n;
    } else if (isFeedCharacter(u)) {
      c = 0;
      ++i;
    } else {
      ++c;
      ++i;
    }
  }
}

template <class Text>
void literalEncodeTabs(Text& text, unsigned w) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::uint8_t* space = spaceCharacterSetRep();
  std::size_t c = 0, r = kNone, i = 0;
  while (i < chars(text).size()) {
    const char16_t u = chars(text)[i];
    std::size_t s;
    if (isMember(space, u)) {
      if (r == kNone) r = i;
      s = u == u'\t' ? w - c % w : 1;
    } else if (isFeedCharacter(u)) {
      c = 0;
      r = kNone;
      ++i;
      continue;
    } else {
      r = kNone;
      s = 1;
    }
    c += s;
    if (r != kNone && c % w == 0) {
      replace(text, {r, i - r + 1}, u"\t");
      i = r + 1;
      r = kNone;
    } else {
      ++i;
    }
  }
}

// Every run of units for which inK holds becomes `x` (empty: is deleted),
// one edit per run; the walk then steps over the unit behind the edit, which
// is not in K.
template <class Text, class InK>
void literalCollapse(Text& text, InK inK, std::u16string_view x) {
  std::size_t i = 0;
  while (i < chars(text).size()) {
    std::size_t j = i;
    while (j < chars(text).size() && inK(chars(text)[j])) ++j;
    if (j > i) replace(text, {i, j - i}, x);
    ++i;
  }
}

}  // namespace quillora::samples
