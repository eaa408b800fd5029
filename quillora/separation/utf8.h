// SPDX-License-Identifier: Apache-2.0
// UTF-8 forms of word counting and splitting and of wildcard matching.
//
//   numberOfWordsUsingDefaultSeparation("pi is 3.14");   // 3
//   wordsUsingDefaultSeparation("Hello, world!");        // {"Hello", "world"}
//   isCaseInsensitiveLikeUnixWildcard("IMG_0042.JPG", "img_[0-9]*.jpg");  // true
//
// Each behaves as its UTF-16 form of the same name (word_separation.h,
// wildcard.h); input that is not UTF-8 throws InvalidUtf8 (utf8_door.h).
// O(n) time beyond the UTF-16 form's, about 3n bytes of working memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/utf8_door.h"

namespace quillora {

// The words of `text` of at least `minimumLength` characters, cut at the default separators; 0 for empty text.
[[nodiscard]] QUILLORA_API std::size_t numberOfWordsUsingDefaultSeparation(std::string_view text, std::size_t minimumLength = 1);
// None where the UTF-16 form answers none.
[[nodiscard]] QUILLORA_API std::optional<std::vector<std::string>> wordsUsingDefaultSeparation(std::string_view text,
                                                                                  std::size_t minimumLength = 1);
[[nodiscard]] QUILLORA_API std::vector<std::string> componentsUsingDefaultSeparation(std::string_view text);

// Whether all of `text` matches `pattern`: `*` and `?` wildcards, or Unix wildcards with classes; exactly or ignoring case.
[[nodiscard]] QUILLORA_API bool isLikeWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] QUILLORA_API bool isLikeUnixWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] QUILLORA_API bool isCaseInsensitiveLikeWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] QUILLORA_API bool isCaseInsensitiveLikeUnixWildcard(std::string_view text, std::string_view pattern);

}  // namespace quillora
