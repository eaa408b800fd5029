// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/natural_order.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "quillora/platform/base/memory.h"
#include "quillora/platform/base/parallel.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/line_model.h"

namespace quillora {

namespace {

inline bool isDigit(char16_t c) { return static_cast<char16_t>(c - u'0') < 10; }

struct Identity {
  char16_t operator()(char16_t c) const { return c; }
};
struct Table {
  const char16_t* table;
  char16_t operator()(char16_t c) const { return table[c]; }
};

int lengthDifference(std::size_t na, std::size_t nb) {
  const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(na) - static_cast<std::ptrdiff_t>(nb);
  return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : static_cast<int>(d);
}

// Reads the digit run at i; i ends on its last digit.
inline std::uint64_t readNumber(std::u16string_view s, std::size_t& i) {
  std::uint64_t value = 0;
  for (;;) {
    value = value * 10 + static_cast<std::uint64_t>(s[i] - u'0');
    if (i + 1 == s.size() || !isDigit(s[i + 1])) return value;
    ++i;
  }
}

// How the walk of two texts ended.
struct Walk {
  int token;      // nonzero: the first differing character or number decided
  bool aEnded;    // otherwise: which text ran out of characters and numbers
  bool bEnded;
};

// The walk shared by both comparisons: tokens compared in order until one
// differs or a text ends. Both texts are non-empty.
template <class Map>
inline Walk walk(std::u16string_view a, std::u16string_view b, Map map) {
  const std::size_t na = a.size(), nb = b.size();
  std::size_t i = 0, j = 0;
  for (;;) {
    const char16_t c = a[i], d = b[j];
    if (!isDigit(c) || !isDigit(d)) {
      const int mc = map(c), md = map(d);
      if (mc != md) return {mc - md, false, false};
    } else {
      const std::uint64_t x = readNumber(a, i), y = readNumber(b, j);
      if (x != y) return {x < y ? -1 : 1, false, false};
    }
    ++i;
    ++j;
    if (i == na || j == nb) return {0, i == na, j == nb};
  }
}

template <class Map>
int compareWith(std::u16string_view a, std::optional<std::u16string_view> other, Map map) {
  if (!other) return -1;
  const std::u16string_view b = *other;
  if (a.empty() || b.empty()) return lengthDifference(a.size(), b.size());
  const Walk w = walk(a, b, map);
  return w.token != 0 ? w.token : lengthDifference(a.size(), b.size());
}

template <class Map>
bool before(std::u16string_view a, std::u16string_view b, Map map) {
  if (a.empty() || b.empty()) return a.size() < b.size();
  const Walk w = walk(a, b, map);
  if (w.token != 0) return w.token < 0;
  if (w.aEnded != w.bEnded) return w.aEnded;
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

int compareWithLastPathComponent(std::u16string_view a, std::optional<std::u16string_view> b) {
  return compareWith(a, b, Identity{});
}

int caseInsensitiveCompareWithLastPathComponent(std::u16string_view a, std::optional<std::u16string_view> b) {
  return compareWith(a, b, Table{upperCharsTable()});
}

int nonUmlautedCaseInsensitiveCompareWithLastPathComponent(std::u16string_view a,
                                                           std::optional<std::u16string_view> b) {
  return compareWith(a, b, Table{upperUmlautsCharsTable()});
}

int compareNaturally(std::u16string_view a, std::optional<std::u16string_view> b, NaturalOrder order) {
  switch (order) {
    case NaturalOrder::Exact: return compareWithLastPathComponent(a, b);
    case NaturalOrder::CaseInsensitive: return caseInsensitiveCompareWithLastPathComponent(a, b);
    case NaturalOrder::NonUmlautedCaseInsensitive: return nonUmlautedCaseInsensitiveCompareWithLastPathComponent(a, b);
  }
  return -1;
}

bool naturalOrderBefore(std::u16string_view a, std::u16string_view b, NaturalOrder order) {
  switch (order) {
    case NaturalOrder::Exact: return before(a, b, Identity{});
    case NaturalOrder::CaseInsensitive: return before(a, b, Table{upperCharsTable()});
    case NaturalOrder::NonUmlautedCaseInsensitive: return before(a, b, Table{upperUmlautsCharsTable()});
  }
  return false;
}

namespace {

// Sort keys whose bytewise order is naturalOrderBefore's, so that a sort of
// a million names compares small records in one array instead of chasing
// two heap strings per comparison (bench/compare_natural_sort.sh: a third of
// the time of the comparison sort).
//
// Key: each token as a code written like UTF-8 (one byte below 0x80, so most
// names give a byte per unit; the form keeps the order of the codes), then a
// 0 code. Equal keys (equal token sequences) are ordered by the names'
// lengths and units, taken from the names themselves. A character maps to m + 1 below "0" and
// to m above "9" (no mapping lands on a digit, so codes 0x31 to 0x39 are
// free); a number is the code 0x31, the count of its significant bytes and
// those bytes, so that numbers order by value between the two kinds of
// character. The 0 code ends the tokens before any other code: a sequence
// that ends first sorts first.
inline char* putCode(char* d, unsigned v) {
  if (v < 0x80) {
    *d++ = static_cast<char>(v);
  } else if (v < 0x800) {
    *d++ = static_cast<char>(0xC0 | (v >> 6));
    *d++ = static_cast<char>(0x80 | (v & 0x3F));
  } else {
    *d++ = static_cast<char>(0xE0 | (v >> 12));
    *d++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (v & 0x3F));
  }
  return d;
}

// The most bytes a key of n units takes: a unit gives at most 3 (a number of
// k digits at most 2 + k), and one for the end code.
constexpr std::size_t keyBound(std::size_t n) { return 3 * n + 1; }

template <class Map>
char* writeKey(char* d, std::u16string_view s, Map map) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (isDigit(c)) {
      const std::uint64_t value = readNumber(s, i);
      *d++ = static_cast<char>(0x31);
      const int bytes = value == 0 ? 0 : 8 - __builtin_clzll(value) / 8;
      *d++ = static_cast<char>(bytes);
      for (int b = bytes - 1; b >= 0; --b) *d++ = static_cast<char>((value >> (8 * b)) & 0xFF);
    } else {
      const unsigned m = map(c);
      d = putCode(d, m < u'0' ? m + 1 : m);
    }
  }
  *d++ = 0;
  return d;
}

struct KeyRecord {
  std::uint64_t head0, head1;  // the first 16 key bytes, big-endian, zero-padded
  std::uint32_t index, length;
};

// Keys are written with 16 spare bytes behind them, so the heads load whole.
inline std::uint64_t loadHead(const char* p, std::size_t available) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  v = __builtin_bswap64(v);
  return available >= 8 ? v : available == 0 ? 0 : v & ~(~std::uint64_t{0} >> (8 * available));
}

