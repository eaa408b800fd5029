// SPDX-License-Identifier: Apache-2.0
// Where the RTF reader's characters go: the text of the document and the
// destinations that keep text of their own (font names, `\info` fields,
// field instructions, attachment names, comment authors), the data of
// pictures and objects, and the document's own words (code page, page
// set-up).
//
//   RTFContent content(files);
//   content.units(state, u"Hello", true);   // to state.dest
//   content.byte(state, 0xE9);              // in the code page in force
//   AttributedText text = content.finish(state, &documentAttributes);
//
// The reader gives every character to it with the state of the group the
// character is in. Work is constant per byte and per character but for the
// run and style bookkeeping of rtf_state.h; memory is what it keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/rtf_destinations.h"
#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/detail/rtf_lists.h"
#include "quillora/platform/rich/detail/rtf_notes.h"
#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/rich/detail/rtf_tables.h"
#include "quillora/platform/rich/detail/rtf_tokenizer.h"
#include "quillora/platform/rich/rtf_code_pages.h"
#include "quillora/platform/rich/rtf_reader.h"

namespace quillora::rtf_internal {

class RTFContent {
 public:
  explicit RTFContent(const AttachmentFiles* files) : attachments_(files) { styled_.useLists(&lists_); }

  // ---- characters ----

  // Characters for `s.dest`. `replaceable`: a character that can be the
  // one a \NeXTGraphic stands on.
  void units(State& s, std::u16string_view u, bool replaceable);
  // Literal bytes at the tokenizer's position, for `s.dest`.
  void textBytes(State& s, RTFTokenizer& tok);
  // One byte of text in the code page in force.
  void byte(State& s, std::uint8_t b);
  // A lead byte left waiting when something else comes stands for U+FFFD.
  void finishBytes(State& s) {
    if (decoder_ && decoder_->pending()) {
      scratch_.clear();
      decoder_->flush(scratch_);
      units(s, scratch_, true);
    }
  }
  void paragraphBreak(State& s) {
    if (s.dest != Dest::Text) return;
    units(s, u"\n", false);
    styled_.finishParagraph(s.noteFrame >= 0 ? s.para : tables_.paragraphEnd(s.para));
  }
  // A \NeXTGraphic whose group ends before its character comes stands on
  // nothing: its U+FFFC is made now.
  void endPendingGraphic(State& s) {
    if (s.dest == Dest::Text && s.pendingGraphic >= 0) emitGraphic(s, std::exchange(s.pendingGraphic, -1));
  }
  // A shape floats beside the words around its anchor; its text must not
  // run into the word before it.
  void separateShapeText(State& s) {
    const std::u16string& text = styled_.text();
    if (!text.empty() && !separates(text.back())) units(s, u" ", false);
  }

  // ---- tables (rtf_tables.h) ----

  // A row-definition word, or \intbl or \itap; false for any other word.
  // A note's text is no part of the tables around it: in a note, table
  // words are not read and \cell and \row are a TAB and a paragraph end.
  bool tableWord(State& s, const KwInfo& k, std::optional<int> param) {
    return (s.dest == Dest::Text || s.dest == Dest::NestedRowProps) && s.noteFrame < 0 &&
           tables_.word(s.para, k, param, s.dest == Dest::NestedRowProps);
  }
  // \cell and \row (`nested`: \nestcell, \nestrow).
  void cellEnd(State& s, bool nested);
  void rowEnd(State& s, bool nested);

  // ---- words ----

  // Words of the document as a whole: its code page, default font and page.
  void documentWord(State& s, const KwInfo& k, int n);
  // \field, \fldinst, \fldrslt: false when the rest of the group is to be
  // skipped.
  bool fieldWord(State& s, const KwInfo& k);
  // \pict, \NeXTGraphic, \object and its parts; likewise.
  bool attachmentWord(State& s, const KwInfo& k);
  // What the end of the group `closed` (at depth `closedDepth`) finishes in
  // the group `s` around it.
  void endDestination(State& s, const State& closed, std::size_t closedDepth);

  // ---- what is kept ----

  RTFFontTable& fonts() { return fonts_; }
  RTFColorTable& colors() { return colors_; }
  RTFNotes& notes() { return notes_; }
  RTFLists& lists() { return lists_; }
  RTFStyledText& styled() { return styled_; }
  [[nodiscard]] int defaultFont() const { return defaultFont_; }
  std::vector<Picture>& pictures() { return pictures_; }
  std::vector<EmbeddedObject>& objects() { return objects_; }
  std::vector<Graphic>& graphics() { return graphics_; }

  // The answer, once the input has been read; `s` is the innermost group
  // still open, or none.
  AttributedText finish(State* s, DocumentAttributes* documentAttributes);

 private:
  void dataByte(State& s, unsigned char c);
  void asciiText(State& s, std::string_view bytes);
  int codePageNow(const State& s) {
    int cp = fonts_.codePageOf(s.dest == Dest::FontTable ? fonts_.entry() : s.chars.font);
    return cp ? cp : docCodePage_;
  }
  Attributes attributesOf(const CharProps& c);
  void startRun(const State& s) {
    styled_.startRun(s, [this](const CharProps& c) { return attributesOf(c); });
  }
  void emitAttachment(State& s, Attachment attachment);
  void emitGraphic(State& s, int graphic) { emitAttachment(s, attachments_.ofGraphic(graphics_[graphic])); }
  void finishObject(State& s, int index);
  void finishPicture(State& s, int index);

  int docCodePage_ = kDefaultCodePage;
  int defaultFont_ = 0;
  int tableCodePage_ = 0;
  const char16_t* table_ = nullptr;
  std::unique_ptr<CodePageDecoder> decoder_;
  std::u16string scratch_;

  RTFAttachments attachments_;
  RTFFontTable fonts_;
  RTFColorTable colors_;
  RTFTables tables_{colors_};
  RTFNotes notes_;
  RTFLists lists_;
  RTFInfo info_;
  std::vector<std::u16string> links_;
  std::vector<std::u16string> fields_;  // instructions
  std::vector<Picture> pictures_;
  std::vector<EmbeddedObject> objects_;
  std::vector<Graphic> graphics_;
  DocumentAttributes document_;
  RTFStyledText styled_;
};

}  // namespace quillora::rtf_internal
