// SPDX-License-Identifier: Apache-2.0
// Replaces one word by another on standard input, ignoring case, and says
// how many it replaced:  replace_words colour color < essay.txt
#include <iostream>
#include <iterator>
#include <string>

#include "quillora/strings/utf8.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: replace_words FROM TO\n";
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  try {
    const std::size_t count = quillora::countSubstring(text, argv[1], /*caseSensitive=*/false);
    std::cout << quillora::stringByReplacingString(text, argv[1], argv[2], /*caseSensitive=*/false);
    std::cerr << count << " replaced\n";
  } catch (const quillora::InvalidUtf8& e) {
    std::cerr << "replace_words: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
