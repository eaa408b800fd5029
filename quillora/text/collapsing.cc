// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/collapsing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// The space and white sets, for the styled walks.
struct InSet {
  const std::uint8_t* bits;
  bool operator()(char16_t u) const { return isMember(bits, u); }
};
struct IsFeed {
  bool operator()(char16_t u) const { return isFeedCharacter(u); }
};
struct IsAttributedFeed {
  bool operator()(char16_t u) const { return isAttributedFeedCharacter(u); }
};
struct IsUnit {
  char16_t unit;
  bool operator()(char16_t u) const { return u == unit; }
};

// The units of a removal argument. Short arguments (the reformatter passes
// "<>" once per line) are searched linearly behind a range check; long ones
// get a bitmap, built once per call.
class UnitSet {
 public:
  explicit UnitSet(std::u16string_view units) : units_(units) {
    if (units.empty()) return;
    lo_ = *std::min_element(units.begin(), units.end());
    hi_ = *std::max_element(units.begin(), units.end());
    if (units.size() > kLinear) {
      bits_.assign(8192, 0);
      for (char16_t u : units) bits_[u >> 3] |= static_cast<std::uint8_t>(1u << (u & 7));
    }
  }
  bool operator()(char16_t u) const {
    if (u < lo_ || u > hi_) return false;
    if (!bits_.empty()) return isMember(bits_.data(), u);
    return units_.find(u) != std::u16string_view::npos;
  }
  [[nodiscard]] bool empty() const { return units_.empty(); }

 private:
  static constexpr std::size_t kLinear = 16;
  std::u16string_view units_;
  char16_t lo_ = 1, hi_ = 0;  // an empty range matches nothing
  std::vector<std::uint8_t> bits_;
};

template <class InK>
std::size_t firstMember(std::u16string_view text, const InK& inK) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (inK(text[i])) return i;
  return text.size();
}

// Every run of K becomes x, which is one unit or, for a removal, none: one
// compaction from the first unit of K, one cut of the tail.
template <class InK>
void collapse(std::u16string& text, const InK& inK, std::u16string_view x) {
  const std::size_t n = text.size();
  const std::size_t first = firstMember(text, inK);
  if (first == n) return;  // no unit of K: untouched
  char16_t* d = text.data();
  std::size_t w = first, r = first;
  while (r < n) {
    const char16_t u = d[r];
    if (inK(u)) {
      if (!x.empty()) d[w++] = x[0];
      ++r;
      while (r < n && inK(d[r])) ++r;
    } else {
      d[w++] = u;
      ++r;
    }
  }
  text.resize(w);
}

// Index of the first unit at or after i where a run of the space set (or,
// with kWhite, of the white set) may start that is not a lone U+0020, which
// collapsing leaves as it is: a unit that may be a member other than U+0020,
// or U+0020 followed by a unit that may be a member. May be: below U+0021
// (for the space set only U+0000, TAB and U+0020 there) or from U+0085
// (white) or U+00A0 (space) on. The caller tests the candidate exactly; n
// when there is none.
template <bool kWhite>
std::size_t nextCollapsibleRun(const char16_t* text, std::size_t i, std::size_t n) {
  constexpr char16_t kFirstHigh = kWhite ? 0x85 : 0xA0;
  const auto maybe = [](char16_t c) {
    if constexpr (kWhite) return c < 0x21 || c >= kFirstHigh;
    else return c == u' ' || c == u'\t' || c == 0 || c >= kFirstHigh;
  };
#if defined(__SSE2__)
  // Unsigned compares through signed ones on units with the top bit flipped.
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i space = _mm_set1_epi16(0x20);
  const __m128i high = _mm_set1_epi16(static_cast<short>((kFirstHigh - 1) ^ 0x8000));
  const auto maybeMember = [&](__m128i v) {
    const __m128i above = _mm_cmpgt_epi16(_mm_xor_si128(v, flip), high);
    if constexpr (kWhite) {
      const __m128i low = _mm_set1_epi16(static_cast<short>(0x21 ^ 0x8000));
      return _mm_or_si128(above, _mm_cmplt_epi16(_mm_xor_si128(v, flip), low));
    } else {
      const __m128i blank = _mm_or_si128(_mm_cmpeq_epi16(v, space), _mm_cmpeq_epi16(v, _mm_set1_epi16(0x09)));
      return _mm_or_si128(above, _mm_or_si128(blank, _mm_cmpeq_epi16(v, _mm_setzero_si128())));
    }
  };
  for (; i + 17 <= n; i += 16) {
    unsigned bits = 0;
    for (int half = 0; half < 2; ++half) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8 * half));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8 * half + 1));
      const __m128i isSpace = _mm_cmpeq_epi16(v, space);
      const __m128i other = _mm_andnot_si128(isSpace, maybeMember(v));
      const __m128i doubled = _mm_and_si128(isSpace, maybeMember(next));
      bits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(other, doubled))) << (16 * half);
    }
    if (bits != 0) return i + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1);
  }
