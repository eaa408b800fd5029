// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/utf8.h"

#include "quillora/platform/text/utf.h"
#include "quillora/platform/text/utf8_door.h"
#include "quillora/strings/insensitive_comparison.h"
#include "quillora/strings/mail_unwrapping.h"
#include "quillora/strings/replacing.h"
#include "quillora/strings/searching.h"
#include "quillora/strings/text_files.h"

namespace quillora {

// The view refers to a temporary string, which lives until the whole return expression has been
// evaluated, so the result is built before it goes.
std::string normalizedString(std::string_view text, NormalizationForm form) {
  return utf8FromUtf16(normalizedString(std::u16string_view(utf16FromValidUtf8(text)), form));
}

bool isEqualToStringNoCase(std::string_view text, std::string_view other) {
  // The lambda's arguments are UTF-16, so the call inside picks the UTF-16 overload and does not
  // come back to this function.
  return onUtf16Pair(text, other, [](auto a, auto b) { return isEqualToStringNoCase(a, b); });
}
bool hasPrefixNoCase(std::string_view text, std::string_view prefix) {
  return onUtf16Pair(text, prefix, [](auto a, auto b) { return hasPrefixNoCase(a, b); });
}
bool hasSuffixNoCase(std::string_view text, std::string_view suffix) {
  return onUtf16Pair(text, suffix, [](auto a, auto b) { return hasSuffixNoCase(a, b); });
}

bool containsSubstring(std::string_view text, std::string_view target, bool caseSensitive) {
  return onUtf16Pair(text, target, [&](auto a, auto b) { return containsSubstring(a, b, caseSensitive); });
}
std::size_t countSubstring(std::string_view text, std::string_view target, bool caseSensitive) {
  // A count is the same in either encoding, so unlike a range it needs no mapping back to bytes.
  return onUtf16Pair(text, target, [&](auto a, auto b) { return countSubstring(a, b, caseSensitive); });
}

Range rangeOfString(std::string_view text, std::string_view target, bool caseSensitive) {
  // Converted here and not through onUtf16Pair, because `a` is needed again after the search to
  // turn unit offsets into byte offsets.
  const std::u16string a = utf16FromValidUtf8(text);
  const std::u16string b = utf16FromValidUtf8(target);
  // Tested after both conversions, so malformed `text` is still rejected when `target` is empty.
  if (b.empty()) return {kNotFound, 0};
  const Range found = rangeOfString(a, b, {0, a.size()}, caseSensitive);
  // kNotFound is no position in `a` and must not reach the mapping. For "idea" in "naïve idea" the
  // search finds {6, 4} in units; ï takes two bytes in UTF-8, so the answer is {7, 4}.
  return found.location == kNotFound ? Range{kNotFound, 0} : utf8RangeOfRange(a, found);
}

std::string stringByReplacingString(std::string_view text, std::string_view target, std::string_view replacement,
                                    bool caseSensitive) {
  // Converted before the search, so a malformed replacement is rejected even when `target` does
  // not occur.
  const std::u16string r = utf16FromValidUtf8(replacement);
  return onUtf16Pair(text, target, [&](auto a, auto b) {
    return utf8FromUtf16(stringByReplacingString(a, b, std::u16string_view(r), caseSensitive));
  });
}

std::string reformattedMailing(std::string_view text) {
  return utf8FromUtf16(reformattedMailing(std::u16string_view(utf16FromValidUtf8(text))));
}

std::optional<std::string> utf8StringWithContentsOfFile(const std::filesystem::path& path, StringEncoding encoding,
                                                        StringEncoding* usedEncoding) {
  std::optional<std::u16string> text = stringWithContentsOfFile(path, encoding, usedEncoding);
  // This tests for a missing text, not an empty one: an empty text comes back as an empty string.
  // `usedEncoding` was already handed on above, so what was stored there stands even when none is
  // returned.
  if (!text) return std::nullopt;
  return utf8FromUtf16(*text);
}

}  // namespace quillora
