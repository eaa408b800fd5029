// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtf_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

using testing::attributesOver;
using testing::describeRuns;
using testing::readBytes;
using testing::rtfFixture;

std::u16string charactersOf(std::string_view rtf) {
  auto t = readRTF(rtf);
  EXPECT_TRUE(t) << rtf;
  return t ? t->string() : u"<none>";
}

Font fontOver(const AttributedText& t, std::u16string_view needle) {
  Attributes a = attributesOver(t, needle);
  const Font* f = a.get<Font>(NSFontAttributeName);
  EXPECT_TRUE(f) << "no font over " << utf8FromUtf16(needle);
  return f ? *f : Font{u"<none>", 0};
}

ParagraphStyle paragraphOver(const AttributedText& t, std::u16string_view needle) {
  Attributes a = attributesOver(t, needle);
  const ParagraphStyle* p = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
  EXPECT_TRUE(p) << "no paragraph style over " << utf8FromUtf16(needle);
  return p ? *p : ParagraphStyle{};
}

template <class T>
std::optional<T> valueOver(const AttributedText& t, std::u16string_view needle, std::string_view name) {
  Attributes a = attributesOver(t, needle);
  const T* v = a.get<T>(name);
  return v ? std::optional<T>(*v) : std::nullopt;
}

std::optional<std::u16string> linkOver(const AttributedText& t, std::u16string_view needle) {
  auto l = valueOver<Link>(t, needle, NSLinkAttributeName);
  return l ? std::optional<std::u16string>(l->url) : std::nullopt;
}

// ---- files written by real programs and by hand ----

TEST(RTFReaderFixtures, LibreOfficeExportKeepsTextStylesLinkAndPicture) {
  auto t = readRTF(readBytes(rtfFixture("libreoffice-report.rtf")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(),
            u"Harbour Report\n"
            u"Plain start, strong words and slanted words, then a harbour link in the middle.\n"
            u"first quoted line second quoted line\n"
            u"Grüße, déjà vu, Ωμέγα, Привет, 東京 and a smile \U0001F642 at the end.\n"
            u"\uFFFC text after the picture.\n"
            u"Columns split by tabs.\n");
  Font heading = fontOver(*t, u"Harbour Report");
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.pointSize, 16);
  EXPECT_TRUE(fontOver(*t, u"strong words").bold);
  EXPECT_FALSE(fontOver(*t, u"strong words").italic);
  EXPECT_TRUE(fontOver(*t, u"slanted words").italic);
  EXPECT_FALSE(fontOver(*t, u"Plain start").bold);
  EXPECT_EQ(linkOver(*t, u"harbour link"), u"https://example.net/harbour?tide=high&x=2") << describeRuns(*t);
  EXPECT_EQ(linkOver(*t, u" in the middle"), std::nullopt);
  // The quote is indented on both sides; paragraphs have their spacing.
  EXPECT_EQ(paragraphOver(*t, u"first quoted").headIndent, 24);
  EXPECT_EQ(paragraphOver(*t, u"first quoted").tailIndent, -24);
  EXPECT_EQ(paragraphOver(*t, u"Harbour").paragraphSpacingBefore, 24);

  auto picture = valueOver<Attachment>(*t, u"\uFFFC", NSAttachmentAttributeName);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->fileName, "image1.png");
  ASSERT_TRUE(picture->contents);
  EXPECT_EQ(*picture->contents, readBytes(rtfFixture("square.png")));
}

TEST(RTFReaderFixtures, PandocOutputKeepsStylesLinkAndPicture) {
  auto t = readRTF(readBytes(rtfFixture("pandoc-report.rtf")));
  ASSERT_TRUE(t);
  EXPECT_NE(t->string().find(u"Grüße, déjà vu, Ωμέγα, Привет, 東京 and a smile \U0001F642 at the end.\n"),
            std::u16string::npos);
  EXPECT_EQ(fontOver(*t, u"Harbour Report").pointSize, 18);
  EXPECT_TRUE(fontOver(*t, u"strong words").bold);
  EXPECT_TRUE(fontOver(*t, u"slanted words").italic);
  EXPECT_EQ(linkOver(*t, u"harbour link"), u"https://example.net/harbour?tide=high&x=2");
  auto picture = valueOver<Attachment>(*t, u"\uFFFC", NSAttachmentAttributeName);
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture->contents, readBytes(rtfFixture("square.png")));
}

