// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/normalization_services.h"

#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// "plain" then "bold", in two runs.
AttributedText twoRuns(std::u16string_view plain, std::u16string_view bold) {
  // The first run has no attributes and the second has a font, so the border between them can be
  // found again after a conversion.
  AttributedText t{std::u16string(plain)};
  t.append(bold, testing::boldHelvetica());
  return t;
}

// Where the bold run lies.
Range boldRun(const AttributedText& t) {
  for (std::size_t i = 0; i < t.runCount(); ++i) {
    const AttributedText::Run run = t.run(i);
    // A run may have no font, which gives null, or a font that is not bold, as text read back from
    // a pasteboard may. Hence both tests below. The first bold run is returned, or kNotFound with
    // length 0 if there is none.
    const AttributeValue* font = t.attribute(NSFontAttributeName, run.range.location);
    if (font && std::get<Font>(*font).bold) return run.range;
  }
  return {kNotFound, 0};
}

using NormalizationServices = ServiceFixture;

// Removing diacritics takes marks off, whether precomposed or combining, and leaves other letters
// such as U+00DF and U+0416 alone. Transliteration puts one space for a character it has no ASCII
// for, so the euro sign behind a space gives two spaces before the 5. NFD keeps the ligature
// U+FB01, because only compatibility forms would split it.
TEST_F(NormalizationServices, PlainText) {
  struct Case {
    const char* handler;
    std::u16string_view in, want;
  } cases[] = {
      {"doRemoveDiacriticsService", u"Caf\u00E9 e\u0301 \u00C5ngstr\u00F6m", u"Cafe e Angstrom"},
      {"doRemoveDiacriticsService", u"Stra\u00DFe \u0416", u"Stra\u00DFe \u0416"},
      {"doTransliterateToAsciiService", u"Caf\u00E9 Stra\u00DFe \u20AC5", u"Cafe Stra e  5"},
      {"doTransliterateToAsciiService", u"line\r\nend\t!", u"line\r\nend\t!"},
      {"doNormalizeNFCService", u"e\u0301 \u00E9 A\u030A", u"\u00E9 \u00E9 \u00C5"},
      {"doNormalizeNFDService", u"\u00E9 \u00C5 \uFB01", u"e\u0301 A\u030A \uFB01"},
      {"doNormalizeNFCService", u"\u212B", u"\u00C5"},
      {"doExpandLigaturesService", u"\uFB01rst \uFB05 \u0132", u"first ft IJ"},
      {"doExpandLigaturesService", u"no ligature", u"no ligature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    expectPlainResult(c.handler, c.in, c.want);
    // Empty input is a success with an empty result, unlike the missing text tested at the end.
    expectPlainResult(c.handler, u"", u"");
    // A file's bytes, some read without a UTF-16 copy, and bytes that are no UTF-8.
    for (const std::string& bytes : {utf8FromUtf16(c.in), std::string("ok\xC3"), std::string("\xFF") + utf8FromUtf16(c.in)})
      expectBytesReadAsTheString(c.handler, bytes);
  }
  expectFailureWithoutText("doRemoveDiacriticsService", u"Error: Couldn't remove diacritics of string.");
  expectFailureWithoutText("doTransliterateToAsciiService", u"Error: Couldn't transliterate string.");
  expectFailureWithoutText("doNormalizeNFCService", u"Error: Couldn't normalize string.");
  expectFailureWithoutText("doNormalizeNFDService", u"Error: Couldn't normalize string.");
  expectFailureWithoutText("doExpandLigaturesService", u"Error: Couldn't expand ligatures of string.");
}

// The styled services keep every run over the characters it had; changed
// lengths move the runs behind.
TEST_F(NormalizationServices, StyledTextKeepsItsRuns) {
  struct Case {
    const char* handler;
    AttributedText in;
    std::u16string_view want;
    // Counted in UTF-16 units of the output. In the NFD row the plain part grows from 2 units to 3
    // and the bold one from 3 to 5, which gives {3, 5}; in the ligature row U+FB03 and x grow from
    // 2 units to 4 behind "fi ".
    Range bold;
  } cases[] = {
      {"doRemoveDiacriticsService", twoRuns(u"d\u00E9j\u00E0 ", u"vu\u0308"), u"deja vu", {5, 2}},
      {"doNormalizeNFDService", twoRuns(u"\u00E9 ", u"\u00E9t\u00E9"), u"e\u0301 e\u0301te\u0301", {3, 5}},
      {"doNormalizeNFCService", twoRuns(u"e\u0301 ", u"e\u0301"), u"\u00E9 \u00E9", {2, 1}},
      {"doExpandLigaturesService", twoRuns(u"\uFB01 ", u"\uFB03x"), u"fi ffix", {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    std::optional<AttributedText> out = styledResult(c.handler, c.in);
    // Fatal, as the result is dereferenced below.
    ASSERT_TRUE(out);
    EXPECT_EQ(out->string(), c.want);
    EXPECT_EQ(boldRun(*out), c.bold);
  }
  // ASCII comes back plain.
  ServiceResult r = runStyled("doTransliterateToAsciiService", twoRuns(u"\u00E9", u"\u00E0"));
  EXPECT_EQ(r.types, testing::plainOnly());
  EXPECT_EQ(r.plain, u"ea");
  // Attachments stay.
  r = runStyled("doRemoveDiacriticsService", testing::textWithAttachment(u"\u00E9", u"\u00E0"));
  EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSRTFDPboardType)});
}

// A letter and its mark in two runs join into the letter's run.
TEST(NonUmlautedNormalizedString, MarkInAnotherRun) {
  const AttributedText out = nonUmlautedNormalizedString(twoRuns(u"e", u"\u0301x"));
  EXPECT_EQ(out.string(), u"ex");
  // The mark stood at the start of the bold run but belongs to the plain "e". Once it is gone,
  // only "x" is bold, at unit 1.
  EXPECT_EQ(boldRun(out), (Range{1, 1}));
}

TEST(ConvertLigaturesToCharacters, TextWithoutLigaturesIsLeftAlone) {
  AttributedText t = twoRuns(u"ab", u"cd");
  const AttributedText before = t;
  convertLigaturesToCharacters(t);
  // Compares whole attributed texts and not just their characters, so a run that was split or lost
  // its font would show as well.
  EXPECT_EQ(t, before);
}

}  // namespace
}  // namespace quillora
