// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtf_reader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <charconv>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/rich/ole_package.h"
#include "quillora/platform/rich/rtf_code_pages.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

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
};

// The keys of the \info fields, in the order of kInfoKeys.
enum InfoKey : std::int8_t { kTitle, kSubject, kAuthor, kKeywords, kComment, kCompany, kEditor, kInfoKeyCount };
constexpr const char* kInfoKeys[kInfoKeyCount] = {"Title",   "Subject", "Author", "Keywords",
                                                  "Comment", "Company", "Editor"};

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
  int link = -1;            // index into links_
  int note = -1;            // index into notes_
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
  int tabs = -1;  // the last tab stop so far, an index into tabNodes_
  friend bool operator==(const ParaProps&, const ParaProps&) = default;
};

// One tab stop of a paragraph and the index of the one before it. A
// paragraph's stops are a chain of these, so that every group copies one
// number instead of a list, and a \tx adds one node however long the list.
struct TabNode {
  int previous;
  int position;  // twips
  TextTabKind kind;
  TabLeader leader;
  friend bool operator==(const TabNode&, const TabNode&) = default;
};

// The name after \NeXTGraphic and the size it is shown at.
struct Graphic {
  std::u16string name;
  int width = 0, height = 0;  // twips; 0: the file's own
  bool nameEnded = false;     // by \width or \height: later text is not the name
};

struct State {
  Dest dest = Dest::Text;
  bool upr = false;          // inside \upr: only its \ud part is read
  std::int8_t infoKey = -1;
  int uc = 1;                // units of fallback after \uN
  int field = -1;            // index into fields_
  int picture = -1;          // index into pictures_
  int graphic = -1;          // AttachmentName: index into graphics_
  int pendingGraphic = -1;   // a \NeXTGraphic waiting for its character
  int object = -1;           // index into objects_
  int noteFrame = -1;        // the group that opened a note: index into noteFrames_
  bool shapeRead = false;    // in a \shp whose \shpinst has been read: its \shprslt repeats it
  bool nestedRowEnded = false;  // NestedRowProps: a \nestrow came
  CharProps chars;
  ParaProps para;
};

enum class PictureKind : std::uint8_t { Other, Png, Jpeg, Emf };

struct Picture {
  PictureKind kind = PictureKind::Other;
  std::string bytes;
  int nibble = -1;  // the high half of a byte whose low half is still to come
  int width = 0, height = 0;          // \picw \pich: pixels
  int goalWidth = 0, goalHeight = 0;  // \picwgoal \pichgoal: twips
};

// An {\object ...}: a file embedded as an OLE Package becomes an
// attachment; any other object is read as its \result shows it.
struct EmbeddedObject {
  std::string className;
  std::string data;
  int nibble = -1;
  std::optional<OlePackageFile> file;  // once the data has been decoded
};

// What the reader was doing in the flow when a note began, given back when
// it ends: the note's paragraphs are its own, the flow's paragraph goes on
// around it.
struct NoteFrame {
  std::size_t paragraphFirstRun;
  ParaProps lastPara;
  std::size_t textStart;  // where the note's characters begin
  std::size_t firstRun;   // the note's first run
};

struct FontEntry {
  std::u16string name;
  int codePage = 0;  // 0: the document's
  FontFamily family = FontFamily::Unknown;
  bool done = false;
};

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
  PngBlip, JpegBlip, EmfBlip, OtherBlip, PicWidth, PicHeight, PicGoalWidth, PicGoalHeight,
};

struct KwInfo {
  Kw kw;
  std::int64_t value = 0;  // the character, underline kind, alignment or info key
};