TEST(RTFReaderFixtures, LibreOfficeFormattingSampler) {
  auto t = readRTF(readBytes(rtfFixture("libreoffice-formatting.rtf")));
  ASSERT_TRUE(t);
  EXPECT_EQ(paragraphOver(*t, u"Centred title").alignment, TextAlignment::Center);
  EXPECT_EQ(paragraphOver(*t, u"Right side").alignment, TextAlignment::Right);
  EXPECT_EQ(paragraphOver(*t, u"Indented and justified").alignment, TextAlignment::Justified);
  EXPECT_EQ(paragraphOver(*t, u"Indented and justified").headIndent, 72);
  EXPECT_EQ(fontOver(*t, u"Centred title").name, u"Liberation Sans");
  EXPECT_EQ(fontOver(*t, u"small mono").name, u"Liberation Mono");
  EXPECT_EQ(fontOver(*t, u"small mono").pointSize, 10);
  EXPECT_EQ(fontOver(*t, u"large").pointSize, 24);
  EXPECT_EQ(valueOver<std::int64_t>(*t, u"underlined", NSUnderlineStyleAttributeName), NSUnderlineStyleSingle);
  EXPECT_EQ(valueOver<std::int64_t>(*t, u"struck", NSStrikethroughStyleAttributeName), NSUnderlineStyleSingle);
  EXPECT_EQ(valueOver<Color>(*t, u"red text", NSForegroundColorAttributeName), (Color{0xcc / 255.0, 0, 0, 1}));
  EXPECT_EQ(valueOver<Color>(*t, u"marked text", NSBackgroundColorAttributeName), (Color{1, 1, 0, 1}));
  // LibreOffice writes sub- and superscript as baseline shifts (\dn2, \up8).
  std::size_t sub = t->string().find(u"H2O") + 1, super = t->string().find(u"x2") + 1;
  EXPECT_EQ(std::get<double>(*t->attribute(NSBaselineOffsetAttributeName, sub)), -1);
  EXPECT_EQ(std::get<double>(*t->attribute(NSBaselineOffsetAttributeName, super)), 4);
}

TEST(RTFReaderFixtures, DesktopDialect) {
  DocumentAttributes doc;
  auto t = readRTF(readBytes(rtfFixture("desktop-memo.rtf")), nullptr, &doc);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(),
            u"Dock schedule\n"
            u"Ships leave at dawn and return at dusk.\n"
            u"\u2022\tfirst item with slanted words\n"
            u"\u2022\tsecond item, underlined, double and struck\n"
            u"Code: make all, E = mc2, see the dock page.\n"
            u"Naïve café, „Anführung“, Док, \U0001F6A2 ship.");
  Font heading = fontOver(*t, u"Dock schedule");
  EXPECT_EQ(heading.name, u"Helvetica-Bold");
  EXPECT_EQ(heading.pointSize, 18);
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(paragraphOver(*t, u"Dock schedule").alignment, TextAlignment::Center);
  EXPECT_EQ(paragraphOver(*t, u"Ships").paragraphSpacing, 12);
  EXPECT_EQ(paragraphOver(*t, u"Ships").alignment, TextAlignment::Natural);
  // \li720\fi-360: the bullet hangs out of the indent.
  EXPECT_EQ(paragraphOver(*t, u"first item").headIndent, 36);
  EXPECT_EQ(paragraphOver(*t, u"first item").firstLineHeadIndent, 18);
  EXPECT_EQ(valueOver<Color>(*t, u"dawn", NSForegroundColorAttributeName), (Color{0, 128 / 255.0, 0, 1}));
  EXPECT_EQ(valueOver<Color>(*t, u" and return", NSForegroundColorAttributeName), std::nullopt);  // \cf0
  EXPECT_TRUE(fontOver(*t, u"slanted").italic);
  EXPECT_EQ(valueOver<std::int64_t>(*t, u"double", NSUnderlineStyleAttributeName), NSUnderlineStyleDouble);
  EXPECT_EQ(valueOver<std::int64_t>(*t, u"struck", NSStrikethroughStyleAttributeName), NSUnderlineStyleSingle);
  EXPECT_EQ(fontOver(*t, u"make all").name, u"Menlo-Regular");
  EXPECT_EQ(fontOver(*t, u"make all").pointSize, 11);
  EXPECT_EQ(std::get<std::int64_t>(*t->attribute(NSSuperscriptAttributeName, t->string().find(u"mc2") + 2)), 1);
  EXPECT_EQ(linkOver(*t, u"the dock page"), u"https://example.com/dock?day=1&amp=2");
  EXPECT_EQ(valueOver<Color>(*t, u"the dock page", NSUnderlineColorAttributeName), (Color{0, 0, 238 / 255.0, 1}));
  EXPECT_EQ(doc["CocoaRTFVersion"], "2822");
  EXPECT_EQ(doc["PaperWidth"], "595");
}

