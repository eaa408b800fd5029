// SPDX-License-Identifier: Apache-2.0
// Trims standard input and writes it upper-cased, through the installed
// Quillora library:  echo ' hello ' | trim_upper   ->   HELLO
#include <iostream>
#include <iterator>
#include <string>

#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/trimming.h"

int main() {
  std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::u16string text;
  if (quillora::decodeUtf8(input, text).status != quillora::Utf8Status::Ok) {
    std::cerr << "trim_upper: input is not UTF-8\n";
    return 2;
  }
  std::u16string result = quillora::uppercaseString(quillora::stringByTrimmingWhiteSpaces(text));
  std::cout << quillora::utf8FromUtf16(result) << '\n';
  return 0;
}
