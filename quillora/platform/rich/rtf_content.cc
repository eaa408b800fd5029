// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_content.h"

#include <charconv>
#include <utility>

#include "quillora/platform/text/text_attributes.h"

namespace quillora::rtf_internal {

namespace {

// Builds styled text from the bytes and control words of an RTF document. Bytes enter through
// textBytes, are decoded by code page, and reach units, which sends them where the state's
// destination says: body text, font names, info fields, field instructions, names or lists. ASCII
// body text takes a shorter way. Word handlers open a picture, graphic, object or field by storing
// its index in the State, and endDestination compares a closed group's state with the outer one to
// finish what that group opened. finish comes last, as it moves the text out.
std::string pointsText(int twips) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, twips / 20.0);
  return std::string(buffer, r.ptr);
}

}  // namespace

// ---- characters ----

void RTFContent::units(State& s, std::u16string_view u, bool replaceable) {
  if (u.empty()) return;
  switch (s.dest) {
    case Dest::Text:
      if (s.pendingGraphic >= 0) {
        // The graphic takes the place of the character after its group, so decoded text loses its
        // first unit. The TAB or line end of a cell is passed as not replaceable and is kept
        // behind the attachment. The exchange clears the index, so the graphic is emitted once.
        emitGraphic(s, std::exchange(s.pendingGraphic, -1));
        if (replaceable) u.remove_prefix(1);
        if (u.empty()) return;
      }
      if (!styled_.text().empty()) notes_.separateFrom(u[0], styled_.text());
      startRun(s);
      styled_.text().append(u);
      return;
    case Dest::FontTable: fonts_.name(u); return;
    case Dest::InfoField:
      // Without a key there is no field to fill, and the text is dropped.
      if (s.infoKey >= 0) info_.fields[s.infoKey].append(u);
      return;
    case Dest::FieldInstruction: fields_[s.field].append(u); return;
    case Dest::AttachmentName:
      if (!graphics_[s.graphic].nameEnded) graphics_[s.graphic].name.append(u);
      return;
    case Dest::CommentAuthor: notes_.commentAuthor().append(u); return;
    case Dest::CommentInitials: notes_.commentInitials().append(u); return;
    default: lists_.units(s, u); return;
  }
}

void RTFContent::textBytes(State& s, RTFTokenizer& tok) {
  // The byte is only peeked at, so each path below has to consume it; one that did not would meet
  // the same byte again.
  unsigned char c = tok.peek();
  switch (s.dest) {
    case Dest::Text:
      // The common case: a stretch of ASCII text, copied in one go.
      if (c < 0x80 && !(decoder_ && decoder_->pending())) return asciiText(s, tok.asciiRun());
      // Reached for a byte from 0x80 up, or while a lead byte waits. In the second case even ASCII
      // may be the trail byte: Shift-JIS has characters such as 0x95 0x5C, whose second byte is a
      // backslash.
      break;
    case Dest::FontTable:
      if (c == ';') {
        tok.advance();
        // A character still waiting for its trail byte belongs to this entry's name, so it is
        // ended before the entry is.
        finishBytes(s);
        if (fonts_.finishEntry()) styled_.forgetStyles();
        return;
      }
      break;
    case Dest::ListLevelText:
      if (c == ';') {
        tok.advance();
        return lists_.endLevelText(s);
      }
      break;
    // These collect text, so their bytes go on to be decoded; the default case hands them over
    // raw.
    case Dest::AttachmentName:
    case Dest::InfoField:
    case Dest::FieldInstruction:
    case Dest::CommentAuthor:
    case Dest::CommentInitials:
    case Dest::OldNumberingBefore:
    case Dest::OldNumberingAfter:
      break;
    default:
      tok.advance();
      return dataByte(s, c);
  }
  tok.advance();
  byte(s, c);
}

// A byte of a destination whose bytes are data, or are dropped.
void RTFContent::dataByte(State& s, unsigned char c) {
  switch (s.dest) {
    case Dest::ObjectClass:
      // A longer class name is cut at 64 bytes.
      if (objects_[s.object].className.size() < 64) objects_[s.object].className.push_back(static_cast<char>(c));
      return;
    // The half-read byte is kept with the object, since its two hex digits arrive in separate
    // calls.
    case Dest::ObjectData: addHexDigit(c, objects_[s.object].nibble, objects_[s.object].data); return;
    case Dest::Picture: addHexDigit(c, pictures_[s.picture].nibble, pictures_[s.picture].bytes); return;
    case Dest::ColorTable:
      // The colour components are control words; among the bytes only the separator counts.
      if (c == ';') colors_.endEntry();
      return;
    case Dest::ShapePropertyName: notes_.shapePropertyByte(static_cast<char>(c)); return;
    default: return;  // \info, \field, shapes and \nesttableprops drop their own text
  }
}

