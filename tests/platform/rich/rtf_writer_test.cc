// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "quillora/platform/text/exception.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

using testing::describeRuns;
using testing::plainAttributes;
using testing::readBytes;
using testing::rtfFixture;
using testing::styled;
using testing::with;

// Tests the writer mostly through the reader: expectRoundTrip() writes a text, reads it back and
// wants the same characters and attributes. That only works for texts RTF can hold exactly, so
// texts that come back changed, such as those with CR or without attributes, have tests that state
// the changed result. Other tests search the written bytes for control words, where a reader that
// shared the writer's mistake would hide it. The last group expects an exception for values that
// RTF has no way to say.
std::string nameOf(std::string_view n) { return std::string(n); }

// Passes no list for attachments, so pictures and other files go into the RTF itself.
Data rtfOf(const AttributedText& t) { return writeRTF(t, {0, t.length()}); }

// Needs a text in the form the reader produces: LINE FEED as the line end, one paragraph style
// over each whole paragraph, and the default attributes spelt out. A failed ASSERT leaves only
// this helper, and the calling test goes on with its next text.
void expectRoundTrip(const AttributedText& original) {
  Data rtf = rtfOf(original);
  auto back = readRTF(rtf);
  ASSERT_TRUE(back) << rtf;
  // Checked on its own so that lost or changed characters show up as such; the equality after it
  // also compares the runs and their attributes.
  EXPECT_EQ(back->string(), original.string()) << rtf;
  EXPECT_TRUE(*back == original) << rtf << "\nwant:\n" << describeRuns(original) << "got:\n" << describeRuns(*back);
}

// Starts from the default style, so each case states only what differs from it.
ParagraphStyle paragraph(std::function<void(ParagraphStyle&)> change) {
  ParagraphStyle p;
  change(p);
  return p;
}

// Read once, before the tests start, and shared by the picture tests and the refusals.
const std::string kPng = readBytes(rtfFixture("square.png"));