TEST(RTFReaderFixtures, DesktopRTFDFolderWithTwoAttachments) {
  auto data = readRTFDFolder(rtfFixture("desktop-album.rtfd"));
  ASSERT_TRUE(data);
  auto t = initWithRTFD(*data);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"Two pictures: \uFFFC and \uFFFC\nend of album.");
  std::size_t first = t->string().find(u'\uFFFC'), second = t->string().rfind(u'\uFFFC');
  auto a = std::get<Attachment>(*t->attribute(NSAttachmentAttributeName, first));
  auto b = std::get<Attachment>(*t->attribute(NSAttachmentAttributeName, second));
  EXPECT_EQ(a.fileName, "square.png");
  EXPECT_EQ(*a.contents, readBytes(rtfFixture("square.png")));
  EXPECT_EQ(b.fileName, "red stripe.png");
  EXPECT_EQ(*b.contents, readBytes(rtfFixture("stripe.png")));
  EXPECT_TRUE(fontOver(*t, u"end").bold);
  // \width and \height (twips) are the sizes shown, \fswiss the family, \tx the stops.
  EXPECT_EQ(std::pair(a.displayWidth, a.displayHeight), std::pair(6.0, 6.0));
  EXPECT_EQ(std::pair(b.displayWidth, b.displayHeight), std::pair(12.0, 3.0));
  EXPECT_EQ(fontOver(*t, u"end").family, FontFamily::Swiss);
  const std::vector<TextTab> stops{{28}, {56}, {84}};
  EXPECT_EQ(paragraphOver(*t, u"Two pictures").tabStops, stops);
  EXPECT_EQ(paragraphOver(*t, u" of album").tabStops, stops);
}

