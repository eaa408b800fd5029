// SPDX-License-Identifier: Apache-2.0
// The wildcard matchers against the rules as written (the recursive
// reference, on inputs small enough for it), and the analyser's promises:
// the compiled Unix program answering as the matcher does, a kind from 0 to 10, a core inside the normalised pattern, and for
// patterns without classes the fast kinds answering as the matcher does.
//
// Input: one byte of options, then the pattern, a 0xFF byte, the text. Bytes
// stand for Latin-1 units, except 0xF0 to 0xFF (a 0xFF after the first),
// which stand for units that matter more (surrogates, U+FFFE, U+FFFF,
// letters outside Latin-1).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillora/separation/wildcard.h"
#include "tests/separation/wildcard_reference.h"
#include "quillora/text/character_classes.h"

namespace {

constexpr char16_t kSpecial[16] = {0xD83D, 0xDE00, 0xDFFF, 0xFFFE, 0xFFFF, 0x0000, 0x00DF, 0x0130,
                                   0x212A, 0xFB01, 0x0301, 0xFFFC, 0x2028, 0x005B, 0x005D, 0x00FF};

char16_t unitOf(std::uint8_t b) { return b >= 0xF0 ? kSpecial[b - 0xF0] : static_cast<char16_t>(b); }

bool smallEnough(std::u16string_view pattern, std::u16string_view text) {
  std::size_t stars = 0;
  for (char16_t c : pattern) stars += c == u'*';
  return pattern.size() <= 24 && text.size() <= 16 && stars <= 4;
}

[[noreturn]] void fail() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::u16string pattern, text;
  bool inText = false;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0xFF && !inText) {
      inText = true;
      continue;
    }
    (inText ? text : pattern).push_back(unitOf(data[i]));
  }
  const char16_t* table = nullptr;
  if (options & 1) {
    initWildcardTables();
    table = unicharTableForWildcardComparison(options >> 1);
    prepareWildcardUsingUnicharTable(pattern.data(), pattern.data() + pattern.size(), table);
  }
  const auto map = [table](char16_t c) { return table ? table[c] : c; };
  const char16_t* tb = text.data();
  const char16_t* te = tb + text.size();
  const char16_t* pb = pattern.data();
  const char16_t* pe = pb + pattern.size();

  const bool simple = stringMatchesWildcardUsingUnicharTable(tb, te, pb, pe, table);
  const bool unix = stringMatchesUnixWildcardUsingUnicharTable(tb, te, pb, pe, table);
  const bool reference = smallEnough(pattern, text);
  if (reference && simple != wildcard_reference::matches(text, pattern, false, map)) fail();
  if (reference && unix != wildcard_reference::matches(text, pattern, true, map)) fail();
  if (!table && simple != stringMatchesWildcard(tb, te, pb, pe)) fail();
  if (!table && UnixWildcardProgram(pattern).matches(text) != unix) fail();

  std::u16string normalised = pattern;
  Range core{kNotFound, kNotFound};
  const unsigned kind = optimizeWildcard(normalised.data(), normalised.data() + normalised.size(), &core, options & 3);
  if (kind > kWildcardUnusable) fail();
  if (kind != kWildcardUnusable) {
    if (core.location > pattern.size() || core.length > pattern.size() - core.location) fail();
    const bool classes = pattern.find(u'[') != std::u16string::npos;
    if (!classes && stringMatchesOptimizedWildcard(tb, te, normalised.data(), kind, core, table) != simple) fail();
  }
  if (wildcardType(pattern) != (pattern.empty() ? 0u : [&] {
        std::u16string copy = pattern;
        return optimizeWildcard(copy.data(), copy.data() + copy.size(), nullptr, 1);
      }())) {
    fail();
  }
  const std::size_t least = minWildcardLen(pb, pe);
  const std::size_t most = maxWildcardLen(pb, pe);
  if (least != wildcardLength(pattern) || (most != kNotFound && most != least)) fail();
  (void)isLikeWildcard(text, pattern);
  (void)isCaseInsensitiveLikeUnixWildcard(text, pattern);
  return 0;
}