TEST(RTFWriterRoundTrip, EveryAttributeKind) {
  struct Case {
    const char* what;
    // The values fall on units RTF can hold, or they would come back rounded and unequal: a size
    // of 17.5 is 35 half points, and colour parts are whole steps of 1/255.
    Attributes attributes;
  } cases[] = {
      {"font name and size", with({{nameOf(NSFontAttributeName), Font{u"Times New Roman", 17.5}}})},
      {"bold", with({{nameOf(NSFontAttributeName), Font{u"Helvetica", 12, true, false}}})},
      {"italic", with({{nameOf(NSFontAttributeName), Font{u"Helvetica", 12, false, true}}})},
      {"face name with traits", with({{nameOf(NSFontAttributeName), Font{u"Helvetica-BoldOblique", 9}}})},
      {"font name needing escapes", with({{nameOf(NSFontAttributeName), Font{u"Odd; {Name} \\ Ünï", 12}}})},
      {"colour", with({{nameOf(NSForegroundColorAttributeName), Color{1, 128 / 255.0, 0, 1}}})},
      {"translucent colour", with({{nameOf(NSForegroundColorAttributeName), Color{0, 0, 1, 51 / 255.0}}})},
      {"background colour", with({{nameOf(NSBackgroundColorAttributeName), Color{1, 1, 0, 1}}})},
      {"underline colour",
       with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleSingle},
             {nameOf(NSUnderlineColorAttributeName), Color{0, 0, 238 / 255.0, 1}}})},
      {"underline single", with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleSingle}})},
      {"underline double", with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleDouble}})},
      {"underline thick", with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleThick}})},
      {"underline dotted",
       with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleSingle | NSUnderlinePatternDot}})},
      {"underline thick dash dot dot",
       with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleThick | NSUnderlinePatternDashDotDot}})},
      {"underline by word",
       with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleSingle | NSUnderlineByWord}})},
      {"strikethrough", with({{nameOf(NSStrikethroughStyleAttributeName), NSUnderlineStyleSingle}})},
      {"double strikethrough", with({{nameOf(NSStrikethroughStyleAttributeName), NSUnderlineStyleDouble}})},
      {"superscript", with({{nameOf(NSSuperscriptAttributeName), std::int64_t(1)}})},
      {"subscript", with({{nameOf(NSSuperscriptAttributeName), std::int64_t(-1)}})},
      {"baseline up", with({{nameOf(NSBaselineOffsetAttributeName), 3.5}})},
      {"baseline down", with({{nameOf(NSBaselineOffsetAttributeName), -2.0}})},
      {"kern", with({{nameOf(NSKernAttributeName), 1.25}})},
      {"link", with({{nameOf(NSLinkAttributeName), Link{u"https://example.com/a?b=1&c=\"q\"\\x;é"}}})},
      {"centred paragraph",
       with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) { p.alignment = TextAlignment::Center; })}})},
      {"every paragraph property", with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) {
                                            p.alignment = TextAlignment::Justified;
                                            p.paragraphSpacingBefore = 6;
                                            // 250 twips; a value that isn't a whole number of
                                            // twips would not come back the same.
                                            p.paragraphSpacing = 12.5;
                                            p.headIndent = 36;
                                            // RTF states the first line relative to the left
                                            // indent. 18 against a head indent of 36 is a hanging
                                            // -18 points there, which the reader has to add back
                                            // to 36.
                                            p.firstLineHeadIndent = 18;
                                            // Zero or less is measured from the trailing margin,
                                            // so this is 9 points in from it. The 300 in the next
                                            // case is positive and is measured from the leading
                                            // margin, a difference that has to survive as well.
                                            p.tailIndent = -9;
                                          })}})},
      {"tail indent from the leading margin",
       with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) { p.tailIndent = 300; })}})},
      {"line-break mode",
       with({{nameOf(NSParagraphStyleAttributeName),
              paragraph([](auto& p) { p.lineBreakMode = LineBreakMode::TruncatingTail; })}})},
      {"font family", with({{nameOf(NSFontAttributeName), Font{u"Times", 12, false, false, FontFamily::Roman}}})},
      {"tab stops of every kind and leader",
       with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) {
                // The first stop gives a position only and so covers the default kind and leader.
                // The rest go up in position, and 56.5 is 1130 twips.
                p.tabStops = {{28},
                              {56.5, TextTabKind::Right, TabLeader::Dots},
                              {80, TextTabKind::Center, TabLeader::MiddleDots},
                              {100, TextTabKind::Decimal, TabLeader::Hyphens},
                              {120, TextTabKind::Bar},
                              {140, TextTabKind::Left, TabLeader::Underline},
                              {160, TextTabKind::Left, TabLeader::ThickLine},
                              {180, TextTabKind::Left, TabLeader::Equals}};
              })}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a whole paragraph of its own, and (but for paragraph styles, which
    // cover whole paragraphs) on a run inside one.
    expectRoundTrip(styled({{u"before\n"}, {u"own paragraph\n", c.attributes}, {u"end"}}));
    // A paragraph is written with the style of its first character. Here that is "before ", so a
    // style on "middle" alone would be lost and the comparison would fail. A default paragraph
    // style does no harm and doesn't rule a case out.
    if (!c.attributes.contains(NSParagraphStyleAttributeName) ||
        *c.attributes.get<ParagraphStyle>(NSParagraphStyleAttributeName) == ParagraphStyle{}) {
      expectRoundTrip(styled({{u"before "}, {u"middle", c.attributes}, {u" after"}}));
    }
  }
}

TEST(RTFWriterRoundTrip, Characters) {
  std::u16string_view texts[] = {
      u"plain ASCII with \\ { } and ; inside",
      u"Café naïve Straße €uro “quotes” — dash",
      u"Ελληνικά Привет 日本語 עברית",
      u"emoji \U0001F600 and \U0001F6A2 (surrogate pairs)",
      u"tab\there, line\u2028separator, nbsp\u00A0soft\u00ADhyphen\u2011nb, feed\fpage",
      u"controls \u0001\u0003\u000B\u001F\u007F and odd ones \uFFFC \uFFFD \uFEFF \u2029",
      u"\n\nempty paragraphs\n\n",
      u"",
  };
  for (std::u16string_view s : texts) {
    SCOPED_TRACE(utf8FromUtf16(s));
    expectRoundTrip(styled({{std::u16string(s)}}));
  }
}