inline unsigned headByte(const KeyRecord& r, int byte) {
  return static_cast<unsigned>((byte < 8 ? r.head0 >> (56 - 8 * byte) : r.head1 >> (120 - 8 * byte)) & 0xFF);
}

// Sorts the records of one list by their keys, most significant byte first:
// a counting pass per byte of the 16-byte heads the records carry, the
// records distributed through a scratch array or, without one, swapped into
// their buckets where they lie (slower, but for the lines of a large text a
// second array of records would weigh as much as the text), and when a
// bucket still shares all 16, the heads are loaded again from the next 16
// key bytes. Names of one folder share long stems ("IMG_2024-01-05_",
// "track07 - Part "), which a comparison sort would compare again and again;
// here a shared byte costs one counting pass, and small buckets go to the
// comparison (bench/compare_natural_sort.sh).
template <class Names>
class KeySorter {
 public:
  KeySorter(const char* keys, const std::size_t* offsets, Names names)
      : keys_(keys), offsets_(offsets), names_(names) {}

  void loadHeads(KeyRecord* a, std::size_t n, std::size_t depth) const {
    for (std::size_t k = 0; k < n; ++k) {
      KeyRecord& r = a[k];
      const std::size_t left = r.length > depth ? r.length - depth : 0;
      const char* p = keys_ + offsets_[r.index] + std::min(depth, static_cast<std::size_t>(r.length));
      r.head0 = loadHead(p, left);
      r.head1 = loadHead(p + std::min<std::size_t>(8, left), left > 8 ? left - 8 : 0);
    }
  }