TEST(RTFReaderFixtures, CodePagesOfDocumentAndFonts) {
  auto t = readRTF(readBytes(rtfFixture("codepages.rtf")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(),
            u"Document page: Привет, мир\n"          // \ansicpg1251
            u"Font page: 日本語のテキスト\n"          // \fcharset128, two-byte characters
            u"Literal trail: ソ表\n"                 // trail bytes written as \\ (0x5C)
            u"Greek: Ελληνικά\n"                    // \fcharset161
            u"Cyrillic font in a Cyrillic page: Ёж\n"
            u"Two-byte fallback: 日 after.");        // \uc2 skips both fallback bytes
  EXPECT_EQ(fontOver(*t, u"日本語").name, u"MS Mincho");
}

// ---- characters ----

TEST(RTFReaderCharacters, ControlWordsAndSymbols) {
  struct Case {
    const char* rtf;
    std::u16string_view want;
  } cases[] = {
      {R"({\rtf1 a\par b\line c\tab d})", u"a\nb\u2028c\td"},
      {R"({\rtf1 a\
b})", u"a\nb"},  // the desktop's paragraph end
      {R"({\rtf1 x\~y\-z\_w})", u"x\u00A0y\u00ADz\u2011w"},
      {R"({\rtf1 \\\{\}})", u"\\{}"},
      {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {R"({\rtf1 caf\'e9 \'80})", u"café €"},
      {R"({\rtf1\ansicpg1251 \'c6})", u"Ж"},
      {R"({\rtf1\mac \'8e})", u"é"},
      {"{\\rtf1 line\r\nbreaks\nignored}", u"linebreaksignored"},
      {R"({\rtf1 \u233?\u-10179?\u-8704? end})", u"é\U0001F600 end"},
      {R"({\rtf1 \uc0\u8220 q\u8221  x})", u"\u201Cq\u201D x"},
      {R"({\rtf1 \uc2\u26085\'93\'faX})", u"日X"},
      {R"({\rtf1 \u26085\'93\'fa})", u"日\u00FA"},                     // \uc1: one byte skipped
      {R"({\rtf1 \uc1 {\uc3 \u233 abcd}\u233 xy})", u"édéy"},          // \uc is group state
      {R"({\rtf1 \u233{x}})", u"éx"},                                  // a group ends the skip
      {R"({\rtf1 \u233\par x})", u"éx"},                              // a control word is one fallback
      {R"({\rtf1 \u1114111?})", u"\U0010FFFF"},
      // Below -65536 no unit is meant: dropped like values above U+10FFFF,
      // never a lone surrogate; the fallback is still skipped.
      {R"({\rtf1 a\u-65537?b\u-2147483647?c\u1114112?d})", u"abcd"},
      {R"({\rtf1 a\page b\cell c\row})", u"a\fb\tc\n"},
      {R"({\rtf1 a\unknownword b\unknown-12 c})", u"abc"},
      {"{\\rtf1 x\\bin3 {}\\y}", u"xy"},                               // \bin bytes are not text
      {R"({\rtf1 a{\*\unknowndest b{c}}d})", u"ad"},
      {R"({\rtf1 a{\*\generator x}{\info{\title T}{\author A}}b})", u"ab"},
      {R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}t})", u"t"},
      {R"({\rtf1 a{\footnote note}{\header h}b})", u"a note h b"},  // notes stay, apart from the words
      {R"({\rtf1 {\field{\*\fldinst PAGE}{\fldrslt 7}}})", u"7"},     // other fields keep their result
      {R"({\rtf1 {\upr{ansi text}{\*\ud{unicode \u8364?}}}})", u"unicode €"},
      {R"({\rtf1 {\*\shppict{\pict\wmetafile8 0102}}{\nonshppict{\pict\wmetafile8 0102}}x})", u"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(charactersOf(c.rtf), c.want);
  }
}

// ---- formatting ----

TEST(RTFReaderFormatting, CharacterFormattingAndGroups) {
  auto t = readRTF(
      R"({\rtf1\deff1{\fonttbl{\f0 Times;}{\f1 Courier;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}
start {\b bold {\i both} bold}{\fs40 big}\f0 times {\cf1 red}{\cb2 blue back}\plain plain})");
  ASSERT_TRUE(t);
  EXPECT_EQ(fontOver(*t, u"start").name, u"Courier");  // \deff
  EXPECT_EQ(fontOver(*t, u"start").pointSize, 12);
  EXPECT_TRUE(fontOver(*t, u"bold ").bold);
  EXPECT_FALSE(fontOver(*t, u"bold ").italic);
  EXPECT_TRUE(fontOver(*t, u"both").bold);
  EXPECT_TRUE(fontOver(*t, u"both").italic);
  EXPECT_FALSE(fontOver(*t, u"big").bold);  // the group ended
  EXPECT_EQ(fontOver(*t, u"big").pointSize, 20);
  EXPECT_EQ(fontOver(*t, u"times").name, u"Times");
  EXPECT_EQ(valueOver<Color>(*t, u"red", NSForegroundColorAttributeName), (Color{1, 0, 0, 1}));
  EXPECT_EQ(valueOver<Color>(*t, u"blue back", NSBackgroundColorAttributeName), (Color{0, 0, 1, 1}));
  EXPECT_EQ(fontOver(*t, u"plain").name, u"Courier");  // \plain returns to \deff
}