TEST(RTFWriterRoundTrip, FixturesReadWriteReadAlike) {
  for (const char* name : {"libreoffice-report.rtf", "pandoc-report.rtf", "desktop-memo.rtf",
                           "libreoffice-formatting.rtf", "codepages.rtf"}) {
    SCOPED_TRACE(name);
    auto first = readRTF(readBytes(rtfFixture(name)));
    ASSERT_TRUE(first);
    // Compares two readings, not the fixture's bytes: whatever the reader made of the file must
    // survive the writer.
    expectRoundTrip(*first);
  }
}

TEST(RTFWriterRoundTrip, LinkOverSeveralRunsAndAcrossAParagraph) {
  Attributes link = with({{nameOf(NSLinkAttributeName), Link{u"https://x.example"}}});
  Attributes boldLink = with({{nameOf(NSFontAttributeName), Font{u"Helvetica", 12, true}}}, link);
  Attributes centred =
      with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) { p.alignment = TextAlignment::Center; })}});
  // Takes the style from `centred` and lays it over the link, so that "centred" and " rest" share
  // one paragraph style as the round trip needs.
  Attributes centredLink = with({{nameOf(NSParagraphStyleAttributeName), *centred.get<ParagraphStyle>(
                                                                           NSParagraphStyleAttributeName)}},
                                link);
  // The link covers four runs and the LINE FEED after " on", so its field has to stay open across
  // a font change and a paragraph end.
  AttributedText t = styled({{u"a "}, {u"link ", link}, {u"bold", boldLink}, {u" on\n", link},
                             {u"centred", centredLink}, {u" rest\n", centred}, {u"after"}});
  Data rtf = rtfOf(t);
  // One field for the whole link.
  EXPECT_EQ(rtf.find("HYPERLINK"), rtf.rfind("HYPERLINK")) << rtf;
  expectRoundTrip(t);
  // Two different links side by side stay two.
  expectRoundTrip(styled({{u"one", with({{nameOf(NSLinkAttributeName), Link{u"https://1.example"}}})},
                          {u"two", with({{nameOf(NSLinkAttributeName), Link{u"https://2.example"}}})}}));
}

TEST(RTFWriterRoundTrip, PicturesInPlainRTF) {
  auto png = std::make_shared<const std::string>(kPng);
  // Has the opening bytes of a JPEG but no frame header to take a size from. The bytes must still
  // be carried whole.
  auto jpeg = std::make_shared<const std::string>("\xFF\xD8\xFF\xE0 not a whole JPEG");
  AttributedText t = styled({{u"a"},
                             {u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"image1.png", png}}})},
                             {u"b"},
                             {u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"image2.jpg", jpeg}}})}});
  Data rtf = rtfOf(t);
  // The picture is 6 by 6 pixels. At 96 pixels to the inch a pixel is 15 twips, which gives a goal
  // size of 90.
  EXPECT_NE(rtf.find("\\pngblip\\picw6\\pich6\\picwgoal90\\pichgoal90"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\jpegblip"), std::string::npos) << rtf;
  expectRoundTrip(t);
  // A size to show it at of its own is the picture's goal size, and comes back.
  AttributedText sized = styled(
      {{u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"image1.png", png, 30, 15}}})}});
  Data sizedRTF = rtfOf(sized);
  // 30 by 15 points at 20 twips each; this replaces the size worked out from the pixels.
  EXPECT_NE(sizedRTF.find("\\picwgoal600\\pichgoal300"), std::string::npos) << sizedRTF;
  expectRoundTrip(sized);
  // In an RTFD the desktop's \width and \height say it.
  std::optional<Data> rtfd = RTFDFromRange(sized, {0, 1});
  ASSERT_TRUE(rtfd);
  EXPECT_NE(rtfd->find("\\width600\\height300"), std::string::npos);
  auto back = initWithRTFD(*rtfd);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sized);
}