// The control words we act on, in an open-addressing table: a lookup is one
// short hash and usually one compare. Every control word of the input passes
// through here, and std::unordered_map took a tenth of the reading time
// (bench/rtf_bench.cc).
class KeywordTable {
 public:
  KeywordTable(std::initializer_list<std::pair<std::string_view, KwInfo>> words) {
    for (const auto& [word, info] : words) {
      std::size_t i = slotOf(word);
      while (!slots_[i].word.empty()) i = (i + 1) & (kSlots - 1);
      slots_[i] = {word, info};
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

const KeywordTable& keywords() {
  static const auto* table = new KeywordTable{
      {"fonttbl", {Kw::FontTable}}, {"colortbl", {Kw::ColorTable}}, {"info", {Kw::Info}},
      {"title", {Kw::InfoField, kTitle}}, {"subject", {Kw::InfoField, kSubject}},
      {"author", {Kw::InfoField, kAuthor}}, {"keywords", {Kw::InfoField, kKeywords}},
      {"doccomm", {Kw::InfoField, kComment}}, {"company", {Kw::InfoField, kCompany}},
      {"operator", {Kw::InfoField, kEditor}}, {"field", {Kw::Field}}, {"fldinst", {Kw::FieldInstruction}},
      {"fldrslt", {Kw::FieldResult}}, {"pict", {Kw::Picture}}, {"shppict", {Kw::ShapePicture}},
      {"NeXTGraphic", {Kw::NeXTGraphic}}, {"width", {Kw::GraphicWidth}}, {"height", {Kw::GraphicHeight}},
      {"upr", {Kw::Upr}}, {"ud", {Kw::Ud}},
      // Destinations whose text is not the document's.
      {"stylesheet", {Kw::SkipDestination}}, {"expandedcolortbl", {Kw::SkipDestination}},
      {"listtable", {Kw::SkipDestination}}, {"listoverridetable", {Kw::SkipDestination}},
      {"revtbl", {Kw::SkipDestination}}, {"rsidtbl", {Kw::SkipDestination}},
      // Text shown apart from the flow, kept in it at its anchor (see the notes part below).
      {"footnote", {Kw::Note, std::int64_t(NoteKind::Footnote)}}, {"ftnalt", {Kw::NoteIsEndnote}},
      {"annotation", {Kw::Note, std::int64_t(NoteKind::Annotation)}},
      {"header", {Kw::Note, std::int64_t(NoteKind::Header)}},
      {"headerl", {Kw::Note, std::int64_t(NoteKind::HeaderLeft)}},
      {"headerr", {Kw::Note, std::int64_t(NoteKind::HeaderRight)}},
      {"headerf", {Kw::Note, std::int64_t(NoteKind::HeaderFirst)}},
      {"footer", {Kw::Note, std::int64_t(NoteKind::Footer)}},
      {"footerl", {Kw::Note, std::int64_t(NoteKind::FooterLeft)}},
      {"footerr", {Kw::Note, std::int64_t(NoteKind::FooterRight)}},
      {"footerf", {Kw::Note, std::int64_t(NoteKind::FooterFirst)}},
      // Shapes: the text box and the picture of a shape are read, the rest of it is not.
      {"shpinst", {Kw::ShapeInstance}}, {"shptxt", {Kw::ShapeText}}, {"shprslt", {Kw::ShapeResult}},
      {"sp", {Kw::ShapeProperty}}, {"sn", {Kw::ShapePropertyName}}, {"sv", {Kw::ShapePropertyValue}},
      {"do", {Kw::ShapeInstance}}, {"dptxbxtext", {Kw::ShapeText}},  // the older drawing objects
      // Nested tables: their cells are read; the fallback for readers that cannot is not.
      {"nesttableprops", {Kw::NestedRowProps}}, {"nonesttables", {Kw::NoNestedTables}},
      {"atnid", {Kw::CommentAuthor, 1}}, {"atnauthor", {Kw::CommentAuthor, 0}},
      {"atndate", {Kw::SkipDestination}}, {"atnref", {Kw::SkipDestination}},
      {"xe", {Kw::SkipDestination}}, {"tc", {Kw::SkipDestination}}, {"txe", {Kw::SkipDestination}},
      {"rxe", {Kw::SkipDestination}}, {"bkmkstart", {Kw::SkipDestination}},
      {"bkmkend", {Kw::SkipDestination}}, {"template", {Kw::SkipDestination}},
      {"filetbl", {Kw::SkipDestination}}, {"nonshppict", {Kw::SkipDestination}},
      {"object", {Kw::Object}}, {"objdata", {Kw::ObjectData}}, {"objclass", {Kw::ObjectClass}},
      {"result", {Kw::ObjectResult}},
      {"objname", {Kw::SkipDestination}}, {"pn", {Kw::SkipDestination}},
      {"pntxta", {Kw::SkipDestination}}, {"pntxtb", {Kw::SkipDestination}},
      {"ftnsep", {Kw::SkipDestination}}, {"ftnsepc", {Kw::SkipDestination}},
      {"ftncn", {Kw::SkipDestination}}, {"aftnsep", {Kw::SkipDestination}},
      {"aftnsepc", {Kw::SkipDestination}}, {"aftncn", {Kw::SkipDestination}},
      {"private", {Kw::SkipDestination}}, {"buptim", {Kw::SkipDestination}},
      {"creatim", {Kw::SkipDestination}}, {"revtim", {Kw::SkipDestination}},
      {"printim", {Kw::SkipDestination}}, {"comment", {Kw::SkipDestination}},
      {"hlinkbase", {Kw::SkipDestination}}, {"generator", {Kw::SkipDestination}},
      {"userprops", {Kw::SkipDestination}}, {"pgdsctbl", {Kw::SkipDestination}},
      {"themedata", {Kw::SkipDestination}}, {"colorschememapping", {Kw::SkipDestination}},
      {"datastore", {Kw::SkipDestination}}, {"latentstyles", {Kw::SkipDestination}},
      {"xmlnstbl", {Kw::SkipDestination}}, {"docvar", {Kw::SkipDestination}},
      {"falt", {Kw::SkipDestination}}, {"panose", {Kw::SkipDestination}},
      {"fname", {Kw::SkipDestination}},
      {"picprop", {Kw::SkipDestination}}, {"blipuid", {Kw::SkipDestination}},
      {"listpicture", {Kw::SkipDestination}}, {"fchars", {Kw::SkipDestination}},
      {"lchars", {Kw::SkipDestination}}, {"mmathPr", {Kw::SkipDestination}},
      // characters
      {"par", {Kw::Par}}, {"sect", {Kw::Par}}, {"line", {Kw::Line}}, {"tab", {Kw::Tab}},
      {"page", {Kw::Page}}, {"cell", {Kw::Cell}}, {"nestcell", {Kw::Cell}}, {"row", {Kw::Row}},
      {"nestrow", {Kw::Row}}, {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}},
      {"emspace", {Kw::Char, 0x2003}}, {"enspace", {Kw::Char, 0x2002}}, {"qmspace", {Kw::Char, 0x2005}},
      {"bullet", {Kw::Char, 0x2022}}, {"lquote", {Kw::Char, 0x2018}}, {"rquote", {Kw::Char, 0x2019}},
      {"ldblquote", {Kw::Char, 0x201C}}, {"rdblquote", {Kw::Char, 0x201D}}, {"zwj", {Kw::Char, 0x200D}},
      {"zwnj", {Kw::Char, 0x200C}}, {"ltrmark", {Kw::Char, 0x200E}}, {"rtlmark", {Kw::Char, 0x200F}},
      {"u", {Kw::Unicode}}, {"uc", {Kw::UnicodeSkip}}, {"bin", {Kw::Bin}},
      // character formatting
      {"plain", {Kw::Plain}}, {"f", {Kw::Font}}, {"fs", {Kw::FontSize}}, {"b", {Kw::Bold}},
      {"i", {Kw::Italic}}, {"ul", {Kw::Underline}}, {"ulnone", {Kw::UnderlineNone}},
      {"uld", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlinePatternDot}},
      {"uldash", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlinePatternDash}},
      {"ulldash", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlinePatternDash}},
      {"uldashd", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlinePatternDashDot}},
      {"uldashdd", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlinePatternDashDotDot}},
      {"uldb", {Kw::UnderlineKind, NSUnderlineStyleDouble}},
      {"ulth", {Kw::UnderlineKind, NSUnderlineStyleThick}},
      {"ulthd", {Kw::UnderlineKind, NSUnderlineStyleThick | NSUnderlinePatternDot}},
      {"ulthdash", {Kw::UnderlineKind, NSUnderlineStyleThick | NSUnderlinePatternDash}},
      {"ulthldash", {Kw::UnderlineKind, NSUnderlineStyleThick | NSUnderlinePatternDash}},
      {"ulthdashd", {Kw::UnderlineKind, NSUnderlineStyleThick | NSUnderlinePatternDashDot}},
      {"ulthdashdd", {Kw::UnderlineKind, NSUnderlineStyleThick | NSUnderlinePatternDashDotDot}},
      {"ulw", {Kw::UnderlineKind, NSUnderlineStyleSingle | NSUnderlineByWord}},
      // Waves have no style of their own here; they stay underlined.
      {"ulwave", {Kw::UnderlineKind, NSUnderlineStyleSingle}},
      {"ulhwave", {Kw::UnderlineKind, NSUnderlineStyleThick}},
      {"ululdbwave", {Kw::UnderlineKind, NSUnderlineStyleDouble}},
      {"ulc", {Kw::UnderlineColor}}, {"cf", {Kw::Color}}, {"cb", {Kw::Background}},
      {"highlight", {Kw::Background}}, {"chcbpat", {Kw::Background}}, {"strike", {Kw::Strike}},
      {"striked", {Kw::StrikeDouble}}, {"super", {Kw::Super}}, {"sub", {Kw::Sub}},
      {"nosupersub", {Kw::NoSuperSub}}, {"up", {Kw::Up}}, {"dn", {Kw::Down}}, {"expnd", {Kw::Expand}},
      {"expndtw", {Kw::ExpandTwips}},
      // paragraph formatting
      {"pard", {Kw::Pard}}, {"ql", {Kw::Align, std::int64_t(TextAlignment::Left)}},
      {"qr", {Kw::Align, std::int64_t(TextAlignment::Right)}},
      {"qc", {Kw::Align, std::int64_t(TextAlignment::Center)}},
      {"qj", {Kw::Align, std::int64_t(TextAlignment::Justified)}},
      {"qd", {Kw::Align, std::int64_t(TextAlignment::Justified)}},
      {"sb", {Kw::SpaceBefore}}, {"sa", {Kw::SpaceAfter}}, {"li", {Kw::LeftIndent}},
      {"lin", {Kw::LeftIndent}}, {"ri", {Kw::RightIndent}}, {"rin", {Kw::RightIndent}},
      {"fi", {Kw::FirstIndent}}, {"quillorabreakmode", {Kw::BreakMode}},
      {"quilloratailindent", {Kw::TailIndent}},
      {"tqr", {Kw::TabKind, std::int64_t(TextTabKind::Right)}},
      {"tqc", {Kw::TabKind, std::int64_t(TextTabKind::Center)}},
      {"tqdec", {Kw::TabKind, std::int64_t(TextTabKind::Decimal)}},
      {"tldot", {Kw::TabLeaderKind, std::int64_t(TabLeader::Dots)}},
      {"tlmdot", {Kw::TabLeaderKind, std::int64_t(TabLeader::MiddleDots)}},
      {"tlhyph", {Kw::TabLeaderKind, std::int64_t(TabLeader::Hyphens)}},
      {"tlul", {Kw::TabLeaderKind, std::int64_t(TabLeader::Underline)}},
      {"tlth", {Kw::TabLeaderKind, std::int64_t(TabLeader::ThickLine)}},
      {"tleq", {Kw::TabLeaderKind, std::int64_t(TabLeader::Equals)}},
      {"tx", {Kw::TabStop}}, {"tb", {Kw::BarTab}},
      // document
      {"ansi", {Kw::Ansi}}, {"mac", {Kw::Mac}}, {"pc", {Kw::Pc}}, {"pca", {Kw::Pca}},
      {"ansicpg", {Kw::AnsiCodePage}}, {"deff", {Kw::DefaultFont}}, {"paperw", {Kw::PaperWidth}},
      {"paperh", {Kw::PaperHeight}}, {"margl", {Kw::MarginLeft}}, {"margr", {Kw::MarginRight}},
      {"margt", {Kw::MarginTop}}, {"margb", {Kw::MarginBottom}}, {"cocoartf", {Kw::CocoaRTF}},
      // tables
      {"fcharset", {Kw::Charset}}, {"cpg", {Kw::CodePage}},
      {"fnil", {Kw::Family, std::int64_t(FontFamily::Unknown)}},
      {"froman", {Kw::Family, std::int64_t(FontFamily::Roman)}},
      {"fswiss", {Kw::Family, std::int64_t(FontFamily::Swiss)}},
      {"fmodern", {Kw::Family, std::int64_t(FontFamily::Modern)}},
      {"fscript", {Kw::Family, std::int64_t(FontFamily::Script)}},
      {"fdecor", {Kw::Family, std::int64_t(FontFamily::Decorative)}},
      {"ftech", {Kw::Family, std::int64_t(FontFamily::Technical)}},
      {"fbidi", {Kw::Family, std::int64_t(FontFamily::Bidi)}}, {"red", {Kw::Red}}, {"green", {Kw::Green}},
      {"blue", {Kw::Blue}}, {"quilloraalpha", {Kw::Alpha}},
      // pictures
      {"pngblip", {Kw::PngBlip}}, {"jpegblip", {Kw::JpegBlip}}, {"emfblip", {Kw::EmfBlip}},
      {"wmetafile", {Kw::OtherBlip}}, {"macpict", {Kw::OtherBlip}}, {"pmmetafile", {Kw::OtherBlip}},
      {"dibitmap", {Kw::OtherBlip}}, {"wbitmap", {Kw::OtherBlip}}, {"picw", {Kw::PicWidth}},
      {"pich", {Kw::PicHeight}}, {"picwgoal", {Kw::PicGoalWidth}}, {"pichgoal", {Kw::PicGoalHeight}},
  };
  return *table;
}

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// What keeps a note's words apart from the flow's in plain text.
bool separates(char16_t u) {
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\u00A0' || u == u'\u2028' ||
         u == u'\u3000';
}

