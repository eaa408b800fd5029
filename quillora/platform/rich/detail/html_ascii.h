// SPDX-License-Identifier: Apache-2.0
// ASCII case and HTML's white space, as the HTML import's parts compare
// tag names, attribute values and CSS keywords. Linear in the bytes given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora::html_internal {

[[nodiscard]] inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
[[nodiscard]] inline std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}
[[nodiscard]] inline bool isHTMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
[[nodiscard]] inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isHTMLSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isHTMLSpace(s.back())) s.remove_suffix(1);
  return s;
}
[[nodiscard]] inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

}  // namespace quillora::html_internal
