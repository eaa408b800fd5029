// SPDX-License-Identifier: Apache-2.0
// The control words the RTF reader acts on, and what each one is.
//
//   if (const KwInfo* k = rtfKeywords().find("par")) ... k->kw == Kw::Par ...
//
// A lookup is one short hash over the word (at most 32 letters) and usually
// one compare; the table is built once, on first use, and never freed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

namespace quillora::rtf_internal {

enum class Kw : std::uint8_t {
  // destinations
  FontTable, ColorTable, Info, InfoField, Field, FieldInstruction, FieldResult, Picture, ShapePicture,
  NeXTGraphic, GraphicWidth, GraphicHeight, Upr, Ud, SkipDestination, Object, ObjectClass, ObjectData, ObjectResult,
  Note, NoteIsEndnote, ShapeInstance, ShapeText, ShapeResult, ShapeProperty, ShapePropertyName, ShapePropertyValue,
  NestedRowProps, NoNestedTables, CommentAuthor,
  // characters
  Par, Line, Tab, Page, Cell, Row, Char, Unicode, UnicodeSkip, Bin,
  // character formatting
  Plain, Font, FontSize, Bold, Italic, Underline, UnderlineNone, UnderlineKind, UnderlineColor,
  Color, Background, Strike, StrikeDouble, Super, Sub, NoSuperSub, Up, Down, Expand, ExpandTwips,
  // paragraph formatting
  Pard, Align, SpaceBefore, SpaceAfter, LeftIndent, RightIndent, FirstIndent, BreakMode, TailIndent,
  TabKind, TabLeaderKind, TabStop, BarTab,
  // document
  Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, PaperWidth, PaperHeight, MarginLeft, MarginRight,
  MarginTop, MarginBottom, CocoaRTF,
  // tables
  Charset, CodePage, Family, Red, Green, Blue, Alpha,
  // pictures
  PngBlip, JpegBlip, EmfBlip, OtherBlip, PicWidth, PicHeight, PicGoalWidth, PicGoalHeight, PicScaleX, PicScaleY,
  // table rows and cells (rtf_tables.h); the value is the edge, border style or alignment
  InTable, TableDepth, RowDefaults, CellRight, RowGap, RowLeft, RowHeight, HeaderRow, CellMergeFirst,
  CellMerged, CellVerticalFirst, CellVerticalMerged, CellBorder, OtherBorder, BorderStyle, BorderWidth,
  BorderColor, CellBackground, CellPattern, CellShading, CellPadding, CellPaddingUnit, CellVerticalAlign,
  // lists (rtf_lists.h): their destinations, the words inside them, a paragraph's \ls and \ilvl
  ListGroup, ListWord, ListNumber, ListLevelNumber,
};

struct KwInfo {
  Kw kw;
  std::int64_t value = 0;  // the character, underline kind, alignment or info key
};

using KeywordEntry = std::pair<std::string_view, KwInfo>;

// The keys of the \info fields, in the order of kInfoKeys.
enum InfoKey : std::int8_t { kTitle, kSubject, kAuthor, kKeywords, kComment, kCompany, kEditor, kInfoKeyCount };
inline constexpr const char* kInfoKeys[kInfoKeyCount] = {"Title",   "Subject", "Author", "Keywords",
                                                         "Comment", "Company", "Editor"};

// An open-addressing table: every control word of the input passes through
// here, and std::unordered_map took a tenth of the reading time
// (bench/rtf_bench.cc).
class KeywordTable {
 public:
  explicit KeywordTable(std::initializer_list<std::span<const KeywordEntry>> parts) {
    for (auto part : parts) {
      for (const auto& [word, info] : part) {
        std::size_t i = slotOf(word);
        while (!slots_[i].word.empty()) i = (i + 1) & (kSlots - 1);
        slots_[i] = {word, info};
      }
    }
  }

  [[nodiscard]] const KwInfo* find(std::string_view word) const {
    if (word.size() > kLongest) return nullptr;
    for (std::size_t i = slotOf(word);; i = (i + 1) & (kSlots - 1)) {
      if (slots_[i].word.empty()) return nullptr;
      if (slots_[i].word == word) return &slots_[i].info;
    }
  }

 private:
  static constexpr std::size_t kSlots = 1024;  // a power of two, well above the word count
  static constexpr std::size_t kLongest = 32;  // RTF's own limit on a control word

  static std::size_t slotOf(std::string_view word) {
    std::uint32_t h = 2166136261u;
    for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h & (kSlots - 1);
  }

  struct Slot {
    std::string_view word;
    KwInfo info{};
  };
  std::array<Slot, kSlots> slots_{};
};

// The reader's control words.
[[nodiscard]] const KeywordTable& rtfKeywords();

}  // namespace quillora::rtf_internal