  // The records share their first `depth` key bytes and the heads hold the
  // 16 after them; scratch, when not null, has room for n records.
  void sort(KeyRecord* a, KeyRecord* scratch, std::size_t n, std::size_t depth, int byte) const {
    while (n >= 64) {
      if (byte == 16) {
        bool allEnded = true;
        for (std::size_t k = 0; k < n && allEnded; ++k) allEnded = a[k].length <= depth + 16;
        if (allEnded) break;  // equal keys: only the names themselves differ
        depth += 16;
        byte = 0;
        loadHeads(a, n, depth);
      }
      std::size_t count[256] = {};
      for (std::size_t k = 0; k < n; ++k) ++count[headByte(a[k], byte)];
      if (count[headByte(a[0], byte)] == n) {  // one bucket: the next byte
        ++byte;
        continue;
      }
      std::size_t start[256], next[256];
      std::size_t sum = 0;
      for (int b = 0; b < 256; ++b) start[b] = next[b] = sum, sum += count[b];
      if (scratch) {
        for (std::size_t k = 0; k < n; ++k) scratch[next[headByte(a[k], byte)]++] = a[k];
        std::memcpy(a, scratch, n * sizeof(KeyRecord));
        for (int b = 0; b < 256; ++b)
          if (count[b] > 1) sort(a + start[b], scratch + start[b], count[b], depth, byte + 1);
        return;
      }
      // Every swap puts one record for good at the next open place of its bucket.
      for (int b = 0; b < 256; ++b) {
        const std::size_t end = start[b] + count[b];
        while (next[b] < end) {
          const unsigned home = headByte(a[next[b]], byte);
          if (home == static_cast<unsigned>(b))
            ++next[b];
          else
            std::swap(a[next[b]], a[next[home]++]);
        }
      }
      for (int b = 0; b < 256; ++b)
        if (count[b] > 1) sort(a + start[b], nullptr, count[b], depth, byte + 1);
      return;
    }
    std::sort(a, a + n, [this, depth](const KeyRecord& x, const KeyRecord& y) { return less(x, y, depth); });
  }

  // The order of the whole keys, for records whose heads hold the 16 key
  // bytes after the first `depth`, which they share.
  bool less(const KeyRecord& a, const KeyRecord& b, std::size_t depth = 0) const {
    if (a.head0 != b.head0) return a.head0 < b.head0;
    if (a.head1 != b.head1) return a.head1 < b.head1;
    const std::size_t common = std::min(a.length, b.length);
    if (common > depth + 16) {
      const std::size_t from = depth + 16;
      const int c = std::memcmp(keys_ + offsets_[a.index] + from, keys_ + offsets_[b.index] + from, common - from);
      if (c != 0) return c < 0;
    }
    if (a.length != b.length) return a.length < b.length;
    const std::u16string_view x = names_(a.index), y = names_(b.index);
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
  }

  const char* keys_;
  const std::size_t* offsets_;
  Names names_;
};

// The names of a list.
template <class Name>
struct ListedNames {
  const Name* names;
  std::u16string_view operator()(std::size_t i) const { return names[i]; }
};

// The lines of one text without their terminators.
struct TextLines {
  std::u16string_view text;
  const std::size_t* starts;
  std::u16string_view operator()(std::size_t i) const {
    const std::u16string_view line = text.substr(starts[i], starts[i + 1] - starts[i]);
    return line.substr(0, line.size() - feedOfLine(line).size());
  }
};

// Below this many names one thread is quicker than starting more.
constexpr std::size_t kNamesPerThread = 65536;

