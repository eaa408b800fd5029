// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/utf8.h"

#include "quillora/collections/summaries.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Keeps a missing summary apart from an empty one: none stays none.
std::optional<std::string> utf8(const std::optional<std::u16string>& text) {
  if (!text) return std::nullopt;
  return utf8FromUtf16(*text);
}

}  // namespace

std::optional<std::string> summarizeInSentences(std::string_view text, std::size_t n) {
  // The UTF-16 copy is a temporary that lives until the full expression ends, so the view holds
  // during the call.
  return utf8(summarizeInSentences(std::u16string_view(utf16FromValidUtf8(text)), n));
}

std::optional<std::string> summarizeInParagraphs(std::string_view text, std::size_t n) {
  return utf8(summarizeInParagraphs(std::u16string_view(utf16FromValidUtf8(text)), n));
}

}  // namespace quillora
