// SPDX-License-Identifier: Apache-2.0
// The text of an HTML page on standard input, in any encoding it declares:
//   curl -s URL | html_to_text
#include <iostream>
#include <iterator>
#include <string>

#include "quillora/documents/utf8.h"

int main() {
  const std::string html{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::optional<std::string> text = quillora::plainTextOfHTML(html);
  if (!text) {
    std::cerr << "html_to_text: the page could not be read\n";
    return 1;
  }
  std::cout << *text << '\n';
  return 0;
}
