// SPDX-License-Identifier: Apache-2.0
// Lists through the RTF reader and writer: what each form of list reads as
// (kind, level, start, identity), that what is read is written so that it
// reads the same again, what the writer makes of markers a service changed,
// LibreOffice's lists both ways, and pandoc reading what the writer wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/system/file_contents.h"
#include "tests/support/real_readers.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::describeRuns;
using testing::readBytes;
using testing::rtfFixture;

// One paragraph as read: its characters and each of its lists as
// "format start" (with " prefixed" when it shows the enclosing marker) and
// the list identities, outermost first.
struct Paragraph {
  std::u16string text;
  std::vector<std::string> lists;
  // Runs parallel to `lists`: entry i of both comes from the same TextList, which the printing
  // operator relies on when it indexes them together.
  std::vector<std::int64_t> identities;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

// Folds format, first number and prefix flag into one comparable string: "{decimal}." starting at
// 5 becomes "{decimal}. 5", and a prefixed level ends in " prefixed". The identity is left out, so
// tests can compare what a list looks like apart from which list it is.
std::string describe(const TextList& l) {
  return utf8FromUtf16(l.markerFormat) + " " + std::to_string(l.startingItemNumber) +
         (l.prependEnclosingMarker ? " prefixed" : "");
}

// Splits at each '\n' and drops it. A final '\n' adds no empty paragraph, two in a row give one
// with empty text, and an empty document gives an empty vector, so callers check the size or know
// there is text before they index.
std::vector<Paragraph> paragraphs(const AttributedText& t) {
  std::vector<Paragraph> out;
  const std::u16string& s = t.string();
  for (std::size_t start = 0; start < s.size();) {
    std::size_t end = s.find(u'\n', start);
    // The last paragraph may lack its '\n'. It then runs to the end of the text, and `start`
    // becomes size + 1, which ends the loop.
    if (end == std::u16string::npos) end = s.size();
    Paragraph p{s.substr(start, end - start), {}, {}};
    // Only the style at the paragraph's first character is looked at; a style that changed further
    // in would not show here. A paragraph without a style keeps empty vectors.
    if (const auto* style = t.attributesAtIndex(start, nullptr).get<ParagraphStyle>(NSParagraphStyleAttributeName)) {
      for (const TextList& l : style->textLists) {
        p.lists.push_back(describe(l));
        p.identities.push_back(l.identity);
      }
    }
    out.push_back(std::move(p));
    start = end + 1;
  }
  return out;
}

// Lets gtest print paragraphs readably when a comparison fails, for example "[1.\tDec] <{decimal}.
// 1 #1>". It has to stay in the namespace of Paragraph to be found.
std::ostream& operator<<(std::ostream& o, const Paragraph& p) {
  o << "[" << utf8FromUtf16(p.text) << "]";
  for (std::size_t i = 0; i < p.lists.size(); ++i) o << " <" << p.lists[i] << " #" << p.identities[i] << ">";
  return o;
}

// A \listlevel: its number kind, its \leveltext after the length byte
// (written here) and its first number.
std::string level(int nfc, const std::string& text, int length, int start = 1) {
  char hex[8];
  // Two hex digits, so a length of 4 is written \'04; a single digit would not be a valid RTF hex
  // escape.
  std::snprintf(hex, sizeof hex, "\\'%02x", length);
  return "{\\listlevel\\levelnfc" + std::to_string(nfc) + "\\levelnfcn" + std::to_string(nfc) +
         "\\leveljc0\\levelfollow0\\levelstartat" + std::to_string(start) + "{\\leveltext\\leveltemplateid7" +
         hex + text + ";}{\\levelnumbers;}\\fi-360\\li720}";
}

// `levels` is a run of level() results joined together. Their order is their meaning: the first is
// what \ilvl0 selects, the second \ilvl1, and so on.
std::string list(int id, const std::string& levels) {
  return "{\\list\\listtemplateid-5\\listhybrid" + levels + "{\\listname ;}\\listid" + std::to_string(id) + "}";
}

// Ties the number paragraphs use (\ls) to a list's \listid; several \ls may name one list.
// `levels` can hold \lfolevel groups that change the list for this \ls alone. `override` is an
// ordinary name here, since C++ gives it a special meaning only after a member function's
// declarator.
std::string override(int id, int ls, const std::string& levels = "") {
  return "{\\listoverride\\listid" + std::to_string(id) + "\\listoverridecount0" + levels + "\\ls" +
         std::to_string(ls) + "}";
}

// The tables come before the body, as the paragraphs refer back to them. Font \f1 is Symbol with
// charset 2, which the cases need when they write a bullet as \f1\'b7.
std::string document(const std::string& lists, const std::string& overrides, const std::string& body) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman\\fcharset2 Symbol;}}\n"
         "{\\*\\listtable" + lists + "}\n{\\*\\listoverridetable" + overrides + "}\n" + body + "}";
}

