// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/ascii_services.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quillora/platform/text/unicode.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

using Byte = unsigned char;

#if defined(__SSE2__)
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i equals(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline unsigned bitsOf(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
// The feeds among 16 bytes: TABs and bytes beyond ASCII are none.
inline __m128i feeds(__m128i v) {
  return _mm_or_si128(equals(_mm_or_si128(v, _mm_set1_epi8(1)), '\r'), _mm_or_si128(equals(v, '\n'), equals(v, '\x03')));
}
#endif


// The length of the terminator at `feed` (< size): CR LF is one.
std::size_t terminatorLength(const char* data, std::size_t feed, std::size_t size) {
  return data[feed] == '\r' && feed + 1 < size && data[feed + 1] == '\n' ? 2 : 1;
}

// Indexed by any byte: those beyond ASCII are members of none.
constexpr std::array<bool, 256> setOf(std::initializer_list<Byte> members) {
  std::array<bool, 256> set{};
  for (Byte b : members) set[b] = true;
  return set;
}

// The ASCII members of the space set, of the platform trimmer's set inside a
// line (TAB, VT, space: no U+0000) and of the white set inside a line.
constexpr std::array<bool, 256> kSpace = setOf({0x00, 0x09, 0x20});
constexpr std::array<bool, 256> kPlatformWhite = setOf({0x09, 0x0B, 0x20});
constexpr std::array<bool, 256> kWhite = setOf({0x00, 0x09, 0x0B, 0x20});

constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

// Calls f(i), in order, for every i in [0, size) that Mark marks, and gives
// f back: Mark::bits(data, i) marks the sixteen bytes at i, one bit each
// (it may read the byte before i, when i > 0), Mark::is(data, i, size) the
// byte at i alone (the last 31 bytes at most), the same way.
// Thirty-two unmarked bytes cost a few compares. The visitor travels by
// value so that its state stays in registers.
template <class Mark, class F>
inline F forEachMarked(const char* data, std::size_t size, F f) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 32 <= size; i += 32) {
    unsigned bits = Mark::bits(data, i) | Mark::bits(data, i + 16) << 16;
    while (bits != 0) {
      f(i + static_cast<unsigned>(__builtin_ctz(bits)));
      bits &= bits - 1;
    }
  }
#endif
  for (; i < size; ++i)
    if (Mark::is(data, i, size)) f(i);
  return f;
}

// Bytes below Limit, and those beyond ASCII.
template <Byte Limit>
struct Below {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    // Signed compare: the bytes beyond ASCII are negative.
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(load16(d + i), _mm_set1_epi8(static_cast<char>(Limit)))));
  }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) { return static_cast<signed char>(d[i]) < static_cast<signed char>(Limit); }
};

// The feeds.
struct Feeds {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) { return bitsOf(feeds(load16(d + i))); }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) { return isAsciiFeed(static_cast<Byte>(d[i])); }
};

constexpr std::array<bool, 256> kFeed = setOf({0x03, 0x0A, 0x0C, 0x0D});

#if defined(__SSE2__)
// Where `m` is set, `to`; elsewhere v.
inline __m128i replaced(__m128i v, __m128i m, char to) {
  return _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, _mm_set1_epi8(to)));
}
#endif

// The line end forms: every feed becomes Into as it is copied (Mark::map),
// and the LF of each CR LF goes (the marked bytes).
template <char Into>
struct FeedsInto {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    const __m128i before = i > 0 ? load16(d + i - 1) : _mm_slli_si128(v, 1);  // the text's first byte: no CR before
    return bitsOf(_mm_and_si128(equals(v, '\n'), equals(before, '\r')));
  }
  static __m128i map(__m128i v) { return replaced(v, feeds(v), Into); }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) { return d[i] == '\n' && i > 0 && d[i - 1] == '\r'; }
  static Byte mapByte(Byte c) { return kFeed[c] ? static_cast<Byte>(Into) : c; }
};

#if defined(__SSE2__)
// The blanks of a set: TAB and space, with U+0000 and VT as asked.
template <bool Nul, bool Vt>
inline __m128i blanks(__m128i v) {
  __m128i b = _mm_or_si128(equals(v, ' '), equals(v, '\t'));
  if constexpr (Nul) b = _mm_or_si128(b, equals(v, '\0'));
  if constexpr (Vt) b = _mm_or_si128(b, equals(v, '\v'));
  return b;
}
// The sixteen bytes before those at i; the first byte of the text has none,
// so it takes `first`.
inline __m128i before(const char* d, std::size_t i, __m128i v, char first) {
  return i > 0 ? load16(d + i - 1) : _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(first));
}
#endif

