// SPDX-License-Identifier: Apache-2.0
// Sorting the lines of the selection, ascending or descending, in the user's
// language.
#include "quillora/services/sort_services.h"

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
#include <system_error>
#include <thread>
#include <vector>

#include "quillora/collections/merge_sort.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/base/parallel.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/platform/text/utf8_stream.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/text/line_model.h"

namespace quillora {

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
  const LineTable* lines;
  bool descending;

  bool operator()(const KeyedLine& a, const KeyedLine& b) const {
    int order = a.prefix < b.prefix ? -1 : b.prefix < a.prefix ? 1 : 0;
    // Equal prefixes of complete keys are equal keys.
    if (order == 0 && !a.complete) {
      const std::u16string_view x = (*lines)[a.index], y = (*lines)[b.index];
      // Repeated lines are common in long texts, and the same units collate
      // equal: a comparison of the units spares the collator's walk.
      if (x == y) return a.index < b.index;
      UErrorCode status = U_ZERO_ERROR;
      const UCollationResult r = collator->compare(x.data(), static_cast<int32_t>(x.size()), y.data(),
                                                   static_cast<int32_t>(y.size()), status);
      order = U_FAILURE(status) ? 0 : r;
    }
    if (descending) order = -order;
    return order != 0 ? order < 0 : a.index < b.index;
  }
};

// Below this many lines a single thread is quicker than starting more.
constexpr std::size_t kLinesPerThread = 32768;

unsigned threadsFor(std::size_t lines) { return quillora::threadsFor(lines, kLinesPerThread); }

// Indices of `lines` in the order of the localized comparison, equal lines in
// their original order.
//
// Large lists are sorted by samples on several threads, each with its own
// copy of the collator: the keys are made in slices, a sample of them picks
// one splitter per thread, every record goes to the bucket between two
// splitters, and the buckets, which follow one another in order, are sorted
// each on its own. Nothing is shared but read-only input and disjoint
// output, and no step is left to one thread (a final merge of sorted slices
// took 40 % of the time, bench/line_services_bench.cc).
std::vector<std::uint32_t> collatedOrder(const LineTable& lines, bool descending) {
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
  const auto orderFor = [&](unsigned p) { return KeyedOrder{collators[p], &lines, descending}; };

  const std::size_t n = lines.size();
  std::vector<KeyedLine> keyed = largeVector<KeyedLine>(n);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) keyed[i] = keyOf(*collators[p], lines[i], static_cast<std::uint32_t>(i));
  });
  if (parts == 1) {
    std::sort(keyed.begin(), keyed.end(), orderFor(0));
    std::vector<std::uint32_t> order = largeVector<std::uint32_t>(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].index;
    return order;
  }

  // The order is total (ties go by index), so every record falls between two
  // neighbouring splitters. The records are grouped where they lie: for
  // short lines they outweigh the text, and a second copy of them would be
  // most of the peak.
  const std::vector<std::size_t> bucketStart = groupBySamplesInPlace(keyed.data(), n, parts, orderFor);
  std::vector<std::uint32_t> order = largeVector<std::uint32_t>(n);
  inParallel(parts, [&](unsigned b) {
    const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]);
    const auto last = keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]);
    std::sort(first, last, orderFor(b));
    for (std::size_t i = bucketStart[b]; i < bucketStart[b + 1]; ++i) order[i] = keyed[i].index;
  });
  return order;
}


// No single line reaches 2^31 units in any selection a desktop hands over;
// a longer one is ordered by the pairwise comparison instead of its key.
bool keysCover(const LineTable& lines) {
  if (lines.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  return true;
}

// The terminators that occur, each once, and for every line the index of
// its own (0: none), so that a position's terminator outlives the text.
struct FeedKinds {
  std::vector<std::u16string> feeds{std::u16string()};
  std::vector<std::size_t> bytes{0};  // of each feed in UTF-8
  std::vector<std::uint8_t> ofLine;
};

}  // namespace

LineTable::LineTable(std::u16string_view text) : text_(text) {
  reserveLarge(starts_, numberOfLines(text) + 1);  // one scan instead of regrowing
  forEachLine(text, [&](std::u16string_view line) { starts_.push_back(static_cast<std::size_t>(line.data() - text.data())); });
  starts_.push_back(text.size());
}

void LineTable::release() { std::vector<std::size_t>().swap(starts_); }

// In one allocation of exactly the text's size. Large lists are copied on
// several threads, each slice of positions at the offset the slices before
// it fill: the lines are read in an order no cache can guess, so the copy
// waits on memory, not on arithmetic.
std::u16string gatheredLines(const LineTable& lines, const std::vector<std::uint32_t>& order, std::size_t size) {
  const auto content = [](std::u16string_view line) { return line.substr(0, line.size() - feedOfLine(line).size()); };
  const std::size_t n = lines.size();
  const unsigned parts = threadsFor(n);
  std::u16string out;
  reserveLarge(out, size);
  if (parts == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      out.append(content(lines[order[i]]));
      out.append(feedOfLine(lines[i]));
    }
    return out;
  }
  std::vector<std::size_t> sliceStart(parts + 1, 0);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    std::size_t units = 0;
    for (std::size_t i = begin; i < end; ++i) units += content(lines[order[i]]).size() + feedOfLine(lines[i]).size();
    sliceStart[p + 1] = units;
  });
  for (unsigned p = 0; p < parts; ++p) sliceStart[p + 1] += sliceStart[p];
  out.resize(size);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    char16_t* at = out.data() + sliceStart[p];
    for (std::size_t i = begin; i < end; ++i) {
      const std::u16string_view c = content(lines[order[i]]), f = feedOfLine(lines[i]);
      std::char_traits<char16_t>::copy(at, c.data(), c.size());
      std::char_traits<char16_t>::copy(at + c.size(), f.data(), f.size());
      at += c.size() + f.size();
    }
  });
  return out;
}

