#include "services/ascii_services.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {

namespace {

using Byte = unsigned char;

// Every feed is below 0x0E, and real text has few such bytes: the search
// skips sixteen bytes at a time until one of them is that small.
std::size_t nextFeed(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x0E);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // Signed compare: ASCII bytes are all non-negative.
    if (_mm_movemask_epi8(_mm_cmplt_epi8(v, limit)) != 0) break;
  }
#endif
  for (; i < size; ++i)
    if (isAsciiFeed(static_cast<Byte>(data[i]))) return i;
  return size;
}

// The length of the terminator at `feed` (< size): CR LF is one.
std::size_t terminatorLength(const char* data, std::size_t feed, std::size_t size) {
  return data[feed] == '\r' && feed + 1 < size && data[feed + 1] == '\n' ? 2 : 1;
}

constexpr std::array<bool, 128> setOf(std::initializer_list<Byte> members) {
  std::array<bool, 128> set{};
  for (Byte b : members) set[b] = true;
  return set;
}

// The ASCII members of the space set, of the platform trimmer's set inside a
// line (TAB, VT, space: no U+0000) and of the white set inside a line.
constexpr std::array<bool, 128> kSpace = setOf({0x00, 0x09, 0x20});
constexpr std::array<bool, 128> kPlatformWhite = setOf({0x09, 0x0B, 0x20});
constexpr std::array<bool, 128> kWhite = setOf({0x00, 0x09, 0x0B, 0x20});

// Appends [from, from + n) at `w`; most pieces of an unchanged text are
// already where they belong.
inline void keep(char* data, std::size_t& w, std::size_t from, std::size_t n) {
  if (w != from) std::memmove(data + w, data + from, n);
  w += n;
}

}  // namespace

bool isAsciiText(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= static_cast<Byte>(p[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// The case and rotation loops are branch-free, so the compiler vectorises them.
std::size_t asciiUppercase(char* data, std::size_t size) {
  auto* d = reinterpret_cast<Byte*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    const Byte c = d[i];
    d[i] = static_cast<Byte>(c - (static_cast<Byte>(c - 'a') < 26 ? 0x20 : 0));
  }
  return size;
}

std::size_t asciiLowercase(char* data, std::size_t size) {
  auto* d = reinterpret_cast<Byte*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    const Byte c = d[i];
    d[i] = static_cast<Byte>(c + (static_cast<Byte>(c - 'A') < 26 ? 0x20 : 0));
  }
  return size;
}

std::size_t asciiRotate13(char* data, std::size_t size) {
  auto* d = reinterpret_cast<Byte*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    const Byte c = d[i];
    const Byte folded = c | 0x20;
    const Byte shift = static_cast<Byte>(folded - 'a') < 26 ? (folded < 'n' ? 13 : static_cast<Byte>(-13)) : 0;
    d[i] = static_cast<Byte>(c + shift);
  }
  return size;
}

std::size_t asciiReplaceLineEndings(char* data, std::size_t size, char substitute) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < size;) {
    const std::size_t feed = nextFeed(data, r, size);
    keep(data, w, r, feed - r);
    if (feed == size) break;
    r = feed + terminatorLength(data, feed, size);  // before the substitute may overwrite it
    data[w++] = substitute;
  }
  return w;
}

std::size_t asciiTrimLines(char* data, std::size_t size, bool left, bool right) {
  if (!left && !right) return size;
  std::size_t w = 0;
  for (std::size_t start = 0; start < size;) {
    const std::size_t feed = nextFeed(data, start, size);
    const std::size_t end = feed == size ? size : feed + terminatorLength(data, feed, size);
    std::size_t from = start, to = feed;
    if (left && right) {
      while (from < to && kPlatformWhite[static_cast<Byte>(data[from])]) ++from;
      while (to > from && kPlatformWhite[static_cast<Byte>(data[to - 1])]) --to;
    } else if (left) {
      while (from < to && kSpace[static_cast<Byte>(data[from])]) ++from;
    } else {
      while (to > from && kWhite[static_cast<Byte>(data[to - 1])]) --to;
    }
    keep(data, w, from, to - from);
    keep(data, w, feed, end - feed);
    start = end;
  }
  return w;
}

std::size_t asciiRemoveMultipleSpaces(char* data, std::size_t size) {
  // Spaces are everywhere in text, so this is one branch-free pass: a space
  // after a space is written and then overwritten.
  auto* d = reinterpret_cast<Byte*>(data);
  std::size_t w = 0;
  bool previous = false;
  for (std::size_t r = 0; r < size; ++r) {
    const Byte c = d[r];
    const bool space = kSpace[c];
    d[w] = space ? Byte{' '} : c;
    w += !(space && previous);
    previous = space;
  }
  return w;
}

std::size_t asciiRemoveMultipleFeeds(char* data, std::size_t size) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < size;) {
    const std::size_t feed = nextFeed(data, r, size);
    keep(data, w, r, feed - r);
    if (feed == size) break;
    data[w++] = '\n';
    r = feed + 1;
    while (r < size && isAsciiFeed(static_cast<Byte>(data[r]))) ++r;
  }
  return w;
}

}  // namespace quillora