// Remove multiple spaces: every blank becomes a space as it is copied, and
// a blank after a blank goes.
struct SpacesToDrop {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    return bitsOf(_mm_and_si128(blanks<true, false>(v), blanks<true, false>(before(d, i, v, 'x'))));
  }
  static __m128i map(__m128i v) { return replaced(v, blanks<true, false>(v), ' '); }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) {
    return kSpace[static_cast<Byte>(d[i])] && i > 0 && kSpace[static_cast<Byte>(d[i - 1])];
  }
  static Byte mapByte(Byte c) { return kSpace[c] ? Byte{' '} : c; }
};

// Remove multiple feeds: every feed becomes a LF as it is copied, and a feed
// after a feed goes.
struct FeedsToDrop {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    return bitsOf(_mm_and_si128(feeds(v), feeds(before(d, i, v, 'x'))));
  }
  static __m128i map(__m128i v) { return replaced(v, feeds(v), '\n'); }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) {
    return kFeed[static_cast<Byte>(d[i])] && i > 0 && kFeed[static_cast<Byte>(d[i - 1])];
  }
  static Byte mapByte(Byte c) { return kFeed[c] ? Byte{'\n'} : c; }
};

// Where a trim acts: a blank of the left set that opens a line (the text's
// first byte opens one), a blank of the right set that a feed follows. The
// rest of a line's leading and trailing run is found from there.
template <bool Left, bool Right>
struct BlanksToTrim {
  // Both sides take the platform trimmer's set; the left side alone the
  // space set, the right side alone the white set.
  static constexpr const std::array<bool, 256>& kLeft = Right ? kPlatformWhite : kSpace;
  static constexpr const std::array<bool, 256>& kRight = Left ? kPlatformWhite : kWhite;
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    __m128i m = _mm_setzero_si128();
    if constexpr (Left) m = _mm_and_si128(blanks<!Right, Right>(v), feeds(before(d, i, v, '\n')));
    if constexpr (Right) m = _mm_or_si128(m, _mm_and_si128(blanks<!Left, true>(v), feeds(load16(d + i + 1))));
    return bitsOf(m);
  }
#endif
  static bool is(const char* d, std::size_t i, std::size_t size) {
    const Byte c = static_cast<Byte>(d[i]);
    return (Left && kLeft[c] && (i == 0 || kFeed[static_cast<Byte>(d[i - 1])])) ||
           (Right && kRight[c] && i + 1 < size && kFeed[static_cast<Byte>(d[i + 1])]);
  }
};

// Column arithmetic modulo the tab width; the usual powers of two take a
// mask instead of a division.
class Stops {
 public:
  explicit Stops(unsigned width) : w_(width == 0 ? 1 : width), mask_((w_ & (w_ - 1)) == 0 ? w_ - 1 : 0) {}
  [[nodiscard]] unsigned width() const { return w_; }
  [[nodiscard]] unsigned rem(std::size_t column) const {
    return mask_ != 0 || w_ == 1 ? static_cast<unsigned>(column & mask_) : static_cast<unsigned>(column % w_);
  }
  // Columns from `column` to the next stop: 1 to the width.
  [[nodiscard]] unsigned toNextStop(std::size_t column) const { return w_ - rem(column); }

 private:
  unsigned w_;
  std::size_t mask_;
};

// What the out-of-place forms may write past their result: whole sixteen
// byte stores instead of a call per short copy.
constexpr std::size_t kSlack = 64;

// Copies n bytes from `in` to `out` (which may take kSlack bytes past n);
// `inEnd` bounds what may be read. Most lines are shorter than 64 bytes:
// they take four stores whatever their length, with no branch on it.
inline void copyShort(char* out, const char* in, std::size_t n, const char* inEnd) {
#if defined(__SSE2__)
  const auto room = static_cast<std::size_t>(inEnd - in);
  if (n <= 64 && room >= 64) {
    for (std::size_t p = 0; p < 64; p += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p)));
    return;
  }
  if (room >= n + 16) {
    for (std::size_t p = 0; p < n; p += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p)));
    return;
  }
#endif
  std::memcpy(out, in, n);
}

// Writes k spaces at `out`, which may take kSlack bytes past them.
inline void putSpaces(char* out, unsigned k) {
#if defined(__SSE2__)
  if (k <= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi8(' '));
    return;
  }
#endif
  std::memset(out, ' ', k);
}

std::size_t countTabs(const char* data, std::size_t size) {
  std::size_t n = 0, i = 0;
#if defined(__SSE2__)
  // Each byte lane counts down by one per TAB (a match is -1), for at most
  // 255 blocks of 16 before the lanes are summed.
  const __m128i tab = _mm_set1_epi8('\t');
  while (i + 16 <= size) {
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t blocks = 0; blocks < 255 && i + 16 <= size; ++blocks, i += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(load16(data + i), tab));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < size; ++i) n += data[i] == '\t';
  return n;
}