#endif
  for (; i < n; ++i) {
    const char16_t u = text[i];
    if (u == u' ' ? i + 1 < n && maybe(text[i + 1]) : maybe(u)) return i;
  }
  return n;
}

// Every run of the space set (or the white set) becomes one U+0020. Between
// runs that change something the units stay as they are and move down in
// blocks; before the first such run nothing moves at all.
// (bench/cleanup_bench.cc, CollapseSpacesPlain.)
template <bool kWhite>
void collapseBlanks(std::u16string& text) {
  const std::uint8_t* set = kWhite ? whiteCharacterSetRep() : spaceCharacterSetRep();
  const std::size_t n = text.size();
  char16_t* d = text.data();
  std::size_t w = 0, kept = 0;  // d[kept, r) is still to be moved to w
  for (std::size_t r = 0;;) {
    r = nextCollapsibleRun<kWhite>(d, r, n);
    if (r == n) break;
    std::size_t end = r;
    while (end < n && isMember(set, d[end])) ++end;
    if (end == r || (end == r + 1 && d[r] == u' ')) {  // no member after all, or a lone space
      r = end == r ? r + 1 : end;
      continue;
    }
    if (w != kept) std::memmove(d + w, d + kept, (r - kept) * sizeof(char16_t));
    w += r - kept;
    d[w++] = u' ';
    kept = r = end;
  }
  if (kept == 0) return;  // nothing changed
  if (w != kept) std::memmove(d + w, d + kept, (n - kept) * sizeof(char16_t));
  text.resize(w + n - kept);
}

// The same run by run: the x of a run takes the attributes of its first unit.
// A run that is one unit equal to x (the single space between two words)
// would come back as it was, so it is kept like the units around it; text
// with only such runs is left untouched.
template <class InK>
void collapse(AttributedText& text, const InK& inK, std::u16string_view x) {
  const std::u16string_view chars = text.string();
  const std::size_t n = chars.size();
  AttributedBuilder out(text);
  std::size_t kept = 0;  // chars[kept, i) is still to be copied
  bool changed = false;
  for (std::size_t i = firstMember(chars, inK); i < n;) {
    std::size_t end = i;
    while (end < n && inK(chars[end])) ++end;
    if (!(x.size() == 1 && end == i + 1 && chars[i] == x[0])) {
      out.copy(kept, i);
      out.put(x, i);
      kept = end;
      changed = true;
    }
    i = end;
    while (i < n && !inK(chars[i])) ++i;
  }
  if (!changed) return;
  out.copy(kept, n);
  text = std::move(out).finish();
}

}  // namespace

void removeCharacters(std::u16string& text, char16_t unit) { collapse(text, IsUnit{unit}, u""); }
void removeCharacters(AttributedText& text, char16_t unit) { collapse(text, IsUnit{unit}, u""); }

void removeCharactersOfString(std::u16string& text, std::optional<std::u16string_view> units) {
  if (!units || units->empty()) return;
  collapse(text, UnitSet(*units), u"");
}

void removeCharactersOfString(AttributedText& text, std::optional<std::u16string_view> units) {
  if (!units || units->empty()) return;
  collapse(text, UnitSet(*units), u"");
}

void removeCharactersInRep(std::u16string& text, const std::uint8_t* bitmap) {
  if (bitmap) collapse(text, InSet{bitmap}, u"");
}

void removeCharactersInRep(AttributedText& text, const std::uint8_t* bitmap) {
  if (bitmap) collapse(text, InSet{bitmap}, u"");
}

void removeMultipleSpacesAndFeeds(std::u16string& text, bool feeds) {
  if (feeds) collapseBlanks<true>(text);
  else collapseBlanks<false>(text);
}

void removeMultipleSpacesAndFeeds(AttributedText& text, bool feeds) {
  collapse(text, InSet{feeds ? whiteCharacterSetRep() : spaceCharacterSetRep()}, u" ");
}

void removeMultipleSpaces(std::u16string& text) { removeMultipleSpacesAndFeeds(text, false); }
void removeMultipleSpaces(AttributedText& text) { removeMultipleSpacesAndFeeds(text, false); }

void removeMultipleFeeds(std::u16string& text) { collapse(text, IsFeed{}, u"\n"); }
void removeMultipleFeeds(AttributedText& text) { collapse(text, IsAttributedFeed{}, u"\n"); }

}  // namespace quillora
