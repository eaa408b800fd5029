// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/trimming.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

using namespace std::string_view_literals;

using SideTrimmer = std::u16string_view (*)(std::u16string_view, bool);

// Without the flag a run takes blanks such as TAB, NBSP and NUL and ends at LF, VT or NEL; with it
// those go too, and so does U+FFFC. From TAB, space, 'a', space, LF the left trimmer without the
// flag drops two units and stops at 'a', so the later space stays.
TEST(SideTrimmers, RemoveSpaceOrWhiteRuns) {
  const SideTrimmer left = stringByTrimmingSpacesOfLeftSideAndFeeds;
  const SideTrimmer right = stringByTrimmingSpacesOfRightSideAndFeeds;
  const SideTrimmer both = stringByTrimmingSpacesAndFeeds;
  struct Case {
    const char* what;
    SideTrimmer trim;
    std::u16string_view in;
    bool feeds;
    std::u16string_view want;
  } cases[] = {
      {"left keeps blanks before the line end", left, u"\t a \n", false, u"a \n"},
      {"left with feeds takes the LF", left, u"\n a", true, u"a"},
      {"left without feeds: LF is no space", left, u"\n a", false, u"\n a"},
      {"right with feeds takes CR LF and blanks", right, u"a \t\r\n", true, u"a"},
      {"right without feeds keeps the LF", right, u"a \n", false, u"a \n"},
      {"right takes NBSP", right, u"a \u00A0", false, u"a"},
      {"NUL is a space on the left", left, u"\0a"sv, false, u"a"},
      {"NUL is a space on the right", right, u"a\0"sv, true, u"a"},
      {"VT and NEL are white, not space", right, u"a\v\u0085", false, u"a\v\u0085"},
      {"VT and NEL go with feeds", right, u"a\v\u0085", true, u"a"},
      {"attachment goes with feeds", both, u"\uFFFCa\uFFFC", true, u"a"},
      {"blanks only, left", left, u" \t ", false, u""},
      {"blanks only, right", right, u" \t ", false, u""},
      {"blanks only, both", both, u" \t ", false, u""},
      {"both sides", both, u"\t a b \u3000", false, u"a b"},
      {"both, empty", both, u"", true, u""},
      {"left, empty", left, u"", false, u""},
      {"right, empty", right, u"", true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.trim(c.in, c.feeds), c.want);
  }
}

TEST(SideTrimmers, AnswerTheReceiverWhenNothingIsTrimmed) {
  const std::u16string text = u"a b";
  for (SideTrimmer trim : {stringByTrimmingSpacesOfLeftSideAndFeeds, stringByTrimmingSpacesOfRightSideAndFeeds,
                           stringByTrimmingSpacesAndFeeds}) {
    const std::u16string_view got = trim(text, true);
    // Equal contents would not show whether the text was copied; equal pointers show that the
    // result is a view into the argument, which must therefore outlive it.
    EXPECT_EQ(got.data(), text.data());
    EXPECT_EQ(got.size(), text.size());
  }
  const std::u16string padded = u"  ab ";
  // Two leading spaces are skipped, so the view starts two units into the same buffer.
  EXPECT_EQ(stringByTrimmingSpacesAndFeeds(padded, false).data(), padded.data() + 2);
}

// NUL, U+0003 and U+FEFF stay here, while the white set that AttributedTrimmer checks below
// removes them. U+FFFC stays as well, and this trimmer has no flag to take it.
TEST(PlatformTrimmer, RemovesWhitespaceAndNewlinesButNotTheProgramsAdditions) {
  struct Case {
    std::u16string_view in, want;
  } cases[] = {
      {u" a\u0003", u"a\u0003"},    {u"\ta\r\n", u"a"},          {u"   ", u""},
      {u"\0a\0"sv, u"\0a\0"sv},     {u"\uFEFFa ", u"\uFEFFa"},   {u"a \uFFFC", u"a \uFFFC"},
      {u"\u2028\u0085a\v\f", u"a"}, {u"\u00A0a\u2029", u"a"},    {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.size() << " units");
    EXPECT_EQ(stringByTrimmingWhiteSpaces(c.in), c.want);
    std::u16string s(c.in);
    // The in-place form has to agree with the view form on each case.
    trimWhiteSpaces(s);
    EXPECT_EQ(s, c.want);
  }
}

TEST(LastCharacter, ZeroForEmpty) {
  // Zero is also the value of a final NUL, so the answer alone does not prove the text empty.
  EXPECT_EQ(lastCharacter(u""), 0);
  EXPECT_EQ(lastCharacter(u"ab\n"), u'\n');
}

// Units 'a' and 'b' carry font A and B; everything else font C.
AttributedText styled(std::u16string_view chars) {
  AttributedText t;
  for (char16_t c : chars) {
    const char16_t* font = c == u'a' ? u"A" : c == u'b' ? u"B" : u"C";
    // One append per unit gives each its own font, chosen by the unit and not by its place, so
    // styled(c.want) carries the attributes that the trimmed text should have kept.
    t.append(std::u16string_view(&c, 1), Attributes{{std::string(NSFontAttributeName), Font{font, 12}}});
  }
  return t;
}

// An attachment that is kept ends a run as a letter does: with the flag off, space, LF, U+FFFC,
// TAB leaves U+FFFC alone.
TEST(AttributedTrimmer, WhiteSetAndOptionalAttachments) {
  struct Case {
    const char* what;
    std::u16string_view in;
    bool attachments;
    std::u16string_view want;
  } cases[] = {
      {"attachments kept at both ends", u"\uFFFC a \uFFFC", false, u"\uFFFC a \uFFFC"},
      {"attachments removed", u"\uFFFC a \uFFFC", true, u"a"},
      {"attachment stops the leading run", u" \uFFFCa ", false, u"\uFFFCa"},
      {"white only", u" \n\t\uFEFF", true, u""},
      {"white only but an attachment", u" \n\uFFFC\t", false, u"\uFFFC"},
      {"single unit kept", u"a", false, u"a"},
      {"empty", u"", true, u""},
      {"NUL and ETX are white", u"\0ab\u0003"sv, true, u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttributedText t = styled(c.in);
    trimWhiteSpacesAndAttachments(t, c.attachments);
    EXPECT_EQ(t, styled(c.want));
  }
}

TEST(AttributedTrimmer, TrimWhiteSpacesKeepsTheAttributesOfWhatStays) {
  AttributedText t = styled(u"\nab ");
  trimWhiteSpaces(t);
  EXPECT_EQ(t.string(), u"ab");
  EXPECT_EQ(t, styled(u"ab"));
  // Before the trim index 1 held 'a' with font A; had the attributes not moved along with the cut
  // LF, 'b' would now answer A.
  EXPECT_EQ(t.attributesAtIndex(1).get<Font>(NSFontAttributeName)->name, u"B");
}

}  // namespace
}  // namespace quillora