// An item as word processors write it: the marker as \listtext, then the paragraph.
std::string item(const std::string& marker, int ls, int ilvl, const std::string& text) {
  return "{\\listtext\\pard\\plain " + marker + "\\tab}\\pard\\plain \\fi-360\\li720\\ls" + std::to_string(ls) +
         "\\ilvl" + std::to_string(ilvl) + " " + text + "\\par\n";
}

struct Case {
  const char* name;
  std::string rtf;
  // What reading `rtf` must give. The round-trip test also uses it, to tell whether the written
  // document should hold lists at all.
  std::vector<Paragraph> want;
};

// Expected identities count lists in the order the text first uses them and are not the \listid:
// the first case declares list 7 and expects 1. Each paragraph is expected to carry the lists
// around it as well as its own, so an item at \ilvl2 has three entries.
std::vector<Case> cases() {
  // The placeholder \'00 stands for the number of level 0, so this level only makes sense as the
  // first one of a list.
  const std::string decimal = level(0, "\\'00.", 2);
  return {
      {"bullets, as Word writes them in Symbol, and a typewriter's o",
       document(list(7, level(23, "\\u-3913 ?", 1) + level(23, "o", 1) + level(23, "\\u9642 ?", 1)), override(7, 1),
                item("\\f1\\'b7", 1, 0, "One") + item("o", 1, 1, "Two") + item("\\u9642\\'3f", 1, 2, "Three")),
       {{u"\u00B7\tOne", {"{disc} 1"}, {1}},
        {u"o\tTwo", {"{disc} 1", "{circle} 1"}, {1, 1}},
        {u"\u25AA\tThree", {"{disc} 1", "{circle} 1", "{square} 1"}, {1, 1, 1}}}},
      {"decimal, letters and roman numerals",
       document(list(1, decimal + level(4, "\\'01)", 2) + level(3, "(\\'02)", 3) + level(2, "\\'03.", 2) +
                            level(1, "\\'04.", 2) + level(22, "\\'05.", 2)),
                override(1, 1),
                item("1.", 1, 0, "Dec") + item("a)", 1, 1, "Lower") + item("(A)", 1, 2, "Upper") +
                    item("i.", 1, 3, "Small") + item("I.", 1, 4, "Big") + item("01.", 1, 5, "Zero")),
       {{u"1.\tDec", {"{decimal}. 1"}, {1}},
        {u"a)\tLower", {"{decimal}. 1", "{lower-alpha}) 1"}, {1, 1}},
        {u"(A)\tUpper", {"{decimal}. 1", "{lower-alpha}) 1", "({upper-alpha}) 1"}, {1, 1, 1}},
        {u"i.\tSmall", {"{decimal}. 1", "{lower-alpha}) 1", "({upper-alpha}) 1", "{lower-roman}. 1"}, {1, 1, 1, 1}},
        {u"I.\tBig",
         {"{decimal}. 1", "{lower-alpha}) 1", "({upper-alpha}) 1", "{lower-roman}. 1", "{upper-roman}. 1"},
         {1, 1, 1, 1, 1}},
        {u"01.\tZero",
         {"{decimal}. 1", "{lower-alpha}) 1", "({upper-alpha}) 1", "{lower-roman}. 1", "{upper-roman}. 1",
          "{decimal-leading-zero}. 1"},
         {1, 1, 1, 1, 1, 1}}}},
      {"starting at 5, and an override restarting at 7",
       document(list(1, level(0, "\\'00.", 2, 5)), override(1, 1) + override(1, 2, "{\\lfolevel\\listoverridestartat\\levelstartat7}"),
                item("5.", 1, 0, "Five") + item("7.", 2, 0, "Seven")),
       {{u"5.\tFive", {"{decimal}. 5"}, {1}}, {u"7.\tSeven", {"{decimal}. 7"}, {2}}}},
      {"three levels of mixed kinds, the second prefixed with the first",
       document(list(3, decimal + level(0, "\\'00.\\'01.", 4) + level(23, "\\u8226 ?", 1)), override(3, 4),
                item("1.", 4, 0, "Top") + item("1.1.", 4, 1, "Middle") + item("\\u8226\\'95", 4, 2, "Bottom") +
                    item("2.", 4, 0, "Top again")),
       {{u"1.\tTop", {"{decimal}. 1"}, {1}},
        {u"1.1.\tMiddle", {"{decimal}. 1", "{decimal}. 1 prefixed"}, {1, 1}},
        {u"\u2022\tBottom", {"{decimal}. 1", "{decimal}. 1 prefixed", "{disc} 1"}, {1, 1, 1}},
        {u"2.\tTop again", {"{decimal}. 1"}, {1}}}},
      {"two lists, numbered in the order the text uses them, and text in no list after",
       document(list(1, decimal) + list(2, level(23, "\\u8226 ?", 1)), override(1, 1) + override(2, 2),
                item("\\u8226\\'95", 2, 0, "Dot") + item("1.", 1, 0, "One") + item("\\u8226\\'95", 2, 0, "Dot") +
                    "\\pard After\\par\n" + "Still after\\par"),
       {{u"\u2022\tDot", {"{disc} 1"}, {1}},
        {u"1.\tOne", {"{decimal}. 1"}, {2}},
        {u"\u2022\tDot", {"{disc} 1"}, {1}},
        {u"After", {}, {}},
        {u"Still after", {}, {}}}},
      {"a bullet that is no keyword stands as itself, an escaped ';' as a character",
       document(list(1, level(23, "\\u8594 ?", 1) + level(0, "\\'01\\'3b", 2)), override(1, 1),
                item("\\u8594\\'3f", 1, 0, "Arrow") + item("1;", 1, 1, "Semicolon")),
       {{u"\u2192\tArrow", {"\u2192 1"}, {1}}, {u"1;\tSemicolon", {"\u2192 1", "{decimal}; 1"}, {1, 1}}}},
      {"an \\ls the override table lacks is no list",
       document(list(1, decimal), override(1, 1), item("1.", 9, 0, "Stray")),
       {{u"1.\tStray", {}, {}}}},
      {"the old \\pn numbering",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}}\n"
       "{\\pntext\\f1\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li360 Bullet\\par\n"
       "{\\pntext\\f1\\'b7\\tab}Bullet two\\par\n"
       "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}\\fi-360 Number\\par\n"
       "\\pard{\\pntext (b)\\tab}{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart2{\\pntxtb (}{\\pntxta )}}Letter\\par\n"
       "\\pard{\\pntext 1.ii\\tab}{\\*\\pn\\pnlvl3\\pnlcrm\\pnprev}Roman\\par\n"
       "\\pard Plain\\par\n"
       "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}Again\\par}",
       {{u"\u00B7\tBullet", {"{disc} 1"}, {1}},
        {u"\u00B7\tBullet two", {"{disc} 1"}, {1}},
        {u"1.\tNumber", {"{decimal}. 1"}, {2}},
        {u"(b)\tLetter", {"{decimal}. 1", "({lower-alpha}) 2"}, {2, 2}},
        {u"1.ii\tRoman", {"{decimal}. 1", "({lower-alpha}) 2", "{lower-roman} 1 prefixed"}, {2, 2, 2}},
        {u"Plain", {}, {}},
        {u"1.\tAgain", {"{decimal}. 1"}, {3}}}},
  };
}

