// Sorting the lines of the selection, ascending or descending, in the user's
// language.
#include "services/sort_services.h"

#include <unicode/coll.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "host/platform/unicode.h"
#include "services/quillora.h"
#include "text/line_model.h"

namespace quillora {

int sortLocalizedCaseInsensitiveAscending(std::u16string_view receiver, std::u16string_view other) {
  return compareLocalizedCaseInsensitive(receiver, other);
}

int sortLocalizedCaseInsensitiveDescending(std::u16string_view receiver, std::u16string_view other) {
  return -compareLocalizedCaseInsensitive(receiver, other);
}

namespace {

// The first bytes of a line's collation key, as integers that compare like
// the bytes, and whether the whole key fitted. Keys order strings exactly as
// the collator's comparison does; 24 bytes tell most lines apart, and the rare
// tie between two longer keys is settled by the comparison itself. Sorting
// these 32-byte records instead of calling the collator for each of the
// n log n comparisons is what beats sort -f (bench/compare_lines.sh).
struct KeyedLine {
  static constexpr int kPrefixBytes = 24;
  std::array<std::uint64_t, 3> prefix;
  std::uint32_t index;
  bool complete;
};

std::uint64_t bigEndianWord(const std::uint8_t* bytes) {
  std::uint64_t w;
  std::memcpy(&w, bytes, sizeof w);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w;
}

KeyedLine keyOf(const icu::Collator& collator, std::u16string_view line, std::uint32_t index) {
  std::uint8_t bytes[KeyedLine::kPrefixBytes] = {};
  // A key that does not fit is cut after the first kPrefixBytes bytes; the
  // answer is the length of the whole key, its final zero byte included.
  const int32_t length = collator.getSortKey(line.data(), static_cast<int32_t>(line.size()), bytes,
                                             KeyedLine::kPrefixBytes);
  return {{bigEndianWord(bytes), bigEndianWord(bytes + 8), bigEndianWord(bytes + 16)},
          index,
          length > 0 && length <= KeyedLine::kPrefixBytes};
}

// Indices of `lines` in the order of the localized comparison, equal lines
// in their original order.
std::vector<std::uint32_t> collatedOrder(const std::vector<std::u16string_view>& lines, bool descending) {
  const icu::Collator& collator = userCaseInsensitiveCollator();
  std::vector<KeyedLine> keyed;
  keyed.reserve(lines.size());
  for (std::uint32_t i = 0; i < lines.size(); ++i) keyed.push_back(keyOf(collator, lines[i], i));
  const auto before = [&](const KeyedLine& a, const KeyedLine& b) {
    int order = a.prefix < b.prefix ? -1 : b.prefix < a.prefix ? 1 : 0;
    // Equal prefixes of complete keys are equal keys.
    if (order == 0 && !a.complete) order = compareLocalizedCaseInsensitive(lines[a.index], lines[b.index]);
    if (descending) order = -order;
    return order != 0 ? order < 0 : a.index < b.index;
  };
  std::sort(keyed.begin(), keyed.end(), before);
  std::vector<std::uint32_t> order(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
  return order;
}

// No single line reaches 2^31 units in any selection a desktop hands over;
// a longer one is ordered by the pairwise comparison instead of its key.
bool keysCover(const std::vector<std::u16string_view>& lines) {
  return lines.size() < std::numeric_limits<std::uint32_t>::max() &&
         std::all_of(lines.begin(), lines.end(), [](std::u16string_view l) {
           return l.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
         });
}

}  // namespace

std::u16string sortedLines(std::u16string_view text, LineComparison comparison) {
  std::vector<std::u16string_view> lines;
  forEachLine(text, [&](std::u16string_view line) { lines.push_back(line); });

  std::vector<std::uint32_t> order;
  const bool localized = comparison == sortLocalizedCaseInsensitiveAscending ||
                         comparison == sortLocalizedCaseInsensitiveDescending;
  if (localized && keysCover(lines)) {
    order = collatedOrder(lines, comparison == sortLocalizedCaseInsensitiveDescending);
  } else {
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return comparison(lines[a], lines[b]) < 0; });
  }

  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view line = lines[order[i]];
    out.append(line.substr(0, line.size() - feedOfLine(line).size()));
    out.append(feedOfLine(lines[i]));
  }
  return out;
}

void Quillora::sortService(Pasteboard& pboard, std::u16string_view, Error& error, LineComparison comparison) {
  PasteboardText text = getStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) {
    error = u"Error: Couldn't sort lines of string.";
    return;
  }
  *plain = sortedLines(*plain, comparison);
  writeString(text, pboard);
}

void Quillora::doSortAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  sortService(pboard, userData, error, sortLocalizedCaseInsensitiveAscending);
}

void Quillora::doSortDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  sortService(pboard, userData, error, sortLocalizedCaseInsensitiveDescending);
}

}  // namespace quillora
