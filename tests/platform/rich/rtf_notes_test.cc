// SPDX-License-Identifier: Apache-2.0
// Footnotes, endnotes, comments, headers and footers: read into the flow at
// their anchor with a Note on each character, written back as their groups,
// and read again as the same notes. Shapes and nested tables: their text once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/text_attributes.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

using testing::describeRuns;

AttributedText read(std::string_view rtf) {
  std::optional<AttributedText> t = readRTF(rtf);
  EXPECT_TRUE(t) << rtf;
  return t.value_or(AttributedText());
}

AttributedText again(const AttributedText& t) { return read(writeRTF(t, {0, t.length()})); }

// The note over the first occurrence of `needle`, which one note must cover.
std::optional<Note> noteOver(const AttributedText& t, std::u16string_view needle) {
  const std::size_t at = t.string().find(needle);
  if (at == std::u16string::npos) return std::nullopt;
  const Note* n = t.attributesAtIndex(at).get<Note>(NoteAttributeName);
  if (!n) return std::nullopt;
  for (std::size_t i = at; i < at + needle.size(); ++i) {
    const Note* m = t.attributesAtIndex(i).get<Note>(NoteAttributeName);
    if (!m || !(*m == *n)) return std::nullopt;
  }
  return *n;
}

TEST(RTFNotes, EachKindIsReadAtItsAnchor) {
  struct Case {
    std::string rtf;
    std::u16string text;
    std::u16string note;
    NoteKind kind;
  } cases[] = {
      {R"({\rtf1 hello{\footnote footnote content} world})", u"hello footnote content world", u" footnote content",
       NoteKind::Footnote},
      {R"({\rtf1 hello{\*\footnote\ftnalt\pard\plain end text} world})", u"hello end text world", u" end text",
       NoteKind::Endnote},
      {R"({\rtf1 a{\super\chftn}{\footnote{\super\chftn} marked} b})", u"a marked b", u" marked", NoteKind::Footnote},
      {R"({\rtf1 x{\*\atnauthor Ann}\chatn{\*\annotation{\*\atndate 5}said}y})", u"x said y", u" said ",
       NoteKind::Annotation},
      {R"({\rtf1{\header Top\par}Body})", u"Top\nBody", u"Top\n", NoteKind::Header},
      {R"({\rtf1{\headerl L}{\headerr R}{\headerf F}{\footer G}{\footerl H}{\footerr I}{\footerf J} z})",
       u"L R F G H I J z", u"J", NoteKind::FooterFirst},
  };
  // Each header and footer word, alone.
  const std::pair<std::string, NoteKind> kinds[] = {
      {"headerl", NoteKind::HeaderLeft},   {"headerr", NoteKind::HeaderRight}, {"headerf", NoteKind::HeaderFirst},
      {"footer", NoteKind::Footer},        {"footerl", NoteKind::FooterLeft},  {"footerr", NoteKind::FooterRight},
  };
  for (const auto& [word, kind] : kinds) {
    const AttributedText t = read("{\\rtf1{\\" + word + " page words\\par}Body}");
    ASSERT_TRUE(noteOver(t, u"page words\n")) << word;
    EXPECT_EQ(noteOver(t, u"page words\n")->kind, kind) << word;
    EXPECT_EQ(again(t), t) << word;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const AttributedText t = read(c.rtf);
    EXPECT_EQ(t.string(), c.text);
    std::optional<Note> note = noteOver(t, c.note);
    ASSERT_TRUE(note) << describeRuns(t);
    EXPECT_EQ(note->kind, c.kind);
    EXPECT_EQ(again(t), t) << writeRTF(t, {0, t.length()});
  }
}

TEST(RTFNotes, CommentsKeepTheirAuthor) {
  const AttributedText t = read(
      R"({\rtf1 a{\*\atnid RB}{\*\atnauthor Rita \u223?B\{x\}}\chatn{\*\annotation{\*\atndate 0}note} b{\*\annotation bare}})");
  std::optional<Note> first = noteOver(t, u" note"), second = noteOver(t, u" bare");
  ASSERT_TRUE(first && second) << describeRuns(t);
  EXPECT_EQ(first->author, u"Rita \u00DFB{x}");
  EXPECT_EQ(first->initials, u"RB");
  EXPECT_EQ(second->author, u"");  // each name goes with the one comment after it
  EXPECT_EQ(again(t), t);
}