// How many UTF-16 units fewer than bytes the byte `c` beyond ASCII adds to a
// column: a continuation byte one (its sequence's lead counted the unit), a
// four-byte lead minus one (a surrogate pair takes two units).
inline int unitsShort(Byte c) { return (c & 0xC0) == 0x80 ? 1 : c >= 0xF0 ? -1 : 0; }

// The lead bytes of the white set's members beyond ASCII (U+0085, U+00A0;
// U+1680; U+2000..U+200A, U+2028, U+2029, U+202F, U+205F; U+3000; U+FEFF,
// U+FFFC): tests/services/ascii_services_test.cc holds the set to this.
constexpr std::array<Byte, 5> kWhiteLeads = {0xC2, 0xE1, 0xE2, 0xE3, 0xEF};

// Whether the sequence at p (valid UTF-8, lead kWhiteLeads) is white.
inline bool whiteAt(const Byte* p) {
  const char16_t c = p[0] < 0xE0 ? static_cast<char16_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F))
                                 : static_cast<char16_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
  return isMember(whiteCharacterSetRep(), c);
}

inline bool isWhiteLead(Byte c) { return std::find(kWhiteLeads.begin(), kWhiteLeads.end(), c) != kWhiteLeads.end(); }

}  // namespace

PieceBytes classifyPiece(std::string_view utf8) {
  const auto* p = reinterpret_cast<const Byte*>(utf8.data());
  const std::size_t n = utf8.size();
  bool ascii = true;
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(v) == 0) continue;
    ascii = false;
    __m128i leads = _mm_setzero_si128();
    for (Byte lead : kWhiteLeads) leads = _mm_or_si128(leads, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(lead))));
    // A lead's sequence is whole: the text is valid UTF-8.
    for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(leads)); bits != 0; bits &= bits - 1)
      if (whiteAt(p + i + static_cast<unsigned>(__builtin_ctz(bits)))) return PieceBytes::WhiteBeyondAscii;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] < 0x80) continue;
    ascii = false;
    if (isWhiteLead(p[i]) && whiteAt(p + i)) return PieceBytes::WhiteBeyondAscii;
  }
  return ascii ? PieceBytes::Ascii : PieceBytes::NoWhiteBeyondAscii;
}

bool isAsciiText(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // 64 bytes a step, so that text with a byte beyond ASCII early on is told
  // at once.
  for (; i + 64 <= n; i += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load16(p + i), load16(p + i + 16)),
                                     _mm_or_si128(load16(p + i + 32), load16(p + i + 48)));
    if (_mm_movemask_epi8(any) != 0) return false;
  }
#endif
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

namespace {

// A word ends at a space or at TAB to CR, as the service's words do.
inline bool isWordDelimiter(Byte c) { return c == ' ' || static_cast<Byte>(c - 9) <= 4; }

inline Byte capitalized(Byte c, bool afterDelimiter) {
  const Byte lower = static_cast<Byte>(c + (static_cast<Byte>(c - 'A') < 26 ? 0x20 : 0));
  return static_cast<Byte>(lower - (afterDelimiter && static_cast<Byte>(lower - 'a') < 26 ? 0x20 : 0));
}

#if defined(__SSE2__)
inline __m128i below(__m128i v, Byte from, Byte count) {  // from <= v < from + count, unsigned
  const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(from)));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(count - 1))), t);
}

// Sixteen ASCII bytes capitalised, `before` holding the byte before each.
inline __m128i capitalized16(__m128i v, __m128i before) {
  const __m128i delimiter = _mm_or_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8(' ')), below(before, 9, 5));
  const __m128i lower = _mm_add_epi8(v, _mm_and_si128(below(v, 'A', 26), _mm_set1_epi8(0x20)));
  const __m128i up = _mm_and_si128(_mm_and_si128(below(lower, 'a', 26), delimiter), _mm_set1_epi8(0x20));
  return _mm_sub_epi8(lower, up);
}
#endif

}  // namespace

std::size_t asciiCapitalizeWords(char* data, std::size_t size) {
  auto* d = reinterpret_cast<Byte*>(data);
  std::size_t i = 0;
  // The text's first byte follows the start of the text: a word may begin there.
  bool afterDelimiter = true;
#if defined(__SSE2__)
  // The block before, as read: a load across the bytes just stored would
  // wait for them.
  __m128i previous = _mm_set1_epi8(' ');
  for (; i + 16 <= size; i += 16) {
    const __m128i v = load16(data + i);
    const __m128i before = _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(previous, 15));
    previous = v;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), capitalized16(v, before));
  }
  if (i > 0) afterDelimiter = isWordDelimiter(d[i - 1]);
