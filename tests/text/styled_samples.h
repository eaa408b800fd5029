// SPDX-License-Identifier: Apache-2.0
// Styled texts for the text library's tests: pieces with attributes, and
// random texts whose units and runs are drawn from small alphabets that hit
// the interesting classes (blanks, feeds, attachments, quote marks).
#pragma once

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "quillora/platform/text/attributed_text.h"

namespace quillora::samples {

inline Attributes fontOf(double size, bool bold = false, std::u16string name = u"Helvetica") {
  return {{std::string(NSFontAttributeName), Font{std::move(name), size, bold}}};
}

inline Attributes with(Attributes a, std::string_view name, AttributeValue v) {
  a.set(name, std::move(v));
  return a;
}

inline AttributedText pieces(std::initializer_list<std::pair<std::u16string_view, Attributes>> ps) {
  AttributedText t;
  for (const auto& [s, a] : ps) t.append(s, a);
  return t;
}

// Units that the blank, feed and quote tests care about, and some letters.
inline constexpr char16_t kSampleUnits[] = {
    u'a', u'b', u'x', u' ', u' ', u'\t', u'\n', u'\r', u'\u00A0', u'\uFFFC', u'>', u'<',
    u'\u2028', u'\0', u'\u000C', u'\u3000', u'\uFEFF', u'\u0085', u'\v', u'\u00E9', char16_t{0xD83D}, char16_t{0xDE00}};

inline std::u16string randomPlain(std::mt19937& rng, std::size_t maxLength) {
  std::uniform_int_distribution<std::size_t> len(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kSampleUnits) - 1);
  std::u16string s(len(rng), u'a');
  for (char16_t& c : s) c = kSampleUnits[pick(rng)];
  return s;
}

// A few distinct attribute sets: fonts, a colour, a link with underline, an
// attachment (which random texts also put on units other than U+FFFC).
inline std::vector<Attributes> sampleAttributes() {
  Attributes link = with(fontOf(12), NSLinkAttributeName, Link{u"https://example.org/"});
  link.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  link.set(NSForegroundColorAttributeName, Color{0, 0, 1, 1});
  Attributes attachment = with(fontOf(12), NSAttachmentAttributeName,
                               Attachment{"dot.png", std::make_shared<const std::string>("png")});
  return {{},
          fontOf(12),
          fontOf(18, true),
          with(fontOf(12), NSForegroundColorAttributeName, Color{1, 0, 0, 1}),
          link,
          with(link, NSLinkAttributeName, Link{u"https://example.com/other"}),
          attachment};
}

inline AttributedText randomStyled(std::mt19937& rng, std::size_t maxPieces) {
  static const std::vector<Attributes> kinds = sampleAttributes();
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> kind(0, kinds.size() - 1);
  AttributedText t;
  for (std::size_t n = count(rng); n > 0; --n) t.append(randomPlain(rng, 6), kinds[kind(rng)]);
  return t;
}

}  // namespace quillora::samples
