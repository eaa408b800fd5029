// SPDX-License-Identifier: Apache-2.0
// Every output form of the splitters against the count form: the range
// form, the list form and the handlers name the same pieces, in order,
// inside the text; components tile the text.
//
// Input: one byte of options (set, with separators, minimum, wildcard), then
// the text. Bytes stand for Latin-1 units, except 0xF0 to 0xFF, which stand
// for units that matter more (surrogates, line ends, U+FFFC, U+3000, ...).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quillora/separation/word_separation.h"

namespace {

constexpr char16_t kSpecial[] = {0xD83D, 0xDE00, 0xDFFF, 0x2028, 0x2029, 0xFFFC, 0xFEFF, 0x3000,
                                 0x00E9, 0x0301, 0xFFFE, 0xFFFF, 0x0000, 0x0003, 0xF8FF, 0x4E00};

[[noreturn]] void fail() { __builtin_trap(); }

void count(std::u16string_view, const char16_t*, std::size_t location, std::size_t length, void* context) {
  auto* ranges = static_cast<std::vector<quillora::Range>*>(context);
  ranges->push_back({location, length});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::u16string text;
  for (std::size_t i = 1; i < size; ++i) {
    text.push_back(data[i] >= 0xF0 ? kSpecial[data[i] - 0xF0] : static_cast<char16_t>(data[i]));
  }
  const std::uint8_t* sets[] = {defaultWordSeparators(), defaultWildcardSeparators(), defaultComponentSeparators(),
                                defaultLineSeparators()};
  const std::uint8_t* sep = sets[options & 3];
  const bool withSeparators = options & 4;
  const bool wildcard = options & 8;
  const std::size_t minimum = (options >> 4) & 3;
  const char16_t* u = text.data();
  const std::size_t n = text.size();

  std::vector<Range> ranges(n);
  ranges.resize(wordsOfCharacters(u, n, sep, withSeparators, minimum, wildcard, ranges.data()));
  if (ranges.size() != wordsOfCharacters(u, n, sep, withSeparators, minimum, wildcard)) fail();
  bool hyphenated = false;
  const std::vector<std::u16string> words = separatedWords(u, n, sep, withSeparators, minimum, wildcard, &hyphenated);
  if (words.size() != ranges.size()) fail();
  std::size_t end = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::size_t length = ranges[i].length & ~kSeparatorRunBit;
    if (ranges[i].location < end || length == 0 || length > n - ranges[i].location) fail();
    if (words[i] != text.substr(ranges[i].location, length)) fail();
    end = ranges[i].location + length;
  }
  if (!withSeparators) {
    std::vector<Range> handled;
    parseWordsWithHandler(text, count, &handled, sep, minimum, wildcard);
    if (handled != ranges) fail();
    if (numberOfWordsUsingSeparators(text, sep, minimum, wildcard) != ranges.size()) fail();
  }

  std::vector<Range> components(n);
  components.resize(componentsOfCharacters(u, n, sep, components.data()));
  if (components.size() != numberOfComponentsOfCharacters(u, n, sep)) fail();
  const std::vector<std::u16string> listed = componentsUsingSeparators(text, sep);
  if (listed.size() != components.size()) fail();
  std::size_t next = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (components[i].location != next || components[i].length == 0) fail();
    if (listed[i] != text.substr(next, components[i].length)) fail();
    next += components[i].length;
  }
  if (next != n) fail();
  std::vector<Range> handled;
  if (parseComponentsWithHandler(text, count, &handled, sep) != components.size() || handled != components) fail();

  const ParagraphCount paragraphs = numberOfParagraphs(text, options, n, minimum);
  if (paragraphs.words > n || paragraphs.paragraphs > n) fail();
  return 0;
}
