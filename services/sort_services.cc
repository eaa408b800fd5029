// Sorting the lines of the selection, ascending or descending, in the user's
// language.
#include "services/sort_services.h"

#include <unicode/coll.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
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
// the collator's comparison does; 24 bytes tell most lines apart, and a tie
// between two longer keys is settled by the comparison itself. Sorting these
// 32-byte records instead of calling the collator for each of the n log n
// comparisons is what beats sort -f (bench/compare_lines.sh).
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
  UCharIterator it;
  uiter_setString(&it, line.data(), static_cast<int32_t>(line.size()));
  std::uint32_t state[2] = {0, 0};
  UErrorCode status = U_ZERO_ERROR;
  // Only as much of the key as the prefix needs is made. The collator behind
  // an icu::Collator is the UCollator of the C interface.
  const int32_t length =
      ucol_nextSortKeyPart(collator.toUCollator(), &it, state, bytes, KeyedLine::kPrefixBytes, &status);
  return {{bigEndianWord(bytes), bigEndianWord(bytes + 8), bigEndianWord(bytes + 16)},
          index,
          U_SUCCESS(status) && length < KeyedLine::kPrefixBytes};
}

// Orders keyed lines; equal lines keep their original order.
struct KeyedOrder {
  const icu::Collator* collator;
  const std::vector<std::u16string_view>* lines;
  bool descending;

  bool operator()(const KeyedLine& a, const KeyedLine& b) const {
    int order = a.prefix < b.prefix ? -1 : b.prefix < a.prefix ? 1 : 0;
    // Equal prefixes of complete keys are equal keys.
    if (order == 0 && !a.complete) {
      const std::u16string_view x = (*lines)[a.index], y = (*lines)[b.index];
      UErrorCode status = U_ZERO_ERROR;
      const UCollationResult r = collator->compare(x.data(), static_cast<int32_t>(x.size()), y.data(),
                                                   static_cast<int32_t>(y.size()), status);
      order = U_FAILURE(status) ? 0 : r;
    }
    if (descending) order = -order;
    return order != 0 ? order < 0 : a.index < b.index;
  }
};

// Runs work(part) for part 0 .. parts-1, each on its own thread but the last,
// which runs on the caller's.
template <class F>
void inParallel(unsigned parts, F&& work) {
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  for (unsigned p = 0; p + 1 < parts; ++p) threads.emplace_back([&work, p] { work(p); });
  work(parts - 1);
  for (std::thread& t : threads) t.join();
}

// Below this many lines a single thread is quicker than starting more.
constexpr std::size_t kLinesPerThread = 32768;

unsigned threadsFor(std::size_t lines) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(lines / kLinesPerThread, 1, std::min(cores, 16u)));
}

// Indices of `lines` in the order of the localized comparison, equal lines in
// their original order. Large lists are keyed and sorted in slices on several
// threads, each with its own copy of the collator, and the sorted slices are
// merged pairwise; nothing is shared but read-only input. On the benchmark
// machine the keys are most of the work (bench/line_services_bench.cc).
std::vector<std::uint32_t> collatedOrder(const std::vector<std::u16string_view>& lines, bool descending) {
  const icu::Collator& shared = userCaseInsensitiveCollator();
  unsigned parts = threadsFor(lines.size());
  std::vector<std::unique_ptr<icu::Collator>> clones;
  std::vector<const icu::Collator*> collators{&shared};
  for (unsigned p = 1; p < parts; ++p) {
    clones.emplace_back(shared.clone());
    if (!clones.back()) break;
    collators.push_back(clones.back().get());
  }
  // Without a copy for every thread the work stays on this one.
  if (collators.size() < parts) parts = 1;

  const std::size_t n = lines.size();
  std::vector<KeyedLine> keyed(n);
  std::vector<std::size_t> bounds(parts + 1);
  for (unsigned p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
  inParallel(parts, [&](unsigned p) {
    const icu::Collator& collator = *collators[p];
    for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i)
      keyed[i] = keyOf(collator, lines[i], static_cast<std::uint32_t>(i));
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
              keyed.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), KeyedOrder{&collator, &lines, descending});
  });

  // Merge neighbouring sorted slices until one is left; in place, so the
  // only extra room is the merge's own buffer of at most half the records.
  for (std::size_t width = 1; width < parts; width *= 2) {
    const unsigned pairs = static_cast<unsigned>((parts + 2 * width - 1) / (2 * width));
    inParallel(pairs, [&](unsigned k) {
      const auto at = [&](std::size_t slice) {
        return keyed.begin() + static_cast<std::ptrdiff_t>(bounds[std::min<std::size_t>(parts, slice)]);
      };
      std::inplace_merge(at(2 * width * k), at(2 * width * k + width), at(2 * width * (k + 1)),
                         KeyedOrder{collators[k], &lines, descending});
    });
  }

  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].index;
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
  // The sorted lines are read in no order the caches can guess; asking for
  // them a few lines ahead keeps the copy from waiting on memory.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + kAhead < lines.size()) {
      const std::u16string_view next = lines[order[i + kAhead]];
      __builtin_prefetch(next.data());
      __builtin_prefetch(next.data() + next.size() - 1);
    }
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
