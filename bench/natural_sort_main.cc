// SPDX-License-Identifier: Apache-2.0
// The whole-process side of bench/compare_natural_sort.sh: sorts the lines of
// standard input (UTF-8) in natural order and writes them to standard output.
//
//   quillora_natural_sort [-i] < names.txt > sorted.txt      (-i: ignore case)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quillora/files/natural_order.h"
#include "quillora/platform/text/utf.h"

int main(int argc, char** argv) {
  using namespace quillora;
  const NaturalOrder order =
      argc > 1 && std::strcmp(argv[1], "-i") == 0 ? NaturalOrder::CaseInsensitive : NaturalOrder::Exact;
  std::string in;
  struct stat st {};
  if (fstat(0, &st) == 0 && S_ISREG(st.st_mode)) in.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
  // One decoded buffer and views of its lines, as a tool that sorts a file
  // would hold them; the process exits without freeing them.
  auto* text = new std::u16string(utf16FromUtf8(in));
  auto* names = new std::vector<std::u16string_view>;
  for (std::size_t at = 0; at < text->size();) {
    std::size_t end = text->find(u'\n', at);
    if (end == std::u16string::npos) end = text->size();
    names->emplace_back(text->data() + at, end - at);
    at = end + 1;
  }
  sortByLastPathComponent(*names, order);
  // Written in slices, so that no second copy of the whole text is made.
  std::u16string slice;
  std::string out;
  auto flush = [&out, &slice]() {
    out.clear();
    appendUtf8(slice, out);
    slice.clear();
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = write(1, out.data() + at, out.size() - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  };
  for (std::u16string_view n : *names) {
    slice += n;
    slice += u'\n';
    if (slice.size() >= (1 << 16) && !flush()) return 1;
  }
  return flush() ? 0 : 1;
}