TEST(RTFReaderFormatting, UnderlineKinds) {
  struct Case {
    const char* word;
    std::int64_t style;
  } cases[] = {
      {"ul", NSUnderlineStyleSingle},
      {"uldb", NSUnderlineStyleDouble},
      {"ulth", NSUnderlineStyleThick},
      {"uld", NSUnderlineStyleSingle | NSUnderlinePatternDot},
      {"uldash", NSUnderlineStyleSingle | NSUnderlinePatternDash},
      {"uldashd", NSUnderlineStyleSingle | NSUnderlinePatternDashDot},
      {"uldashdd", NSUnderlineStyleSingle | NSUnderlinePatternDashDotDot},
      {"ulthd", NSUnderlineStyleThick | NSUnderlinePatternDot},
      {"ulthdashdd", NSUnderlineStyleThick | NSUnderlinePatternDashDotDot},
      {"ulw", NSUnderlineStyleSingle | NSUnderlineByWord},
      {"ulwave", NSUnderlineStyleSingle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string rtf = std::string("{\\rtf1 a\\") + c.word + " u\\ulnone  b \\" + c.word + " v\\ul0  c}";
    auto t = readRTF(rtf);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->string(), u"au b v c");
    EXPECT_EQ(valueOver<std::int64_t>(*t, u"u", NSUnderlineStyleAttributeName), c.style);
    EXPECT_EQ(valueOver<std::int64_t>(*t, u"v", NSUnderlineStyleAttributeName), c.style);
    EXPECT_EQ(valueOver<std::int64_t>(*t, u" b", NSUnderlineStyleAttributeName), std::nullopt);
    EXPECT_EQ(valueOver<std::int64_t>(*t, u" c", NSUnderlineStyleAttributeName), std::nullopt);
  }
}

TEST(RTFReaderFormatting, ParagraphStyleCoversItsParagraphFromItsMark) {
  auto t = readRTF(
      R"({\rtf1 \pard\qc\sb120\sa240 centred \ql but left at the mark\par
\pard\li720\fi-360\ri360 indented\par
{\pard\qr grouped\par}after the group\par
last \qj paragraph})");
  ASSERT_TRUE(t);
  EXPECT_EQ(paragraphOver(*t, u"centred").alignment, TextAlignment::Left);
  EXPECT_EQ(paragraphOver(*t, u"centred").paragraphSpacingBefore, 6);
  EXPECT_EQ(paragraphOver(*t, u"but left").paragraphSpacing, 12);
  ParagraphStyle indented = paragraphOver(*t, u"indented\n");
  EXPECT_EQ(indented.headIndent, 36);
  EXPECT_EQ(indented.firstLineHeadIndent, 18);
  EXPECT_EQ(indented.tailIndent, -18);
  EXPECT_EQ(paragraphOver(*t, u"grouped\n").alignment, TextAlignment::Right);
  // The group restored the indented paragraph's formatting.
  EXPECT_EQ(paragraphOver(*t, u"after the group").headIndent, 36);
  EXPECT_EQ(paragraphOver(*t, u"after the group").alignment, TextAlignment::Natural);
  // The last paragraph has no mark: the formatting at its last character counts.
  EXPECT_EQ(paragraphOver(*t, u"last paragraph").alignment, TextAlignment::Justified);
}

TEST(RTFReaderFormatting, TabStopsWithKindsAndLeaders) {
  using K = TextTabKind;
  using L = TabLeader;
  struct Case {
    const char* rtf;
    std::vector<TextTab> want;
  } cases[] = {
      {R"({\rtf1\pard\tx720\tx1440 x})", {{36}, {72}}},
      // Kind and leader words qualify the one \tx after them only.
      {R"({\rtf1\pard\tqr\tldot\tx2000\tx3000 x})", {{100, K::Right, L::Dots}, {150}}},
      {R"({\rtf1\pard\tqc\tlmdot\tx20\tqdec\tlhyph\tx40\tlul\tx60\tlth\tx80\tleq\tx100 x})",
       {{1, K::Center, L::MiddleDots}, {2, K::Decimal, L::Hyphens}, {3, K::Left, L::Underline},
        {4, K::Left, L::ThickLine}, {5, K::Left, L::Equals}}},
      {R"({\rtf1\pard\tb500\tx600 x})", {{25, K::Bar}, {30}}},
      {R"({\rtf1\pard\tx720\pard x})", {}},  // \pard clears them
      {R"({\rtf1\pard\tx x})", {}},          // a stop without its place is none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    auto t = readRTF(c.rtf);
    ASSERT_TRUE(t);
    EXPECT_EQ(paragraphOver(*t, u"x").tabStops, c.want);
  }
  // Each paragraph has the stops in force at its mark; a group gives back
  // the stops outside it.
  auto t = readRTF(R"({\rtf1\pard\tx100 one\par\tx200 two\par{\pard\tx300 three\par}four})");
  ASSERT_TRUE(t);
  EXPECT_EQ(paragraphOver(*t, u"one").tabStops, (std::vector<TextTab>{{5}}));
  EXPECT_EQ(paragraphOver(*t, u"two").tabStops, (std::vector<TextTab>{{5}, {10}}));
  EXPECT_EQ(paragraphOver(*t, u"three").tabStops, (std::vector<TextTab>{{15}}));
  EXPECT_EQ(paragraphOver(*t, u"four").tabStops, (std::vector<TextTab>{{5}, {10}}));
}