TEST(RTFWriterRoundTrip, DocumentAttributes) {
  // 595.3 points are 11906 twips, so the fraction survives. A bottom margin of 0 must be written
  // and not taken for a missing one, or its key would be absent afterwards. The title holds
  // characters that need escaping.
  const DocumentAttributes doc{{"PaperWidth", "595.3"}, {"PaperHeight", "842"}, {"LeftMargin", "72"},
                               {"RightMargin", "72"},   {"TopMargin", "36.5"},  {"BottomMargin", "0"},
                               {"Title", "Tide {table} \\ ü"}, {"Author", "Harbour office"},
                               {"CocoaRTFVersion", "2822"}};
  AttributedText t = styled({{u"x"}});
  DocumentAttributes back;
  ASSERT_TRUE(readRTF(writeRTF(t, {0, 1}, nullptr, &doc), nullptr, &back));
  EXPECT_EQ(back, doc);
  // Keys that are not the document's are left out; a size must be a number.
  DocumentAttributes other{{"DocumentType", "NSRTF"}};
  // An unknown key must not change a single byte of the output.
  EXPECT_EQ(writeRTF(t, {0, 1}, nullptr, &other), writeRTF(t, {0, 1}));
  // One paper size, one margin and the version, so that each kind of number is tried with text
  // that isn't one.
  for (const char* key : {"PaperWidth", "BottomMargin", "CocoaRTFVersion"}) {
    DocumentAttributes bad{{key, "wide"}};
    EXPECT_THROW((void)writeRTF(t, {0, 1}, nullptr, &bad), PlatformException) << key;
  }
}

// Once refused: RTF on its own now embeds any other file as word processors
// do, an OLE Package object, and reads it back as the same attachment.
TEST(RTFWriterRoundTrip, OtherFilesAreEmbeddedObjects) {
  // The length is given because a plain literal would end at the NUL, and the point is that such
  // bytes get through.
  auto pdf = std::make_shared<const std::string>(std::string("%PDF-1.4\n\0\xFF binary", 17));
  auto text = std::make_shared<const std::string>("plain notes");
  AttributedText t = styled({{u"see "},
                             {u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"report.pdf", pdf}}})},
                             {u" and "},
                             {u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"Notizen f\xC3\xBCr Mai.txt", text}}})}});
  Data rtf = rtfOf(t);
  EXPECT_NE(rtf.find("{\\object\\objemb\\objw1440\\objh480{\\*\\objclass Package}{\\*\\objdata"), std::string::npos) << rtf;
  // The result is what a program shows when it can't open the object, here the file's name.
  EXPECT_NE(rtf.find("{\\result report.pdf}}"), std::string::npos) << rtf;
  expectRoundTrip(t);
}

TEST(RTFWriterRoundTrip, JpegSizeComesFromItsFrameHeader) {
  struct Case {
    const char* name;
    // Given with a length because the bytes include NULs. Where "ab" follows a \x escape the
    // literal is split, since a and b are hex digits and would otherwise be taken into the escape.
    std::string jpeg;
    // Pixels become twips at 15 each, so a picture 5 wide and 3 high has the goal size 75 by 45.
    const char* want;  // nullptr: no size written
  } cases[] = {
      {"APP0 then SOF0", std::string("\xFF\xD8\xFF\xE0\x00\x04" "ab\xFF\xC0\x00\x0B\x08\x00\x03\x00\x05\x01\x01\x11\x00", 21),
       "\\jpegblip\\picw5\\pich3\\picwgoal75\\pichgoal45"},
      {"fill bytes and a progressive frame", std::string("\xFF\xD8\xFF\xFF\xC2\x00\x0B\x08\x01\x00\x02\x00\x01\x01\x11\x00", 16),
       "\\jpegblip\\picw512\\pich256"},
      {"a Huffman table is no frame", std::string("\xFF\xD8\xFF\xC4\x00\x04" "ab\xFF\xDA\x00\x02", 12), nullptr},
      {"a length past the end", std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6), nullptr},
      {"a zero width", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x03\x00\x00\x01\x01\x11\x00", 15), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto jpeg = std::make_shared<const std::string>(c.jpeg);
    Data rtf = rtfOf(styled({{u"\uFFFC", with({{nameOf(NSAttachmentAttributeName), Attachment{"p.jpg", jpeg}}})}}));
    if (c.want) {
      EXPECT_NE(rtf.find(c.want), std::string::npos) << rtf;
    } else {
      // Without a usable size the control words are left out altogether, rather than written as
      // zero.
      EXPECT_EQ(rtf.find("\\picw"), std::string::npos) << rtf;
    }
  }
}

