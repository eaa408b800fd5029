// SPDX-License-Identifier: Apache-2.0
// The reader drives its parts: the tokenizer gives it tokens, the keyword
// table says what a control word is, the destination parts keep what their
// groups hold, and the styled text makes the answer.
#include "quillora/platform/rich/rtf_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/rtf_destinations.h"
#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/detail/rtf_notes.h"
#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/rich/detail/rtf_tokenizer.h"
#include "quillora/platform/rich/rtf_code_pages.h"
#include "quillora/platform/text/text_attributes.h"

namespace quillora {

namespace {

using namespace rtf_internal;

std::string pointsText(int twips) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, twips / 20.0);
  return std::string(buffer, r.ptr);
}

class RTFReader {
 public:
  RTFReader(std::string_view in, const AttachmentFiles* files, RTFReadError* error)
      : tok_(in), attachments_(files), error_(error) {}

  std::optional<AttributedText> read(DocumentAttributes* documentAttributes) {
    tok_.skipBlanks();
    if (!tok_.startsWith("{\\rtf")) {
      if (error_) *error_ = {tok_.position(), "does not begin with {\\rtf"};
      return std::nullopt;
    }
    while (!tok_.atEnd() && !done_) {
      switch (tok_.peek()) {
        case '{':
          tok_.advance();
          beginGroup();
          if (failed_) return std::nullopt;
          break;
        case '}':
          tok_.advance();
          endGroup();
          break;
        case '\\':
          tok_.advance();
          control();
          break;
        case '\r':
        case '\n':
        case '\0':
          tok_.advance();
          break;
        default:
          textBytes();
          break;
      }
    }
    if (failed_) return std::nullopt;
    return finish(documentAttributes);
  }

 private:
  State& state() { return stack_.back(); }

  // ---- groups ----

  void beginGroup() {
    finishBytes();
    skip_ = 0;
    star_ = false;
    if (stack_.empty()) {
      stack_.emplace_back();
      return;
    }
    if (stack_.size() >= kMaxRTFDepth) {
      failed_ = true;
      if (error_) *error_ = {tok_.position() - 1, "groups nested deeper than " + std::to_string(kMaxRTFDepth)};
      return;
    }
    bool inUpr = state().upr;
    stack_.push_back(state());
    State& s = state();
    s.upr = false;
    s.pendingGraphic = -1;
    // Of \upr's two parts only the Unicode one, {\*\ud ...}, is read.
    if (inUpr && !tok_.enterUnicodePart()) tok_.skipGroup();
  }

