// SPDX-License-Identifier: Apache-2.0
// What a character carries in RTF survives a service that changes only
// characters: read, upper-cased, written and read again, every character
// has the attributes it was read with, and the characters decoded from each
// font's character set come out right.
#include <gtest/gtest.h>

#include <algorithm>

#include "quillora/platform/text/text_attributes.h"
#include "service_fixture.h"

namespace quillora::testing {
namespace {

// Each RTF source in the table is read directly for a reference, then put on a pasteboard, run
// through doUpperService and read again. The two texts are compared index by index, so a lost or
// shifted attribute shows up at the character where it happened. The second test takes entries of
// the same table by position and looks in them for the attributes they are meant to exercise, so
// the order of the entries matters to it.
struct Case {
  const char* what;
  std::string_view rtf;
  std::u16string_view upper;  // the characters after the service
};

// The indexes 3 to 8 are used by number further down, so a new case goes at the end or those
// numbers must move with it. The first case gives one byte two meanings: \'e1 becomes U+0411 after
// upper-casing in font f0, but U+0391 in font f1.
constexpr Case kCases[] = {
    {"\\fcharset per font",
     R"({\rtf1\ansi{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\froman\fcharset161 Times;}{\f2\fnil\fcharset238 Sans;}})"
     R"(\f0 \'e0\'e1\'e2 \f1 \'e1\'e2 \f2 \'b9\'e6})",
     u"\u0410\u0411\u0412 \u0391\u0392 \u0104\u0106"},
    {"\\cpg per font", R"({\rtf1\ansi{\fonttbl{\f0\fnil\cpg1253 Greek;}{\f1\fnil\cpg1251 Cyr;}}\f0 \'e1\'e2\f1 \'e0})",
     u"\u0391\u0392\u0410"},
    {"\\mac document", R"({\rtf1\mac \'8a\'9a x})", u"\u00C4\u00D6 X"},
    {"colours",
     R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red \cf2\cb1 blue on red\cf0\cb0  plain})",
     u"RED BLUE ON RED PLAIN"},
    {"highlight and \\chcbpat",
     R"({\rtf1{\colortbl;\red255\green255\blue0;\red0\green128\blue0;}\highlight1 marked\highlight0  \chcbpat2 shaded})",
     u"MARKED SHADED"},
    {"underline kinds",
     R"({\rtf1{\colortbl;\red0\green0\blue255;}\ul a\uld b\uldash c\uldashd d\uldashdd e\uldb f\ulth g\ulthd h)"
     R"(\ulw i j\ulwave k\ulnone  l\ul\ulc1 m})",
     u"ABCDEFGHI JK LM"},
    {"strike", R"({\rtf1 \strike struck\strike0  \striked twice\striked0  none})", u"STRUCK TWICE NONE"},
    {"raised and lowered",
     R"({\rtf1 x\super 2\nosupersub  H\sub 2\nosupersub O \up6 up\up0  \dn4 down\dn0})", u"X2 H2O UP DOWN"},
    {"expanded", R"({\rtf1 \expnd4 wide\expnd0  \expndtw-10 tight\expndtw0  normal})", u"WIDE TIGHT NORMAL"},
    {"fonts, sizes and traits",
     R"({\rtf1{\fonttbl{\f0\fswiss Helvetica;}{\f1\fmodern Courier;}}\f0\fs20 small \b bold \i both\plain\f1\fs36  big})",
     u"SMALL BOLD BOTH BIG"},
};

using CharacterFidelity = ServiceFixture;

TEST_F(CharacterFidelity, UpperKeepsWhatEachCharacterCarries) {
  for (const Case& c : kCases) {
    std::optional<AttributedText> before = initWithRTF(c.rtf);
    ASSERT_TRUE(before) << c.what;
    Pasteboard pb("service");
    // RTF is the only type declared, so the service has no plain string to fall back on.
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(Data(c.rtf), NSRTFPboardType);
    std::optional<AttributedText> after = styledResult("doUpperService", pb);
    ASSERT_TRUE(after) << c.what;
    EXPECT_EQ(after->string(), c.upper) << c.what;
    // Equal lengths have to be certain before the loop, which uses one index for both texts. That
    // also limits the cases to characters whose upper case is as long as they are.
    ASSERT_EQ(after->length(), before->length()) << c.what;
    for (std::size_t i = 0; i < before->length(); ++i)
      EXPECT_EQ(after->attributesAtIndex(i), before->attributesAtIndex(i)) << c.what << " at " << i;
  }
}

// The reader really holds what the cases are about: a case whose attribute
// the reader dropped would pass above for nothing.
TEST_F(CharacterFidelity, TheCasesCarryTheirAttributes) {
  // Unreadable RTF gives false as well, so a source that no longer parses fails the expectations
  // below.
  auto has = [](std::string_view rtf, std::string_view name) {
    std::optional<AttributedText> t = initWithRTF(rtf);
    if (!t) return false;
    for (std::size_t i = 0; i < t->length(); ++i)
      if (t->attributesAtIndex(i).contains(name)) return true;
    return false;
  };
  EXPECT_TRUE(has(kCases[3].rtf, NSForegroundColorAttributeName));
  EXPECT_TRUE(has(kCases[3].rtf, NSBackgroundColorAttributeName));
  EXPECT_TRUE(has(kCases[4].rtf, NSBackgroundColorAttributeName));
  EXPECT_TRUE(has(kCases[5].rtf, NSUnderlineStyleAttributeName));
  EXPECT_TRUE(has(kCases[5].rtf, NSUnderlineColorAttributeName));
  EXPECT_TRUE(has(kCases[6].rtf, NSStrikethroughStyleAttributeName));
  EXPECT_TRUE(has(kCases[7].rtf, NSSuperscriptAttributeName));
  EXPECT_TRUE(has(kCases[7].rtf, NSBaselineOffsetAttributeName));
  EXPECT_TRUE(has(kCases[8].rtf, NSKernAttributeName));
  // Every underline kind is a style of its own.
  std::optional<AttributedText> kinds = initWithRTF(kCases[5].rtf);
  ASSERT_TRUE(kinds);
  std::vector<std::int64_t> styles;
  for (std::size_t i = 0; i < kinds->length(); ++i) {
    if (kinds->string()[i] == u' ') continue;
    const auto* s = kinds->attributesAtIndex(i).get<std::int64_t>(NSUnderlineStyleAttributeName);
    styles.push_back(s ? *s : 0);
  }
  // std::unique drops only equal neighbours, so the values must be sorted first. The distance to
  // its result is then the number of distinct styles.
  std::sort(styles.begin(), styles.end());
  EXPECT_GE(std::unique(styles.begin(), styles.end()) - styles.begin(), 10);
}

}  // namespace
}  // namespace quillora::testing