TEST(RTFNotes, AdjacentNotesStayApartAndNestedOnesJoin) {
  const AttributedText t = read(R"({\rtf1 a{\footnote one}{\footnote two{\footnote inner}}b})");
  EXPECT_EQ(t.string(), u"a one twoinner b");
  std::optional<Note> one = noteOver(t, u" one"), two = noteOver(t, u" twoinner ");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->identity, 1);
  EXPECT_EQ(two->identity, 2);
  const AttributedText back = again(t);
  EXPECT_EQ(back, t);
  EXPECT_NE(noteOver(back, u" one")->identity, noteOver(back, u" twoinner ")->identity);
}

// The note's \pard and its paragraphs are its own: the paragraph around it
// keeps its style, before and after the note, and the writer says both again.
TEST(RTFNotes, ParagraphsOfANoteAreItsOwn) {
  const AttributedText t =
      read(R"({\rtf1\pard\qc Centred{\footnote\pard\qr first\par second} still centred\par\pard next\par})");
  EXPECT_EQ(t.string(), u"Centred first\nsecond still centred\nnext\n");
  auto alignmentAt = [&](std::u16string_view needle) {
    const ParagraphStyle* p =
        t.attributesAtIndex(t.string().find(needle)).get<ParagraphStyle>(NSParagraphStyleAttributeName);
    return p ? p->alignment : TextAlignment::Natural;
  };
  EXPECT_EQ(alignmentAt(u"Centred"), TextAlignment::Center);
  EXPECT_EQ(alignmentAt(u"first"), TextAlignment::Right);
  EXPECT_EQ(alignmentAt(u"second"), TextAlignment::Right);
  EXPECT_EQ(alignmentAt(u"still"), TextAlignment::Center);
  EXPECT_EQ(alignmentAt(u"next"), TextAlignment::Natural);
  EXPECT_EQ(again(t), t);
  // A paragraph that begins with a note still takes its style from its own words.
  const AttributedText leading = read(R"({\rtf1\pard\qc{\footnote\pard\qr note}body\par})");
  EXPECT_EQ(again(leading), leading) << writeRTF(leading, {0, leading.length()});
}

TEST(RTFNotes, LinksInsideNotesRoundTrip) {
  const AttributedText t = read(
      R"({\rtf1 see{\footnote at {\field{\*\fldinst HYPERLINK "https://example.org/"}{\fldrslt the site}} now} end})");
  ASSERT_TRUE(noteOver(t, u"the site"));
  EXPECT_NE(t.attributesAtIndex(t.string().find(u"the site")).get<Link>(NSLinkAttributeName), nullptr);
  EXPECT_EQ(again(t), t);
}

// What only the note's own group says comes in order: \ftnalt after the
// note's first character changes nothing, and a picture whose \pict is
// the note's own group (not one inside it) goes after the note.
TEST(RTFNotes, LateEndnoteWordAndPictureOnTheNoteGroup) {
  const AttributedText late = read(R"({\rtf1 a{\footnote g\ftnalt\f2 m}})");
  EXPECT_EQ(late.string(), u"a gm");
  ASSERT_TRUE(noteOver(late, u" gm"));
  EXPECT_EQ(noteOver(late, u" gm")->kind, NoteKind::Footnote);
  EXPECT_EQ(again(late), late);
  const AttributedText picture = read(R"({\rtf1 a{\footer x\pict\pngblip 89504e47}})");
  EXPECT_EQ(picture.string(), u"a x \uFFFC");
  EXPECT_FALSE(picture.attributesAtIndex(4).contains(NoteAttributeName));
  EXPECT_EQ(again(picture).string(), picture.string());
}

// A note without characters takes no number, and a note's last paragraph
// has the style in force at its last character, wherever a group set it.
TEST(RTFNotes, NumbersAndLastParagraphAsTheWriterSaysThem) {
  const AttributedText empty = read(R"({\rtf1{\footnote}{\header}a{\footnote t}})");
  ASSERT_TRUE(noteOver(empty, u" t"));
  EXPECT_EQ(noteOver(empty, u" t")->identity, 1);
  EXPECT_EQ(again(empty), empty);
  const AttributedText last =
      read(R"({\rtf1 a{\footnote x{\field{\*\fldinst HYPERLINK "u"}{\fldrslt\par\qc y}}} b})");
  const ParagraphStyle* y =
      last.attributesAtIndex(last.string().find(u'y')).get<ParagraphStyle>(NSParagraphStyleAttributeName);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->alignment, TextAlignment::Center);
  EXPECT_EQ(again(last), last);
}