void RTFContent::byte(State& s, std::uint8_t b) {
  if (lists_.byte(s, b)) return;  // a \leveltext's length and the places of its numbers
  int cp = codePageNow(s);
  // Remembers the last lookup, including a null one for a multi-byte page, so singleByteTable and
  // its lock are not needed for each byte.
  if (cp != tableCodePage_) {
    tableCodePage_ = cp;
    table_ = singleByteTable(cp);
  }
  if (table_) {
    char16_t u = table_[b];
    units(s, {&u, 1}, true);
    return;
  }
  if (!decoder_ || decoder_->codePage() != cp) {
    // The old decoder may hold a lead byte, which has to be ended before the decoder is replaced.
    finishBytes(s);
    decoder_ = std::make_unique<CodePageDecoder>(cp);
  }
  scratch_.clear();
  decoder_->feed(b, scratch_);
  // After a lead byte scratch_ is empty and units returns at once, so a pending graphic waits for
  // the whole character.
  units(s, scratch_, true);
}

// The Text case of units for bytes below 0x80, which are widened without a code page. The caller
// has checked that the destination is Text and that no lead byte is waiting. A change to how units
// handles body text is needed here as well.
void RTFContent::asciiText(State& s, std::string_view bytes) {
  if (bytes.empty()) return;
  if (s.pendingGraphic >= 0) {
    emitGraphic(s, std::exchange(s.pendingGraphic, -1));
    bytes.remove_prefix(1);  // the attachment character itself
    if (bytes.empty()) return;
  }
  std::u16string& text = styled_.text();
  if (!text.empty()) notes_.separateFrom(static_cast<unsigned char>(bytes[0]), text);
  startRun(s);
  std::size_t old = text.size();
  text.resize(old + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) text[old + i] = static_cast<unsigned char>(bytes[i]);
}

// ---- words ----

void RTFContent::documentWord(State& s, const KwInfo& k, int n) {
  switch (k.kw) {
    case Kw::Ansi: docCodePage_ = 1252; break;
    case Kw::Mac: docCodePage_ = 10000; break;
    case Kw::Pc: docCodePage_ = 437; break;
    case Kw::Pca: docCodePage_ = 850; break;
    case Kw::AnsiCodePage:
      // Zero or a negative number leaves the page set so far.
      if (n > 0) docCodePage_ = n;
      break;
    case Kw::DefaultFont:
      defaultFont_ = n;
      // The current group takes it too, so text before any font word already uses the default
      // font.
      s.chars.font = n;
      break;
    // Measures come in twips, 20 to the point: 12240 is stored as "612".
    case Kw::PaperWidth: document_["PaperWidth"] = pointsText(n); break;
    case Kw::PaperHeight: document_["PaperHeight"] = pointsText(n); break;
    case Kw::MarginLeft: document_["LeftMargin"] = pointsText(n); break;
    case Kw::MarginRight: document_["RightMargin"] = pointsText(n); break;
    case Kw::MarginTop: document_["TopMargin"] = pointsText(n); break;
    case Kw::MarginBottom: document_["BottomMargin"] = pointsText(n); break;
    case Kw::CocoaRTF: document_["CocoaRTFVersion"] = std::to_string(n); break;
    default: break;
  }
}

// \field {\*\fldinst ...} {\fldrslt ...}: a HYPERLINK's result is a link.
bool RTFContent::fieldWord(State& s, const KwInfo& k) {
  if (k.kw == Kw::Field) {
    if (s.dest != Dest::Text) return false;
    s.dest = Dest::Field;
    // An index and not a pointer: a field nested in this one's result grows the vector and may
    // move its elements.
    s.field = static_cast<int>(fields_.size());
    fields_.emplace_back();
    return true;
  }
  if (s.dest != Dest::Field || s.field < 0) return false;
  if (k.kw == Kw::FieldInstruction) {
    s.dest = Dest::FieldInstruction;
    return true;
  }
  s.dest = Dest::Text;
  // The instruction has to be complete by now, as the link is decided when the result opens. The
  // result is body text either way; without a hyperlink target it just carries no link.
  if (auto target = hyperlinkTarget(fields_[s.field])) {
    s.chars.link = static_cast<int>(links_.size());
    links_.push_back(std::move(*target));
  }
  // Frees the instruction's text but keeps the entry, so the indexes of other fields still hold.
  fields_[s.field].clear();
  fields_[s.field].shrink_to_fit();
  return true;
}

