// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_keywords.h"

#include "quillora/platform/rich/detail/rtf_lists.h"
#include "quillora/platform/text/attributes.h"
#include "quillora/platform/text/text_attributes.h"

namespace quillora::rtf_internal {

namespace {

// Destinations, and the words that only mean something inside one.
constexpr KeywordEntry kDestinations[] = {
    {"fonttbl", {Kw::FontTable}}, {"colortbl", {Kw::ColorTable}}, {"info", {Kw::Info}},
    {"title", {Kw::InfoField, kTitle}}, {"subject", {Kw::InfoField, kSubject}},
    {"author", {Kw::InfoField, kAuthor}}, {"keywords", {Kw::InfoField, kKeywords}},
    {"doccomm", {Kw::InfoField, kComment}}, {"company", {Kw::InfoField, kCompany}},
    {"operator", {Kw::InfoField, kEditor}}, {"field", {Kw::Field}}, {"fldinst", {Kw::FieldInstruction}},
    {"fldrslt", {Kw::FieldResult}}, {"pict", {Kw::Picture}}, {"shppict", {Kw::ShapePicture}},
    {"NeXTGraphic", {Kw::NeXTGraphic}}, {"width", {Kw::GraphicWidth}}, {"height", {Kw::GraphicHeight}},
    {"upr", {Kw::Upr}}, {"ud", {Kw::Ud}},
};

// Destinations whose text is not the document's.
constexpr KeywordEntry kSkipped[] = {
    {"stylesheet", {Kw::SkipDestination}}, {"expandedcolortbl", {Kw::SkipDestination}},
    {"revtbl", {Kw::SkipDestination}}, {"rsidtbl", {Kw::SkipDestination}},
};

// Text shown apart from the flow, kept in it at its anchor (docs/rtf.md).
constexpr KeywordEntry kSideText[] = {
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
};

// More destinations: objects, and those whose text is not the document's.
constexpr KeywordEntry kMoreDestinations[] = {
    {"atndate", {Kw::SkipDestination}}, {"atnref", {Kw::SkipDestination}},
    {"xe", {Kw::SkipDestination}}, {"tc", {Kw::SkipDestination}}, {"txe", {Kw::SkipDestination}},
    {"rxe", {Kw::SkipDestination}}, {"bkmkstart", {Kw::SkipDestination}},
    {"bkmkend", {Kw::SkipDestination}}, {"template", {Kw::SkipDestination}},
    {"filetbl", {Kw::SkipDestination}}, {"nonshppict", {Kw::SkipDestination}},
    {"object", {Kw::Object}}, {"objdata", {Kw::ObjectData}}, {"objclass", {Kw::ObjectClass}},
    {"result", {Kw::ObjectResult}},
    {"objname", {Kw::SkipDestination}},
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
};

constexpr KeywordEntry kCharacters[] = {
    {"par", {Kw::Par}}, {"sect", {Kw::Par}}, {"line", {Kw::Line}}, {"tab", {Kw::Tab}},
    {"page", {Kw::Page}}, {"cell", {Kw::Cell}}, {"nestcell", {Kw::Cell, 1}}, {"row", {Kw::Row}},
    {"nestrow", {Kw::Row, 1}}, {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}},
    {"emspace", {Kw::Char, 0x2003}}, {"enspace", {Kw::Char, 0x2002}}, {"qmspace", {Kw::Char, 0x2005}},
    {"bullet", {Kw::Char, 0x2022}}, {"lquote", {Kw::Char, 0x2018}}, {"rquote", {Kw::Char, 0x2019}},
    {"ldblquote", {Kw::Char, 0x201C}}, {"rdblquote", {Kw::Char, 0x201D}}, {"zwj", {Kw::Char, 0x200D}},
    {"zwnj", {Kw::Char, 0x200C}}, {"ltrmark", {Kw::Char, 0x200E}}, {"rtlmark", {Kw::Char, 0x200F}},
    {"u", {Kw::Unicode}}, {"uc", {Kw::UnicodeSkip}}, {"bin", {Kw::Bin}},
};

constexpr KeywordEntry kCharacterFormatting[] = {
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
};

// Distances here are twips, 1440 to the inch, so \li720 indents by half an inch. \li and \lin
// share one Kw, as do \ri and \rin, and \qd is treated as \qj. In RTF a tab stop is built from
// several words: the kind and the leader come first and \tx gives the position, so
// \tqr\tldot\tx8640 is a right-aligned stop with dots at 6 inches. No word names a left-aligned
// stop, because that is what \tx means when no kind precedes it. \tb sets a bar and has its own Kw
// instead of a kind.
constexpr KeywordEntry kParagraphFormatting[] = {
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
};

constexpr KeywordEntry kDocument[] = {
    {"ansi", {Kw::Ansi}}, {"mac", {Kw::Mac}}, {"pc", {Kw::Pc}}, {"pca", {Kw::Pca}},
    {"ansicpg", {Kw::AnsiCodePage}}, {"deff", {Kw::DefaultFont}}, {"paperw", {Kw::PaperWidth}},
    {"paperh", {Kw::PaperHeight}}, {"margl", {Kw::MarginLeft}}, {"margr", {Kw::MarginRight}},
    {"margt", {Kw::MarginTop}}, {"margb", {Kw::MarginBottom}}, {"cocoartf", {Kw::CocoaRTF}},
};

// Font and colour tables.
constexpr KeywordEntry kTables[] = {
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
};

// Each Kw in this list has a case in Picture::word(), which stores the number as it stands;
// RTFAttachments::ofPicture() interprets it later, so the words may come in any order. \picw and
// \pich are compared there as pixels, the goals as twips and the scales as percent: \picw100 with
// \picwgoal1500 is the plain size, at 15 twips a pixel. The formats that share OtherBlip give no
// attachment, since that kind has no file extension. To support one of them, give it a Kw and a
// PictureKind of its own, with cases in both methods.
constexpr KeywordEntry kPictures[] = {
    {"pngblip", {Kw::PngBlip}}, {"jpegblip", {Kw::JpegBlip}}, {"emfblip", {Kw::EmfBlip}},
    {"wmetafile", {Kw::OtherBlip}}, {"macpict", {Kw::OtherBlip}}, {"pmmetafile", {Kw::OtherBlip}},
    {"dibitmap", {Kw::OtherBlip}}, {"wbitmap", {Kw::OtherBlip}}, {"picw", {Kw::PicWidth}},
    {"pich", {Kw::PicHeight}}, {"picwgoal", {Kw::PicGoalWidth}}, {"pichgoal", {Kw::PicGoalHeight}},
    {"picscalex", {Kw::PicScaleX}}, {"picscaley", {Kw::PicScaleY}},
};

// Table rows and cells: the row definitions and the paragraphs in cells (rtf_tables.h).
constexpr std::int64_t kLeft = std::int64_t(TextBlockEdge::Left), kTop = std::int64_t(TextBlockEdge::Top),
                       kRight = std::int64_t(TextBlockEdge::Right), kBottom = std::int64_t(TextBlockEdge::Bottom);
// Stands for border styles that have a word in RTF but no TextBorderStyle of their own here, such
// as triple or wavy. They must not fall back to None: that would say there is no border, while
// Other keeps the fact that one is there and loses only its look.
constexpr std::int64_t kOtherBorder = std::int64_t(TextBorderStyle::Other);
// RTF describes a row before its cells' text: \trowd starts the definition, the \cl words describe
// one cell, and \cellx ends that cell with its right edge. Borders take two steps, a word for the
// side and then \brdr words for style, width and colour, as in \clbrdrt\brdrs\brdrw10. The
// OtherBorder words matter for this even though they carry no side: in
// \clbrdrt\brdrs\trbrdrl\brdrdb the double line belongs to the row, not to the cell's top. Padding
// and its unit are separate words too, so both carry the edge that pairs them.
constexpr KeywordEntry kTableWords[] = {
    {"intbl", {Kw::InTable}}, {"itap", {Kw::TableDepth}}, {"trowd", {Kw::RowDefaults}},
    {"cellx", {Kw::CellRight}}, {"trgaph", {Kw::RowGap}}, {"trleft", {Kw::RowLeft}}, {"trrh", {Kw::RowHeight}},
    {"trhdr", {Kw::HeaderRow}}, {"clmgf", {Kw::CellMergeFirst}}, {"clmrg", {Kw::CellMerged}},
    {"clvmgf", {Kw::CellVerticalFirst}}, {"clvmrg", {Kw::CellVerticalMerged}},
    {"clbrdrl", {Kw::CellBorder, kLeft}}, {"clbrdrt", {Kw::CellBorder, kTop}},
    {"clbrdrr", {Kw::CellBorder, kRight}}, {"clbrdrb", {Kw::CellBorder, kBottom}},
    // Borders of rows, paragraphs and characters: their \brdr words are not a cell's.
    {"trbrdrl", {Kw::OtherBorder}}, {"trbrdrt", {Kw::OtherBorder}}, {"trbrdrr", {Kw::OtherBorder}},
    {"trbrdrb", {Kw::OtherBorder}}, {"trbrdrh", {Kw::OtherBorder}}, {"trbrdrv", {Kw::OtherBorder}},
    {"brdrl", {Kw::OtherBorder}}, {"brdrt", {Kw::OtherBorder}}, {"brdrr", {Kw::OtherBorder}},
    {"brdrb", {Kw::OtherBorder}}, {"box", {Kw::OtherBorder}}, {"brdrbar", {Kw::OtherBorder}},
    {"brdrbtw", {Kw::OtherBorder}}, {"chbrdr", {Kw::OtherBorder}}, {"pgbrdrl", {Kw::OtherBorder}},
    {"pgbrdrt", {Kw::OtherBorder}}, {"pgbrdrr", {Kw::OtherBorder}}, {"pgbrdrb", {Kw::OtherBorder}},
    {"brdrnone", {Kw::BorderStyle, std::int64_t(TextBorderStyle::None)}},
    {"brdrnil", {Kw::BorderStyle, std::int64_t(TextBorderStyle::None)}},
    {"brdrs", {Kw::BorderStyle, std::int64_t(TextBorderStyle::Single)}},
    {"brdrth", {Kw::BorderStyle, std::int64_t(TextBorderStyle::Thick)}},
    {"brdrdb", {Kw::BorderStyle, std::int64_t(TextBorderStyle::Double)}},
    {"brdrdot", {Kw::BorderStyle, std::int64_t(TextBorderStyle::Dotted)}},
    {"brdrdash", {Kw::BorderStyle, std::int64_t(TextBorderStyle::Dashed)}},
    {"brdrtriple", {Kw::BorderStyle, kOtherBorder}}, {"brdrhair", {Kw::BorderStyle, kOtherBorder}},
    {"brdrsh", {Kw::BorderStyle, kOtherBorder}}, {"brdrdashsm", {Kw::BorderStyle, kOtherBorder}},
    {"brdrdashd", {Kw::BorderStyle, kOtherBorder}}, {"brdrdashdd", {Kw::BorderStyle, kOtherBorder}},
    {"brdrwavy", {Kw::BorderStyle, kOtherBorder}}, {"brdrwavydb", {Kw::BorderStyle, kOtherBorder}},
    {"brdrinset", {Kw::BorderStyle, kOtherBorder}}, {"brdroutset", {Kw::BorderStyle, kOtherBorder}},
    {"brdremboss", {Kw::BorderStyle, kOtherBorder}}, {"brdrengrave", {Kw::BorderStyle, kOtherBorder}},
    {"brdrw", {Kw::BorderWidth}}, {"brdrcf", {Kw::BorderColor}}, {"clcbpat", {Kw::CellBackground}},
    {"clcfpat", {Kw::CellPattern}}, {"clshdng", {Kw::CellShading}},
    {"clpadl", {Kw::CellPadding, kLeft}}, {"clpadt", {Kw::CellPadding, kTop}},
    {"clpadr", {Kw::CellPadding, kRight}}, {"clpadb", {Kw::CellPadding, kBottom}},
    {"clpadfl", {Kw::CellPaddingUnit, kLeft}}, {"clpadft", {Kw::CellPaddingUnit, kTop}},
    {"clpadfr", {Kw::CellPaddingUnit, kRight}}, {"clpadfb", {Kw::CellPaddingUnit, kBottom}},
    {"clvertalt", {Kw::CellVerticalAlign, std::int64_t(TextBlockVerticalAlignment::Top)}},
    {"clvertalc", {Kw::CellVerticalAlign, std::int64_t(TextBlockVerticalAlignment::Middle)}},
    {"clvertalb", {Kw::CellVerticalAlign, std::int64_t(TextBlockVerticalAlignment::Bottom)}},
};

}  // namespace

// Joins the lists above with the list words from listKeywords() into the one table that callers
// look words up in. A new list of words has to be added to the initializer below, or its words
// cannot be found through this table. Words added to a list already named there need no change
// here.
const KeywordTable& rtfKeywords() {
  // Built on the first call and then reused, so callers may keep the reference. The language makes
  // this initialization happen once even when threads race to it. The table is allocated and not
  // deleted, so it stays usable while other static objects are destroyed at exit.
  static const auto* table = new KeywordTable{kDestinations, kSkipped,         kSideText, kMoreDestinations,
                                              kCharacters,   kCharacterFormatting, kParagraphFormatting,
                                              kDocument,     kTables,          kPictures, kTableWords,
                                              listKeywords()};
  return *table;
}

}  // namespace quillora::rtf_internal