#endif
  for (; i < size; ++i) {
    const Byte c = d[i];
    d[i] = capitalized(c, afterDelimiter);
    afterDelimiter = isWordDelimiter(c);
  }
  return size;
}

namespace {

// What capitalise words does with one character of the Basic Multilingual
// Plane beyond ASCII, read off the UTF-16 path itself (capitalizedString) on
// the character alone, between two letters and after one: whether it ends a
// word, and its UTF-8 when it opens one (title case) or not (lower case).
// Either is missing (size 0) where the result is not one character of the
// plane, or where the lower case depends on what follows (final sigma).
struct CapitalEntry {
  bool delimiter = false;
  std::uint8_t titleSize = 0, lowerSize = 0;
  char title[3] = {}, lower[3] = {};
};
// 64 code points a block, built when a piece first holds one of them.
using CapitalBlock = std::array<CapitalEntry, 64>;
constexpr std::size_t kCapitalBlocks = 0x10000 / 64;

// Writes the UTF-8 of `u`, one unit that is no surrogate, at `out`; answers its size.
std::uint8_t putUtf8(char16_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | u >> 6);
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | u >> 12);
  out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

bool isOneUnit(std::u16string_view s) { return s.size() == 1 && (s[0] < 0xD800 || s[0] >= 0xE000); }

CapitalEntry capitalEntry(char16_t c) {
  CapitalEntry e;
  const std::u16string one(1, c);
  const std::u16string between = capitalizedString(u"a" + one + u"a");
  const std::u16string last = capitalizedString(u"a" + one);
  // "aXa" gives "AXA" exactly when X ends a word.
  if (between.size() >= 2 && between.back() == u'A') {
    e.delimiter = true;
    return e;
  }
  if (const std::u16string title = capitalizedString(one); isOneUnit(title)) e.titleSize = putUtf8(title[0], e.title);
  const std::u16string_view lower = std::u16string_view(between).substr(1, between.size() - 2);
  if (isOneUnit(lower) && std::u16string_view(last).substr(1) == lower) e.lowerSize = putUtf8(lower[0], e.lower);
  return e;
}

const CapitalEntry& capitalEntryOf(char32_t c) {
  static std::array<std::atomic<const CapitalBlock*>, kCapitalBlocks> blocks{};
  std::atomic<const CapitalBlock*>& slot = blocks[c >> 6];
  const CapitalBlock* block = slot.load(std::memory_order_acquire);
  if (!block) {
    auto* built = new CapitalBlock;
    for (char32_t k = 0; k < 64; ++k) {
      const char32_t u = (c & ~char32_t{63}) | k;
      if (u >= 0x80 && (u < 0xD800 || u >= 0xE000)) (*built)[k] = capitalEntry(static_cast<char16_t>(u));
    }
    // Kept for the process; another thread may have built the same block first.
    if (slot.compare_exchange_strong(block, built, std::memory_order_acq_rel)) block = built;
    else delete built;
  }
  return (*block)[c & 63];
}

}  // namespace

std::size_t capitalizeWordsUtf8Room(std::size_t size) { return size + size / 2 + 16; }

std::optional<std::size_t> capitalizeWordsUtf8(std::string_view text, char* out) {
  const auto* p = reinterpret_cast<const Byte*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0, o = 0;
  bool afterDelimiter = true;  // the text's start opens a word
  while (i < n) {
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16, o += 16) {
      const __m128i v = load16(text.data() + i);
      if (_mm_movemask_epi8(v) != 0) break;
      const __m128i before = _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(afterDelimiter ? ' ' : 'x'));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), capitalized16(v, before));
      afterDelimiter = isWordDelimiter(p[i + 15]);
    }
    if (i == n) break;
#endif
    const Byte c = p[i];
    if (c < 0x80) {
      out[o++] = static_cast<char>(capitalized(c, afterDelimiter));
      afterDelimiter = isWordDelimiter(c);
      ++i;
      continue;
    }
    // Valid UTF-8: a lead below 0xE0 opens two bytes, below 0xF0 three.
    if (c >= 0xF0) return std::nullopt;
    const std::size_t length = c < 0xE0 ? 2 : 3;
    const char32_t u = length == 2 ? char32_t(c & 0x1F) << 6 | (p[i + 1] & 0x3F)
                                   : char32_t(c & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
    const CapitalEntry& e = capitalEntryOf(u);
    if (e.delimiter) {
      std::memcpy(out + o, p + i, length);
      o += length;
    } else {
      const std::uint8_t size = afterDelimiter ? e.titleSize : e.lowerSize;
      if (size == 0) return std::nullopt;
      std::memcpy(out + o, afterDelimiter ? e.title : e.lower, size);
      o += size;
    }
    afterDelimiter = e.delimiter;
    i += length;
  }
  return o;
}