TEST(RTFLists, EachFormReadsAsItsKindLevelAndList) {
  // The range-for keeps the vector that cases() returns alive for the whole loop, so `c` may be a
  // reference into it.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::optional<AttributedText> t = readRTF(c.rtf);
    // ASSERT leaves the test at once, so the optional is not dereferenced when reading failed.
    ASSERT_TRUE(t);
    EXPECT_EQ(paragraphs(*t), c.want);
  }
}

TEST(RTFLists, WhatIsReadIsWrittenSoThatItReadsTheSame) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::optional<AttributedText> first = readRTF(c.rtf);
    ASSERT_TRUE(first);
    const std::string written = writeRTF(*first, {0, first->length()});
    std::optional<AttributedText> second = readRTF(written);
    ASSERT_TRUE(second);
    // Compares the whole attributed texts, so fonts, paragraph styles and list identities must
    // survive too, not just what paragraphs() shows.
    EXPECT_EQ(*second, *first) << written << "\nread:\n" << describeRuns(*first) << "after the trip:\n"
                               << describeRuns(*second);
    // And the written document says it in the words word processors read.
    const bool anyList = std::any_of(c.want.begin(), c.want.end(), [](const Paragraph& p) { return !p.lists.empty(); });
    // Checked both ways: a case whose paragraphs are in no list, such as the one with an unknown
    // \ls, must be written without a list table.
    EXPECT_EQ(written.find("{\\*\\listtable") != std::string::npos, anyList);
    // Each case with lists has an item at the outermost level of its first list, so this pair must
    // occur; the writer's \ls numbers begin at 1.
    EXPECT_EQ(written.find("\\ls1\\ilvl0") != std::string::npos, anyList);
  }
}