std::u16string trimmedBlanks(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return std::u16string(s);
}

std::string pointsText(int twips) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, twips / 20.0);
  return std::string(buffer, r.ptr);
}

// The target of a HYPERLINK field instruction: its first argument, with "#"
// and the `\l` bookmark when there is one. None for other fields.
std::optional<std::u16string> hyperlinkTarget(std::u16string_view inst) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < inst.size() && (inst[i] == u' ' || inst[i] == u'\t' || inst[i] == u'\n' || inst[i] == u'\r')) ++i;
  };
  blanks();
  constexpr std::u16string_view kWord = u"HYPERLINK";
  if (inst.size() - i < kWord.size()) return std::nullopt;
  for (std::size_t k = 0; k < kWord.size(); ++k) {
    char16_t c = inst[i + k];
    if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != kWord[k]) return std::nullopt;
  }
  i += kWord.size();
  if (i < inst.size() && inst[i] != u' ' && inst[i] != u'\t' && inst[i] != u'"') return std::nullopt;
  std::optional<std::u16string> url, bookmark;
  bool nextIsBookmark = false, nextIsSkipped = false;
  for (;;) {
    blanks();
    if (i >= inst.size()) break;
    std::u16string arg;
    if (inst[i] == u'\\' && i + 1 < inst.size() && inst[i + 1] != u'\\' && inst[i + 1] != u'"') {
      char16_t sw = inst[i + 1];
      i += 2;
      nextIsBookmark = sw == u'l';
      nextIsSkipped = sw == u'o' || sw == u't';
      continue;
    }
    if (inst[i] == u'"') {
      ++i;
      while (i < inst.size() && inst[i] != u'"') {
        if (inst[i] == u'\\' && i + 1 < inst.size()) ++i;
        arg.push_back(inst[i++]);
      }
      ++i;
    } else {
      while (i < inst.size() && inst[i] != u' ' && inst[i] != u'\t') arg.push_back(inst[i++]);
    }
    if (nextIsBookmark) {
      bookmark = std::move(arg);
    } else if (!nextIsSkipped && !url) {
      url = std::move(arg);
    }
    nextIsBookmark = nextIsSkipped = false;
  }
  if (!url && !bookmark) return std::nullopt;
  std::u16string target = url.value_or(u"");
  if (bookmark) target += u"#" + *bookmark;
  return target;
}

class RTFReader {
 public:
  RTFReader(std::string_view in, const AttachmentFiles* files, RTFReadError* error)
      : in_(in), files_(files), error_(error) {}