std::size_t asciiNoGrowthRoom(const char*, std::size_t size) { return size + kSlack; }

namespace {

// The visitors of the forms that copy the text with edits at marked bytes:
// `r` is the first byte not yet copied, `o` the bytes written; a marked
// byte below `r` was taken with an edit before it.
//
// editMarked drives them: over the text but its last 64 bytes it stores
// each block of 32 where its first unedited byte belongs (`stored`), and
// after each edit the 32 bytes from `r` again, so that the bytes between
// edits are in place already, whatever their length, and an edit costs a
// few stores; the last bytes are copied between the edits.
struct Copier {
  const char* in;
  std::size_t size;
  char* out;
  std::size_t o = 0, r = 0;
  bool stored = false;  // the bytes from r on are in place at o
  // Takes the bytes up to `k`.
  void upTo(std::size_t k) {
    if (!stored) copyShort(out + o, in + r, k - r, in + size);
    o += k - r;
    r = k;
  }
  std::size_t finish() {
    std::memcpy(out + o, in + r, size - r);
    return o + (size - r);
  }
};

// A Mark with map (16 bytes) and mapByte (one) changes bytes as they are
// copied, each alone: its visitor then only drops bytes or writes what the
// map keeps as it is.
template <class Mark>
concept Maps = requires(Byte c) { Mark::mapByte(c); };

#if defined(__SSE2__)
// Stores the 32 bytes at `from` at `to`, mapped as Mark maps them.
template <class Mark>
inline void store32(char* to, const char* from) {
  __m128i a = load16(from), b = load16(from + 16);
  if constexpr (Maps<Mark>) {
    a = Mark::map(a);
    b = Mark::map(b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
}
#endif

// Runs the Copier `f` at every byte Mark marks, in order, and answers the
// result's size. Here Mark::bits may also read the byte after the sixteen.
template <class Mark, class F>
std::size_t editMarked(const char* data, std::size_t size, F f) {
  std::size_t i = 0;
#if defined(__SSE2__)
  f.stored = true;
  for (; i + 64 <= size; i += 32) {
    // Where the block's first byte to keep belongs; a block an edit has
    // passed over whole keeps nothing.
    if (f.r < i + 32) {
      const std::size_t from = std::max(i, f.r);
      store32<Mark>(f.out + f.o + (from - f.r), data + from);
    }
    unsigned bits = Mark::bits(data, i) | Mark::bits(data, i + 16) << 16;
    while (bits != 0) {
      f(i + static_cast<unsigned>(__builtin_ctz(bits)));
      bits &= bits - 1;
      if (f.r + 32 <= size) store32<Mark>(f.out + f.o, data + f.r);
    }
  }
  f.stored = false;
#endif
  const std::size_t tail = f.o;  // the result from here on is copied below, unmapped
  for (; i < size; ++i)
    if (Mark::is(data, i, size)) f(i);
  const std::size_t n = f.finish();
  if constexpr (Maps<Mark>)
    for (std::size_t k = tail; k < n; ++k) f.out[k] = static_cast<char>(Mark::mapByte(static_cast<Byte>(f.out[k])));
  return n;
}

// The visitor of the mapping marks: the marked byte goes.
struct Drop : Copier {
  void operator()(std::size_t k) {
    upTo(k);
    r = k + 1;
  }
};

}  // namespace

std::size_t asciiReplaceLineEndings(const char* data, std::size_t size, char substitute, char* out) {
  if (substitute == '\n') return editMarked<FeedsInto<'\n'>>(data, size, Drop{{data, size, out}});
  if (substitute == '\r') return editMarked<FeedsInto<'\r'>>(data, size, Drop{{data, size, out}});
  return editMarked<FeedsInto<' '>>(data, size, Drop{{data, size, out}});
}

namespace {

template <bool Left, bool Right>
struct TrimLines : Copier {
  using Mark = BlanksToTrim<Left, Right>;
  // Drops the trailing run of blanks that ends before `k`.
  void dropTrailing(std::size_t k) {
    std::size_t t = k;
    while (t > r && Mark::kRight[static_cast<Byte>(in[t - 1])]) --t;
    upTo(t);
    r = k;
  }
  void operator()(std::size_t k) {
    if (k < r) return;  // in a run already dropped
    if (Left && Mark::kLeft[static_cast<Byte>(in[k])] && (k == 0 || kFeed[static_cast<Byte>(in[k - 1])])) {
      upTo(k);
      while (r < size && Mark::kLeft[static_cast<Byte>(in[r])]) ++r;
      return;
    }
    dropTrailing(k + 1);
  }
  std::size_t finish() {
    // The last line, when no feed ends it.
    if (Right) dropTrailing(size);
    return Copier::finish();
  }
};

template <bool Left, bool Right>
std::size_t trimLines(const char* data, std::size_t size, char* out) {
  return editMarked<BlanksToTrim<Left, Right>>(data, size, TrimLines<Left, Right>{{data, size, out}});
}

}  // namespace

std::size_t asciiTrimLines(const char* data, std::size_t size, bool left, bool right, char* out) {
  if (left && right) return trimLines<true, true>(data, size, out);
  if (left) return trimLines<true, false>(data, size, out);
  if (right) return trimLines<false, true>(data, size, out);
  std::memcpy(out, data, size);
  return size;
}

std::size_t asciiRemoveMultipleSpaces(const char* data, std::size_t size, char* out) {
  return editMarked<SpacesToDrop>(data, size, Drop{{data, size, out}});
}

std::size_t asciiRemoveMultipleFeeds(const char* data, std::size_t size, char* out) {
  return editMarked<FeedsToDrop>(data, size, Drop{{data, size, out}});
}

std::size_t asciiDetabRoom(const char* data, std::size_t size, unsigned width) {
  return size + countTabs(data, size) * (Stops(width).width() - 1) + kSlack;
}

namespace {

// TABs, and bytes beyond ASCII, where the column stops following the index.
struct TabsAndBeyond {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    return bitsOf(_mm_or_si128(equals(v, '\t'), v));
  }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) {
    return d[i] == '\t' || static_cast<Byte>(d[i]) >= 0x80;
  }
};

// The last feed in [from, to), or kNoRun: lines are short, so it looks back
// sixteen bytes at a time from `to`.
std::size_t lastFeed(const char* d, std::size_t from, std::size_t to) {
  std::size_t j = to;
#if defined(__SSE2__)
  for (; j >= from + 16; j -= 16)
    if (const unsigned m = bitsOf(feeds(load16(d + j - 16)))) return j - 16 + (31 - static_cast<unsigned>(__builtin_clz(m)));
#endif
  while (j > from)
    if (kFeed[static_cast<Byte>(d[--j])]) return j;
  return kNoRun;
}

// Detab visits TABs and bytes beyond ASCII only; the line start it needs at
// a TAB is the last feed since the byte it visited before, found then.
struct Detab : Copier {
  Stops stops;
  std::size_t lineStart = 0;  // in the result, less the units the bytes beyond ASCII lack
  std::size_t seen = 0;       // bytes before this are visited or searched for feeds
  void operator()(std::size_t k) {
    if (const std::size_t f = lastFeed(in, seen, k); f != kNoRun) lineStart = o + (f + 1 - r);
    seen = k + 1;
    const Byte c = static_cast<Byte>(in[k]);
    if (c != '\t') {
      // The column counts UTF-16 units: lineStart moves so that the column stays one.
      lineStart += static_cast<std::size_t>(unitsShort(c));
      return;
    }
    upTo(k);
    const unsigned spaces = stops.toNextStop(o - lineStart);
    putSpaces(out + o, spaces);
    o += spaces;
    r = k + 1;
  }
};

}  // namespace