// \pict, \NeXTGraphic and \object with its parts.
bool RTFContent::attachmentWord(State& s, const KwInfo& k) {
  if (s.dest != Dest::Text) return false;
  switch (k.kw) {
    case Kw::Picture:
      s.dest = Dest::Picture;
      s.picture = static_cast<int>(pictures_.size());
      pictures_.emplace_back();
      return true;
    case Kw::NeXTGraphic:
      s.dest = Dest::AttachmentName;
      s.graphic = static_cast<int>(graphics_.size());
      graphics_.emplace_back();
      return true;
    case Kw::Object:
      // The destination stays Text: only the class and data groups divert their bytes, and a
      // \result can run on as body text.
      s.object = static_cast<int>(objects_.size());
      objects_.emplace_back();
      return true;
    case Kw::ObjectClass:
    case Kw::ObjectData:
      // Class or data outside an \object has no entry to go to and is refused.
      if (s.object < 0) return false;
      s.dest = k.kw == Kw::ObjectClass ? Dest::ObjectClass : Dest::ObjectData;
      return true;
    default:
      // \result: a file embedded as a package is the attachment itself;
      // what the result shows in its place (an icon, its name) is not read.
      return s.object >= 0 && !objects_[s.object].package();
  }
}

void RTFContent::endDestination(State& s, const State& closed, std::size_t closedDepth) {
  switch (closed.dest) {
    case Dest::FontTable:
      // An entry ends with its own group, not with one nested in it ({\*\falt ...}).
      if (closedDepth <= fonts_.entryDepth() && fonts_.finishEntry()) styled_.forgetStyles();
      break;
    case Dest::Picture:
      // A group inside the picture inherits its index, so the picture is finished only where the
      // index changes: closing 3 inside 3 does nothing, closing 3 inside -1 finishes it.
      if (closed.picture >= 0 && closed.picture != s.picture) finishPicture(s, closed.picture);
      break;
    case Dest::AttachmentName:
      // Nothing is emitted yet: the graphic waits for the next text, whose first character it
      // replaces.
      if (closed.graphic >= 0 && closed.graphic != s.graphic && s.dest == Dest::Text)
        s.pendingGraphic = closed.graphic;
      break;
    default:
      break;
  }
  // Outside the switch because an object's own group usually closes with the destination Text.
  if (closed.object >= 0 && closed.object != s.object) finishObject(s, closed.object);
  lists_.end(closed, s);
  if (closed.dest == Dest::ShapeInstance && s.dest != Dest::ShapeInstance) s.shapeRead = true;
}

// ---- tables ----

void RTFContent::cellEnd(State& s, bool nested) {
  if (s.dest != Dest::Text) return;
  if (s.noteFrame < 0 && s.pendingGraphic < 0 && tables_.followsNestedRow(s.para, nested, styled_.text().size())) {
    // The nested row's line end is this cell's TAB; a row end makes it a line end again.
    styled_.text().back() = u'\t';
    tables_.cellEnd(s.para, nested, styled_.text().size() - 1, false);
    return;
  }
  units(s, u"\t", false);
  // Inside a note a cell leaves just its TAB, and the table is not told.
  if (s.noteFrame >= 0) return;
  const std::size_t at = styled_.text().size() - 1;
  // The cell is empty when the paragraph's first run starts at the TAB itself: with the TAB at 10,
  // a start of 10 means empty and a start of 7 means three units of text.
  const bool alone = styled_.runs()[styled_.paragraphFirstRun()].start == at;
  styled_.finishParagraph(tables_.cellEnd(s.para, nested, at, alone));
}