TEST(RTFLists, LibreOfficeListsReadWithTheirKindsAndLevels) {
  std::optional<AttributedText> t = readRTF(readBytes(rtfFixture("libreoffice-lists.rtf")));
  ASSERT_TRUE(t);
  // The number after the format is where the list starts, not the item's own number: "2." and "3."
  // still say 1, while "V." and "VI." both say 5. Nested lists share the identity of the list
  // around them, and "3." after the nested items is still in list 1.
  const std::vector<Paragraph> want = {
      {u"Shopping, in order:", {}, {}},
      {u" 1.\tApples ", {"{decimal}. 1"}, {1}},
      {u" 2.\tPears ", {"{decimal}. 1"}, {1}},
      {u"\u2022\tgreen ones ", {"{decimal}. 1", "{disc} 1"}, {1, 1}},
      {u"\u2022\tred ones ", {"{decimal}. 1", "{disc} 1"}, {1, 1}},
      {u" a.\tsmall ", {"{decimal}. 1", "{disc} 1", "{lower-alpha}. 1"}, {1, 1, 1}},
      {u" b.\tlarge ", {"{decimal}. 1", "{disc} 1", "{lower-alpha}. 1"}, {1, 1, 1}},
      {u" 3.\tPlums ", {"{decimal}. 1"}, {1}},
      {u"Between the lists.", {}, {}},
      {u" V.\tFifth ", {"{upper-roman}. 5"}, {2}},
      {u" VI.\tSixth ", {"{upper-roman}. 5"}, {2}},
      {u"After the lists.", {}, {}}
  };
  EXPECT_EQ(paragraphs(*t), want);
}

// A styled paragraph in the lists given.
AttributedText listParagraphs(std::initializer_list<std::pair<std::u16string, std::vector<TextList>>> items) {
  AttributedText t;
  for (const auto& [text, lists] : items) {
    ParagraphStyle style;
    style.textLists = lists;
    t.append(text, testing::with({{std::string(NSParagraphStyleAttributeName), style}}));
  }
  return t;
}

