// SPDX-License-Identifier: Apache-2.0
// Lists as the RTF writer writes them: one `\list` with nine levels and one
// `\listoverride` for each list of the text, `\ls N\ilvl L` on its items,
// and the marker at the start of an item as its `{\listtext ...}` fallback.
//
//   RTFListWriter lists;
//   RTFListWriter::Item item = lists.add(style.textLists);  // for each paragraph style
//   out += lists.tables();                                  // in the header
//   std::size_t marker = lists.markerLength(paragraphText, item);
//
// The lists of a text are told apart by the identity of their outermost
// TextList, in the order the text first uses them; a level keeps the first
// TextList given for it, and an item whose lists disagree with those of
// its identity gets a list of its own, so that reading the output gives
// each item the lists it had. Only nine levels exist: an item nested deeper
// is written at the ninth, with its outermost nine lists.
//
// A marker is the item's leading text that the level's format could have
// made, up to and including the TAB after it (after blanks of its own):
// its numbers digits, letters or roman digits as the kind asks, in any
// case, its bullets any symbol;
// a paragraph whose marker was edited into something else has none, and its
// text is written as it stands. Work is constant per paragraph style given
// and per item (a marker is looked for in the first 64 units), and linear in
// the lists for tables(); memory is nine levels per list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

class RTFListWriter {
 public:
  // What a paragraph is: an item of the list `\ls list` (from 1) at `level`,
  // or of none (list 0).
  struct Item {
    int list = 0;
    int level = 0;
  };

  // The item that a paragraph whose style has `lists` is. A first number
  // beyond RTF's 32 bits is written as the nearest it has.
  Item add(const std::vector<TextList>& lists);
  [[nodiscard]] bool empty() const { return lists_.empty(); }
  // The list table and the override table, each a group on a line of its own.
  [[nodiscard]] std::string tables() const;
  // How many units at the start of `text`, the characters of an item's
  // paragraph, are its marker; 0 for none.
  [[nodiscard]] std::size_t markerLength(std::u16string_view text, Item item);

 private:
  struct Written {
    std::vector<TextList> levels;  // as given; an empty format where none was
    std::vector<bool> given;
    std::vector<std::u16string> patterns;  // each level's \leveltext, once asked
    std::vector<int> formats;              // each level's \levelnfc, with the patterns
  };
  struct ChainHash {
    std::size_t operator()(const std::vector<TextList>& lists) const;
  };

  [[nodiscard]] std::u16string levelText(const Written& w, int level, int* nfc) const;
  int listFor(const std::vector<TextList>& lists, std::size_t count);

  std::vector<Written> lists_;
  std::unordered_map<std::int64_t, int> byIdentity_;
  std::unordered_map<std::vector<TextList>, int, ChainHash> byChain_;
  std::vector<TextList> last_;
  Item lastItem_;
};

}  // namespace quillora::rtf_internal