// The permutation that sorts `names`: records sorted by their keys.
//
// Large lists are sorted by samples on several threads: the keys are made
// in slices, a sample of the records picks one splitter per thread, every
// record goes to the bucket between two splitters, and the buckets, which
// follow one another in order, are sorted each on its own thread. Only
// read-only input is shared and every thread writes its own range.
template <class Names, class Map>
std::vector<KeyRecord> sortedRecords(Names names, std::size_t n, Map map, unsigned parts, bool inPlace) {
  // Each slice writes its keys into its own stretch of one buffer, with 16
  // zero bytes behind its last key, as far as a head is ever loaded. Most
  // keys take a third of the bound; pages never written are never faulted
  // in, so the bound costs address space only.
  std::vector<std::size_t> sliceStart(parts + 1, 0);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    std::size_t bound = 16;
    for (std::size_t k = begin; k < end; ++k) bound += keyBound(names(k).size());
    sliceStart[p + 1] = bound;
  });
  for (unsigned p = 0; p < parts; ++p) sliceStart[p + 1] += sliceStart[p];
  std::unique_ptr<char[]> keys(new char[sliceStart[parts]]);
  std::vector<KeyRecord> records = largeVector<KeyRecord>(n);
  std::vector<std::size_t> offsets = largeVector<std::size_t>(n);
  const KeySorter<Names> sorter(keys.get(), offsets.data(), names);
  forSlices(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    char* d = keys.get() + sliceStart[p];
    for (std::size_t k = begin; k < end; ++k) {
      char* start = d;
      d = writeKey(d, names(k), map);
      offsets[k] = static_cast<std::size_t>(start - keys.get());
      records[k] = {0, 0, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(d - start)};
    }
    std::memset(d, 0, 16);
    sorter.loadHeads(records.data() + begin, end - begin, 0);
  });
  std::vector<KeyRecord> scratch;
  if (!inPlace) scratch = largeVector<KeyRecord>(n);
  if (parts == 1) {
    sorter.sort(records.data(), inPlace ? nullptr : scratch.data(), n, 0, 0);
    return records;
  }

  // The order is total up to equal names, so every record falls between two
  // neighbouring splitters.
  const auto less = [&sorter](unsigned) {
    return [&sorter](const KeyRecord& a, const KeyRecord& b) { return sorter.less(a, b); };
  };
  if (inPlace) {
    const std::vector<std::size_t> bucketStart = groupBySamplesInPlace(records.data(), n, parts, less);
    inParallel(parts, [&](unsigned b) {
      const std::size_t first = bucketStart[b], size = bucketStart[b + 1] - first;
      sorter.sort(records.data() + first, nullptr, size, 0, 0);
    });
    return records;
  }
  const std::vector<std::size_t> bucketStart = groupBySamples(records.data(), n, scratch.data(), parts, less);
  inParallel(parts, [&](unsigned b) {
    const std::size_t first = bucketStart[b], size = bucketStart[b + 1] - first;
    sorter.sort(scratch.data() + first, records.data() + first, size, 0, 0);
  });
  return scratch;
}

template <class Names>
std::vector<KeyRecord> recordsInOrder(Names names, std::size_t n, NaturalOrder order, unsigned parts, bool inPlace) {
  switch (order) {
    case NaturalOrder::Exact: return sortedRecords(names, n, Identity{}, parts, inPlace);
    case NaturalOrder::CaseInsensitive: return sortedRecords(names, n, Table{upperCharsTable()}, parts, inPlace);
    case NaturalOrder::NonUmlautedCaseInsensitive:
      return sortedRecords(names, n, Table{upperUmlautsCharsTable()}, parts, inPlace);
  }
  return {};
}

template <class Name>
void sortNames(std::vector<Name>& names, NaturalOrder order, unsigned parts) {
  const std::vector<KeyRecord> records =
      recordsInOrder(ListedNames<Name>{names.data()}, names.size(), order, parts, false);
  // The names are read in an order no cache can guess, so the copy waits on
  // memory; large lists are copied in slices on several threads.
  const std::size_t n = names.size();
  std::vector<Name> sorted(n);
  forSlices(n, parts, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) sorted[k] = std::move(names[records[k].index]);
  });
  names = std::move(sorted);
}

}  // namespace

void sortByLastPathComponent(std::vector<std::u16string>& names, NaturalOrder order) {
  sortNames(names, order, threadsFor(names.size(), kNamesPerThread));
}

void sortByLastPathComponent(std::vector<std::u16string_view>& names, NaturalOrder order) {
  sortNames(names, order, threadsFor(names.size(), kNamesPerThread));
}

std::vector<std::uint32_t> naturalOrderOfLines(std::u16string_view text, const std::vector<std::size_t>& starts,
                                               NaturalOrder order) {
  const std::size_t n = starts.empty() ? 0 : starts.size() - 1;
  if (n == 0) return {};
  const std::vector<KeyRecord> records =
      recordsInOrder(TextLines{text, starts.data()}, n, order, threadsFor(n, kNamesPerThread), true);
  // Made once the keys are gone, so that it does not add to the sort's peak.
  std::vector<std::uint32_t> permutation = largeVector<std::uint32_t>(n);
  for (std::size_t k = 0; k < n; ++k) permutation[k] = records[k].index;
  return permutation;
}

namespace natural_order_internal {

void sortByLastPathComponentInParts(std::vector<std::u16string>& names, NaturalOrder order, unsigned parts) {
  sortNames(names, order, std::clamp(parts, 1u, 16u));
}

}  // namespace natural_order_internal

}  // namespace quillora