std::size_t asciiDetab(const char* data, std::size_t size, unsigned width, char* out) {
  return editMarked<TabsAndBeyond>(data, size, Detab{{data, size, out}, Stops(width)});
}

namespace {

// Entab as a visit of every byte below '!' or beyond ASCII: blanks and feeds
// are all there, so a run of blanks is a run of visited bytes, and the
// column of any other byte is its index less `base`, which moves at TABs,
// feeds and bytes beyond ASCII only. For
// widths past what the block masks below hold.
std::size_t entabByBytes(const char* data, std::size_t size, const Stops& stops, char* out) {
  struct Scan {
    const char* in;
    const char* end;
    char* out;
    Stops stops;
    std::size_t base = 0;
    std::size_t run = kNoRun;       // where the current run of blanks began
    std::size_t previous = kNoRun;  // the last byte visited
    std::size_t o = 0, last = 0;    // bytes written; the first byte not yet copied

    void operator()(std::size_t i) {
      if (i != previous + 1) run = kNoRun;  // a byte that is no blank ended the run
      previous = i;
      const Byte c = static_cast<Byte>(in[i]);
      if (!kSpace[c]) {
        if (isAsciiFeed(c)) base = i + 1;
        // Beyond ASCII, the column counts UTF-16 units (modulo 2^64 while a
        // sequence is read: base may wrap below 0 at a four-byte lead).
        base += static_cast<std::size_t>(unitsShort(c));
        run = kNoRun;
        return;
      }
      if (run == kNoRun) run = i;
      if (c == '\t') {
        const std::size_t column = i - base;
        base = i + 1 - (column + stops.toNextStop(column));  // a TAB ends on a stop
      } else if (stops.rem(i + 1 - base) != 0) {
        return;  // not at a stop yet
      }
      copyShort(out + o, in + last, run - last, end);
      o += run - last;
      out[o++] = '\t';
      last = i + 1;
      run = kNoRun;
    }
  };
  const Scan done = forEachMarked<Below<'!'>>(data, size, Scan{data, data + size, out, stops});
  std::memcpy(out + done.o, data + done.last, size - done.last);
  return done.o + (size - done.last);
}

#if defined(__SSE2__)
// The bytes whose bit is set in `m`, sixteen bits, as a byte mask.
inline __m128i bytesOfBits(unsigned m) {
  const __m128i spread = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(m & 0xFF)), _mm_set1_epi8(static_cast<char>(m >> 8)));
  const __m128i bit = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