// ---- the form of the output ----

TEST(RTFWriterOutput, SevenBitDeterministicAndEscaped) {
  AttributedText t = styled({{u"Café \U0001F600 a\\b{c}\r\nCR\rLF\nLS\u2028end"}});
  Data rtf = rtfOf(t);
  // Characters beyond ASCII must all have become escapes.
  for (unsigned char c : rtf) ASSERT_LT(c, 0x80) << rtf;
  EXPECT_EQ(rtf, rtfOf(t));
  struct Want {
    const char* piece;
  } wants[] = {{"Caf\\u233\\'e9 "}, {"\\u-10179\\'3f\\u-8704\\'3f"}, {"a\\\\b\\{c\\}\\par\nCR\\par\nLF\\par\nLS\\line end}"}};
  // CR LF must give one \par, not two, while a lone CR and a lone LINE FEED give one each. U+2028
  // is \line, which breaks the line within the paragraph.
  for (const Want& w : wants) EXPECT_NE(rtf.find(w.piece), std::string::npos) << w.piece << "\n" << rtf;
  // CR LF and a lone CR come back as one LINE FEED each.
  EXPECT_EQ(readRTF(rtf)->string(), u"Café \U0001F600 a\\b{c}\nCR\nLF\nLS\u2028end");
}

TEST(RTFWriterOutput, TablesAndRangeOfTheSelectionOnly) {
  AttributedText t = styled({{u"skip", with({{nameOf(NSFontAttributeName), Font{u"Unused", 12}},
                                            {nameOf(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}})},
                             {u"keep", with({{nameOf(NSForegroundColorAttributeName), Color{0, 1, 0, 1}}})},
                             {u"skip too"}});
  // Starts after the four characters of "skip" and covers just "keep".
  Data rtf = writeRTF(t, {4, 4});
  EXPECT_EQ(rtf.find("Unused"), std::string::npos) << rtf;
  // Entry 0 is the empty automatic colour, and green is the only other one; the red of "skip" must
  // not take up a place.
  EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green255\\blue0;}"), std::string::npos) << rtf;
  auto back = readRTF(rtf);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == t.attributedSubstringFromRange({4, 4})) << describeRuns(*back);
}

TEST(RTFWriterOutput, TextWithoutAttributesGetsTheDefaults) {
  AttributedText bare(u"bare\ntext");
  auto back = readRTF(rtfOf(bare));
  ASSERT_TRUE(back);
  // The reader spells out the default attributes, so the result is compared with those and not
  // with the bare text.
  EXPECT_TRUE(*back == AttributedText(u"bare\ntext", plainAttributes())) << describeRuns(*back);
}

TEST(RTFWriterOutput, AParagraphTakesItsFirstCharactersStyle) {
  Attributes centred =
      with({{nameOf(NSParagraphStyleAttributeName), paragraph([](auto& p) { p.alignment = TextAlignment::Center; })}});
  auto back = readRTF(rtfOf(styled({{u"centred ", centred}, {u"plain\nnext"}})));
  ASSERT_TRUE(back);
  // The first character's style wins for the whole paragraph, LINE FEED included, and "next" must
  // be back at the default.
  EXPECT_TRUE(*back == styled({{u"centred plain\n", centred}, {u"next"}})) << describeRuns(*back);
}

// ---- what RTF cannot carry ----

