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

}  // namespace quillora::rtf_internal
