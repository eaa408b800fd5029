// SPDX-License-Identifier: Apache-2.0
// Extractive summaries: the most important sentences or paragraphs of a text,
// in their original order.
//
//   summarizeInSentences(article, 3);    // the three most central sentences, joined by " "
//   summarizeInParagraphs(article, 1);   // the most central paragraph
//
// How units are found:
//   - paragraphs end at blank lines (lines of nothing but spaces, tabs and
//     mail quote marks ">"), where the depth of mail quoting changes, at
//     U+2029 PARAGRAPH SEPARATOR and at U+000C FORM FEED; the single line ends
//     inside a paragraph (hard-wrapped text) are read as spaces;
//   - sentences are cut inside each paragraph by ICU's sentence rules (root
//     locale, so the result does not depend on the environment);
//   - words come from ICU's word rules (letters, digits, kana and ideographs;
//     punctuation and spaces are no words) and are case-folded;
//   - a unit without a word is none (a line of dashes), and a unit whose words
//     repeat those of an earlier unit exactly (a quoted copy in a mail) is
//     counted once, at its first place.
//
// How they are ranked (TextRank over BM25): each unit is a query against the
// others with BM25 (k1 1.2, b 0.75, idf ln(1 + (N - df + 0.5) / (df + 0.5)));
// the scores weigh the edges of a graph in which a unit votes for the units
// that answer it; 30 power iterations with damping 0.85 give each unit its
// score; the best ones win, an earlier unit before a later one of equal score.
// The same text always gives the same summary.
//
// The graph is capped so that a summary takes time linear in the length of
// the text, for any number of units: through one word a unit reaches at most
// the 32 units before and the 32 after it among those holding that word (all
// of them for the rarer words, the nearest ones for the frequent words), and
// it keeps only its 32 strongest edges (bench/summaries_bench.cc).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// The min(n, available) most important sentences, each trimmed of white
// space, in their order in the text, joined by one space. None when the text
// holds no sentence; the empty text for n = 0.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> summarizeInSentences(std::u16string_view text, std::size_t n);

// The same with paragraphs, joined by a blank line ("\n\n"); each keeps its
// inner line breaks.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> summarizeInParagraphs(std::u16string_view text, std::size_t n);

}  // namespace quillora
