// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/replacing.h"

#include "quillora/platform/base/memory.h"
#include "quillora/strings/substring_searcher.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/character_search.h"
#include "quillora/text/collapsing.h"

namespace quillora {

// Replaces single units in place, as the length cannot change, and substrings by building a new
// text that takes the place of the old one at the end. Unit matching scans for the listed case
// variants, or compares through the uppercase table when they cannot be listed. The copying forms
// copy the text and run the in-place form on the copy, and the format form makes its replacement
// first and then joins the plain substring path.
std::size_t replaceCharacter(std::u16string& text, char16_t from, char16_t to, bool caseSensitive) {
  const std::size_t n = text.size();
  char16_t* p = text.data();
  std::size_t count = 0;
  UnitChoice matching;
  if (matchingUnits(from, !caseSensitive, matching)) {
    // Goes on at i + 1, so a unit just written is not looked at again even if `to` matches `from`,
    // as when 'a' becomes 'A' ignoring case.
    for (std::size_t i = findUnitIn(p, 0, n, matching); i < n; i = findUnitIn(p, i + 1, n, matching)) {
      p[i] = to;
      ++count;
    }
    return count;
  }
  // More case variants than the vector scan takes: through the table.
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = 0; i < n; ++i) {
    if (upper[p[i]] == upper[from]) {
      p[i] = to;
      ++count;
    }
  }
  return count;
}

std::u16string stringByReplacingCharacter(std::u16string_view text, char16_t from, char16_t to,
                                          bool caseSensitive) {
  std::u16string out(text);
  if (from != to) replaceCharacter(out, from, to, caseSensitive);
  return out;
}

std::optional<std::size_t> replaceString(std::u16string& text, std::optional<std::u16string_view> target,
                                         std::optional<std::u16string_view> replacement, bool caseSensitive) {
  if (!target) return std::nullopt;
  const std::u16string_view with = replacement.value_or(std::u16string_view());
  const SubstringSearcher searcher(*target, caseSensitive ? nullptr : upperCharsTable());
  const std::size_t m = searcher.length();
  std::size_t at = searcher.find(text, 0);
  // Leaves before the new text is allocated; `text` is untouched.
  if (at == kNotFound) return 0;
  // `with` may view `text` itself: it is read only before `text` is replaced.
  std::u16string out;
  // Room for the text, and some for a longer replacement; growth beyond
  // that is amortised like any append.
  reserveLarge(out, text.size() + (with.size() > m ? text.size() / 16 : 0));
  std::size_t count = 0, done = 0;
  // A view of `text`, which must therefore stay unchanged until the loop and the last append are
  // over.
  const std::u16string_view source(text);
  for (; at != kNotFound; at = searcher.find(source, done)) {
    out.append(source.substr(done, at - done));
    out.append(with);
    // Past the whole occurrence, so matches do not overlap: u"aa" in u"aaa" is replaced once and
    // the last a is copied as the tail. The loop advances only because m is not 0, an empty target
    // being found nowhere.
    done = at + m;
    ++count;
  }
  out.append(source.substr(done));
  text = std::move(out);
  return count;
}

std::size_t replaceStringWithFormat(std::u16string& text, std::optional<std::u16string_view> target,
                                    std::optional<std::u16string_view> format,
                                    std::initializer_list<FormatArgument> args) {
  if (!target || !format) return 0;
  // The formatted text is a temporary that lives to the end of this full expression, long enough
  // for the view passed on. The match is case sensitive by default.
  return replaceString(text, target, formatString(*format, args)).value_or(0);
}

std::u16string stringByReplacingString(std::u16string_view text, std::optional<std::u16string_view> target,
                                       std::optional<std::u16string_view> replacement, bool caseSensitive) {
  std::u16string out(text);
  // replaceString would take an absent replacement as empty and delete the occurrences; here it
  // has to leave the copy alone.
  if (replacement) (void)replaceString(out, target, replacement, caseSensitive);
  return out;
}

std::u16string stringByRemovingCharacters(std::u16string_view text, char16_t c) {
  std::u16string out(text);
  removeCharacters(out, c);
  return out;
}

std::u16string stringByRemovingCharactersOfString(std::u16string_view text,
                                                  std::optional<std::u16string_view> units) {
  std::u16string out(text);
  removeCharactersOfString(out, units);
  return out;
}

}  // namespace quillora
