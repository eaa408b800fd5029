// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_notes.h"

#include <utility>

#include "quillora/platform/rich/detail/rtf_destinations.h"

namespace quillora::rtf_internal {

int RTFNotes::open(NoteKind kind, RTFStyledText& out, int& frame) {
  const int note = static_cast<int>(notes_.size());
  notes_.push_back(Note{kind, 0, {}, {}});
  if (kind == NoteKind::Annotation) {
    notes_.back().author = trimmedBlanks(std::exchange(commentAuthor_, {}));
    notes_.back().initials = trimmedBlanks(std::exchange(commentInitials_, {}));
  }
  frame = static_cast<int>(frames_.size());
  justEnded_ = false;
  frames_.push_back({out.paragraphFirstRun(), out.lastPara(), out.text().size(), out.runs().size()});
  out.paragraphFirstRun() = out.runs().size();
  return note;
}

void RTFNotes::close(RTFStyledText& out) {
  const ParaProps para = out.lastPara();
  const Frame f = frames_.back();
  frames_.pop_back();
  std::u16string& text = out.text();
  auto& runs = out.runs();
  if (f.textStart > 0 && f.textStart < text.size() && !separates(text[f.textStart - 1]) &&
      !separates(text[f.textStart]) && f.firstRun < runs.size() && runs[f.firstRun].start == f.textStart) {
    // Only the note's own characters move: it is the end of the text.
    text.insert(f.textStart, 1, u' ');
    for (std::size_t i = f.firstRun + 1; i < runs.size(); ++i) ++runs[i].start;
  }
  out.finishParagraph(para);
  out.paragraphFirstRun() = f.paragraphFirstRun;
  out.lastPara() = f.lastPara;
  justEnded_ = text.size() > f.textStart;
}

void RTFNotes::markEndnote(int note, int frame, std::size_t textSize) {
  if (note >= 0 && notes_[note].kind == NoteKind::Footnote && frame >= 0 && textSize == frames_[frame].textStart)
    notes_[note].kind = NoteKind::Endnote;
}

RTFNotes::Side RTFNotes::word(State& s, const KwInfo& k, RTFStyledText& out) {
  switch (k.kw) {
    case Kw::Note:
      if (s.dest != Dest::Text) return Side::Skip;
      if (s.chars.note < 0) s.chars.note = open(static_cast<NoteKind>(k.value), out, s.noteFrame);
      return Side::Read;
    case Kw::NoteIsEndnote:
      // Before the note's first character only: its characters so far are a footnote's.
      markEndnote(s.chars.note, s.noteFrame, out.text().size());
      return Side::Read;
    case Kw::CommentAuthor:
      if (s.dest != Dest::Text) return Side::Skip;
      s.dest = k.value ? Dest::CommentInitials : Dest::CommentAuthor;
      (k.value ? commentInitials_ : commentAuthor_).clear();
      return Side::Read;
    default:
      return shapeWord(s, k);
  }
}

// A shape's text box (\shptxt, or the \dptxbxtext of an older drawing
// object \do), its picture (the `pib` property's \pict) and WordArt text
// (`gtextUNICODE`) stay in the flow at the shape, after a SPACE where they
// would touch the word before; its other properties are not read, nor the
// \shprslt that shows the same shape again for readers without shapes.
RTFNotes::Side RTFNotes::shapeWord(State& s, const KwInfo& k) {
  switch (k.kw) {
    case Kw::ShapeInstance:
      if (s.dest != Dest::Text) return Side::Skip;
      s.dest = Dest::ShapeInstance;
      return Side::Read;
    case Kw::ShapeText:
      if (s.dest != Dest::ShapeInstance && s.dest != Dest::Text) return Side::Skip;
      s.dest = Dest::Text;
      return Side::ReadApart;
    case Kw::ShapeResult:
      // A shape we did not read: its stand-in is read as it stands.
      return s.shapeRead ? Side::Skip : Side::Read;
    case Kw::ShapeProperty:
      if (s.dest != Dest::ShapeInstance) return Side::Skip;
      s.dest = Dest::ShapeProperty;
      shapePropertyName_.clear();
      return Side::Read;
    case Kw::ShapePropertyName:
      if (s.dest != Dest::ShapeProperty) return Side::Skip;
      s.dest = Dest::ShapePropertyName;
      return Side::Read;
    default: {  // \sv
      if (s.dest != Dest::ShapeProperty) return Side::Skip;
      std::string_view name = shapePropertyName_;
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (name != "pib" && name != "gtextUNICODE") return Side::Skip;
      s.dest = Dest::Text;
      return name == "gtextUNICODE" ? Side::ReadApart : Side::Read;
    }
  }
}

}  // namespace quillora::rtf_internal
