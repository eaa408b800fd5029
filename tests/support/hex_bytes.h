// SPDX-License-Identifier: Apache-2.0
// Test helper: bytes written as hex digits, for binary fixtures laid out by
// hand. Blanks and line breaks are ignored; 'c quotes one character.
//
//   std::string header = hex("00051607 00020000") + "Mac OS X        ";
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/hex.h"

namespace quillora::testing {

inline std::string hex(std::string_view digits) {
  std::string out;
  int pending = -1;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == ' ' || c == '\n') continue;
    if (c == '\'' && i + 1 < digits.size()) {
      out += digits[++i];
      continue;
    }
    const int v = hexDigitValue(c);
    if (pending < 0) {
      pending = v;
    } else {
      out += static_cast<char>(pending << 4 | v);
      pending = -1;
    }
  }
  return out;
}

}  // namespace quillora::testing