TEST(RTFReaderFormatting, FontFamilies) {
  auto t = readRTF(R"({\rtf1{\fonttbl{\f0\froman Times;}{\f1\fmodern\fcharset0 Courier;}{\f2 Plain;}}\f0 a\f1 b\f2 c})");
  ASSERT_TRUE(t);
  EXPECT_EQ(fontOver(*t, u"a").family, FontFamily::Roman);
  EXPECT_EQ(fontOver(*t, u"b").family, FontFamily::Modern);
  EXPECT_EQ(fontOver(*t, u"c").family, FontFamily::Unknown);
}

TEST(RTFReaderFormatting, HyperlinkFields) {
  struct Case {
    const char* rtf;
    std::u16string_view text;
    std::optional<std::u16string> url;
  } cases[] = {
      {R"({\rtf1 {\field{\*\fldinst{HYPERLINK "https://a.example/x?y=1"}}{\fldrslt here}}})", u"here",
       u"https://a.example/x?y=1"},
      {R"({\rtf1 {\field{\*\fldinst hyperlink  https://bare.example }{\fldrslt bare}}})", u"bare",
       u"https://bare.example"},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK \\l "part2"}{\fldrslt jump}}})", u"jump", u"#part2"},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://q.example/\\"x\\"" \\o "tip"}{\fldrslt quoted}}})",
       u"quoted", u"http://q.example/\"x\""},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "https://\u233?t\u233?.example"}{\fldrslt ete}}})", u"ete",
       u"https://été.example"},
      {R"({\rtf1 {\field{\*\fldinst PAGEREF x}{\fldrslt 3}}})", u"3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    auto t = readRTF(c.rtf);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->string(), c.text);
    EXPECT_EQ(linkOver(*t, c.text), c.url);
  }
  // The link covers the result only, and the result's own formatting stays.
  auto t = readRTF(R"({\rtf1 a {\field{\*\fldinst HYPERLINK "u"}{\fldrslt {\b b}c}} d})");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"a bc d");
  EXPECT_EQ(linkOver(*t, u"b"), u"u");
  EXPECT_EQ(linkOver(*t, u"c"), u"u");
  EXPECT_TRUE(fontOver(*t, u"b").bold);
  EXPECT_EQ(linkOver(*t, u"a "), std::nullopt);
  EXPECT_EQ(linkOver(*t, u" d"), std::nullopt);
}

// ---- attachments ----

TEST(RTFReaderAttachments, PicturesBecomeAttachments) {
  auto t = readRTF(
      "{\\rtf1 a{\\pict\\pngblip\\picw1\\pich1 89504e47\n0d0a1a0a}b{\\pict\\jpegblip ffd8ffe0}c"
      "{\\pict\\wmetafile8 0100}d{\\*\\shppict{\\pict\\pngblip\\bin3 xyz}}{\\nonshppict{\\pict\\wmetafile8 01}}e}");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"a\uFFFCb\uFFFCcd\uFFFCe");
  struct Want {
    std::size_t at;
    std::string name, bytes;
  } wants[] = {{1, "image1.png", "\x89PNG\r\n\x1a\n"}, {3, "image2.jpg", "\xff\xd8\xff\xe0"}, {6, "image3.png", "xyz"}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    auto a = std::get<Attachment>(*t->attribute(NSAttachmentAttributeName, w.at));
    EXPECT_EQ(a.fileName, w.name);
    EXPECT_EQ(*a.contents, w.bytes);
  }
}