// A text with a lone surrogate, which UTF-8 cannot carry, or with more kinds
// of terminator than a byte counts, is gathered from itself.
void applyOrder(std::u16string& text, LineTable& lines, const std::vector<std::uint32_t>& order) {
  const std::size_t n = lines.size(), size = text.size();
  FeedKinds kinds;
  bool compact = isWellFormedUtf16(text);
  if (compact) {
    kinds.ofLine = largeVector<std::uint8_t>(n);
    for (std::size_t i = 0; i < n && compact; ++i) {
      const std::u16string_view feed = feedOfLine(lines[i]);
      std::size_t k = 0;
      while (k < kinds.feeds.size() && kinds.feeds[k] != feed) ++k;
      if (k == kinds.feeds.size()) {
        kinds.feeds.emplace_back(feed);
        kinds.bytes.push_back(utf8Length(feed));
      }
      compact = k <= std::numeric_limits<std::uint8_t>::max();
      kinds.ofLine[i] = static_cast<std::uint8_t>(k);
    }
  }
  if (!compact) {
    std::u16string sorted = gatheredLines(lines, order, size);
    lines.release();
    text = std::move(sorted);
    return;
  }

  // Where each slice of positions starts in the result, while the unit
  // lengths are still at hand.
  const unsigned parts = threadsFor(n);
  std::vector<std::size_t> sliceStart(parts + 1, 0);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    std::size_t units = 0;
    for (std::size_t i = begin; i < end; ++i)
      units += lines[order[i]].size() - kinds.feeds[kinds.ofLine[order[i]]].size() + kinds.feeds[kinds.ofLine[i]].size();
    sliceStart[p + 1] = units;
  });
  for (unsigned p = 0; p < parts; ++p) sliceStart[p + 1] += sliceStart[p];

  std::string bytes;
  reserveLarge(bytes, utf8Length(text));
  std::vector<std::size_t> byteStart = largeVector<std::size_t>(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    byteStart[i] = bytes.size();
    appendUtf8(lines[i], bytes);
  }
  byteStart[n] = bytes.size();
  lines.release();

  // The result has the text's length and the lines are held as UTF-8 now, so
  // it is written over the text: its pages are in place, where a fresh
  // buffer's would each be zeroed by the kernel first (a fifth of a cold
  // run, bench/compare_peers.sh).
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    char16_t* at = text.data() + sliceStart[p];
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t o = order[i];
      const std::size_t contentBytes = byteStart[o + 1] - byteStart[o] - kinds.bytes[kinds.ofLine[o]];
      at = decodeValidUtf8(std::string_view(bytes).substr(byteStart[o], contentBytes), at);
      const std::u16string& feed = kinds.feeds[kinds.ofLine[i]];
      std::char_traits<char16_t>::copy(at, feed.data(), feed.size());
      at += feed.size();
    }
  });
}

namespace {

// The order of the lines by `comparison`, equal lines in their order.
std::vector<std::uint32_t> orderOf(const LineTable& lines, LineComparison comparison) {
  const bool localized = comparison == sortLocalizedCaseInsensitiveAscending ||
                         comparison == sortLocalizedCaseInsensitiveDescending;
  if (localized && keysCover(lines)) return collatedOrder(lines, comparison == sortLocalizedCaseInsensitiveDescending);
  std::vector<std::uint32_t> order = largeVector<std::uint32_t>(lines.size());
  std::iota(order.begin(), order.end(), 0u);
  // The comparison is the caller's: a sort that trusts it to be an order
  // runs past the list on an inconsistent one.
  mergeSortOrder(order, [&](std::uint32_t a, std::uint32_t b) { return comparison(lines[a], lines[b]) < 0; });
  return order;
}

}  // namespace

std::u16string sortedLines(std::u16string_view text, LineComparison comparison) {
  const LineTable lines(text);
  return gatheredLines(lines, orderOf(lines, comparison), text.size());
}

void sortLines(std::u16string& text, LineComparison comparison) {
  LineTable lines(text);
  const std::vector<std::uint32_t> order = orderOf(lines, comparison);
  applyOrder(text, lines, order);
}

void Quillora::sortService(Pasteboard& pboard, std::u16string_view, Error& error, LineComparison comparison) {
  editPlainText(*this, pboard, u"Error: Couldn't sort lines of string.", error, [&](std::u16string& plain) {
    sortLines(plain, comparison);
  });
}

void Quillora::doSortAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  sortService(pboard, userData, error, sortLocalizedCaseInsensitiveAscending);
}

void Quillora::doSortDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  sortService(pboard, userData, error, sortLocalizedCaseInsensitiveDescending);
}

}  // namespace quillora
