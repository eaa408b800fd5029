// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/line_model.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {

namespace line_model_internal {
namespace {

// Splits plain and attributed text into lines and finds, counts or trims the feeds that end them.
// Forward scans go through findFeed or findAttributedFeed, and the header's lineEnd and
// attributedLineEnd then step past the terminator, taking CR LF as one. Trailing feeds are found
// by a separate backward walk, startOfTrailingFeeds. The plain and attributed forms differ mainly
// in the feed predicate they pass, which decides whether U+FFFC ends a line.
template <bool (*IsFeed)(char16_t)>
std::size_t findFeedScalar(const char16_t* text, std::size_t i, std::size_t n) {
  while (i < n && !IsFeed(text[i])) ++i;
  return i;
}

#if defined(__SSE2__)
// Sixteen units per step: equality against the feed characters, two of them
// folded into one compare by setting bit 0 (CR|1 = FF|1 = 0x0D, and
// U+2028|1 = U+2029|1). Scanning is what lines() spends its time on
// (bench/line_model_bench.cc: the unit-by-unit loop runs at about half this).
template <bool kAttachmentEndsLine>
inline __m128i feedMask(__m128i c) {
  const __m128i one = _mm_set1_epi16(1);
  // Setting bit 0 also turns LF (0x0A) into 0x0B, so LF is compared on the unchanged units; on c1
  // it would be confused with U+000B.
  const __m128i c1 = _mm_or_si128(c, one);
  __m128i m = _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(0x000A)), _mm_cmpeq_epi16(c1, _mm_set1_epi16(0x000D)));
  m = _mm_or_si128(m, _mm_cmpeq_epi16(c, _mm_set1_epi16(0x0003)));
  m = _mm_or_si128(m, _mm_cmpeq_epi16(c1, _mm_set1_epi16(0x2029)));
  m = _mm_or_si128(m, _mm_cmpeq_epi16(c, _mm_set1_epi16(static_cast<short>(0xFEFF))));
  if constexpr (kAttachmentEndsLine) {
    m = _mm_or_si128(m, _mm_cmpeq_epi16(c, _mm_set1_epi16(static_cast<short>(0xFFFC))));
  }
  return m;
}

// The two template arguments must describe the same set: feedMask decides for full blocks and
// IsFeed for the remaining tail, so a mismatch would make results depend on a feed's position.
template <bool kAttachmentEndsLine, bool (*IsFeed)(char16_t)>
std::size_t findFeedVector(const char16_t* text, std::size_t i, std::size_t n) {
  // Both loads need 16 readable units, so the last 0 to 15 are left to the scalar loop.
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    const __m128i ma = feedMask<kAttachmentEndsLine>(a);
    const __m128i mb = feedMask<kAttachmentEndsLine>(b);
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(ma)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(mb)) << 16);
    // The byte mask holds two bits per unit, hence the halving. A first feed at unit 9 is unit 1
    // of b, sets bits 18 and 19, and gives 18 >> 1 = 9.
    if (bits != 0) return i + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1);
  }
  return findFeedScalar<IsFeed>(text, i, n);
}
#endif

}  // namespace

// `from` must not exceed n: past it the scan returns `from` itself, which endAfterFeed would not
// recognise as "no feed".
std::size_t findFeed(const char16_t* text, std::size_t from, std::size_t n) {
#if defined(__SSE2__)
  return findFeedVector<true, isFeedCharacter>(text, from, n);
#else
  return findFeedScalar<isFeedCharacter>(text, from, n);
#endif
}

std::size_t findAttributedFeed(const char16_t* text, std::size_t from, std::size_t n) {
#if defined(__SSE2__)
  return findFeedVector<false, isAttributedFeedCharacter>(text, from, n);
#else
  return findFeedScalar<isAttributedFeedCharacter>(text, from, n);
#endif
}

}  // namespace line_model_internal

namespace {

// Walks back unit by unit, so CR LF needs no pairing here. Returns text.size() when no feed ends
// the text and 0 when it is all feeds.
template <bool (*IsFeed)(char16_t)>
std::size_t startOfTrailingFeeds(std::u16string_view text) {
  std::size_t i = text.size();
  while (i > 0 && IsFeed(text[i - 1])) --i;
  return i;
}

}  // namespace

std::vector<std::u16string> lines(std::u16string_view text) {
  std::vector<std::u16string> result;
  forEachLine(text, [&](std::u16string_view line) { result.emplace_back(line); });
  return result;
}

std::vector<AttributedText> lines(const AttributedText& text) {
  std::vector<AttributedText> result;
  const std::u16string_view chars = text.string();
  for (std::size_t start = 0; start < chars.size();) {
    // The end is at least start + 1 because start is below the size, so the loop always advances.
    const std::size_t end = attributedLineEnd(chars, start);
    result.push_back(text.attributedSubstringFromRange({start, end - start}));
    start = end;
  }
  return result;
}

std::u16string_view feedOfLine(std::u16string_view text) {
  return text.substr(startOfTrailingFeeds<isFeedCharacter>(text));
}

std::optional<AttributedText> feedOfLine(const AttributedText& text) {
  const std::size_t n = text.length();
  const std::size_t start = startOfTrailingFeeds<isAttributedFeedCharacter>(text.string());
  // Also covers empty text, where both are 0.
  if (start == n) return std::nullopt;
  return text.attributedSubstringFromRange({start, n - start});
}

// The emptiness test must come first, since back() on an empty view is undefined.
bool hasFeedOfLine(std::u16string_view text) { return !text.empty() && isFeedCharacter(text.back()); }

bool hasFeedOfLine(const AttributedText& text) {
  return !text.empty() && isAttributedFeedCharacter(text.string().back());
}

void trimFeeds(std::u16string& text) { text.resize(startOfTrailingFeeds<isFeedCharacter>(text)); }

void trimFeeds(AttributedText& text) {
  const std::size_t n = text.length();
  const std::size_t start = startOfTrailingFeeds<isFeedCharacter>(text.string());
  // Text without a trailing feed is not edited at all.
  if (start < n) text.mutableString().deleteCharactersInRange({start, n - start});
}

std::u16string stringByTrimmingFeeds(std::u16string_view text) {
  return std::u16string(text.substr(0, startOfTrailingFeeds<isFeedCharacter>(text)));
}

std::size_t numberOfLines(std::u16string_view text) {
  std::size_t count = 0;
  // "a\r\nb" steps 0, 3, 4 and counts 2; "a\n" reaches its size after one step, so a final
  // terminator adds no line.
  for (std::size_t start = 0; start < text.size(); start = lineEnd(text, start)) ++count;
  return count;
}

std::u16string_view firstLine(std::u16string_view text) {
  return text.substr(0, line_model_internal::findFeed(text.data(), 0, text.size()));
}

std::optional<AttributedText> firstLine(const AttributedText& text) {
  const std::u16string_view chars = text.string();
  const std::size_t end = line_model_internal::findAttributedFeed(chars.data(), 0, chars.size());
  // An index of 0 means either empty text or a leading feed.
  if (end == 0) return std::nullopt;
  return text.attributedSubstringFromRange({0, end});
}

}  // namespace quillora
