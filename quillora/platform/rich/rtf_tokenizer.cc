// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_tokenizer.h"

namespace quillora::rtf_internal {

// Starts just inside the group, hence depth 1, and stops on its closing brace, or at the end of
// input if none comes.
void RTFTokenizer::skipGroup() {
  std::size_t depth = 1;
  while (pos_ < in_.size()) {
    char c = in_[pos_++];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) {
        --pos_;  // the reader's end of group consumes it
        return;
      }
    } else if (c == '\\' && pos_ < in_.size()) {
      if (isLetter(in_[pos_])) {
        std::string_view word;
        std::optional<int> param;
        lexWord(word, param);
        // Raw \bin bytes may hold braces, which must not be counted.
        if (word == "bin") binary(param.value_or(0), nullptr);
      } else {
        // Steps over an escaped brace, so \} does not end the group.
        ++pos_;
      }
    }
  }
}

bool RTFTokenizer::enterUnicodePart() {
  std::size_t p = pos_;
  while (p < in_.size() && (in_[p] == ' ' || in_[p] == '\r' || in_[p] == '\n')) ++p;
  // A longer word that merely begins with ud is no match; then pos_ stays put, before any blanks.
  if (in_.substr(p, 5) == "\\*\\ud" && (p + 5 >= in_.size() || !isLetter(in_[p + 5]))) {
    pos_ = p + 5;
    return true;
  }
  return false;
}

}  // namespace quillora::rtf_internal
