// SPDX-License-Identifier: Apache-2.0
// A service keeps every word of a document, wherever the document shows it:
// footnotes, endnotes, comments, headers, footers, text boxes, WordArt and
// nested tables go through upper-casing upper-cased, each word as often as
// the document shows it (a fallback that repeats text must not double it).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "quillora/platform/text/text_attributes.h"
#include "tests/services/service_fixture.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Words of letters and digits, each with how often it comes.
std::map<std::u16string, int> wordCounts(std::u16string_view text) {
  std::map<std::u16string, int> counts;
  std::u16string word;
  // Does nothing for an empty word, so several separators in a row add no entry. The call after
  // the loop counts a word that ends the text.
  auto flush = [&] {
    if (!word.empty()) ++counts[word];
    word.clear();
  };
  for (char16_t u : text) {
    // Units above 0x7F count as letters, which keeps accented words whole, but U+FFFC, the
    // character that stands for an attachment, parts words: a, U+FFFC, b gives two.
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u > 0x7F;
    if (letter && u != u'\uFFFC') {
      word.push_back(u);
    } else {
      flush();
    }
  }
  flush();
  return counts;
}

std::u16string upper(std::string_view ascii) {
  std::u16string out;
  // Changes ASCII letters alone: a is 97 and becomes 65. That is enough for the visible lists,
  // which are plain ASCII.
  for (char c : ascii) out.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
  return out;
}

// rtf owns its bytes because two of the cases read them from fixture files, while visible views a
// literal.
struct Case {
  std::string label;
  std::string rtf;
  std::string_view visible;  // the words the document shows, in any order
};

class RTFSideText : public ServiceFixture {};

TEST_F(RTFSideText, UpperKeepsEveryVisibleWordOnce) {
  const Case cases[] = {
      {"footnote", R"({\rtf1 hello{\footnote footnote content} world\par})", "hello footnote content world"},
      {"word-style notes",
       R"({\rtf1 Text{\cs16\super\chftn}{\footnote\pard\plain{\cs16\super\chftn} Note one.}{\cs16\super\chftn})"
       R"({\footnote\pard\plain{\cs16\super\chftn} Note two.} end.\par})",
       "Text Note one Note two end"},
      {"endnote and comment",
       R"({\rtf1 a{\*\footnote\ftnalt endnote text}b{\*\atnid X}{\*\atnauthor Ann}\chatn{\*\annotation comment words}c\par})",
       "a endnote text b comment words c"},
      {"headers and footers",
       R"({\rtf1{\headerl left head}{\headerr right head}{\footerl left foot}{\footerr right foot})"
       R"({\headerf first head}{\footer all foot}Body\par})",
       "left head right head left foot right foot first head all foot Body"},
      {"text box with its stand-in",
       R"({\rtf1 Before{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 202}}{\shptxt Boxed words\par}})"
       R"({\shprslt{\*\do{\dptxbxtext Boxed words}}Boxed words}} after\par})",
       "Before Boxed words after"},
      {"shape we cannot read keeps its stand-in", R"({\rtf1 a {\shp{\shprslt stand in}} b\par})", "a stand in b"},
      {"nested table",
       R"({\rtf1\trowd\cellx3000\pard\intbl\itap2 in one\nestcell in two\nestcell{\*\nesttableprops\trowd\cellx1000\nestrow})"
       R"({\nonesttables in one in two\par}\pard\intbl out\cell\row\pard after\par})",
       "in one in two out after"},
      {"LibreOffice notes, box and comment", testing::readBytes(testing::rtfFixture("libreoffice-notes.rtf")),
       "Alpha bravo Charlie delta footnote echo foxtrot Golf hotel India juliet endnote kilo "
       "Lima Mike november box oscar Papa quebec Romeo sierra comment tango"},
      {"shapes, headers and a nested table", testing::readBytes(testing::rtfFixture("shapes-and-nesting.rtf")),
       "Running head Quiet footer Before the box Boxed words after the box A picture shape and WordArt "
       "Curved title done Outer one Inner one Inner two After the table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(c.rtf, NSRTFPboardType);
    // The handler writes its result to pb, the pasteboard that brought the input, so the styled
    // text is read from there below.
    const testing::ServiceResult r = run("doUpperService", pb);
    EXPECT_FALSE(r.error);
    std::optional<AttributedText> out;
    // RTFD is looked for first, then RTF; with neither, out stays empty and the test stops at the
    // ASSERT.
    if (auto rtfd = pb.dataForType(NSRTFDPboardType)) {
      out = initWithRTFD(*rtfd);
    } else if (auto rtf = pb.dataForType(NSRTFPboardType)) {
      out = initWithRTF(*rtf);
    }
    ASSERT_TRUE(out);
    // Comparing counts lets words come in any order but catches one that is lost, doubled or left
    // in lower case.
    const std::map<std::u16string, int> want = wordCounts(upper(c.visible));
    EXPECT_EQ(wordCounts(out->string()), want) << std::string(c.visible);
    if (r.plain) {
      EXPECT_EQ(wordCounts(*r.plain), want) << "plain text";
    }
  }
}

// A note upper-cased is still the same note, and the notes stay apart.
TEST_F(RTFSideText, NotesStayNotesThroughUpper) {
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  // The two notes touch in the source, and \ftnalt makes the second an endnote.
  pb.setData(R"({\rtf1 a{\footnote one}{\footnote\ftnalt two} b\par})", NSRTFPboardType);
  ASSERT_FALSE(run("doUpperService", pb).error);
  auto rtf = pb.dataForType(NSRTFPboardType);
  ASSERT_TRUE(rtf);
  std::optional<AttributedText> out = initWithRTF(*rtf);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->string(), u"A ONE TWO B\n");
  // In "A ONE TWO B" index 3 is the N of ONE and 7 the W of TWO; 0 and 10 are the A and B outside
  // the notes, checked below to carry no note.
  const Note* one = out->attributesAtIndex(3).get<Note>(NoteAttributeName);
  const Note* two = out->attributesAtIndex(7).get<Note>(NoteAttributeName);
  // Stops on a null pointer before the comparisons read through them.
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->kind, NoteKind::Footnote);
  EXPECT_EQ(two->kind, NoteKind::Endnote);
  EXPECT_NE(one->identity, two->identity);
  EXPECT_FALSE(out->attributesAtIndex(0).contains(NoteAttributeName));
  EXPECT_FALSE(out->attributesAtIndex(10).contains(NoteAttributeName));
}

}  // namespace
}  // namespace quillora
