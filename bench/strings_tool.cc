// SPDX-License-Identifier: Apache-2.0
// The library's string operations on a file, one process each, as the
// whole-process comparisons of bench/compare_strings.sh run them beside
// grep -c -F, sed, fmt and iconv.
//
//   quillora_strings_tool count NEEDLE FILE       count (no overlap), printed
//   quillora_strings_tool count-i NEEDLE FILE     the same ignoring case
//   quillora_strings_tool replace FROM TO FILE    replace-all, UTF-8 to stdout
//   quillora_strings_tool unwrap FILE             reformattedMailing, UTF-8 to stdout
//   quillora_strings_tool read ENCODING FILE      the file's text (0: detected),
//                                                 UTF-16LE to stdout, encoding used to stderr
//
// Files are UTF-8 unless `read` is given another encoding.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillora/platform/text/utf.h"
#include "quillora/strings/mail_unwrapping.h"
#include "quillora/strings/replacing.h"
#include "quillora/strings/searching.h"
#include "quillora/strings/text_files.h"

namespace {

using namespace quillora;

std::u16string readUtf8(const char* path) {
  std::optional<std::u16string> text = stringWithContentsOfFile(path, NSUTF8StringEncoding);
  if (!text) {
    std::fprintf(stderr, "cannot read %s as UTF-8\n", path);
    std::exit(1);
  }
  return std::move(*text);
}

// In slices through one buffer, as the other tools write their output.
void writeUtf8(std::u16string_view text) {
  constexpr std::size_t kSlice = 1 << 16;
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t n = std::min(kSlice, text.size() - at);
    if (at + n < text.size() && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) ++n;  // a pair stays whole
    bytes.clear();
    appendUtf8(text.substr(at, n), bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    at += n;
  }
}

int usage() {
  std::fprintf(stderr, "usage: quillora_strings_tool count|count-i NEEDLE FILE | replace FROM TO FILE | "
                       "unwrap FILE | read ENCODING FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view command = argv[1];
  if ((command == "count" || command == "count-i") && argc == 4) {
    const std::u16string text = readUtf8(argv[3]);
    std::printf("%zu\n", countSubstring(text, utf16FromUtf8(argv[2]), command == "count"));
  } else if (command == "replace" && argc == 5) {
    std::u16string text = readUtf8(argv[4]);
    (void)replaceString(text, utf16FromUtf8(argv[2]), utf16FromUtf8(argv[3]));
    writeUtf8(text);
  } else if (command == "unwrap" && argc == 3) {
    writeUtf8(reformattedMailing(readUtf8(argv[2])));
  } else if (command == "read" && argc == 4) {
    StringEncoding used = 0;
    const std::optional<std::u16string> text =
        stringWithContentsOfFile(argv[3], static_cast<StringEncoding>(std::strtoul(argv[2], nullptr, 0)), &used);
    if (!text) return 1;
    std::fwrite(text->data(), 2, text->size(), stdout);
    std::fprintf(stderr, "%u\n", used);
  } else {
    return usage();
  }
  return 0;
}
