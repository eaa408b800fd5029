// SPDX-License-Identifier: Apache-2.0
// Trims standard input and writes it upper-cased, through the installed
// Quillora library:  echo ' hello ' | trim_upper   ->   HELLO
#include <iostream>
#include <iterator>
#include <string>

#include "quillora/text/utf8.h"

int main() {
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  try {
    std::cout << quillora::uppercaseString(quillora::stringByTrimmingWhiteSpaces(input)) << '\n';
  } catch (const quillora::InvalidUtf8& e) {
    std::cerr << "trim_upper: " << e.what() << '\n';
    return 2;
  }
  return 0;
}