  void endGroup() {
    finishBytes();
    skip_ = 0;
    star_ = false;
    if (stack_.empty()) {
      done_ = true;
      return;
    }
    State& s = state();
    if (s.dest == Dest::Text && s.pendingGraphic >= 0) emitGraphic(std::exchange(s.pendingGraphic, -1));
    std::size_t closedDepth = stack_.size();
    State closed = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
      done_ = true;
      return;
    }
    // First: a picture or object that the note's own group held goes after the note.
    if (closed.noteFrame >= 0 && closed.noteFrame != state().noteFrame) notes_.close(styled_);
    endDestination(closed, closedDepth);
  }

  // What the end of a destination's group finishes in the group around it.
  void endDestination(const State& closed, std::size_t closedDepth) {
    State& s = state();
    switch (closed.dest) {
      case Dest::FontTable:
        // An entry ends with its own group, not with one nested in it ({\*\falt ...}).
        if (closedDepth <= fonts_.entryDepth() && fonts_.finishEntry()) styled_.forgetStyles();
        break;
      case Dest::Picture:
        if (closed.picture >= 0 && closed.picture != s.picture) finishPicture(closed.picture);
        break;
      case Dest::AttachmentName:
        if (closed.graphic >= 0 && closed.graphic != s.graphic && s.dest == Dest::Text)
          s.pendingGraphic = closed.graphic;
        break;
      default:
        break;
    }
    if (closed.object >= 0 && closed.object != s.object) finishObject(closed.object);
    if (closed.dest == Dest::ShapeInstance && s.dest != Dest::ShapeInstance) s.shapeRead = true;
    if (closed.dest == Dest::NestedRowProps && closed.nestedRowEnded && s.dest == Dest::Text) paragraphBreak();
  }

  // Starts skipping the rest of the current group.
  void skipRest() {
    tok_.skipGroup();
    if (!tok_.atEnd()) {
      tok_.advance();
      endGroup();
    } else {
      done_ = true;
    }
  }

  // ---- control words and symbols ----

  void control() {
    if (tok_.atEnd()) return;
    unsigned char c = tok_.peek();
    if (isLetter(c)) {
      std::string_view word;
      std::optional<int> param;
      tok_.lexWord(word, param);
      bool star = std::exchange(star_, false);
      if (skip_ > 0) {
        --skip_;
        if (word == "bin") tok_.binary(param.value_or(0), nullptr);
        return;
      }
      finishBytes();
      const KwInfo* info = rtfKeywords().find(word);
      if (!info) {
        if (star) skipRest();
        return;
      }
      controlWord(*info, param, star);
      return;
    }
    tok_.advance();
    controlSymbol(c);
  }

  void controlSymbol(unsigned char c) {
    if (c == '\'') {
      auto b = tok_.hexByte();
      if (!b) return;
      if (skip_ > 0) {
        --skip_;
        return;
      }
      byte(*b);
      return;
    }
    if (c == '*') {
      star_ = true;
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    const Dest d = state().dest;
    if (c == '\\' || c == '{' || c == '}') {
      // Bytes like any other: one may be the trail byte of a Shift-JIS pair.
      if (d == Dest::Text || d == Dest::FontTable || d == Dest::InfoField || d == Dest::FieldInstruction ||
          d == Dest::AttachmentName || d == Dest::CommentAuthor || d == Dest::CommentInitials) {
        byte(c);
      }
      return;
    }
    finishBytes();
    switch (c) {
      case '~': units(u"\u00A0", true); break;
      case '-': units(u"\u00AD", true); break;
      case '_': units(u"\u2011", true); break;
      case '\r':
      case '\n': paragraphBreak(); break;
      case '\t': units(u"\t", false); break;
      default: break;  // \: \| and others carry nothing here
    }
  }

  void controlWord(const KwInfo& k, std::optional<int> param, bool star) {
    if (destinationWord(k)) return;
    if (star) return skipRest();  // an ignorable destination we do not read
    if (wordInDestination(k, param)) return;
    State& s = state();
    if (applyCharacterWord(s.chars, k, param, defaultFont_)) return;
    if (applyParagraphWord(s.para, k, param, styled_.tabs())) return;
    if (characterWord(k, param)) return;
    documentWord(k, param.value_or(0));
  }

  // A word that begins a destination; false for any other word.
  bool destinationWord(const KwInfo& k) {
    State& s = state();
    switch (k.kw) {
      case Kw::FontTable:
        s.dest = Dest::FontTable;
        styled_.forgetStyles();
        break;
      case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        styled_.forgetStyles();
        colors_.clear();
        break;
      case Kw::Info: s.dest = Dest::Info; break;
      case Kw::InfoField:
        if (s.dest != Dest::Info) skipRest();
        else {
          s.dest = Dest::InfoField;
          s.infoKey = static_cast<std::int8_t>(k.value);
        }
        break;
      case Kw::Field:
      case Kw::FieldInstruction:
      case Kw::FieldResult: fieldWord(k); break;
      case Kw::Picture:
      case Kw::NeXTGraphic:
      case Kw::Object:
      case Kw::ObjectClass:
      case Kw::ObjectData:
      case Kw::ObjectResult: attachmentWord(k); break;
      case Kw::ShapePicture:
      case Kw::Ud: break;  // their contents are read as they stand
      case Kw::Upr: s.upr = true; break;
      case Kw::SkipDestination: skipRest(); break;
      case Kw::Note:
      case Kw::NoteIsEndnote:
      case Kw::ShapeInstance:
      case Kw::ShapeText:
      case Kw::ShapeResult:
      case Kw::ShapeProperty:
      case Kw::ShapePropertyName:
      case Kw::ShapePropertyValue:
      case Kw::NestedRowProps:
      case Kw::NoNestedTables:
      case Kw::CommentAuthor: sideTextWord(k); break;
      default: return false;
    }
    return true;
  }

  // \field {\*\fldinst ...} {\fldrslt ...}: a HYPERLINK's result is a link.
  void fieldWord(const KwInfo& k) {
    State& s = state();
    if (k.kw == Kw::Field) {
      if (s.dest != Dest::Text) return skipRest();
      s.dest = Dest::Field;
      s.field = static_cast<int>(fields_.size());
      fields_.emplace_back();
      return;
    }
    if (s.dest != Dest::Field || s.field < 0) return skipRest();
    if (k.kw == Kw::FieldInstruction) {
      s.dest = Dest::FieldInstruction;
      return;
    }
    s.dest = Dest::Text;
    if (auto target = hyperlinkTarget(fields_[s.field])) {
      s.chars.link = static_cast<int>(links_.size());
      links_.push_back(std::move(*target));
    }
    fields_[s.field].clear();
    fields_[s.field].shrink_to_fit();
  }

  // \pict, \NeXTGraphic and \object with its parts.
  void attachmentWord(const KwInfo& k) {
    State& s = state();
    if (s.dest != Dest::Text) return skipRest();
    switch (k.kw) {
      case Kw::Picture:
        s.dest = Dest::Picture;
        s.picture = static_cast<int>(pictures_.size());
        pictures_.emplace_back();
        return;
      case Kw::NeXTGraphic:
        s.dest = Dest::AttachmentName;
        s.graphic = static_cast<int>(graphics_.size());
        graphics_.emplace_back();
        return;
      case Kw::Object:
        s.object = static_cast<int>(objects_.size());
        objects_.emplace_back();
        return;
      case Kw::ObjectClass:
      case Kw::ObjectData:
        if (s.object < 0) return skipRest();
        s.dest = k.kw == Kw::ObjectClass ? Dest::ObjectClass : Dest::ObjectData;
        return;
      default:
        // \result: a file embedded as a package is the attachment itself;
        // what the result shows in its place (an icon, its name) is not read.
        if (s.object < 0 || objects_[s.object].package()) return skipRest();
        return;
    }
  }

  // A word inside a destination that reads words of its own; false where
  // the word means what it means in the text.
  bool wordInDestination(const KwInfo& k, std::optional<int> param) {
    State& s = state();
    int n = param.value_or(0);
    switch (s.dest) {
      case Dest::AttachmentName:
        // The name ends at the first control word other than those that
        // spell characters of it; \width and \height give the size shown.
        if (k.kw == Kw::GraphicWidth || k.kw == Kw::GraphicHeight) {
          Graphic& g = graphics_[s.graphic];
          (k.kw == Kw::GraphicWidth ? g.width : g.height) = std::max(n, 0);
          g.nameEnded = true;
          return true;
        }
        if (k.kw != Kw::Unicode && k.kw != Kw::UnicodeSkip) {
          skipRest();
          return true;
        }
        return false;
      case Dest::FontTable:
        fontTableWord(k, param);
        return true;
      case Dest::ColorTable: colors_.word(k, n); return true;
      case Dest::Picture:
        if (k.kw == Kw::Bin) tok_.binary(n, &pictures_[s.picture].bytes);
        else pictures_[s.picture].word(k, n);
        return true;
      case Dest::ObjectClass:
      case Dest::ObjectData:
        if (k.kw == Kw::Bin) tok_.binary(n, s.dest == Dest::ObjectData ? &objects_[s.object].data : nullptr);
        return true;
      case Dest::NestedRowProps:
        if (k.kw == Kw::Row) s.nestedRowEnded = true;
        if (k.kw == Kw::Bin) tok_.binary(n, nullptr);
        return true;
      default: return false;
    }
  }

  void fontTableWord(const KwInfo& k, std::optional<int> param) {
    int n = param.value_or(0);
    switch (k.kw) {
      case Kw::Unicode:
        if (param) unicode(*param, false);
        break;
      case Kw::UnicodeSkip: state().uc = std::max(n, 0); break;
      case Kw::Bin: tok_.binary(n, nullptr); break;
      default:
        if (fonts_.word(k, n, stack_.size())) styled_.forgetStyles();
        break;
    }
  }

  // \uN: the character, then the \ucN fallback units skipped. Outside the
  // text (in a font name) only the BMP.
  void unicode(int param, bool pairs) {
    std::int64_t v = param < 0 ? param + 65536 : param;
    if (v >= 0 && v <= 0xFFFF) {
      char16_t u = static_cast<char16_t>(v);
      units({&u, 1}, true);
    } else if (pairs && v > 0xFFFF && v <= 0x10FFFF) {
      char16_t pair[2] = {char16_t(0xD7C0 + (v >> 10)), char16_t(0xDC00 | (v & 0x3FF))};
      units({pair, 2}, true);
    }
    skip_ = state().uc;
  }

  // Words that stand for characters; false for any other word.
  bool characterWord(const KwInfo& k, std::optional<int> param) {
    switch (k.kw) {
      case Kw::Par:
      case Kw::Row: paragraphBreak(); break;
      case Kw::Line: units(u"\u2028", false); break;
      case Kw::Tab:
      case Kw::Cell: units(u"\t", false); break;
      case Kw::Page: units(u"\f", false); break;
      case Kw::Char: {
        char16_t u = static_cast<char16_t>(k.value);
        units({&u, 1}, true);
        break;
      }
      case Kw::Unicode:
        if (param) unicode(*param, true);
        break;
      case Kw::UnicodeSkip: state().uc = std::max(param.value_or(0), 0); break;
      case Kw::Bin: tok_.binary(param.value_or(0), nullptr); break;
      default: return false;
    }
    return true;
  }

  // Words of the document as a whole: its code page, default font and page.
  void documentWord(const KwInfo& k, int n) {
    switch (k.kw) {
      case Kw::Ansi: docCodePage_ = 1252; break;
      case Kw::Mac: docCodePage_ = 10000; break;
      case Kw::Pc: docCodePage_ = 437; break;
      case Kw::Pca: docCodePage_ = 850; break;
      case Kw::AnsiCodePage:
        if (n > 0) docCodePage_ = n;
        break;
      case Kw::DefaultFont:
        defaultFont_ = n;
        state().chars.font = n;
        break;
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

  // ---- notes, shapes and nested tables ----
  //
  // Text a document shows apart from its flow stays in the flow where it is
  // anchored, so that nothing of it is lost on the way through a service
  // (rtf_notes.h). A note inside a note is part of the outer one. The marks
  // \chftn and \chatn stand for nothing: the writer makes them again.
  //
  // A shape's text box (\shptxt, or the \dptxbxtext of an older drawing
  // object \do), its picture (the `pib` property's \pict) and WordArt text
  // (`gtextUNICODE`) stay in the flow at the shape, after a SPACE where they
  // would touch the word before; its other properties are not read, nor the
  // \shprslt that shows the same shape again for readers without shapes. The
  // cells of nested tables are read (\nestcell a TAB, \nestrow a line end, as
  // outer cells and rows), so their \nonesttables fallback, which repeats
  // their text, is skipped.
  void sideTextWord(const KwInfo& k) {
    State& s = state();
    switch (k.kw) {
      case Kw::Note:
        if (s.dest != Dest::Text) return skipRest();
        if (s.chars.note < 0) s.chars.note = notes_.open(static_cast<NoteKind>(k.value), styled_, s.noteFrame);
        return;
      case Kw::NoteIsEndnote:
        // Before the note's first character only: its characters so far are a footnote's.
        notes_.markEndnote(s.chars.note, s.noteFrame, styled_.text().size());
        return;
      case Kw::NestedRowProps:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::NestedRowProps;
        nestedTablesRead_ = true;
        return;
      case Kw::NoNestedTables:
        if (nestedTablesRead_) return skipRest();
        return;
      case Kw::CommentAuthor:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = k.value ? Dest::CommentInitials : Dest::CommentAuthor;
        (k.value ? notes_.commentInitials() : notes_.commentAuthor()).clear();
        return;
      default:
        return shapeWord(k);
    }
  }

  void shapeWord(const KwInfo& k) {
    State& s = state();
    switch (k.kw) {
      case Kw::ShapeInstance:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::ShapeInstance;
        return;
      case Kw::ShapeText:
        if (s.dest != Dest::ShapeInstance && s.dest != Dest::Text) return skipRest();
        s.dest = Dest::Text;
        separateShapeText();
        return;
      case Kw::ShapeResult:
        if (s.shapeRead) return skipRest();
        return;  // a shape we did not read: its stand-in is read as it stands
      case Kw::ShapeProperty:
        if (s.dest != Dest::ShapeInstance) return skipRest();
        s.dest = Dest::ShapeProperty;
        shapePropertyName_.clear();
        return;
      case Kw::ShapePropertyName:
        if (s.dest != Dest::ShapeProperty) return skipRest();
        s.dest = Dest::ShapePropertyName;
        return;
      default: {  // \sv
        if (s.dest != Dest::ShapeProperty) return skipRest();
        std::string_view name = shapePropertyName_;
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != "pib" && name != "gtextUNICODE") return skipRest();
        s.dest = Dest::Text;
        if (name == "gtextUNICODE") separateShapeText();
        return;
      }
    }
  }

  // A shape floats beside the words around its anchor; its text must not
  // run into the word before it.
  void separateShapeText() {
    const std::u16string& text = styled_.text();
    if (!text.empty() && !separates(text.back())) units(u" ", false);
  }

  // ---- characters ----

  // Literal bytes of the current destination.
  void textBytes() {
    unsigned char c = tok_.peek();
    if (skip_ > 0) {
      --skip_;
      tok_.advance();
      return;
    }
    State& s = state();
    switch (s.dest) {
      case Dest::Text:
        // The common case: a stretch of ASCII text, copied in one go.
        if (c < 0x80 && !(decoder_ && decoder_->pending())) return asciiText(tok_.asciiRun());
        break;
      case Dest::FontTable:
        if (c == ';') {
          tok_.advance();
          finishBytes();
          if (fonts_.finishEntry()) styled_.forgetStyles();
          return;
        }
        break;
      case Dest::AttachmentName:
      case Dest::InfoField:
      case Dest::FieldInstruction:
      case Dest::CommentAuthor:
      case Dest::CommentInitials:
        break;
      default:
        tok_.advance();
        return dataByte(c);
    }
    tok_.advance();
    byte(c);
  }

  // A byte of a destination whose bytes are data, or are dropped.
  void dataByte(unsigned char c) {
    State& s = state();
    switch (s.dest) {
      case Dest::ObjectClass:
        if (objects_[s.object].className.size() < 64) objects_[s.object].className.push_back(static_cast<char>(c));
        return;
      case Dest::ObjectData: addHexDigit(c, objects_[s.object].nibble, objects_[s.object].data); return;
      case Dest::Picture: addHexDigit(c, pictures_[s.picture].nibble, pictures_[s.picture].bytes); return;
      case Dest::ColorTable:
        if (c == ';') colors_.endEntry();
        return;
      case Dest::ShapePropertyName:
        if (shapePropertyName_.size() < 64) shapePropertyName_.push_back(static_cast<char>(c));
        return;
      default: return;  // \info, \field, shapes and \nesttableprops drop their own text
    }
  }

  int codePageNow() {
    State& s = state();
    int cp = fonts_.codePageOf(s.dest == Dest::FontTable ? fonts_.entry() : s.chars.font);
    return cp ? cp : docCodePage_;
  }

  // One byte of text in the current code page.
  void byte(std::uint8_t b) {
    int cp = codePageNow();
    if (cp != tableCodePage_) {
      tableCodePage_ = cp;
      table_ = singleByteTable(cp);
    }
    if (table_) {
      char16_t u = table_[b];
      units({&u, 1}, true);
      return;
    }
    if (!decoder_ || decoder_->codePage() != cp) {
      finishBytes();
      decoder_ = std::make_unique<CodePageDecoder>(cp);
    }
    scratch_.clear();
    decoder_->feed(b, scratch_);
    units(scratch_, true);
  }

  // A lead byte left waiting when something else comes stands for U+FFFD.
  void finishBytes() {
    if (decoder_ && decoder_->pending()) {
      scratch_.clear();
      decoder_->flush(scratch_);
      units(scratch_, true);
    }
  }

  void asciiText(std::string_view bytes) {
    if (bytes.empty()) return;
    if (state().pendingGraphic >= 0) {
      emitGraphic(std::exchange(state().pendingGraphic, -1));
      bytes.remove_prefix(1);  // the attachment character itself
      if (bytes.empty()) return;
    }
    std::u16string& text = styled_.text();
    if (!text.empty()) notes_.separateFrom(static_cast<unsigned char>(bytes[0]), text);
    startRun();
    std::size_t old = text.size();
    text.resize(old + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) text[old + i] = static_cast<unsigned char>(bytes[i]);
  }

  // Characters for the current destination. `replaceable`: a character that
  // can be the one a \NeXTGraphic stands on.
  void units(std::u16string_view u, bool replaceable) {
    if (u.empty()) return;
    State& s = state();
    switch (s.dest) {
      case Dest::Text:
        if (s.pendingGraphic >= 0) {
          emitGraphic(std::exchange(s.pendingGraphic, -1));
          if (replaceable) u.remove_prefix(1);
          if (u.empty()) return;
        }
        if (!styled_.text().empty()) notes_.separateFrom(u[0], styled_.text());
        startRun();
        styled_.text().append(u);
        return;
      case Dest::FontTable: fonts_.name(u); return;
      case Dest::InfoField:
        if (s.infoKey >= 0) info_.fields[s.infoKey].append(u);
        return;
      case Dest::FieldInstruction: fields_[s.field].append(u); return;
      case Dest::AttachmentName:
        if (!graphics_[s.graphic].nameEnded) graphics_[s.graphic].name.append(u);
        return;
      case Dest::CommentAuthor: notes_.commentAuthor().append(u); return;
      case Dest::CommentInitials: notes_.commentInitials().append(u); return;
      default: return;
    }
  }

  void paragraphBreak() {
    State& s = state();
    if (s.dest != Dest::Text) return;
    units(u"\n", false);
    styled_.finishParagraph(s.para);
  }

  // ---- runs and attachments ----

  Attributes attributesOf(const CharProps& c) {
    Attributes a;
    const FontEntry* font = fonts_.find(c.font);
    a.set(NSFontAttributeName, Font{font ? font->name : std::u16string(u"Helvetica"), c.fontSize / 2.0, c.bold,
                                    c.italic, font ? font->family : FontFamily::Unknown});
    if (const Color* color = colors_.at(c.color)) a.set(NSForegroundColorAttributeName, *color);
    if (const Color* color = colors_.at(c.background)) a.set(NSBackgroundColorAttributeName, *color);
    if (const Color* color = colors_.at(c.underlineColor)) a.set(NSUnderlineColorAttributeName, *color);
    if (c.underline != NSUnderlineStyleNone) a.set(NSUnderlineStyleAttributeName, c.underline);
    if (c.strike) a.set(NSStrikethroughStyleAttributeName, std::int64_t(c.strike));
    if (c.script) a.set(NSSuperscriptAttributeName, std::int64_t(c.script));
    if (c.baseline) a.set(NSBaselineOffsetAttributeName, c.baseline / 2.0);
    if (c.kern) a.set(NSKernAttributeName, c.kern / 20.0);
    if (c.link >= 0) a.set(NSLinkAttributeName, Link{links_[c.link]});
    if (c.note >= 0) a.set(NoteAttributeName, notes_.numbered(c.note));
    return a;
  }

  void startRun() {
    styled_.startRun(state(), [this](const CharProps& c) { return attributesOf(c); });
  }

  void emitAttachment(Attachment attachment) {
    std::u16string& text = styled_.text();
    if (!text.empty()) notes_.separateFrom(u'\uFFFC', text);
    State& s = state();
    Attributes a = styled_.style(styled_.styleOf(s.chars, [this](const CharProps& c) { return attributesOf(c); }));
    a.set(NSAttachmentAttributeName, std::move(attachment));
    styled_.appendOwnRun(s.para, std::move(a), u'\uFFFC');
  }

  void emitGraphic(int graphic) { emitAttachment(attachments_.ofGraphic(graphics_[graphic])); }

  void finishObject(int index) {
    EmbeddedObject& o = objects_[index];
    if (state().dest == Dest::Text) {
      if (auto a = attachments_.ofObject(o)) emitAttachment(std::move(*a));
    }
    o = EmbeddedObject{};
  }

  void finishPicture(int index) {
    Picture& pic = pictures_[index];
    if (state().dest == Dest::Text) {
      if (auto a = attachments_.ofPicture(pic)) emitAttachment(std::move(*a));
    }
    pic = Picture{};
  }

  AttributedText finish(DocumentAttributes* documentAttributes) {
    if (!stack_.empty()) finishBytes();
    while (notes_.anyOpen()) notes_.close(styled_);  // a document cut off inside a note
    styled_.finishParagraph(styled_.lastPara());
    AttributedText out = std::move(styled_).finish();
    if (documentAttributes) {
      info_.putInto(document_);
      *documentAttributes = std::move(document_);
    }
    return out;
  }

  RTFTokenizer tok_;
  RTFAttachments attachments_;
  RTFReadError* error_;
  bool done_ = false;
  bool failed_ = false;
  bool star_ = false;
  int skip_ = 0;  // fallback characters after \uN still to drop

  std::vector<State> stack_;
  int docCodePage_ = kDefaultCodePage;
  int defaultFont_ = 0;
  int tableCodePage_ = 0;
  const char16_t* table_ = nullptr;
  std::unique_ptr<CodePageDecoder> decoder_;
  std::u16string scratch_;

  RTFFontTable fonts_;
  RTFColorTable colors_;
  RTFNotes notes_;
  RTFInfo info_;
  std::string shapePropertyName_;  // of the \sp being read
  bool nestedTablesRead_ = false;
  std::vector<std::u16string> links_;
  std::vector<std::u16string> fields_;  // instructions
  std::vector<Picture> pictures_;
  std::vector<EmbeddedObject> objects_;
  std::vector<Graphic> graphics_;
  DocumentAttributes document_;
  RTFStyledText styled_;
};

}  // namespace

std::optional<AttributedText> readRTF(std::string_view rtf, const AttachmentFiles* files,
                                      DocumentAttributes* documentAttributes, RTFReadError* error) {
  RTFReader reader(rtf, files, error);
  return reader.read(documentAttributes);
}

}  // namespace quillora
