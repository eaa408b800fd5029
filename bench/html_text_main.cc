// SPDX-License-Identifier: Apache-2.0
// The HTML import as a whole process, for bench/compare_html.sh: the text of
// an HTML file on standard output, in UTF-8.
//
//   quillora_html_text page.html > page.txt
//   quillora_html_text --page 10 > page.html     # a 10 MB benchmark page
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/html_pages.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/utf.h"

int main(int argc, char** argv) {
  using namespace quillora;
  if (argc == 3 && std::string(argv[1]) == "--page") {
    const std::string page = bench::htmlPage(std::strtoull(argv[2], nullptr, 10) << 20);
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillora_html_text FILE | --page MEGABYTES\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return 1;
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<AttributedText> text = initWithHTML(html);
  if (!text) return 1;
  const std::string out = utf8FromUtf16(text->string());
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