// Bits [lo, hi) of a word, 0 <= lo <= hi <= 64.
inline std::uint64_t bitRange(std::size_t lo, std::size_t hi) {
  const std::uint64_t below = hi >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return lo >= 64 ? 0 : below & ~((std::uint64_t{1} << lo) - 1);
}

// Entab 64 bytes at a time, as masks. In a stretch without TABs and feeds
// the column is the index less a fixed base (bytes beyond ASCII move it as
// feeds and TABs do), so the blanks that end on a stop are the blank mask
// under a periodic one; with the TABs they are the bytes that become a TAB
// (`ends`). The blanks before each of them back to the stop before, as far
// as the run of blanks goes, are dropped: `ends` shifted back one byte at a
// time through the blanks that end no stop, a step or two for most text.
// A block that drops nothing is stored whole, TABs in; the others copy
// their kept runs. Dropped blanks that open a block belong to a run that
// the block before left pending: those are taken back from the result.
std::size_t entabByBlocks(const char* data, std::size_t size, const Stops& stops, char* out) {
  const unsigned w = stops.width();
  std::uint64_t stopBits = 0;  // bits 0, w, 2w, ...
  for (unsigned k = 0; k < 64; k += w) stopBits |= std::uint64_t{1} << k;
  // The usual widths, powers of two up to 8, take the stops of a block
  // within ASCII by classes, below, without a step per special byte; the
  // others, and blocks with bytes beyond ASCII, a step per special.
  const bool byClasses = (w & (w - 1)) == 0 && w <= 8;
  std::size_t o = 0;
  std::size_t base = 0;
  std::size_t pending = 0;  // blanks that end the result so far and no stop yet
  for (std::size_t blk = 0; blk < size; blk += 64) {
    const std::size_t n = std::min<std::size_t>(64, size - blk);
    alignas(16) char bytes[128];  // the tail, then the block with its TABs
    __m128i v[4];
    if (n == 64) {
      for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + blk + 16 * k));
    } else {
      // The tail, padded with a byte that is neither blank nor feed.
      std::memset(bytes, 'x', 64);
      std::memcpy(bytes, data + blk, n);
      for (int k = 0; k < 4; ++k) v[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    }
    std::uint64_t tabs = 0, blank = 0, beyond = 0, special = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i tab = equals(v[k], '\t');
      const auto at = [k](__m128i m) { return std::uint64_t(bitsOf(m)) << (16 * k); };
      tabs |= at(tab);
      blank |= at(_mm_or_si128(tab, _mm_or_si128(equals(v[k], ' '), equals(v[k], '\0'))));
      // Bytes beyond ASCII, where the column stops following the index.
      beyond |= at(v[k]);
      special |= at(_mm_or_si128(_mm_or_si128(tab, v[k]), feeds(v[k])));
    }
    std::uint64_t ends = tabs;
    if (byClasses && beyond == 0) {
      // Each stretch between special bytes (feeds and TABs only here) has
      // its stops where the index is the special's modulo the width: the
      // stretches that follow the specials of one class, filled by one
      // subtraction (each borrow runs from the byte after a special to the
      // next special), under that class's periodic mask. The stretch that
      // opens the block goes on from the one before, of the class base - 1.
      const unsigned opening = static_cast<unsigned>(base - 1 - blk) & (w - 1);
      std::uint64_t periodic = 0;
      for (unsigned r = 0; r < w; ++r) {
        const std::uint64_t q = stopBits << r;
        const std::uint64_t after = (special & q) << 1 | (r == opening ? 1 : 0);
        periodic |= (special - after) & ~special & q;
      }
      ends |= periodic & blank;
      if (special) base = blk + 64 - static_cast<unsigned>(__builtin_clzll(special));
    } else {
      std::size_t from = blk;
      for (std::uint64_t rest = special;;) {
        const std::size_t to = rest ? blk + static_cast<unsigned>(__builtin_ctzll(rest)) : blk + n;
        if (from < to) {
          // The first byte at or after `from` whose column + 1 is a stop.
          const unsigned phase = stops.rem(from + 1 - base);
          const std::size_t first = from - blk + (phase == 0 ? 0 : w - phase);
          if (first < 64) ends |= (stopBits << first) & blank & bitRange(first, to - blk);
        }
        if (!rest) break;
        const std::size_t t = blk + static_cast<unsigned>(__builtin_ctzll(rest));
        // Only the column modulo the width counts here, and a TAB ends on a
        // stop: past it, as past a feed, the column is 0 modulo the width.
        if ((beyond >> (t - blk)) & 1) {
          base += static_cast<std::size_t>(unitsShort(static_cast<Byte>(data[t])));  // modulo 2^64, as above
        } else {
          base = t + 1;
        }
        from = t + 1;
        rest &= rest - 1;
      }
    }
    const std::uint64_t through = blank & ~ends;  // blanks a dropped run may pass
    // A run to drop ends a stop after the one before: w - 1 steps back at most.
    std::uint64_t dropped = 0;
    for (std::uint64_t x = ends, step = 1; step < w; ++step) {
      x = (x >> 1) & through;
      dropped |= x;
    }
    if ((ends | dropped) & 1) o -= pending;  // the run goes on into the block before
    // The blanks that end the block past its last end stay pending for the next.
    const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    const std::uint64_t stays = ~through & valid;
    pending = stays == 0 ? pending + n : n - 1 - (63 - static_cast<unsigned>(__builtin_clzll(stays)));
    for (int k = 0; k < 4; ++k) v[k] = replaced(v[k], bytesOfBits(static_cast<unsigned>(ends >> (16 * k)) & 0xFFFFu), '\t');
    if (dropped == 0) {
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 16 * k), v[k]);
      o += n;
      continue;
    }
    // Each kept run as 64 bytes from where it starts: the room holds 64
    // bytes past the result, and the block's copy 64 past the block.
    for (int k = 0; k < 4; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 16 * k), v[k]);
    for (std::uint64_t kept = ~dropped & valid; kept != 0;) {
      const unsigned at = static_cast<unsigned>(__builtin_ctzll(kept));
      const std::uint64_t rest = ~(kept >> at);
      const unsigned length = rest == 0 ? 64 - at : static_cast<unsigned>(__builtin_ctzll(rest));
      for (unsigned p = 0; p < 64; p += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + p)));
      o += length;
      kept &= length + at >= 64 ? 0 : ~std::uint64_t{0} << (at + length);
    }
  }
  return o;
}
#endif

}  // namespace

