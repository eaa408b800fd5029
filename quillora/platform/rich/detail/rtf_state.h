// SPDX-License-Identifier: Apache-2.0
// The character and paragraph state of the RTF reader, the formatting
// control words that change it, and the text it builds with each distinct
// style made once.
//
//   RTFStyledText out;
//   applyCharacterWord(state.chars, {Kw::Bold}, std::nullopt, 0);
//   out.startRun(state, makeAttributes);   // then append to out.text()
//   out.finishParagraph(state.para);
//   AttributedText text = std::move(out).finish();
//
// The state is plain numbers, copied by every group and compared before
// every piece of text, so that the many groups that change nothing cost
// nothing; a style is built only for a set of numbers not seen before, and
// a paragraph's tab stops are a shared chain, one node per `\tx`. Memory is
// the text, one run per change of style and the distinct styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

class RTFTables;
class RTFLists;

// Where the characters of a group go.
enum class Dest : std::uint8_t {
  Text,              // the document
  FontTable,         // font names
  ColorTable,
  Info,              // drops its own text; its fields collect theirs
  InfoField,
  Field,             // text directly in \field is dropped
  FieldInstruction,
  Picture,           // hex digits or \bin bytes
  AttachmentName,    // the file name after \NeXTGraphic
  ObjectClass,       // the class name of an \object
  ObjectData,        // an \object's hex digits
  ShapeInstance,     // \shpinst: drops its own text; \shptxt and some \sv hold the shape's
  ShapeProperty,     // \sp: drops its text; its \sn names it
  ShapePropertyName, // \sn
  NestedRowProps,    // \nesttableprops: drops its text; its \nestrow ends a nested row
  CommentAuthor,     // \atnauthor, for the next \annotation
  CommentInitials,   // \atnid
  // lists (rtf_lists.h): the tables and their parts, and the old \pn numbering
  ListTable, List, ListLevel, ListLevelText, ListOverrideTable, ListOverride, ListOverrideLevel,
  OldNumbering, OldNumberingBefore, OldNumberingAfter,
};

struct CharProps {
  int font = 0;             // font number
  int fontSize = 24;        // half points
  bool bold = false;
  bool italic = false;
  std::int8_t strike = 0;   // 0, single or double
  std::int8_t script = 0;   // 1 super, -1 sub
  std::int64_t underline = NSUnderlineStyleNone;
  int color = 0;            // colour-table indexes; entry 0 is usually "auto"
  int background = 0;
  int underlineColor = 0;
  int baseline = 0;         // half points
  int kern = 0;             // twips
  int link = -1;            // index into the reader's links
  int note = -1;            // index into the reader's notes
  friend bool operator==(const CharProps&, const CharProps&) = default;
};

// Paragraph formatting as written (twips); turned into a ParagraphStyle once
// per paragraph.
struct ParaProps {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  bool tailFromLeading = false;  // the tail indent counts from the leading margin
  TextTabKind tabKind = TextTabKind::Left;  // for the next \tx, from \tqr \tqc \tqdec
  TabLeader tabLeader = TabLeader::None;    // likewise, from \tldot ...
  int spaceBefore = 0, spaceAfter = 0;
  int leftIndent = 0, rightIndent = 0, firstIndent = 0, tailIndent = 0;
  int tabs = -1;  // the last tab stop so far, an index into TabChains
  bool inTable = false;   // \intbl
  std::int8_t itap = 0;   // \itap: the depth of nested tables
  int cell = -1;          // the cell the paragraph ends in (rtf_tables.h); set at its end
  // Lists (rtf_lists.h): \ls and \ilvl, the \pn numbering, and what they
  // come to at the paragraph mark.
  int listOverride = 0, listLevel = 0, oldList = -1, listChain = -1;
  friend bool operator==(const ParaProps&, const ParaProps&) = default;
};

// What one group of the document is in.
struct State {
  Dest dest = Dest::Text;
  bool upr = false;          // inside \upr: only its \ud part is read
  std::int8_t infoKey = -1;
  int uc = 1;                // units of fallback after \uN
  int field = -1;            // index into the reader's fields
  int picture = -1;          // index into the pictures
  int graphic = -1;          // AttachmentName: index into the graphics
  int pendingGraphic = -1;   // a \NeXTGraphic waiting for its character
  int object = -1;           // index into the objects
  int noteFrame = -1;        // the group that opened a note: index into the note frames
  bool shapeRead = false;    // in a \shp whose \shpinst has been read: its \shprslt repeats it
  CharProps chars;
  ParaProps para;
};

// The tab stops of paragraphs: each stop is a node naming the one before
// it, so that every group copies one number instead of a list, and the same
// list built again (each paragraph of a document usually repeats it) is the
// same chain.
class TabChains {
 public:
  // Appends a stop to the paragraph's list and resets the kind and leader
  // the next \tx takes.
  void add(ParaProps& p, int position, TextTabKind kind);
  // The stops of the chain ending at `last`, in order.
  void appendTo(int last, std::vector<TextTab>& stops) const;

 private:
  struct Node {
    int previous;
    int position;  // twips
    TextTabKind kind;
    TabLeader leader;
    friend bool operator==(const Node&, const Node&) = default;
  };
  static std::uint64_t hash(const Node& t) {
    return (std::uint64_t(std::uint32_t(t.previous)) * 1099511628211ull ^ std::uint32_t(t.position)) * 31 +
           (unsigned(t.kind) << 4 | unsigned(t.leader));
  }
  std::vector<Node> nodes_;
  std::unordered_multimap<std::uint64_t, int> indexes_;
};