TEST(RTFWriterRefuses, WrongValuesAndUnknownAttributes) {
  auto png = std::make_shared<const std::string>(kPng);
  // The cases hold either the wrong type under a known name or a value out of its range. Number
  // types aren't converted: a baseline offset given as an integer is refused although 2 would make
  // sense.
  struct Case {
    const char* what;
    Attributes attributes;
    // Only the attachment case replaces this, because an attachment belongs on U+FFFC.
    std::u16string text = u"x";
  } cases[] = {
      {"font not a font", with({{nameOf(NSFontAttributeName), std::u16string(u"Helvetica")}})},
      {"paragraph style not a style", with({{nameOf(NSParagraphStyleAttributeName), 1.0}})},
      {"link not a link", with({{nameOf(NSLinkAttributeName), std::u16string(u"https://x")}})},
      {"attachment not an attachment", with({{nameOf(NSAttachmentAttributeName), std::int64_t(1)}})},
      {"underline not a number", with({{nameOf(NSUnderlineStyleAttributeName), 1.0}})},
      {"colour not a colour", with({{nameOf(NSForegroundColorAttributeName), std::int64_t(0xff0000)}})},
      {"background not a colour", with({{nameOf(NSBackgroundColorAttributeName), Font{}}})},
      {"strikethrough not a number", with({{nameOf(NSStrikethroughStyleAttributeName), Link{}}})},
      {"baseline not a double", with({{nameOf(NSBaselineOffsetAttributeName), std::int64_t(2)}})},
      {"unknown attribute", with({{"MyPrivateAttribute", std::u16string(u"v")}})},
      {"zero font size", with({{nameOf(NSFontAttributeName), Font{u"Helvetica", 0}}})},
      {"font size not a number", with({{nameOf(NSFontAttributeName), Font{u"Helvetica", std::nan("")}}})},
      {"colour out of range", with({{nameOf(NSForegroundColorAttributeName), Color{1.5, 0, 0, 1}}})},
      {"unknown underline style", with({{nameOf(NSUnderlineStyleAttributeName), std::int64_t(5)}})},
      {"double underline with a pattern",
       with({{nameOf(NSUnderlineStyleAttributeName), NSUnderlineStyleDouble | NSUnderlinePatternDot}})},
      {"superscript level 2", with({{nameOf(NSSuperscriptAttributeName), std::int64_t(2)}})},
      {"infinite indent", with({{nameOf(NSParagraphStyleAttributeName),
                                 paragraph([](auto& p) { p.headIndent = std::numeric_limits<double>::infinity(); })}})},
      {"tab stop not a number", with({{nameOf(NSParagraphStyleAttributeName),
                                       paragraph([](auto& p) { p.tabStops = {{std::nan("")}}; })}})},
      {"unknown tab kind", with({{nameOf(NSParagraphStyleAttributeName),
                                  paragraph([](auto& p) { p.tabStops = {{10, TextTabKind(9)}}; })}})},
      {"unknown font family", with({{nameOf(NSFontAttributeName), Font{u"A", 12, false, false, FontFamily(40)}}})},
      {"negative display size",
       with({{nameOf(NSAttachmentAttributeName), Attachment{"a.png", png, -1, 5}}}), u"\uFFFC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The faulty run comes after a good one, so a writer that checked only the start of the text
    // would be caught.
    AttributedText t = styled({{u"ok "}, {c.text, c.attributes}});
    // Caught by hand instead of with EXPECT_THROW, because the name and the reason are checked
    // too.
    try {
      (void)rtfOf(t);
      ADD_FAILURE() << "no exception";
    } catch (const PlatformException& e) {
      EXPECT_EQ(e.name(), "NSInvalidArgumentException");
      EXPECT_FALSE(e.reason().empty());
    }
  }
  AttributedText t = styled({{u"abc"}});
  // Starts inside the three characters but would end at 7.
  EXPECT_THROW((void)writeRTF(t, {2, 5}), PlatformException);
  // A start of kNotFound is refused even with a length of 0.
  EXPECT_THROW((void)RTFFromRange(t, {kNotFound, 0}), PlatformException);
  // An empty range right at the end is still within the text.
  EXPECT_NO_THROW((void)writeRTF(t, {3, 0}));
}

}  // namespace
}  // namespace quillora
