// SPDX-License-Identifier: Apache-2.0
// The reader drives its parts: the tokenizer gives it tokens, the keyword
// table says what a control word is, the destination parts keep what their
// groups hold, and the styled text makes the answer.
#include "quillora/platform/rich/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/rtf_content.h"
#include "quillora/platform/rich/detail/rtf_destinations.h"
#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/detail/rtf_notes.h"
#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/rich/detail/rtf_tokenizer.h"

namespace quillora {

namespace {

using namespace rtf_internal;

class RTFReader {
 public:
  RTFReader(std::string_view in, const AttachmentFiles* files, RTFReadError* error)
      : tok_(in), content_(files), error_(error) {}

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
    return content_.finish(stack_.empty() ? nullptr : &state(), documentAttributes);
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
    content_.endPendingGraphic(state());
    std::size_t closedDepth = stack_.size();
    State closed = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
      done_ = true;
      return;
    }
    // First: a picture or object that the note's own group held goes after the note.
    if (closed.noteFrame >= 0 && closed.noteFrame != state().noteFrame) notes_.close(styled_);
    content_.endDestination(state(), closed, closedDepth);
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
    if (content_.tableWord(s, k, param)) return;
    if (applyCharacterWord(s.chars, k, param, content_.defaultFont())) return;
    if (applyParagraphWord(s.para, k, param, styled_.tabs())) return;
    if (characterWord(k, param)) return;
    content_.documentWord(s, k, param.value_or(0));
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
      case Kw::FieldResult:
        if (!content_.fieldWord(s, k)) skipRest();
        break;
      case Kw::Picture:
      case Kw::NeXTGraphic:
      case Kw::Object:
      case Kw::ObjectClass:
      case Kw::ObjectData:
      case Kw::ObjectResult:
        if (!content_.attachmentWord(s, k)) skipRest();
        break;
      case Kw::ShapePicture:
      case Kw::Ud: break;  // their contents are read as they stand
      case Kw::Upr: s.upr = true; break;
      case Kw::ListGroup:
        if (!lists_.word(s, k)) skipRest();
        break;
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
        if (k.kw == Kw::Row) content_.rowEnd(s, true);
        else if (k.kw == Kw::Bin) tok_.binary(n, nullptr);
        else content_.tableWord(s, k, param);
        return true;
      default: return isListDestination(s.dest) && lists_.wordInside(s, k, param);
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
      case Kw::Par: paragraphBreak(); break;
      case Kw::Row: content_.rowEnd(state(), k.value != 0); break;
      case Kw::Cell: content_.cellEnd(state(), k.value != 0); break;
      case Kw::Line: units(u"\u2028", false); break;
      case Kw::Tab: units(u"\t", false); break;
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

  // ---- notes, shapes and nested tables ----
  //
  // Text a document shows apart from its flow stays in the flow where it is
  // anchored, so that nothing of it is lost on the way through a service
  // (rtf_notes.h). The cells of nested tables are read (rtf_tables.h), so
  // their \nonesttables fallback, which repeats their text, is skipped.
  void sideTextWord(const KwInfo& k) {
    State& s = state();
    switch (k.kw) {
      case Kw::NestedRowProps:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::NestedRowProps;
        nestedTablesRead_ = true;
        return;
      case Kw::NoNestedTables:
        if (nestedTablesRead_) return skipRest();
        return;
      default:
        switch (notes_.word(s, k, styled_)) {
          case RTFNotes::Side::Skip: return skipRest();
          case RTFNotes::Side::ReadApart: return content_.separateShapeText(s);
          case RTFNotes::Side::Read: return;
        }
    }
  }

  // Literal bytes of the current destination.
  void textBytes() {
    if (skip_ > 0) {
      --skip_;
      tok_.advance();
      return;
    }
    content_.textBytes(state(), tok_);
  }

  void units(std::u16string_view u, bool replaceable) { content_.units(state(), u, replaceable); }
  void byte(std::uint8_t b) { content_.byte(state(), b); }
  void finishBytes() {
    if (!stack_.empty()) content_.finishBytes(state());
  }
  void paragraphBreak() { content_.paragraphBreak(state()); }

  RTFTokenizer tok_;
  RTFContent content_;
  RTFFontTable& fonts_ = content_.fonts();
  RTFColorTable& colors_ = content_.colors();
  RTFNotes& notes_ = content_.notes();
  RTFLists& lists_ = content_.lists();
  RTFStyledText& styled_ = content_.styled();
  std::vector<Picture>& pictures_ = content_.pictures();
  std::vector<EmbeddedObject>& objects_ = content_.objects();
  std::vector<Graphic>& graphics_ = content_.graphics();
  RTFReadError* error_;
  bool done_ = false;
  bool failed_ = false;
  bool star_ = false;
  int skip_ = 0;  // fallback characters after \uN still to drop
  bool nestedTablesRead_ = false;
  std::vector<State> stack_;
};

}  // namespace

std::optional<AttributedText> readRTF(std::string_view rtf, const AttachmentFiles* files,
                                      DocumentAttributes* documentAttributes, RTFReadError* error) {
  RTFReader reader(rtf, files, error);
  return reader.read(documentAttributes);
}

}  // namespace quillora