// The size a picture is shown at: its goal, scaled; none when that is its
// pixel size at 15 twips a pixel.
TEST(RTFReaderAttachments, PictureSizeIsTheGoalScaled) {
  struct Case {
    const char* words;
    double width, height;
  } cases[] = {
      {"\\picw8\\pich8\\picwgoal640\\pichgoal320", 32, 16},
      {"\\picw8\\pich8\\picwgoal120\\pichgoal120\\picscalex400\\picscaley400", 24, 24},  // as LibreOffice writes
      {"\\picw8\\pich8\\picwgoal130\\pichgoal120\\picscalex50", 3.25, 6},  // 65 twips
      {"\\picw8\\pich8\\picwgoal120\\pichgoal120", 0, 0},
      {"\\picw8\\pich8\\picwgoal60\\pichgoal60\\picscalex200\\picscaley200", 0, 0},
      {"\\picw8\\pich8\\picwgoal120\\pichgoal120\\picscalex0\\picscaley-5", 0, 0},  // no scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    auto t = readRTF(std::string("{\\rtf1 {\\pict\\pngblip") + c.words + " 89504e47}}");
    ASSERT_TRUE(t);
    auto a = std::get<Attachment>(*t->attribute(NSAttachmentAttributeName, 0));
    EXPECT_EQ(a.displayWidth, c.width);
    EXPECT_EQ(a.displayHeight, c.height);
  }
}