// What the writer puts in \listtext is what word processors leave out and
// draw again: only a marker the level could have made.
TEST(RTFListWriter, OnlyMarkersTheFormatCouldMakeAreFallbackText) {
  // The values are format, first number, whether the enclosing marker is shown, and identity.
  const TextList bullets{u"{disc}", 1, false, 1};
  const TextList letters{u"({lower-alpha})", 1, false, 2};
  const TextList numbers{u"{decimal}.", 1, false, 3};
  const TextList roman{u"{lower-roman}.", 1, false, 4};
  struct Marker {
    std::u16string paragraph;
    // The only list the paragraph is in, so its marker is judged against this one format.
    TextList list;
    std::string listText;  // the \listtext written, or empty for none
  };
  // The rows show the limits: letter case may differ ("(B)" for lower-alpha), another bullet
  // character still counts as a bullet, but the TAB after the marker is required and a word or a
  // number of the wrong kind is plain text. In the output U+2022 is 8226 with the fallback \'95,
  // its Windows-1252 byte, while U+2023 has no such byte and falls back to \'3f, a '?'.
  const Marker markers[] = {
      {u"\u2022\tplain bullet\n", bullets, "{\\listtext\\u8226\\'95\\tab}"},
      {u"\t\u2023\tanother bullet, after a TAB of its own\n", bullets, "{\\listtext\\tab\\u8227\\'3f\\tab}"},
      {u"(B)\tupper-cased by a service\n", letters, "{\\listtext (B)\\tab}"},
      {u"(b) no TAB after it\n", letters, ""},
      {u"12.\tnumbered\n", numbers, "{\\listtext 12.\\tab}"},
      {u"XIV.\tupper-cased roman\n", roman, "{\\listtext XIV.\\tab}"},
      {u"Step.\ta word where a number was\n", numbers, ""},
      {u"Note.\ta word that is no roman number\n", roman, ""},
      {u"Name\tedited into a word\n", bullets, ""},
      {u"1.\tnumber in a bullet list\n", bullets, ""},
      {u"no marker at all\n", letters, ""},
  };
  for (const Marker& m : markers) {
    SCOPED_TRACE(utf8FromUtf16(m.paragraph));
    const AttributedText t = listParagraphs({{m.paragraph, {m.list}}});
    const std::string written = writeRTF(t, {0, t.length()});
    // With one paragraph in the document, \listtext may not appear anywhere; the paragraph's
    // opening words must then stand in its ordinary text, where readers that skip \listtext still
    // see them.
    if (m.listText.empty()) {
      EXPECT_EQ(written.find("\\listtext"), std::string::npos) << written;
    } else {
      EXPECT_NE(written.find(m.listText), std::string::npos) << written;
    }
    std::optional<AttributedText> back = readRTF(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), t.string());  // never a character lost
    // The paragraph stays in its list even when its marker was edited away. front() is valid
    // because each row has text.
    EXPECT_EQ(paragraphs(*back).front().lists, std::vector<std::string>{describe(m.list)});
  }
}

TEST(RTFListWriter, ListsOfOtherReadersAndDeepNesting) {
  // Lists that disagree at a level with those of their identity get a
  // list of their own; nesting deeper than RTF's nine levels keeps the
  // outermost nine.
  std::vector<TextList> deep;
  // Even indexes are decimal and odd ones disc, twelve levels in all, so the ninth (index 8) is
  // decimal.
  for (int i = 0; i < 12; ++i) deep.push_back({i % 2 ? u"{disc}" : u"{decimal}.", 1, false, 1});
  // The first two paragraphs both claim identity 1 but differ at the outermost level, "{decimal}."
  // against "{decimal})". One RTF list cannot hold both formats at the same level.
  const AttributedText t = listParagraphs({{u"1.\tA\n", {{u"{decimal}.", 1, false, 1}}},
                                           {u"1)\tB\n", {{u"{decimal})", 1, false, 1}}},
                                           {u"\u2022\tdeep\n", deep}});
  std::optional<AttributedText> back = readRTF(writeRTF(t, {0, t.length()}));
  ASSERT_TRUE(back);
  const std::vector<Paragraph> read = paragraphs(*back);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].lists, std::vector<std::string>{"{decimal}. 1"});
  EXPECT_EQ(read[1].lists, std::vector<std::string>{"{decimal}) 1"});
  // Both formats survived above, so the second paragraph must have come back under an identity of
  // its own.
  EXPECT_NE(read[0].identities, read[1].identities);
  ASSERT_EQ(read[2].lists.size(), 9u);
  EXPECT_EQ(read[2].lists[8], "{decimal}. 1");
  // The innermost level kept is decimal while the marker is a bullet, yet the characters must come
  // back unchanged.
  EXPECT_EQ(read[2].text, u"\u2022\tdeep");
}

