// SPDX-License-Identifier: Apache-2.0
// Lists as the RTF reader keeps them: the list table (`\list` with its
// `\listlevel`s), the override table (`\listoverride`, what a paragraph's
// `\ls` names) and the old numbering of Word 6 and 95 (`{\*\pn ...}`),
// turned into the TextLists of each list paragraph (attributes.h).
//
//   RTFLists lists;                       // the reader's, one per document
//   lists.word(state, k);                 // \listtable, \listlevel, \pn ...
//   int chain = lists.chainOf(paraProps); // at each paragraph mark
//   lists.appendTo(chain, style.textLists);
//
// Each `\ls` a paragraph names becomes one list (one identity), numbered in
// the order the paragraphs first use them; a level-L item holds the TextLists
// of levels 0 to L of its list. Old `\pn` paragraphs in a row are one list
// while each level keeps one format; a paragraph of no list ends it. A list
// level is made into a TextList once, when a paragraph first uses it, and
// never changes after, so the styles made with it stay right. The marker
// text (`\listtext`, `\pntext`) is no business of this unit: the reader keeps
// it in the characters.
//
// Work is constant per control word and per character of `\leveltext`,
// `\pntxta` and `\pntxtb` (their text is kept to 255 and 32 units), and per
// paragraph; memory is a few dozen bytes per list, level and override read
// and one TextList per level in use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

// The list words for the keyword table: Kw::ListGroup words begin a
// destination (their value a ListGroup), Kw::ListWord words mean something
// inside one (their value a ListWordKind).
[[nodiscard]] std::span<const KeywordEntry> listKeywords();

enum ListGroup : std::int64_t {
  kListTable, kList, kListLevel, kLevelText, kOverrideTable, kOverride, kOverrideLevel,
  kOldNumbering, kOldTextBefore, kOldTextAfter,
};

enum ListWordKind : std::int64_t {
  kListId, kLevelFormat, kLevelFormatNew, kLevelStart, kOverrideNumber, kOverrideStart, kOverrideFormat,
  kOldLevel, kOldBullet, kOldBody, kOldContinue, kOldDecimal, kOldUpperAlpha, kOldLowerAlpha, kOldUpperRoman,
  kOldLowerRoman, kOldStart, kOldPrevious,
};

// RTF's levels of one list, \ilvl 0 to 8.
inline constexpr int kListLevels = 9;
// The \levelnfc of a bullet, and of a level without a number.
inline constexpr int kBulletFormat = 23;
inline constexpr int kNoFormat = 255;

// Whether the group reads list words (the tables, a \pn).
[[nodiscard]] bool isListDestination(Dest d);
// The keyword of a bullet character ("disc" for U+2022, the Symbol font's
// U+F0B7 and their kin); empty for a character that is none.
[[nodiscard]] std::u16string_view listKeywordOfBullet(char16_t u);
// The number keyword of a \levelnfc ("lower-roman" for 2); empty for a
// bullet and for none.
[[nodiscard]] std::u16string_view numberKeywordOfFormat(int nfc);

// The marker format of a level: `text` holds literal characters and, as
// the units 0 to 8, the places of the level numbers (\leveltext's \'00 ...);
// `level` is the level it is for and `nfc` its \levelnfc (23 bullet, 255 none).
// `enclosing` is the text of level - 1, for a marker prefixed with it.
TextList textListOf(std::u16string_view text, int nfc, int level, std::u16string_view enclosing);

class RTFLists {
 public:
  // A word that begins a list destination, in `s` (a group just opened);
  // false when the group is to be skipped (it stands where it means nothing).
  bool word(State& s, const KwInfo& k);
  // Any word inside a list destination; false for those the reader reads as
  // in any text (\u, \uc, \bin), which then reach units() as characters.
  bool wordInside(State& s, const KwInfo& k, std::optional<int> param);
  // Characters of a \leveltext, \pntxta or \pntxtb.
  void units(const State& s, std::u16string_view u);
  // A byte of a \leveltext before it is decoded: true for its length byte
  // and the level numbers' places, which are no characters.
  bool byte(const State& s, std::uint8_t b);
  // The ';' that ends a \leveltext.
  void endLevelText(const State& s);
  // The group `closed` ended inside `outer`: a \pn's numbering becomes the
  // paragraph's.
  void end(const State& closed, State& outer);

  // At the mark of each paragraph, in the document's order: the lists of
  // the paragraph with `p`, as a chain for appendTo(); -1 for none.
  int chainOf(const ParaProps& p);
  // The TextLists of `chain`, outermost first, appended to `out`.
  void appendTo(int chain, std::vector<TextList>& out) const;

 private:
  struct Level {
    int nfc = 0;
    int start = 1;
    std::u16string text;  // as textListOf() takes it
    bool haveNfcNew = false;
  };
  struct List {
    std::vector<Level> levels;  // at most kListLevels
  };
  struct OverrideLevel {
    bool start = false, format = false;  // \listoverridestartat, \listoverrideformat
    std::optional<int> startAt;          // a \levelstartat of its own
    std::optional<Level> level;          // a \listlevel of its own
  };
  struct Override {
    int listId = 0;
    std::vector<OverrideLevel> levels;
  };
  // One list of the text: its levels as made so far.
  struct Instance {
    int override = 0;  // its \ls; 0 for an old \pn list
    std::vector<TextList> levels;
    std::vector<bool> made;
  };
  struct OldNumbering {
    int level = 0;
    bool bullet = false, continuation = false, previous = false;
    int kind = kOldDecimal;
    int start = 1;
    std::u16string before, after;
    friend bool operator==(const OldNumbering&, const OldNumbering&) = default;
  };

  void oldWord(std::int64_t what, int n);
  void makeLevel(int instance, int level);
  [[nodiscard]] Level levelOf(int override, int level) const;
  int oldChain(int old);
  int intern(const OldNumbering& o);
  int newInstance(int override);

  std::unordered_map<int, List> lists_;         // by \listid
  std::unordered_map<int, Override> overrides_;  // by \ls
  List list_;                                    // the \list being read
  int listId_ = 0;
  Override override_;                            // the \listoverride being read
  int overrideNumber_ = 0;
  Level level_;                                  // the \listlevel being read
  int levelTextLength_ = -1;                     // -1: the length byte is still to come
  bool levelTextEnded_ = false;
  OldNumbering old_;                             // the \pn being read
  std::vector<OldNumbering> olds_;               // each distinct \pn of the text once
  std::vector<TextList> oldLists_;               // what each of olds_ asks for
  std::unordered_map<std::u16string, int> oldIndexes_;

  std::vector<Instance> instances_;
  std::unordered_map<int, int> instanceOfOverride_;
  int oldRun_ = -1;  // the instance of the old \pn list going on
};

}  // namespace quillora::rtf_internal