std::size_t asciiEntab(const char* data, std::size_t size, unsigned width, char* out) {
  const Stops stops(width);
#if defined(__SSE2__)
  if (stops.width() <= 64) return entabByBlocks(data, size, stops, out);
#endif
  return entabByBytes(data, size, stops, out);
}

// No count: at most every byte is a feed that becomes two.
std::size_t asciiWindowsLineEndingsRoom(const char*, std::size_t size) { return 2 * size + kSlack; }

std::size_t asciiWindowsLineEndings(const char* data, std::size_t size, char* out) {
  struct Crlf : Copier {
    void operator()(std::size_t k) {
      if (k < r) return;
      upTo(k);
      out[o++] = '\r';
      out[o++] = '\n';
      r = k + terminatorLength(in, k, size);
    }
  };
  return editMarked<Feeds>(data, size, Crlf{{data, size, out}});
}


namespace {

// The bytes that open a line: the text's first, and each after a
// terminator (the LF of CR LF is inside its terminator).
struct LineStarts {
#if defined(__SSE2__)
  static unsigned bits(const char* d, std::size_t i) {
    const __m128i v = load16(d + i);
    const __m128i b = before(d, i, v, '\n');
    return bitsOf(_mm_andnot_si128(_mm_and_si128(equals(b, '\r'), equals(v, '\n')), feeds(b)));
  }
#endif
  static bool is(const char* d, std::size_t i, std::size_t) {
    return i == 0 || (kFeed[static_cast<Byte>(d[i - 1])] && !(d[i - 1] == '\r' && d[i] == '\n'));
  }
};

}  // namespace

// No count: at most every byte opens a line.
std::size_t asciiShiftRightRoom(const char*, std::size_t size) { return 2 * size + kSlack; }

std::size_t asciiShiftRight(const char* data, std::size_t size, char* out) {
  struct Indent : Copier {
    void operator()(std::size_t k) {
      upTo(k);
      out[o++] = '\t';
    }
  };
  return editMarked<LineStarts>(data, size, Indent{{data, size, out}});
}

}  // namespace quillora
