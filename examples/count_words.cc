// SPDX-License-Identifier: Apache-2.0
// Reads a text file in whatever encoding it is in, normalises it and counts
// its words:  count_words notes.txt   ->   "windows-1252: 1234 words"
#include <iostream>

#include "quillora/platform/text/encoding.h"
#include "quillora/separation/utf8.h"
#include "quillora/strings/utf8.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: count_words FILE\n";
    return 2;
  }
  quillora::StringEncoding used = 0;
  std::optional<std::string> text = quillora::utf8StringWithContentsOfFile(argv[1], 0, &used);
  if (!text) {
    std::cerr << "count_words: cannot read " << argv[1] << " as text\n";
    return 1;
  }
  const std::string normalized = quillora::normalizedString(*text);
  std::cout << quillora::encodingName(used) << ": " << quillora::numberOfWordsUsingDefaultSeparation(normalized)
            << " words\n";
  return 0;
}
