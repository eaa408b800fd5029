// SPDX-License-Identifier: Apache-2.0
// UTF-8 forms of the extractive summaries.
//
//   summarizeInSentences(article, 3);   // the three most central sentences
//
// Each behaves as its UTF-16 form of the same name (summaries.h); input that
// is not UTF-8 throws InvalidUtf8 (utf8_door.h). O(n) time beyond the UTF-16
// form's, about 3n bytes of working memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/utf8_door.h"

namespace quillora {

// The `n` most central sentences (paragraphs) of `text`, as their UTF-16 forms in summaries.h choose them; none where those answer none.
[[nodiscard]] QUILLORA_API std::optional<std::string> summarizeInSentences(std::string_view text, std::size_t n);
[[nodiscard]] QUILLORA_API std::optional<std::string> summarizeInParagraphs(std::string_view text, std::size_t n);

}  // namespace quillora