TEST(RTFReaderAttachments, NeXTGraphicTakesItsCharacterAndFileBytes) {
  AttachmentFiles files{{"dot.png", std::make_shared<const std::string>("PNGBYTES")},
                        {"café.pdf", std::make_shared<const std::string>("PDF")}};
  struct Case {
    const char* rtf;
    std::u16string_view text;
    std::string name;
    std::string bytes;
  } cases[] = {
      {"{\\rtf1 x{{\\NeXTGraphic dot.png \\width160 \\height160\n}\xac}y}", u"x\uFFFCy", "dot.png", "PNGBYTES"},
      {"{\\rtf1 x{{\\NeXTGraphic dot.png}\\'ac}y}", u"x\uFFFCy", "dot.png", "PNGBYTES"},
      {"{\\rtf1 x{{\\NeXTGraphic dot.png}\\uc0\\u65532 }y}", u"x\uFFFCy", "dot.png", "PNGBYTES"},
      {"{\\rtf1 x{{\\NeXTGraphic caf\\u233?.pdf \\width1}\\'ac}y}", u"x\uFFFCy", "café.pdf", "PDF"},
      // No character before the group ends: the attachment still gets its own.
      {"{\\rtf1 x{{\\NeXTGraphic dot.png}}y}", u"x\uFFFCy", "dot.png", "PNGBYTES"},
      // A paragraph mark is not the attachment's character.
      {"{\\rtf1 x{{\\NeXTGraphic dot.png}\\par}y}", u"x\uFFFC\ny", "dot.png", "PNGBYTES"},
      // A name the package lacks keeps the attachment, with no bytes.
      {"{\\rtf1 x{{\\NeXTGraphic missing.png}\\'ac}y}", u"x\uFFFCy", "missing.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    auto t = readRTF(c.rtf, &files);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->string(), c.text);
    auto a = std::get<Attachment>(*t->attribute(NSAttachmentAttributeName, 1));
    EXPECT_EQ(a.fileName, c.name);
    ASSERT_TRUE(a.contents);
    EXPECT_EQ(*a.contents, c.bytes);
    EXPECT_EQ(t->attribute(NSAttachmentAttributeName, 0), nullptr);
  }
}

// ---- what is not RTF, and hostile input ----

TEST(RTFReaderInput, NotRTFAnswersNone) {
  for (std::string_view in : {"", "hello", "{\\rt", " \n{\\RTF1}", "\xEF\xBB\xBF{\\rtf1 x}", "{\\urtf1 x}"}) {
    SCOPED_TRACE(in);
    EXPECT_FALSE(readRTF(in));
  }
  EXPECT_EQ(charactersOf(" \r\n\t{\\rtf1 ok}"), u"ok");
}

TEST(RTFReaderInput, UnbalancedAndCutOffInputReadsWhatIsThere) {
  EXPECT_EQ(charactersOf("{\\rtf1 {\\b open"), u"open");
  EXPECT_EQ(charactersOf("{\\rtf1 a}} trailing {\\b ignored}"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a\\"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a\\'4"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a\\u"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a\\u99999999999999999999 bc"), u"ac");  // no character, one fallback
  EXPECT_EQ(charactersOf("{\\rtf1 a\\uc2147483647\\u65 bcdef}"), u"aA");
  // Every prefix of a real document reads, and yields a prefix of its text
  // (the last character can differ: a cut can split a lead and trail byte).
  std::string doc = readBytes(rtfFixture("desktop-memo.rtf"));
  std::u16string full = readRTF(doc)->string();
  for (std::size_t n = 5; n < doc.size(); ++n) {
    auto t = readRTF(std::string_view(doc).substr(0, n));
    ASSERT_TRUE(t) << n;
    std::u16string s = t->string();
    if (!s.empty()) s.pop_back();
    ASSERT_EQ(full.compare(0, s.size(), s), 0) << n;
  }
}

TEST(RTFReaderInput, DepthIsLimited) {
  auto nested = [](std::size_t depth, std::string_view inner) {
    return "{\\rtf1 " + std::string(depth, '{') + std::string(inner) + std::string(depth, '}') + "}";
  };
  EXPECT_EQ(charactersOf(nested(kMaxRTFDepth - 2, "deep")), u"deep");
  EXPECT_FALSE(readRTF(nested(kMaxRTFDepth, "too deep")));
  EXPECT_FALSE(readRTF(nested(1000000, "x")));
  // The refusal says why and where: the group that went one too deep.
  RTFReadError error;
  EXPECT_FALSE(readRTF(nested(kMaxRTFDepth, "too deep"), nullptr, nullptr, &error));
  EXPECT_EQ(error.offset, 7 + kMaxRTFDepth - 1);
  EXPECT_NE(error.message.find("nested deeper than 256"), std::string::npos) << error.message;
  EXPECT_FALSE(readRTF("  hello", nullptr, nullptr, &error));
  EXPECT_EQ(error.offset, 2u);
  EXPECT_NE(error.message.find("does not begin with {\\rtf"), std::string::npos) << error.message;
  // Groups inside a destination that is skipped cost nothing and are allowed.
  EXPECT_EQ(charactersOf("{\\rtf1 a{\\*\\skipped " + std::string(1000000, '{') + std::string(1000000, '}') + "}b}"),
            u"ab");
}

TEST(RTFReaderInput, BinaryLengthsAreCheckedAgainstTheData) {
  EXPECT_EQ(charactersOf("{\\rtf1 a\\bin2147483647 xyz}"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a{\\*\\skip \\bin99999999999 x}b}"), u"a");
  EXPECT_EQ(charactersOf("{\\rtf1 a\\bin-5 b}"), u"ab");
  auto t = readRTF("{\\rtf1 a{\\pict\\pngblip\\bin1000000 short}}");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"a");  // the picture never closed
  // Braces and backslashes inside \bin data are data.
  EXPECT_EQ(charactersOf("{\\rtf1 {\\*\\x \\bin3 }}\\}b}c}"), u"b");
}

TEST(RTFReaderInput, DocumentAttributes) {
  DocumentAttributes doc{{"stale", "x"}};
  auto t = readRTF(
      R"({\rtf1{\info{\title Sea \u8364?}{\author Ann}{\company Port}{\doccomm note}{\creatim\yr2020}}\paperw12240\margl1800 x})",
      nullptr, &doc);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"x");
  EXPECT_EQ(doc, (DocumentAttributes{{"Author", "Ann"},
                                     {"Comment", "note"},
                                     {"Company", "Port"},
                                     {"LeftMargin", "90"},
                                     {"PaperWidth", "612"},
                                     {"Title", "Sea €"}}));
}

}  // namespace
}  // namespace quillora