// Also met in {\*\nesttableprops ...}, whose own text is dropped.
void RTFContent::rowEnd(State& s, bool nested) {
  if (s.dest != Dest::Text && s.dest != Dest::NestedRowProps) return;
  if (s.noteFrame >= 0) {
    if (s.dest == Dest::Text) paragraphBreak(s);
    return;
  }
  if (styled_.runs().size() > styled_.paragraphFirstRun()) {
    // A cell still open at the row's end ends with the row's line end.
    State text = s;
    // On a copy, because in \nesttableprops the state's own destination would keep the line end
    // out of the body text.
    text.dest = Dest::Text;
    units(text, u"\n", false);
    // Closes the last cell before rowEnd below closes the row.
    styled_.finishParagraph(tables_.cellEnd(s.para, nested, styled_.text().size() - 1, false));
  }
  tables_.rowEnd(s.para, nested, styled_);
}

// ---- runs and attachments ----

Attributes RTFContent::attributesOf(const CharProps& c) {
  Attributes a;
  const FontEntry* font = fonts_.find(c.font);
  // Sizes are in half-points, so 24 gives 12.0. A font number missing from the table falls back to
  // Helvetica of unknown family.
  a.set(NSFontAttributeName, Font{font ? font->name : std::u16string(u"Helvetica"), c.fontSize / 2.0, c.bold,
                                  c.italic, font ? font->family : FontFamily::Unknown});
  if (const Color* color = colors_.at(c.color)) a.set(NSForegroundColorAttributeName, *color);
  if (const Color* color = colors_.at(c.background)) a.set(NSBackgroundColorAttributeName, *color);
  if (const Color* color = colors_.at(c.underlineColor)) a.set(NSUnderlineColorAttributeName, *color);
  if (c.underline != NSUnderlineStyleNone) a.set(NSUnderlineStyleAttributeName, c.underline);
  if (c.strike) a.set(NSStrikethroughStyleAttributeName, std::int64_t(c.strike));
  if (c.script) a.set(NSSuperscriptAttributeName, std::int64_t(c.script));
  // Half-points again, so 6 raises by 3.0, while the kerning below is in twips, so 20 gives 1.0.
  if (c.baseline) a.set(NSBaselineOffsetAttributeName, c.baseline / 2.0);
  if (c.kern) a.set(NSKernAttributeName, c.kern / 20.0);
  if (c.link >= 0) a.set(NSLinkAttributeName, Link{links_[c.link]});
  if (c.note >= 0) a.set(NoteAttributeName, notes_.numbered(c.note));
  return a;
}

void RTFContent::emitAttachment(State& s, Attachment attachment) {
  std::u16string& text = styled_.text();
  if (!text.empty()) notes_.separateFrom(u'\uFFFC', text);
  // A copy of the style for these character properties: the attachment is set on the copy alone,
  // so text sharing the style does not receive it.
  Attributes a = styled_.style(styled_.styleOf(s.chars, [this](const CharProps& c) { return attributesOf(c); }));
  a.set(NSAttachmentAttributeName, std::move(attachment));
  styled_.appendOwnRun(s.para, std::move(a), u'\uFFFC');
}

void RTFContent::finishObject(State& s, int index) {
  EmbeddedObject& o = objects_[index];
  // An object closed outside body text is dropped without an attachment.
  if (s.dest == Dest::Text) {
    if (auto a = attachments_.ofObject(o)) emitAttachment(s, std::move(*a));
  }
  // Releases the object's data, while the slot stays so that later indexes still hold.
  o = EmbeddedObject{};
}

void RTFContent::finishPicture(State& s, int index) {
  Picture& pic = pictures_[index];
  if (s.dest == Dest::Text) {
    if (auto a = attachments_.ofPicture(pic)) emitAttachment(s, std::move(*a));
  }
  pic = Picture{};
}

AttributedText RTFContent::finish(State* s, DocumentAttributes* documentAttributes) {
  // A lead byte at the very end of the data is ended before the last paragraph is closed.
  if (s) finishBytes(*s);
  while (notes_.anyOpen()) notes_.close(styled_);  // a document cut off inside a note
  styled_.finishParagraph(tables_.paragraphEnd(styled_.lastPara()));
  AttributedText out = std::move(styled_).finish(&tables_);
  if (documentAttributes) {
    // Must precede the move, or the info fields would miss the caller's map.
    info_.putInto(document_);
    *documentAttributes = std::move(document_);
  }
  return out;
}

}  // namespace quillora::rtf_internal