// Other readers (HTML's start="...") may give more than RTF's 32 bits.
TEST(RTFListWriter, FirstNumbersBeyondRTFsRangeAreTheNearestItHas) {
  // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. 1 << 40 is
  // 1099511627776, far above INT_MAX, 2147483647.
  const AttributedText t = listParagraphs({{u"x\n", {{u"{decimal}.", std::int64_t(1) << 40, false, 1}}},
                                           {u"y\n", {{u"{decimal}.", -(std::int64_t(1) << 40), false, 2}}}});
  std::optional<AttributedText> back = readRTF(writeRTF(t, {0, t.length()}));
  ASSERT_TRUE(back);
  const std::vector<Paragraph> read = paragraphs(*back);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].lists, std::vector<std::string>{"{decimal}. " + std::to_string(INT_MAX)});
  // The lower bound is -INT_MAX, one above INT_MIN, so the range is the same on both sides of
  // zero.
  EXPECT_EQ(read[1].lists, std::vector<std::string>{"{decimal}. " + std::to_string(-INT_MAX)});
  EXPECT_EQ(back->string(), t.string());
}

// More items and lists than any table or window holds: a long list, many
// lists of one item, and long runs of old \pn paragraphs alternating kinds.
TEST(RTFLists, ManyItemsAndLists) {
  constexpr int kItems = 100000;
  std::string body;
  // Levels cycle 1, 2, 0, 1 and so on, so the very first item is already nested. The last, 100000,
  // has remainder 1 and sits on the second level, which is why two lists are expected for it
  // below.
  for (int i = 1; i <= kItems; ++i) body += item(std::to_string(i) + ".", 1, i % 3, "item " + std::to_string(i));
  std::string overrides = override(1, 1);
  // 4999 further \ls numbers, 2 to 5000, all point at \listid 1, and each is used by one
  // paragraph. Each must still count as a list of its own.
  for (int i = 2; i <= 5000; ++i) {
    overrides += override(1, i);
    body += item("1.", i, 0, "alone");
  }
  // Bullet and number paragraphs take turns, so each of these 10000 differs in kind from the one
  // before and starts a new list.
  for (int i = 0; i < kItems / 10; ++i) {
    body += i % 2 ? "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}} Number\\par\n"
                  : "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}} Bullet\\par\n";
  }
  const std::string rtf =
      document(list(1, level(0, "\\'00.", 2) + level(4, "\\'01.", 2) + level(23, "\\u8226 ?", 1)), overrides, body);
  std::optional<AttributedText> t = readRTF(rtf);
  ASSERT_TRUE(t);
  const std::vector<Paragraph> read = paragraphs(*t);
  // 100000 items, 4999 single ones and 10000 old-style ones: 114999 paragraphs. The indexes below
  // rely on this count.
  ASSERT_EQ(read.size(), std::size_t(kItems + 4999 + kItems / 10));
  EXPECT_EQ(read[kItems - 1].lists, (std::vector<std::string>{"{decimal}. 1", "{lower-alpha}. 1"}));
  // The first paragraph after the long list uses \ls2 and is the second list seen; 4998 paragraphs
  // later \ls5000 is the 5000th.
  EXPECT_EQ(read[kItems].identities, std::vector<std::int64_t>{2});
  EXPECT_EQ(read[kItems + 4998].identities, std::vector<std::int64_t>{5000});
  // The old-style lists go on counting from there: 5000 + 10000 = 15000.
  EXPECT_EQ(read.back().identities, std::vector<std::int64_t>{5000 + kItems / 10});
  std::optional<AttributedText> back = readRTF(writeRTF(*t, {0, t->length()}));
  ASSERT_TRUE(back);
  // Compared inside EXPECT_TRUE, so that a failure does not try to print both huge texts, as
  // EXPECT_EQ would.
  EXPECT_TRUE(*back == *t);
}