// Cut off inside a note, the document still reads, the note's text kept.
TEST(RTFNotes, CutOffInsideANote) {
  const AttributedText t = read(R"({\rtf1\pard\qc body{\footnote\pard\qr cut)");
  EXPECT_EQ(t.string(), u"body cut");
  EXPECT_TRUE(noteOver(t, u" cut"));
}

TEST(RTFShapes, TextBoxesPicturesAndNestedTablesOnce) {
  struct Case {
    std::string rtf;
    std::u16string text;
  } cases[] = {
      {R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn fFilled}{\sv 1}}{\shptxt box}}{\shprslt box}} b})", u"a box b"},
      {R"({\rtf1 a {\shp{\shprslt only}} b})", u"a only b"},  // no \shpinst: the stand-in is all there is
      {R"({\rtf1 a{\*\do\dobxcolumn\dpx0{\dptxbxtext old box}} b})", u"a old box b"},
      {R"({\rtf1 a{\shp{\*\shpinst{\shptxt new}}{\shprslt{\*\do{\dptxbxtext new}}}} b})", u"a new b"},
      {R"({\rtf1 {\shp{\*\shpinst{\sp{\sn gtextUNICODE}{\sv Art}}{\sp{\sn gtextFont}{\sv Arial}}}}})", u"Art"},
      {R"({\rtf1 x{\shptxt y}})", u"x y"},
      {R"({\rtf1 {\fonttbl{\shptxt no}}t})", u"t"},
      // A property name longer than the name kept is no name we know.
      {"{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn " + std::string(100, 'g') + "}{\\sv hidden}}}}x}", u"x"},
      {R"({\rtf1 a\nestcell b\nestcell{\*\nesttableprops\trowd\nestrow}{\nonesttables a b\par}c\cell\row})",
       u"a\tb\nc\n"},  // a row's last cell ends with the row's line end
      {R"({\rtf1 {\nonesttables fallback}})", u"fallback"},  // no nested table read: the fallback is the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(read(c.rtf).string(), c.text);
  }
}

TEST(RTFShapes, PictureOfAShapeIsAnAttachmentOnce) {
  const std::string png = testing::readBytes(testing::rtfFixture("square.png"));
  std::string hex;
  for (unsigned char b : png) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  const AttributedText t =
      read(R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn pib}{\sv {\pict\pngblip\picw6\pich6 )" + hex +
           R"(}}}}{\shprslt{\pict\pngblip\picw6\pich6 )" + hex + R"(}}} b})");
  EXPECT_EQ(t.string(), u"a\uFFFC b");
  const Attachment* a = t.attributesAtIndex(1).get<Attachment>(NSAttachmentAttributeName);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a->contents, png);
}

// Many notes, each longer than any piece the reader keeps, and a note of a
// megabyte: read and written in one pass each, and nothing lost.
TEST(RTFNotes, ManyAndLongNotes) {
  std::string rtf = "{\\rtf1 ";
  const std::string longWords(1 << 20, 'w');
  for (int i = 0; i < 10000; ++i) rtf += "word{\\footnote\\pard\\qc note text\\par more} ";
  rtf += "{\\footnote " + longWords + "}end}";
  const AttributedText t = read(rtf);
  // Each note begins with a SPACE of its own; the long one ends with one before "end".
  EXPECT_EQ(t.length(), 10000 * std::u16string_view(u"word note text\nmore ").size() + longWords.size() + 4);
  const AttributedText back = again(t);
  EXPECT_EQ(back, t);
  EXPECT_EQ(noteOver(back, u"end"), std::nullopt);
  ASSERT_TRUE(noteOver(back, u"wwww "));
  EXPECT_EQ(noteOver(back, u"wwww ")->identity, 10001);
}

TEST(RTFNotes, WriterRefusesANoteOfTheWrongType) {
  AttributedText t(u"x", Attributes{{std::string(NoteAttributeName), std::int64_t{1}}});
  EXPECT_THROW((void)writeRTF(t, {0, 1}), PlatformException);
  AttributedText kind(u"x", Attributes{{std::string(NoteAttributeName), Note{static_cast<NoteKind>(99), 1, {}, {}}}});
  EXPECT_THROW((void)writeRTF(kind, {0, 1}), PlatformException);
}

}  // namespace
}  // namespace quillora