  std::optional<AttributedText> read(DocumentAttributes* documentAttributes) {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\r' || in_[pos_] == '\n'))
      ++pos_;
    if (in_.substr(pos_, 5) != "{\\rtf") {
      if (error_) *error_ = {pos_, "does not begin with {\\rtf"};
      return std::nullopt;
    }
    while (pos_ < in_.size() && !done_) {
      unsigned char c = in_[pos_];
      switch (c) {
        case '{':
          ++pos_;
          beginGroup();
          if (failed_) return std::nullopt;
          break;
        case '}':
          ++pos_;
          endGroup();
          break;
        case '\\':
          ++pos_;
          control();
          break;
        case '\r':
        case '\n':
        case '\0':
          ++pos_;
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
      if (error_) *error_ = {pos_ - 1, "groups nested deeper than " + std::to_string(kMaxRTFDepth)};
      return;
    }
    bool inUpr = state().upr;
    stack_.push_back(state());
    State& s = state();
    s.upr = false;
    s.pendingGraphic = -1;
    if (inUpr) {
      // Of \upr's two parts only the Unicode one, {\*\ud ...}, is read.
      std::size_t p = pos_;
      while (p < in_.size() && (in_[p] == ' ' || in_[p] == '\r' || in_[p] == '\n')) ++p;
      if (in_.substr(p, 5) == "\\*\\ud" && (p + 5 >= in_.size() || !isLetter(in_[p + 5]))) {
        pos_ = p + 5;
      } else {
        skipGroup();
      }
    }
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
    if (closed.noteFrame >= 0 && closed.noteFrame != state().noteFrame) closeNoteFrame();
    switch (closed.dest) {
      case Dest::FontTable:
        // An entry ends with its own group, not with one nested in it ({\*\falt ...}).
        if (closedDepth <= fontEntryDepth_) finishFontEntry();
        break;
      case Dest::Picture:
        if (closed.picture >= 0 && closed.picture != state().picture) finishPicture(closed.picture);
        break;
      case Dest::AttachmentName:
        if (closed.graphic >= 0 && closed.graphic != state().graphic && state().dest == Dest::Text)
          state().pendingGraphic = closed.graphic;
        break;
      default:
        break;
    }
    if (closed.object >= 0 && closed.object != state().object) finishObject(closed.object);
    if (closed.dest == Dest::ShapeInstance && state().dest != Dest::ShapeInstance) state().shapeRead = true;
    if (closed.dest == Dest::NestedRowProps && closed.nestedRowEnded && state().dest == Dest::Text) paragraphBreak();
  }

  // Jumps past the '}' that closes the current group (or to the end of the
  // data), counting nested groups and jumping over \bin data whole. Nothing
  // is kept for the groups jumped over, so their depth costs nothing.
  void skipGroup() {
    std::size_t depth = 1;
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) {
          --pos_;  // endGroup() consumes it
          return;
        }
      } else if (c == '\\' && pos_ < in_.size()) {
        if (isLetter(in_[pos_])) {
          std::string_view word;
          std::optional<int> param;
          lexWord(word, param);
          if (word == "bin") skipBinary(param.value_or(0), nullptr);
        } else {
          ++pos_;
        }
      }
    }
  }

  // Starts skipping the rest of the current group.
  void skipRest() {
    skipGroup();
    if (pos_ < in_.size()) {
      ++pos_;
      endGroup();
    } else {
      done_ = true;
    }
  }

  // ---- tokens ----

  // Reads a control word's letters, its parameter and the one blank that
  // delimits it. Parameters beyond the int range are clamped.
  void lexWord(std::string_view& word, std::optional<int>& param) {
    std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    word = in_.substr(start, pos_ - start);
    param.reset();
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < in_.size() && isDigit(in_[pos_])) {
      std::int64_t v = 0;
      while (pos_ < in_.size() && isDigit(in_[pos_])) {
        if (v <= INT_MAX) v = v * 10 + (in_[pos_] - '0');
        ++pos_;
      }
      v = std::min<std::int64_t>(v, INT_MAX);
      param = static_cast<int>(negative ? -v : v);
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  }

  // \binN: N bytes of data follow. More than the data holds ends the document.
  void skipBinary(int n, std::string* into) {
    if (n <= 0) return;
    std::size_t count = static_cast<std::size_t>(n);
    if (count > in_.size() - pos_) {
      pos_ = in_.size();
      return;
    }
    if (into) into->append(in_.substr(pos_, count));
    pos_ += count;
  }

  void control() {
    if (pos_ >= in_.size()) return;
    unsigned char c = in_[pos_];
    if (isLetter(c)) {
      std::string_view word;
      std::optional<int> param;
      lexWord(word, param);
      bool star = std::exchange(star_, false);
      if (skip_ > 0) {
        --skip_;
        if (word == "bin") skipBinary(param.value_or(0), nullptr);
        return;
      }
      finishBytes();
      const KwInfo* info = keywords().find(word);
      if (!info) {
        if (star) skipRest();
        return;
      }
      controlWord(*info, param, star);
      return;
    }
    ++pos_;
    if (c == '\'') {
      int hi = pos_ < in_.size() ? hexDigitValue(in_[pos_]) : -1;
      int lo = pos_ + 1 < in_.size() ? hexDigitValue(in_[pos_ + 1]) : -1;
      if (hi < 0 || lo < 0) {
        if (hi >= 0) ++pos_;  // a cut-off \'h stands for nothing
        return;
      }
      pos_ += 2;
      if (skip_ > 0) {
        --skip_;
        return;
      }
      byte(static_cast<std::uint8_t>(hi * 16 + lo));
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
    if (c == '\\' || c == '{' || c == '}') {
      // Bytes like any other: one may be the trail byte of a Shift-JIS pair.
      if (state().dest == Dest::Text || state().dest == Dest::FontTable || state().dest == Dest::InfoField ||
          state().dest == Dest::FieldInstruction || state().dest == Dest::AttachmentName ||
          state().dest == Dest::CommentAuthor || state().dest == Dest::CommentInitials) {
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
    State& s = state();
    int n = param.value_or(0);
    switch (k.kw) {
      // -- destinations --
      case Kw::FontTable:
        s.dest = Dest::FontTable;
        forgetStyles();
        return;
      case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        forgetStyles();
        colors_.clear();
        pendingColor_ = Color{};
        pendingColorSet_ = false;
        return;
      case Kw::Info:
        s.dest = Dest::Info;
        return;
      case Kw::InfoField:
        if (s.dest != Dest::Info) return skipRest();
        s.dest = Dest::InfoField;
        s.infoKey = static_cast<std::int8_t>(k.value);
        return;
      case Kw::Field:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::Field;
        s.field = static_cast<int>(fields_.size());
        fields_.emplace_back();
        return;
      case Kw::FieldInstruction:
        if (s.dest != Dest::Field || s.field < 0) return skipRest();
        s.dest = Dest::FieldInstruction;
        return;
      case Kw::FieldResult:
        if (s.dest != Dest::Field || s.field < 0) return skipRest();
        s.dest = Dest::Text;
        if (auto target = hyperlinkTarget(fields_[s.field])) {
          s.chars.link = static_cast<int>(links_.size());
          links_.push_back(std::move(*target));
        }
        fields_[s.field].clear();
        fields_[s.field].shrink_to_fit();
        return;
      case Kw::Picture:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::Picture;
        s.picture = static_cast<int>(pictures_.size());
        pictures_.emplace_back();
        return;
      case Kw::ShapePicture:
      case Kw::Ud:
        return;  // their contents are read as they stand
      case Kw::NeXTGraphic:
        if (s.dest != Dest::Text) return skipRest();
        s.dest = Dest::AttachmentName;
        s.graphic = static_cast<int>(graphics_.size());
        graphics_.emplace_back();
        return;
      case Kw::Upr:
        s.upr = true;
        return;
      case Kw::Object:
        if (s.dest != Dest::Text) return skipRest();
        s.object = static_cast<int>(objects_.size());
        objects_.emplace_back();
        return;
      case Kw::ObjectClass:
      case Kw::ObjectData:
        if (s.object < 0 || s.dest != Dest::Text) return skipRest();
        s.dest = k.kw == Kw::ObjectClass ? Dest::ObjectClass : Dest::ObjectData;
        return;
      case Kw::ObjectResult:
        if (s.object < 0 || s.dest != Dest::Text) return skipRest();
        // A file embedded as a package is the attachment itself; what the
        // result shows in its place (an icon, its name) is not read.
        if (packageOf(objects_[s.object])) return skipRest();
        return;
      case Kw::SkipDestination:
        return skipRest();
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
      case Kw::CommentAuthor:
        return sideTextWord(k);
      default:
        break;
    }
    if (star) return skipRest();  // an ignorable destination we do not read

    switch (s.dest) {
      case Dest::AttachmentName:
        // The name ends at the first control word other than those that
        // spell characters of it; \width and \height give the size shown.
        if (k.kw == Kw::GraphicWidth || k.kw == Kw::GraphicHeight) {
          Graphic& g = graphics_[s.graphic];
          (k.kw == Kw::GraphicWidth ? g.width : g.height) = std::max(n, 0);
          g.nameEnded = true;
          return;
        }
        if (k.kw != Kw::Unicode && k.kw != Kw::UnicodeSkip) return skipRest();
        break;
      case Dest::FontTable:
        fontTableWord(k, param);
        return;
      case Dest::ColorTable:
        colorTableWord(k, n);
        return;
      case Dest::Picture:
        pictureWord(k, n);
        return;
      case Dest::ObjectClass:
      case Dest::ObjectData:
        if (k.kw == Kw::Bin) skipBinary(n, s.dest == Dest::ObjectData ? &objects_[s.object].data : nullptr);
        return;
      case Dest::NestedRowProps:
        if (k.kw == Kw::Row) s.nestedRowEnded = true;
        if (k.kw == Kw::Bin) skipBinary(n, nullptr);
        return;
      default:
        break;
    }

    CharProps& c = s.chars;
    ParaProps& p = s.para;
    switch (k.kw) {
      case Kw::Par: paragraphBreak(); break;
      case Kw::Line: units(u"\u2028", false); break;
      case Kw::Tab:
      case Kw::Cell: units(u"\t", false); break;
      case Kw::Page: units(u"\f", false); break;
      case Kw::Row: paragraphBreak(); break;
      case Kw::Char: {
        char16_t u = static_cast<char16_t>(k.value);
        units({&u, 1}, true);
        break;
      }
      case Kw::Unicode: {
        if (!param) break;
        std::int64_t v = *param < 0 ? *param + 65536 : *param;
        if (v >= 0 && v <= 0xFFFF) {
          char16_t u = static_cast<char16_t>(v);
          units({&u, 1}, true);
        } else if (v > 0xFFFF && v <= 0x10FFFF) {
          char16_t pair[2] = {char16_t(0xD7C0 + (v >> 10)), char16_t(0xDC00 | (v & 0x3FF))};
          units({pair, 2}, true);
        }
        skip_ = s.uc;
        break;
      }
      case Kw::UnicodeSkip: s.uc = std::max(n, 0); break;
      case Kw::Bin: skipBinary(n, nullptr); break;

      case Kw::Plain: {
        // The link and the note a group is in are no formatting.
        const int link = c.link, note = c.note;
        c = CharProps{};
        c.font = defaultFont_;
        c.link = link;
        c.note = note;
        break;
      }
      case Kw::Font: c.font = n; break;
      case Kw::FontSize: c.fontSize = n > 0 ? std::min(n, 32767) : 24; break;
      case Kw::Bold: c.bold = n != 0 || !param; break;
      case Kw::Italic: c.italic = n != 0 || !param; break;
      case Kw::Underline: c.underline = (param && n == 0) ? NSUnderlineStyleNone : NSUnderlineStyleSingle; break;
      case Kw::UnderlineNone: c.underline = NSUnderlineStyleNone; break;
      case Kw::UnderlineKind: c.underline = (param && n == 0) ? NSUnderlineStyleNone : k.value; break;
      case Kw::UnderlineColor: c.underlineColor = n; break;
      case Kw::Color: c.color = n; break;
      case Kw::Background: c.background = n; break;
      case Kw::Strike: c.strike = (param && n == 0) ? 0 : NSUnderlineStyleSingle; break;
      case Kw::StrikeDouble: c.strike = (param && n == 0) ? 0 : NSUnderlineStyleDouble; break;
      case Kw::Super: c.script = 1; break;
      case Kw::Sub: c.script = -1; break;
      case Kw::NoSuperSub: c.script = 0; break;
      case Kw::Up: c.baseline = param ? n : 6; break;
      case Kw::Down: c.baseline = param ? -std::max(n, -INT_MAX) : -6; break;
      case Kw::Expand: c.kern = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(n) * 5, -INT_MAX, INT_MAX)); break;
      case Kw::ExpandTwips: c.kern = n; break;

      case Kw::Pard: p = ParaProps{}; break;
      case Kw::Align: p.alignment = static_cast<TextAlignment>(k.value); break;
      case Kw::SpaceBefore: p.spaceBefore = n; break;
      case Kw::SpaceAfter: p.spaceAfter = n; break;
      case Kw::LeftIndent: p.leftIndent = n; break;
      case Kw::RightIndent:
        p.rightIndent = n;
        p.tailFromLeading = false;
        break;
      case Kw::FirstIndent: p.firstIndent = n; break;
      case Kw::BreakMode:
        if (n >= 0 && n <= int(LineBreakMode::TruncatingMiddle)) p.lineBreakMode = static_cast<LineBreakMode>(n);
        break;
      case Kw::TailIndent:
        p.tailIndent = n;
        p.tailFromLeading = true;
        break;
      case Kw::TabKind: p.tabKind = static_cast<TextTabKind>(k.value); break;
      case Kw::TabLeaderKind: p.tabLeader = static_cast<TabLeader>(k.value); break;
      case Kw::TabStop:
      case Kw::BarTab:
        if (param) addTabStop(p, n, k.kw == Kw::BarTab ? TextTabKind::Bar : p.tabKind);
        break;

      case Kw::Ansi: docCodePage_ = 1252; break;
      case Kw::Mac: docCodePage_ = 10000; break;
      case Kw::Pc: docCodePage_ = 437; break;
      case Kw::Pca: docCodePage_ = 850; break;
      case Kw::AnsiCodePage:
        if (n > 0) docCodePage_ = n;
        break;
      case Kw::DefaultFont:
        defaultFont_ = n;
        c.font = n;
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
  // anchored, so that nothing of it is lost on the way through a service:
  // a footnote, endnote (\ftnalt), comment (\annotation), page header or
  // footer is read where its group stands, its characters carrying a Note
  // (notes are numbered in the order of their first characters), and its
  // paragraphs keep their own styles while the flow's paragraph goes on
  // around it. A note inside a note is part of the outer one. The marks
  // \chftn and \chatn stand for nothing: the writer makes them again. A note
  // that would touch the word before it (the usual "word{\footnote Text}")
  // begins with one SPACE of its own, as word processors lay a note out after
  // its mark, and one that would touch the word after it ends with one, so
  // that its words stay words of their own in plain text.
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
        if (s.chars.note < 0) openNote(static_cast<NoteKind>(k.value));
        return;
      case Kw::NoteIsEndnote:
        // Before the note's first character only: its characters so far are a footnote's.
        if (s.chars.note >= 0 && notes_[s.chars.note].kind == NoteKind::Footnote && s.noteFrame >= 0 &&
            text_.size() == noteFrames_[s.noteFrame].textStart)
          notes_[s.chars.note].kind = NoteKind::Endnote;
        return;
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
      case Kw::ShapePropertyValue: {
        if (s.dest != Dest::ShapeProperty) return skipRest();
        std::string_view name = shapePropertyName_;
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != "pib" && name != "gtextUNICODE") return skipRest();
        s.dest = Dest::Text;
        if (name == "gtextUNICODE") separateShapeText();
        return;
      }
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
        (k.value ? commentInitials_ : commentAuthor_).clear();
        return;
      default:
        return;
    }
  }

  // A shape floats beside the words around its anchor; its text must not
  // run into the word before it.
  void separateShapeText() {
    if (!text_.empty() && !separates(text_.back())) units(u" ", false);
  }

  void openNote(NoteKind kind) {
    State& s = state();
    s.chars.note = static_cast<int>(notes_.size());
    notes_.push_back(Note{kind, 0, {}, {}});
    if (kind == NoteKind::Annotation) {
      notes_.back().author = trimmedBlanks(std::exchange(commentAuthor_, {}));
      notes_.back().initials = trimmedBlanks(std::exchange(commentInitials_, {}));
    }
    s.noteFrame = static_cast<int>(noteFrames_.size());
    noteJustEnded_ = false;
    noteFrames_.push_back({paragraphFirstRun_, lastPara_, text_.size(), runs_.size()});
    paragraphFirstRun_ = runs_.size();
  }

  // Ends the note's last paragraph with the formatting at its last character,
  // as the document's last paragraph ends, and goes back to the flow.
  void closeNoteFrame() {
    const ParaProps para = lastPara_;
    const NoteFrame f = noteFrames_.back();
    noteFrames_.pop_back();
    if (f.textStart > 0 && f.textStart < text_.size() && !separates(text_[f.textStart - 1]) &&
        !separates(text_[f.textStart]) && f.firstRun < runs_.size() && runs_[f.firstRun].start == f.textStart) {
      // Only the note's own characters move: it is the end of the text.
      text_.insert(f.textStart, 1, u' ');
      for (std::size_t i = f.firstRun + 1; i < runs_.size(); ++i) ++runs_[i].start;
    }
    finishParagraph(para);
    paragraphFirstRun_ = f.paragraphFirstRun;
    lastPara_ = f.lastPara;
    noteJustEnded_ = text_.size() > f.textStart;
  }

  // Before the flow's first character after a note: a note that would touch
  // the word after it ends with one SPACE of its own.
  void separateFromNote(char16_t next) {
    noteJustEnded_ = false;
    if (!separates(next) && !separates(text_.back())) text_.push_back(u' ');
  }

  void fontTableWord(const KwInfo& k, std::optional<int> param) {
    int n = param.value_or(0);
    switch (k.kw) {
      case Kw::Font:
        finishFontEntry();
        fontEntry_ = n;
        fontEntryDepth_ = stack_.size();
        {
          FontEntry& e = fonts_[n];
          e = FontEntry{};
        }
        ++fontTableVersion_;
        break;
      case Kw::Charset:
        if (FontEntry* e = currentFontEntry()) {
          if (int cp = codePageOfCharset(n); cp != 0 && e->codePage == 0) e->codePage = cp;
          ++fontTableVersion_;
        }
        break;
      case Kw::CodePage:
        if (FontEntry* e = currentFontEntry(); e && n > 0) {
          e->codePage = n;
          ++fontTableVersion_;
        }
        break;
      case Kw::Family:
        if (FontEntry* e = currentFontEntry()) e->family = static_cast<FontFamily>(k.value);
        break;
      case Kw::Unicode:
        if (param) {
          std::int64_t v = *param < 0 ? *param + 65536 : *param;
          if (v >= 0 && v <= 0xFFFF) {
            char16_t u = static_cast<char16_t>(v);
            units({&u, 1}, true);
          }
          skip_ = state().uc;
        }
        break;
      case Kw::UnicodeSkip:
        state().uc = std::max(n, 0);
        break;
      case Kw::Bin:
        skipBinary(n, nullptr);
        break;
      default:
        break;
    }
  }

  FontEntry* currentFontEntry() {
    if (fontEntry_ == INT_MIN) return nullptr;
    auto it = fonts_.find(fontEntry_);
    return it == fonts_.end() || it->second.done ? nullptr : &it->second;
  }

  void finishFontEntry() {
    if (FontEntry* e = currentFontEntry()) {
      e->name = trimmedBlanks(e->name);
      e->done = true;
      forgetStyles();
    }
    fontEntry_ = INT_MIN;
  }

  void colorTableWord(const KwInfo& k, int n) {
    double v = std::clamp(n, 0, 255) / 255.0;
    switch (k.kw) {
      case Kw::Red: pendingColor_.red = v; break;
      case Kw::Green: pendingColor_.green = v; break;
      case Kw::Blue: pendingColor_.blue = v; break;
      case Kw::Alpha: pendingColor_.alpha = v; break;
      default: return;
    }
    pendingColorSet_ = true;
  }

  void pictureWord(const KwInfo& k, int n) {
    Picture& pic = pictures_[state().picture];
    switch (k.kw) {
      case Kw::PngBlip: pic.kind = PictureKind::Png; break;
      case Kw::JpegBlip: pic.kind = PictureKind::Jpeg; break;
      case Kw::EmfBlip: pic.kind = PictureKind::Emf; break;
      case Kw::OtherBlip: pic.kind = PictureKind::Other; break;
      case Kw::PicWidth: pic.width = n; break;
      case Kw::PicHeight: pic.height = n; break;
      case Kw::PicGoalWidth: pic.goalWidth = n; break;
      case Kw::PicGoalHeight: pic.goalHeight = n; break;
      case Kw::Bin: skipBinary(n, &pic.bytes); break;
      default: break;
    }
  }

  // ---- characters ----

  // One hex digit of picture or object data; other characters are skipped.
  static void addHexDigit(unsigned char c, int& nibble, std::string& bytes) {
    int h = hexDigitValue(c);
    if (h < 0) return;
    if (nibble < 0) {
      nibble = h;
    } else {
      bytes.push_back(static_cast<char>(nibble * 16 + h));
      nibble = -1;
    }
  }

  // Literal bytes of the current destination.
  void textBytes() {
    unsigned char c = in_[pos_];
    if (skip_ > 0) {
      --skip_;
      ++pos_;
      return;
    }
    State& s = state();
    switch (s.dest) {
      case Dest::Text:
        if (c < 0x80 && !(decoder_ && decoder_->pending())) {
          // The common case: a stretch of ASCII text, copied in one go.
          std::size_t end = pos_;
          while (end < in_.size()) {
            unsigned char d = in_[end];
            if (d >= 0x80 || d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\0') break;
            ++end;
          }
          asciiText(in_.substr(pos_, end - pos_));
          pos_ = end;
          return;
        }
        break;
      case Dest::ObjectClass:
        ++pos_;
        if (objects_[s.object].className.size() < 64) objects_[s.object].className.push_back(static_cast<char>(c));
        return;
      case Dest::ObjectData:
        ++pos_;
        addHexDigit(c, objects_[s.object].nibble, objects_[s.object].data);
        return;
      case Dest::Picture:
        ++pos_;
        addHexDigit(c, pictures_[s.picture].nibble, pictures_[s.picture].bytes);
        return;
      case Dest::FontTable:
        if (c == ';') {
          ++pos_;
          finishBytes();
          finishFontEntry();
          return;
        }
        break;
      case Dest::ColorTable:
        ++pos_;
        if (c == ';') {
          colors_.push_back(pendingColorSet_ ? std::optional<Color>(pendingColor_) : std::nullopt);
          pendingColor_ = Color{};
          pendingColorSet_ = false;
        }
        return;
      case Dest::Info:
      case Dest::Field:
      case Dest::ShapeInstance:
      case Dest::ShapeProperty:
      case Dest::NestedRowProps:
        ++pos_;
        return;
      case Dest::ShapePropertyName:
        ++pos_;
        if (shapePropertyName_.size() < 64) shapePropertyName_.push_back(static_cast<char>(c));
        return;
      default:
        break;
    }
    ++pos_;
    byte(c);
  }

  int codePageNow() {
    State& s = state();
    int font = s.dest == Dest::FontTable ? fontEntry_ : s.chars.font;
    if (font != cachedFont_ || fontTableVersion_ != cachedVersion_) {
      cachedFont_ = font;
      cachedVersion_ = fontTableVersion_;
      auto it = fonts_.find(font);
      cachedCodePage_ = it != fonts_.end() && it->second.codePage ? it->second.codePage : 0;
    }
    return cachedCodePage_ ? cachedCodePage_ : docCodePage_;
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
    if (noteJustEnded_) separateFromNote(static_cast<unsigned char>(bytes[0]));
    startRunIfNeeded();
    std::size_t old = text_.size();
    text_.resize(old + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) text_[old + i] = static_cast<unsigned char>(bytes[i]);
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
        if (noteJustEnded_) separateFromNote(u[0]);
        startRunIfNeeded();
        text_.append(u);
        return;
      case Dest::FontTable:
        if (FontEntry* e = currentFontEntry()) e->name.append(u);
        return;
      case Dest::InfoField:
        if (s.infoKey >= 0) info_[s.infoKey].append(u);
        return;
      case Dest::FieldInstruction:
        fields_[s.field].append(u);
        return;
      case Dest::AttachmentName:
        if (!graphics_[s.graphic].nameEnded) graphics_[s.graphic].name.append(u);
        return;
      case Dest::CommentAuthor:
        commentAuthor_.append(u);
        return;
      case Dest::CommentInitials:
        commentInitials_.append(u);
        return;
      default:
        return;
    }
  }

  void paragraphBreak() {
    State& s = state();
    if (s.dest != Dest::Text) return;
    units(u"\n", false);
    finishParagraph(s.para);
  }

  // ---- runs ----

  Attributes attributesOf(const CharProps& c) {
    Attributes a;
    auto font = fonts_.find(c.font);
    a.set(NSFontAttributeName, Font{font != fonts_.end() ? font->second.name : std::u16string(u"Helvetica"),
                                    c.fontSize / 2.0, c.bold, c.italic,
                                    font != fonts_.end() ? font->second.family : FontFamily::Unknown});
    if (const Color* color = colorAt(c.color)) a.set(NSForegroundColorAttributeName, *color);
    if (const Color* color = colorAt(c.background)) a.set(NSBackgroundColorAttributeName, *color);
    if (const Color* color = colorAt(c.underlineColor)) a.set(NSUnderlineColorAttributeName, *color);
    if (c.underline != NSUnderlineStyleNone) a.set(NSUnderlineStyleAttributeName, c.underline);
    if (c.strike) a.set(NSStrikethroughStyleAttributeName, std::int64_t(c.strike));
    if (c.script) a.set(NSSuperscriptAttributeName, std::int64_t(c.script));
    if (c.baseline) a.set(NSBaselineOffsetAttributeName, c.baseline / 2.0);
    if (c.kern) a.set(NSKernAttributeName, c.kern / 20.0);
    if (c.link >= 0) a.set(NSLinkAttributeName, Link{links_[c.link]});
    if (c.note >= 0) {
      // Numbered at their first character, so that a note without any is no number.
      Note& note = notes_[c.note];
      if (note.identity == 0) note.identity = ++notesNumbered_;
      a.set(NoteAttributeName, note);
    }
    return a;
  }

  const Color* colorAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size() || !colors_[index]) return nullptr;
    return &*colors_[index];
  }

  // The index in styles_ of the attributes of `c`; a document uses few
  // distinct ones, so each is built once.
  // A new font or colour table changes what the same props mean.
  void forgetStyles() {
    styleIndexes_.clear();
    haveBuilt_ = false;
  }

  int styleOf(const CharProps& c) {
    auto [it, added] = styleIndexes_.try_emplace(c, static_cast<int>(styles_.size()));
    if (added) styles_.push_back(attributesOf(c));
    return it->second;
  }

  // Called before characters go to the text: opens a run when the formatting
  // differs from the open run's (compared as plain numbers, so that the many
  // groups that change nothing cost nothing).
  void startRunIfNeeded() {
    State& s = state();
    lastPara_ = s.para;
    if (!forceRun_ && haveBuilt_ && s.chars == built_) return;
    int style = styleOf(s.chars);
    built_ = s.chars;
    haveBuilt_ = true;
    if (!forceRun_ && runs_.size() > paragraphFirstRun_ && runs_.back().style == style) return;
    forceRun_ = false;
    runs_.push_back({text_.size(), style, -1});
  }

  void emitAttachment(Attachment attachment) {
    if (noteJustEnded_) separateFromNote(u'\uFFFC');
    State& s = state();
    lastPara_ = s.para;
    Attributes a = styles_[styleOf(s.chars)];
    a.set(NSAttachmentAttributeName, std::move(attachment));
    runs_.push_back({text_.size(), static_cast<int>(styles_.size()), -1});
    styles_.push_back(std::move(a));
    text_.push_back(u'\uFFFC');
    forceRun_ = true;
  }

  void emitGraphic(int graphic) {
    const Graphic& g = graphics_[graphic];
    std::string name = utf8FromUtf16(trimmedBlanks(g.name));
    names_.insert(name);
    std::shared_ptr<const std::string> contents;
    if (files_) {
      if (auto it = files_->find(name); it != files_->end()) contents = it->second;
    }
    if (!contents) {
      static const auto* empty = new std::shared_ptr<const std::string>(std::make_shared<const std::string>());
      contents = *empty;
    }
    emitAttachment(Attachment{std::move(name), std::move(contents), g.width / 20.0, g.height / 20.0});
  }

  // The package file of an object, decoded once; none for other objects.
  const OlePackageFile* packageOf(EmbeddedObject& o) {
    if (!o.file && o.className == "Package") o.file = decodeOlePackage(o.data);
    return o.file ? &*o.file : nullptr;
  }

  void finishObject(int index) {
    EmbeddedObject& o = objects_[index];
    if (packageOf(o) && state().dest == Dest::Text) {
      names_.insert(o.file->name);
      emitAttachment(Attachment{std::move(o.file->name), std::move(o.file->contents)});
    }
    o = EmbeddedObject{};
  }

  void finishPicture(int index) {
    Picture& pic = pictures_[index];
    const char* extension = nullptr;
    switch (pic.kind) {
      case PictureKind::Png: extension = ".png"; break;
      case PictureKind::Jpeg: extension = ".jpg"; break;
      case PictureKind::Emf: extension = ".emf"; break;
      case PictureKind::Other: break;
    }
    if (extension && !pic.bytes.empty() && state().dest == Dest::Text) {
      std::string name;
      do {
        name = "image" + std::to_string(++imageCount_) + extension;
      } while (!names_.insert(name).second);
      // A goal that is the pixel size at 15 twips a pixel, the size a picture
      // is shown at anyway, says nothing of its own.
      Attachment a{name, std::make_shared<const std::string>(std::move(pic.bytes))};
      if (pic.goalWidth > 0 && pic.goalHeight > 0 &&
          (std::int64_t(pic.goalWidth) != std::int64_t(pic.width) * 15 ||
           std::int64_t(pic.goalHeight) != std::int64_t(pic.height) * 15)) {
        a.displayWidth = pic.goalWidth / 20.0;
        a.displayHeight = pic.goalHeight / 20.0;
      }
      emitAttachment(std::move(a));
    }
    pic = Picture{};
  }

  ParagraphStyle paragraphStyleOf(const ParaProps& p) const {
    ParagraphStyle style;
    style.alignment = p.alignment;
    style.lineBreakMode = p.lineBreakMode;
    style.paragraphSpacingBefore = p.spaceBefore / 20.0;
    style.paragraphSpacing = p.spaceAfter / 20.0;
    style.headIndent = p.leftIndent / 20.0;
    // Clamped like every parameter, so that a writer can say it again.
    style.firstLineHeadIndent =
        std::clamp<std::int64_t>(std::int64_t(p.leftIndent) + p.firstIndent, -INT_MAX, INT_MAX) / 20.0;
    if (p.tailFromLeading) {
      style.tailIndent = p.tailIndent / 20.0;
    } else if (p.rightIndent > 0) {
      style.tailIndent = -p.rightIndent / 20.0;
    }
    for (int t = p.tabs; t >= 0; t = tabNodes_[t].previous) {
      const TabNode& node = tabNodes_[t];
      style.tabStops.push_back({node.position / 20.0, node.kind, node.leader});
    }
    std::reverse(style.tabStops.begin(), style.tabStops.end());
    return style;
  }

  // Appends a stop to the paragraph's list; the same list built again (each
  // paragraph of a document usually repeats it) is the same chain.
  void addTabStop(ParaProps& p, int position, TextTabKind kind) {
    const TabNode node{p.tabs, position, kind, p.tabLeader};
    const std::uint64_t key = TabNodeHash{}(node);
    auto range = tabNodeIndexes_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (tabNodes_[it->second] == node) {
        p.tabs = it->second;
        p.tabKind = TextTabKind::Left;
        p.tabLeader = TabLeader::None;
        return;
      }
    }
    p.tabs = static_cast<int>(tabNodes_.size());
    tabNodes_.push_back(node);
    tabNodeIndexes_.emplace(key, p.tabs);
    p.tabKind = TextTabKind::Left;
    p.tabLeader = TabLeader::None;
  }

  struct TabNodeHash {
    std::uint64_t operator()(const TabNode& t) const {
      return (std::uint64_t(std::uint32_t(t.previous)) * 1099511628211ull ^ std::uint32_t(t.position)) * 31 +
             (unsigned(t.kind) << 4 | unsigned(t.leader));
    }
  };

  void finishParagraph(const ParaProps& para) {
    if (runs_.size() == paragraphFirstRun_) return;
    auto [it, added] = paragraphIndexes_.try_emplace(para, static_cast<int>(paragraphs_.size()));
    if (added) paragraphs_.push_back(paragraphStyleOf(para));
    // Runs of a note inside the paragraph have the note's own paragraph styles.
    for (std::size_t i = paragraphFirstRun_; i < runs_.size(); ++i)
      if (runs_[i].paragraph < 0) runs_[i].paragraph = it->second;
    paragraphFirstRun_ = runs_.size();
    forceRun_ = true;
  }

  AttributedText finish(DocumentAttributes* documentAttributes) {
    if (!stack_.empty()) finishBytes();
    while (!noteFrames_.empty()) closeNoteFrame();  // a document cut off inside a note
    finishParagraph(lastPara_);
    // Character style and paragraph style joined, once per pair in use; the
    // characters move into the text whole, one run per span.
    std::unordered_map<std::uint64_t, std::size_t> joinedIndex;
    std::vector<Attributes> joined;
    std::vector<AttributedText::RunSpec> spans;
    spans.reserve(runs_.size());
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const Run& r = runs_[i];
      std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].start : text_.size();
      if (end <= r.start) continue;
      auto key = std::uint64_t(std::uint32_t(r.style)) << 32 | std::uint32_t(r.paragraph);
      auto [it, added] = joinedIndex.try_emplace(key, joined.size());
      if (added) {
        Attributes a = styles_[r.style];
        a.set(NSParagraphStyleAttributeName, paragraphs_[r.paragraph]);
        joined.push_back(std::move(a));
      }
      spans.push_back({r.start, it->second});
    }
    std::vector<Run>().swap(runs_);
    std::vector<Attributes>().swap(styles_);
    styleIndexes_.clear();
    AttributedText out = AttributedText::fromRuns(std::move(text_), std::move(joined), spans);
    if (documentAttributes) {
      for (int k = 0; k < kInfoKeyCount; ++k) {
        if (!info_[k].empty()) document_[kInfoKeys[k]] = utf8FromUtf16(trimmedBlanks(info_[k]));
      }
      *documentAttributes = std::move(document_);
    }
    return out;
  }

  struct Run {
    std::size_t start;
    int style;      // index into styles_
    int paragraph;  // index into paragraphs_, set when the paragraph ends
  };

  // FNV-1a over the fields; enough for the handful of distinct props a
  // document uses.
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
                             std::int64_t(p.tabs), std::int64_t(p.tabKind) << 8 | std::int64_t(p.tabLeader)}) {
        h = mix(h, v);
      }
      return static_cast<std::size_t>(h);
    }
  };

  std::string_view in_;
  const AttachmentFiles* files_;
  std::size_t pos_ = 0;
  bool done_ = false;
  bool failed_ = false;
  RTFReadError* error_;
  bool star_ = false;
  int skip_ = 0;  // fallback characters after \uN still to drop

  std::vector<State> stack_;
  int docCodePage_ = kDefaultCodePage;
  int defaultFont_ = 0;

  std::unordered_map<int, FontEntry> fonts_;
  int fontEntry_ = INT_MIN;
  std::size_t fontEntryDepth_ = 0;
  int fontTableVersion_ = 0;
  int cachedFont_ = INT_MIN, cachedVersion_ = -1, cachedCodePage_ = 0;
  int tableCodePage_ = 0;
  const char16_t* table_ = nullptr;
  std::unique_ptr<CodePageDecoder> decoder_;
  std::u16string scratch_;

  std::vector<std::optional<Color>> colors_;
  Color pendingColor_;
  bool pendingColorSet_ = false;

  std::vector<Note> notes_;
  std::vector<NoteFrame> noteFrames_;
  std::int64_t notesNumbered_ = 0;
  std::string shapePropertyName_;  // of the \sp being read
  std::u16string commentAuthor_, commentInitials_;  // for the next comment
  bool nestedTablesRead_ = false;
  bool noteJustEnded_ = false;  // the last characters are a note's
  std::vector<std::u16string> links_;
  std::vector<std::u16string> fields_;    // instructions
  std::vector<Picture> pictures_;
  std::vector<EmbeddedObject> objects_;
  std::vector<Graphic> graphics_;
  std::unordered_set<std::string> names_;
  int imageCount_ = 0;
  std::u16string info_[kInfoKeyCount];
  DocumentAttributes document_;

  std::u16string text_;
  std::vector<Run> runs_;
  std::vector<Attributes> styles_;
  std::unordered_map<CharProps, int, PropsHash> styleIndexes_;
  std::vector<ParagraphStyle> paragraphs_;
  std::unordered_map<ParaProps, int, PropsHash> paragraphIndexes_;
  std::vector<TabNode> tabNodes_;
  std::unordered_multimap<std::uint64_t, int> tabNodeIndexes_;
  std::size_t paragraphFirstRun_ = 0;
  bool forceRun_ = true;
  bool haveBuilt_ = false;
  CharProps built_;
  ParaProps lastPara_;
};

}  // namespace

std::optional<AttributedText> readRTF(std::string_view rtf, const AttachmentFiles* files,
                                      DocumentAttributes* documentAttributes, RTFReadError* error) {
  RTFReader reader(rtf, files, error);
  return reader.read(documentAttributes);
}

}  // namespace quillora
