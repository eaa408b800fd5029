// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/utf8.h"

#include "quillora/platform/text/utf.h"
#include "quillora/platform/text/utf8_door.h"
#include "quillora/separation/wildcard.h"
#include "quillora/separation/word_separation.h"

namespace quillora {

// Converts UTF-8 arguments to UTF-16, calls the function of the same name there, and turns any
// resulting strings back to UTF-8. The explicit std::u16string_view picks the UTF-16 overload, so
// these functions do not call themselves.
std::size_t numberOfWordsUsingDefaultSeparation(std::string_view text, std::size_t minimumLength) {
  return numberOfWordsUsingDefaultSeparation(std::u16string_view(utf16FromValidUtf8(text)), minimumLength);
}

std::optional<std::vector<std::string>> wordsUsingDefaultSeparation(std::string_view text,
                                                                    std::size_t minimumLength) {
  auto words = wordsUsingDefaultSeparation(std::u16string_view(utf16FromValidUtf8(text)), minimumLength);
  // An absent result stays distinct from an empty list, and only a present one is converted.
  if (!words) return std::nullopt;
  return utf8Strings(*words);
}

std::vector<std::string> componentsUsingDefaultSeparation(std::string_view text) {
  return utf8Strings(componentsUsingDefaultSeparation(std::u16string_view(utf16FromValidUtf8(text))));
}

bool isLikeWildcard(std::string_view text, std::string_view pattern) {
  // The lambda's auto parameters take the types onUtf16Pair passes, and those types choose the
  // overload. A pattern is present in every call from here, though the UTF-16 form also accepts
  // none.
  return onUtf16Pair(text, pattern, [](auto t, auto p) { return isLikeWildcard(t, p); });
}
bool isLikeUnixWildcard(std::string_view text, std::string_view pattern) {
  return onUtf16Pair(text, pattern, [](auto t, auto p) { return isLikeUnixWildcard(t, p); });
}
bool isCaseInsensitiveLikeWildcard(std::string_view text, std::string_view pattern) {
  return onUtf16Pair(text, pattern, [](auto t, auto p) { return isCaseInsensitiveLikeWildcard(t, p); });
}
bool isCaseInsensitiveLikeUnixWildcard(std::string_view text, std::string_view pattern) {
  return onUtf16Pair(text, pattern, [](auto t, auto p) { return isCaseInsensitiveLikeUnixWildcard(t, p); });
}

}  // namespace quillora