// The LibreOffice fixture's lists, read and written again into `rtf`.
void writeFixtureLists(const fs::path& rtf) {
  std::optional<AttributedText> t = readRTF(readBytes(rtfFixture("libreoffice-lists.rtf")));
  ASSERT_TRUE(t);
  ASSERT_TRUE(replaceFileAtomically(rtf, writeRTF(*t, {0, t->length()})));
}

// LibreOffice reads the lists the writer writes as lists, with their kinds,
// nesting and first numbers, and draws each marker once.
TEST(RTFLists, LibreOfficeReadsTheWrittenLists) {
  // Skips the test where the program is absent, so a machine without it reports no failure.
  if (!testing::installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  testing::ScratchFolder dir;
  const fs::path rtf = dir.path() / "lists.rtf";
  ASSERT_NO_FATAL_FAILURE(writeFixtureLists(rtf));
  const fs::path out = testing::convertWithLibreOffice(dir.path(), {rtf}, "html");
  // In std::regex's default grammar '.' does not match a line end, so the patterns below, which
  // join items with ".*", need the HTML on one line.
  const std::string html = testing::flattened(readBytes(out / "lists.html"));
  // Checks nesting by the order of the tags: the lettered list closes, then the bullets, and Plums
  // follows before the outer </ol>, so it continues the first list. "(<[^>]*>)*" lets any
  // formatting tags stand between <li> and the word.
  EXPECT_TRUE(std::regex_search(html, std::regex("<ol> <li>(<[^>]*>)*Apples.*<ul> <li>(<[^>]*>)*green ones.*"
                                                 "<ol type=\"a\"> <li>(<[^>]*>)*small.*</ol> </ul>.*Plums.*</ol>")))
      << html;
  EXPECT_TRUE(std::regex_search(html, std::regex("<ol type=\"I\" start=\"5\"> <li>(<[^>]*>)*Fifth"))) << html;
  // Each marker is LibreOffice's own, not also the text's.
  EXPECT_FALSE(std::regex_search(html, std::regex("1\\.(\\s|<[^>]*>)*Apples"))) << html;
}

// pandoc, which numbers lists itself too, sees the same lists and no marker twice.
TEST(RTFLists, PandocReadsTheWrittenLists) {
  if (!testing::installed("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  testing::ScratchFolder dir;
  const fs::path rtf = dir.path() / "lists.rtf";
  ASSERT_NO_FATAL_FAILURE(writeFixtureLists(rtf));
  const fs::path out = dir.path() / "lists.md";
  // The Markdown goes to `out`; a non-zero exit status stops the test before that file is read.
  ASSERT_EQ(testing::run({"pandoc", "-f", "rtf", "-t", "markdown", rtf.string()}, out), 0);
  const std::string markdown = readBytes(out);
  // Nesting shows as indentation: the numbered items must start right after the line break, while
  // "green ones" and "small" need blanks before their markers. "V." shows that both the roman kind
  // and the start at 5 arrived.
  for (const char* item : {"\\n1\\.\\s+Apples", "\\n2\\.\\s+Pears", "\\n\\s+-\\s+green ones", "\\n\\s+a\\.\\s+small",
                           "\\nV\\.\\s+Fifth"}) {
    EXPECT_TRUE(std::regex_search(markdown, std::regex(item))) << item << "\n" << markdown;
  }
  // A marker kept in the text would follow pandoc's own, as in "1.  1.".
  EXPECT_FALSE(std::regex_search(markdown, std::regex("1\\.\\s+1\\."))) << markdown;
}

}  // namespace
}  // namespace quillora
