// SPDX-License-Identifier: Apache-2.0
// The whole-process side of bench/compare_listing.sh: lists a folder with
// one of the library's listings and prints how many entries it gave, as
// `ls -f DIR | wc -l` does.
//
//   quillora_list_folder contents|files|folders|full DIR
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quillora/files/listings.h"
#include "quillora/platform/text/utf.h"

int main(int argc, char** argv) {
  using namespace quillora;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s contents|files|folders|full DIR\n", argv[0]);
    return 2;
  }
  const std::u16string folder = utf16FromUtf8(argv[2]);
  std::vector<std::u16string> entries;
  if (std::strcmp(argv[1], "contents") == 0) entries = directoryContentsAtPath(folder, false);
  else if (std::strcmp(argv[1], "files") == 0) entries = directoryFilesAtPath(folder, false);
  else if (std::strcmp(argv[1], "folders") == 0) entries = directoryFoldersAtPath(folder, false);
  else if (std::strcmp(argv[1], "full") == 0) entries = directoryContentsAtPath(folder, true);
  else return 2;
  std::printf("%zu\n", entries.size());
  return 0;
}