// A character formatting word (\b, \fs, \ul ...) applied to `c`; false for
// any other word. \plain goes back to `defaultFont`.
bool applyCharacterWord(CharProps& c, const KwInfo& k, std::optional<int> param, int defaultFont);

// A paragraph formatting word (\pard, \qc, \li, \tx ...) applied to `p`;
// false for any other word.
bool applyParagraphWord(ParaProps& p, const KwInfo& k, std::optional<int> param, TabChains& tabs);

// FNV-1a over the fields; enough for the handful of distinct props a
// document uses; inline, as every change of style asks it.
struct PropsHash {
  static std::uint64_t mix(std::uint64_t h, std::int64_t v) { return (h ^ std::uint64_t(v)) * 1099511628211ull; }
  std::size_t operator()(const CharProps& c) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : {std::int64_t(c.font), std::int64_t(c.fontSize), std::int64_t(c.bold) << 1 | c.italic,
                           std::int64_t(c.strike), std::int64_t(c.script), c.underline, std::int64_t(c.color),
                           std::int64_t(c.background), std::int64_t(c.underlineColor), std::int64_t(c.baseline),
                           std::int64_t(c.kern), std::int64_t(c.link), std::int64_t(c.note)}) {
      h = mix(h, v);
    }
    return static_cast<std::size_t>(h);
  }
  std::size_t operator()(const ParaProps& p) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : {std::int64_t(p.alignment), std::int64_t(p.lineBreakMode), std::int64_t(p.tailFromLeading),
                           std::int64_t(p.spaceBefore), std::int64_t(p.spaceAfter), std::int64_t(p.leftIndent),
                           std::int64_t(p.rightIndent), std::int64_t(p.firstIndent), std::int64_t(p.tailIndent),
                           std::int64_t(p.tabs), std::int64_t(p.tabKind) << 8 | std::int64_t(p.tabLeader),
                           std::int64_t(p.cell) << 16 | std::int64_t(p.itap) << 1 | std::int64_t(p.inTable)}) {
      h = mix(h, v);
    }
    h = mix(mix(h, p.listChain), p.oldList);
    return static_cast<std::size_t>(h);
  }
};

// The text being read, its runs and their styles, each distinct style once.
class RTFStyledText {
 public:
  struct Run {
    std::size_t start;
    int style;      // index into the character styles
    int paragraph;  // index into the paragraph styles, set when the paragraph ends
  };

  std::u16string& text() { return text_; }
  std::vector<Run>& runs() { return runs_; }
  TabChains& tabs() { return tabs_; }
  // The first run of the paragraph being read, and the formatting at its
  // last character so far.
  std::size_t& paragraphFirstRun() { return paragraphFirstRun_; }
  ParaProps& lastPara() { return lastPara_; }

  // A new font or colour table changes what the same props mean.
  void forgetStyles() {
    styleIndexes_.clear();
    haveBuilt_ = false;
  }

  // The index of the character style of `c`, made by `make(c)` the first time.
  template <class Make>
  int styleOf(const CharProps& c, Make&& make) {
    auto [it, added] = styleIndexes_.try_emplace(c, static_cast<int>(styles_.size()));
    if (added) styles_.push_back(make(c));
    return it->second;
  }
  [[nodiscard]] const Attributes& style(int index) const { return styles_[index]; }

  // Called before characters go to the text: opens a run when the
  // formatting differs from the open run's.
  template <class Make>
  void startRun(const State& s, Make&& make) {
    lastPara_ = s.para;
    if (!forceRun_ && haveBuilt_ && s.chars == built_) return;
    int style = styleOf(s.chars, make);
    built_ = s.chars;
    haveBuilt_ = true;
    if (!forceRun_ && runs_.size() > paragraphFirstRun_ && runs_.back().style == style) return;
    forceRun_ = false;
    runs_.push_back({text_.size(), style, -1});
  }

  // One character with attributes of its own (an attachment's U+FFFC).
  void appendOwnRun(const ParaProps& para, Attributes a, char16_t u);

  // Ends the paragraph of the runs since paragraphFirstRun() with `para`;
  // runs that have a paragraph (a note's) keep theirs.
  void finishParagraph(const ParaProps& para);
  // The lists whose items the paragraphs are, asked at each paragraph mark.
  void useLists(RTFLists* lists) { lists_ = lists; }

  // Removes the units at `at` (ascending, all in finished paragraphs); the
  // runs after them move back. Work is the text after the first of them.
  void eraseUnits(const std::vector<std::size_t>& at);

  // Joins each run's character and paragraph styles; the characters move
  // into the answer whole. Paragraphs in cells take their blocks from `tables`.
  AttributedText finish(const RTFTables* tables = nullptr) &&;

 private:
  std::u16string text_;
  std::vector<Run> runs_;
  std::vector<Attributes> styles_;
  std::unordered_map<CharProps, int, PropsHash> styleIndexes_;
  std::vector<ParagraphStyle> paragraphs_;
  std::vector<std::pair<int, int>> cellParagraphs_;  // a paragraph style in a cell, and the cell
  std::unordered_map<ParaProps, int, PropsHash> paragraphIndexes_;
  TabChains tabs_;
  std::size_t paragraphFirstRun_ = 0;
  bool forceRun_ = true;
  bool haveBuilt_ = false;
  CharProps built_;
  ParaProps lastPara_;
  RTFLists* lists_ = nullptr;

  [[nodiscard]] ParagraphStyle paragraphStyleOf(const ParaProps& p) const;
};

}  // namespace quillora::rtf_internal
