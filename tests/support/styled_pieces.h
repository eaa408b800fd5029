// SPDX-License-Identifier: Apache-2.0
// Styled text for tests, built from pieces:
//
//   AttributedText t = pieces({{u"he", {}}, {u"llo", bold()}});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/text/attributed_text.h"

namespace quillora::testing {

inline Attributes bold() { return {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}}; }
inline Attributes red() { return {{std::string(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}}; }

inline AttributedText pieces(std::initializer_list<std::pair<std::u16string_view, Attributes>> ps) {
  AttributedText t;
  for (auto& [s, a] : ps) t.append(s, a);
  return t;
}

// The attributes of a character in cell (row, column) of table 1: its
// paragraph style names that one block.
inline Attributes inTableCell(std::int64_t row, std::int64_t column) {
  TextTableBlock block;
  block.table.identity = 1;
  block.row = row;
  block.column = column;
  ParagraphStyle style;
  style.textBlocks = {block};
  return {{std::string(NSParagraphStyleAttributeName), style}};
}

// Two rows of two cells as the model holds them: "Port\tHigh\nKiel\t06:10\n".
inline AttributedText tideTable() {
  return pieces({{u"Port\t", inTableCell(0, 0)},
                 {u"High\n", inTableCell(0, 1)},
                 {u"Kiel\t", inTableCell(1, 0)},
                 {u"06:10\n", inTableCell(1, 1)}});
}

// `units` characters drawn from `alphabet` with a new run of one of four
// styles at about one unit in `runEvery`; some runs are empty (the reader
// drops them) and neighbours may repeat a style (the reader joins them).
inline AttributedText randomStyled(std::mt19937& rng, std::size_t units, std::span<const char16_t> alphabet,
                                   std::size_t runEvery = 3) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), style(0, 3), cut(0, runEvery - 1);
  std::u16string text;
  std::vector<AttributedText::RunSpec> runs{{0, style(rng)}};
  for (std::size_t i = 0; i < units; ++i) {
    if (i > 0 && cut(rng) == 0) {
      runs.push_back({i, style(rng)});
      if (cut(rng) == 0) runs.push_back({i, style(rng)});  // an empty run
    }
    text += alphabet[pick(rng)];
  }
  std::vector<Attributes> dictionaries{{}, bold(), red(), {{std::string(NSUnderlineStyleAttributeName), std::int64_t{1}}}};
  if (text.empty()) runs.clear();
  return AttributedText::fromRuns(std::move(text), std::move(dictionaries), runs);
}

}  // namespace quillora::testing
