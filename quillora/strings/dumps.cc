// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/dumps.h"

#include <unistd.h>

#include "quillora/platform/desktop/terminal.h"
#include "quillora/platform/text/format.h"

namespace quillora {

namespace {

// Formats a text's code units as a readable message, either rows of units beside their hexadecimal
// codes or a C array, and logs it. dumpText and dumpAsArrayText build the whole message; dump and
// dumpAsArray pass it to log in a single call, or stay silent when the builder answers nullopt.
constexpr std::size_t kUnitsPerLine = 12;
constexpr std::size_t kValuesPerRow = 8;

void log(const std::u16string& message) { writeLogLine(message, true, isatty(STDERR_FILENO) == 1); }

}  // namespace

std::optional<std::u16string> dumpText(std::u16string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return std::nullopt;
  std::u16string lines, units, codes;
  for (std::size_t k = 0; k < n; ++k) {
    units += text[k];
    codes += formatString(u"%04x ", {static_cast<int>(text[k])});
    // The second test flushes a short last row: 14 units close rows at k = 11 and k = 13, and the
    // latter is padded by 10 spaces to align its colon.
    if ((k + 1) % kUnitsPerLine == 0 || k + 1 == n) {
      if (units.size() < kUnitsPerLine) units.append(kUnitsPerLine - units.size(), u' ');
      lines += formatString(u"%@: %@\n", {units, codes});
      units.clear();
      codes.clear();
    }
  }
  return n > kUnitsPerLine ? formatString(u"\n%@\n", {lines}) : lines;
}

std::optional<std::u16string> dumpAsArrayText(std::u16string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return std::nullopt;
  std::u16string array = u"unichar string[] = {\n\t";
  for (std::size_t k = 1; k <= n; ++k) {
    const int code = text[k - 1];
    // The last unit is tested first, so that an eighth unit ending the text closes the array
    // instead of starting another row.
    if (k == n) array += formatString(u"0x%04x\n};\n ", {code});
    else if (k % kValuesPerRow == 0) array += formatString(u"0x%04x,\n\t", {code});
    else array += formatString(u"0x%04x, ", {code});
  }
  return formatString(u"\n%@:\n%@", {text, array});
}

void dump(std::u16string_view text) {
  if (std::optional<std::u16string> message = dumpText(text)) log(*message);
}

void dumpAsArray(std::u16string_view text) {
  if (std::optional<std::u16string> message = dumpAsArrayText(text)) log(*message);
}

}  // namespace quillora
