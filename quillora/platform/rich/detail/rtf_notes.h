// SPDX-License-Identifier: Apache-2.0
// Footnotes, endnotes, comments, page headers and footers as the RTF reader
// keeps them: in the flow at their anchor; and the words of shapes, whose
// text boxes, pictures and WordArt text stay in the flow at the shape.
//
//   int note = notes.open(NoteKind::Footnote, out, frame);  // chars.note = note
//   ... the note's characters go to `out` ...
//   notes.close(out);                                       // at its group's end
//
// A note's characters carry a Note (numbered in the order of their first
// characters), its paragraphs keep their own styles while the flow's
// paragraph goes on around it, and a note that would touch the word before
// or after it gets one SPACE of its own there. Work is constant per note
// but for the one move of its characters when it gains its leading SPACE;
// memory is one Note and one frame per note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

// What keeps a note's words apart from the flow's in plain text.
inline bool separates(char16_t u) {
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\u00A0' || u == u'\u2028' ||
         u == u'\u3000';
}

class RTFNotes {
 public:
  // Begins a note at the end of `out`: the index of its Note, and in
  // `frame` the index of the frame its group closes.
  int open(NoteKind kind, RTFStyledText& out, int& frame);
  // Ends the innermost note: its last paragraph takes the formatting at its
  // last character, and the flow's paragraph goes on.
  void close(RTFStyledText& out);
  [[nodiscard]] bool anyOpen() const { return !frames_.empty(); }

  // What a word of a note or a shape asks of the reader: Skip, the rest of
  // its group; ReadApart, its text must not run into the word before it.
  enum class Side : std::uint8_t { Skip, Read, ReadApart };
  // \footnote, \ftnalt, \annotation, headers and footers, \atnauthor,
  // \atnid, and the words of shapes (\shpinst, \shptxt, \sp, \sn, \sv,
  // \shprslt and the older \do, \dptxbxtext).
  Side word(State& s, const KwInfo& k, RTFStyledText& out);
  // A byte of the name of the shape property (\sn) being read.
  void shapePropertyByte(char c) {
    if (shapePropertyName_.size() < 64) shapePropertyName_.push_back(c);
  }

  // The Note of `note`, numbered at its first character so that a note
  // without any is no number.
  const Note& numbered(int note) {
    Note& n = notes_[note];
    if (n.identity == 0) n.identity = ++numbered_;
    return n;
  }

  // The author and initials for the next comment (\atnauthor, \atnid).
  std::u16string& commentAuthor() { return commentAuthor_; }
  std::u16string& commentInitials() { return commentInitials_; }

  // Before the flow's first character after a note: a note that would touch
  // the word after it ends with one SPACE of its own.
  void separateFrom(char16_t next, std::u16string& text) {
    if (!justEnded_) return;
    justEnded_ = false;
    if (!separates(next) && !separates(text.back())) text.push_back(u' ');
  }

 private:
  // What the reader was doing in the flow when a note began.
  struct Frame {
    std::size_t paragraphFirstRun;
    ParaProps lastPara;
    std::size_t textStart;  // where the note's characters begin
    std::size_t firstRun;   // the note's first run
  };
  // \ftnalt: the footnote `note` is an endnote, when its frame has no
  // characters yet.
  void markEndnote(int note, int frame, std::size_t textSize);
  Side shapeWord(State& s, const KwInfo& k);

  std::vector<Note> notes_;
  std::vector<Frame> frames_;
  std::int64_t numbered_ = 0;
  std::u16string commentAuthor_, commentInitials_;
  std::string shapePropertyName_;  // of the \sp being read
  bool justEnded_ = false;  // the last characters are a note's
};

}  // namespace quillora::rtf_internal
