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

#include "quillora/platform/text/utf8_door.h"

namespace quillora {

[[nodiscard]] std::size_t numberOfWordsUsingDefaultSeparation(std::string_view text, std::size_t minimumLength = 1);
// None where the UTF-16 form answers none.
[[nodiscard]] std::optional<std::vector<std::string>> wordsUsingDefaultSeparation(std::string_view text,
                                                                                  std::size_t minimumLength = 1);
[[nodiscard]] std::vector<std::string> componentsUsingDefaultSeparation(std::string_view text);

[[nodiscard]] bool isLikeWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] bool isLikeUnixWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] bool isCaseInsensitiveLikeWildcard(std::string_view text, std::string_view pattern);
[[nodiscard]] bool isCaseInsensitiveLikeUnixWildcard(std::string_view text, std::string_view pattern);

}  // namespace quillora
