// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/reformatting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "quillora/text/collapsing.h"
#include "quillora/text/line_model.h"
#include "quillora/text/trimming.h"

#include "tests/text/styled_samples.h"

namespace quillora {
namespace {

using samples::fontOf;
using samples::pieces;
using samples::with;

TEST(ReformatPlain, JoinsParagraphLines) {
  struct Case {
    const char* what;
    // Traced for the quoted mail: Hello opens a paragraph, world joins it after a space, the line
    // left blank by removing its mark adds its LF twice, and Next opens a new paragraph. The LF
    // behind Next is dropped.
    std::u16string_view in, want;
  } cases[] = {
      {"quoted mail", u"> Hello\n> world\n>\n> Next\n", u"Hello world\n\nNext"},
      {"blank lines become one", u"a\n\n\n\nb", u"a\n\nb"},
      {"a last blank line gives its terminator once", u"a\n\n", u"a\n"},
      {"two blank lines at the end", u"a\n\n\n", u"a\n\n"},
      {"the blank line's own CR LF, twice", u"a\r\n\r\nb", u"a\r\n\r\nb"},
      {"a blank CR LF line after an LF one grows the text", u"a\n\r\nb", u"a\r\n\r\nb"},
      {"nested quotes and inner blanks", u"> > nested  quote", u"nested quote"},
      {"quote marks go anywhere in the line", u"x <b> y", u"x b y"},
      {"blank lines before the first text", u"\n\n>\nfirst\nline", u"first line"},
      {"a last line without terminator keeps the paragraph open", u"a\n  ", u"a"},
      {"U+0003 is not trimmed and stays", u"a\n\u0003", u"a \u0003"},
      {"empty", u"", u""},
      {"quote marks and blanks only", u"> \n>>\n \t\n", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reformattedStringByRemovingCharactersOfString(c.in, u"<>"), c.want);
    // The form that edits in place must give the same text, also where the result is longer than
    // the input: a, LF, CR LF, b has 5 units and becomes 6.
    std::u16string inPlace(c.in);
    reformatByRemovingCharactersOfString(inPlace, u"<>");
    EXPECT_EQ(inPlace, c.want);
  }
  // Without a set no unit is removed, so the marks stay as ordinary text and the two lines are
  // joined around them.
  EXPECT_EQ(reformattedStringByRemovingCharactersOfString(u"> a\n> b", std::nullopt), u"> a > b");
}

// The rule line by line on a copy of each line, as it reads: the result
// built in place must not differ from it.
std::u16string reformattedOnLineCopies(std::u16string_view text, std::u16string_view units) {
  std::u16string result;
  // True while the paragraph has text and no blank line has closed it. It decides whether the next
  // text needs a space in front.
  bool open = false;
  forEachLine(text, [&](std::u16string_view line) {
    std::u16string m(line);
    removeCharactersOfString(m, units);
    // A view into m, so it must be appended before m goes out of scope at the end of this call.
    const std::u16string_view kept = trimmedWhiteSpaces(m);
    if (!kept.empty()) {
      if (open) result.push_back(u' ');
      result.append(kept);
      open = true;
    } else if (open && !feedOfLine(line).empty()) {
      // The terminator is read from the untouched line, because m has lost its marks and kept has
      // been trimmed. A last line of blanks without a terminator does not get here and adds
      // nothing.
      result.append(feedOfLine(line));
      // The line is a view into text, so comparing end pointers tells whether it is the last one.
      // There the terminator is written once: a, LF, LF gives a and one LF.
      if (line.data() + line.size() != text.data() + text.size()) result.append(feedOfLine(line));
      // Further blank lines now add nothing until new text opens a paragraph, which is how several
      // blank lines shrink to one.
      open = false;
    }
  });
  // Done on the finished result, since trimming touched just the ends of each line and runs of
  // blanks inside them are still there.
  removeMultipleSpaces(result);
  return result;
}

TEST(ReformatPlain, AgreesWithTheRuleOnLineCopiesForRandomText) {
  // Terminators of different lengths and U+FFFC, which ends a line but is
  // not trimmed, are what can leave the result no room over the text.
  const std::u16string_view pieces[] = {u"word", u" ", u"  ", u"\t", u">", u"<", u"> ", u"\u00E9t\u00E9", u"\u3000",
                                        u"\n", u"\r\n", u"\r", u"\u2029", u"\U0001F600", u"\uFFFC", u"\n\r\n"};
  std::mt19937 rng(5);
  for (int round = 0; round < 5000; ++round) {
    std::u16string text;
    // Up to 30 pieces are joined, and 0 gives the empty text.
    for (int k = std::uniform_int_distribution<int>(0, 30)(rng); k > 0; --k)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    SCOPED_TRACE(round);
    const std::u16string want = reformattedOnLineCopies(text, u"<>");
    ASSERT_EQ(reformattedStringByRemovingCharactersOfString(text, u"<>"), want);
    std::u16string inPlace = text;
    reformatByRemovingCharactersOfString(inPlace, u"<>");
    ASSERT_EQ(inPlace, want);
  }
}

TEST(TrimForReformatting, CollapsesBlanksAndAttachments) {
  const Attributes a = fontOf(12), b = fontOf(14);
  // Same font as a plus the attachment attribute, so a space that replaces the attachment can be
  // told from an ordinary one.
  const Attributes att = with(a, NSAttachmentAttributeName, Attachment{"x.png", nullptr});
  struct Case {
    const char* what;
    AttributedText in, want;
    // The expected return value: false when nothing but blanks, attachments and feeds was there,
    // even though the text left over is not empty.
    bool visible;
  } cases[] = {
      {"a leading space stays one space", pieces({{u" x", a}}), pieces({{u" x", a}}), true},
      {"TAB TAB is blank", pieces({{u"\t\t", a}}), pieces({{u" ", a}}), false},
      {"a run of blanks takes its first unit's attributes", pieces({{u"a", a}, {u" \t", b}, {u" b", a}}),
       pieces({{u"a", a}, {u" ", b}, {u"b", a}}), true},
      {"an attachment becomes a space", pieces({{u"a", a}, {u"\uFFFC", att}, {u" b\n", a}}),
       pieces({{u"a", a}, {u" ", att}, {u"b\n", a}}), true},
      {"attachments and feeds only", pieces({{u"\uFFFC", att}, {u"\n", a}}), pieces({{u" ", att}, {u"\n", a}}),
       false},
      {"empty", AttributedText(), AttributedText(), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call changes c.in, which is why the loop takes its rows by non-const reference and
    // compares the text afterwards.
    EXPECT_EQ(trimForReformatting(c.in), c.visible);
    EXPECT_EQ(c.in, c.want);
  }
}

// One line per piece, each with its own attributes.
AttributedText linesOf(std::initializer_list<std::pair<std::u16string_view, Attributes>> ls) {
  // Terminators are not added here; a piece has to bring its own, and it may also hold several
  // lines or just part of one.
  return pieces(ls);
}

TEST(ReformatStyled, BreaksFollowFontsSpacingAndLength) {
  const Attributes r12 = fontOf(12), r13 = fontOf(13), r18 = fontOf(18);
  // These two express bold in different ways, one by the flag and the other by the face name
  // alone. The rows expect them to count as equal, so a change from one to the other does not end
  // the paragraph.
  const Attributes b12 = fontOf(12, true), faceBold = fontOf(12, false, u"Helvetica-Bold");
  // The names count the terminator: 119 letters and an LF make a line of 120 units, which still
  // joins, while 120 letters and an LF make 121 and end the paragraph.
  const std::u16string long120(119, u'a'), long121(120, u'a');
  struct Case {
    const char* what;
    AttributedText in;
    // Just the characters are compared. Growth from 12 to 18 points gives two LFs, while growth by
    // 1 point, shrinking, or a change to bold gives one.
    std::u16string want;
  } cases[] = {
      {"same font joins, blank line gives two LFs", linesOf({{u"> one\n> two\n>\n> three\n", r12}}),
       u"one two\n\nthree"},
      {"growing by 6 points", linesOf({{u"a\n", r12}, {u"b\n", r18}}), u"a\n\nb"},
      {"shrinking", linesOf({{u"a\n", r18}, {u"b\n", r12}}), u"a\nb"},
      {"growing by 1 point", linesOf({{u"a\n", r12}, {u"b\n", r13}}), u"a\nb"},
      {"regular then bold (RTF \\b)", linesOf({{u"a\n", r12}, {u"b\n", b12}}), u"a\nb"},
      {"regular then a bold face name", linesOf({{u"a\n", r12}, {u"b\n", faceBold}}), u"a\nb"},
      {"bold face name and bold weight are the same", linesOf({{u"a\n", b12}, {u"b\n", faceBold}}), u"a b"},
      {"121 units ending in LF end the paragraph", linesOf({{long121 + u"\nb", r12}}),
       long121 + std::u16string(u"\n\nb")},
      {"121 units ending in U+2028 join", linesOf({{long121 + u"\u2028b", r12}}), long121 + std::u16string(u" b")},
      {"120 units join", linesOf({{long120 + u"\nb", r12}}), long120 + std::u16string(u" b")},
      {"an attachment inside a line is a space", linesOf({{u"a", r12}, {u"\uFFFC", with(r12, NSAttachmentAttributeName,
                                                                                      Attachment{"i", nullptr})},
                                                          {u"  b\n", r12}}),
       u"a b"},
      {"attachments at the ends are trimmed; a line of them is blank",
       linesOf({{u"\uFFFC", with(r12, NSAttachmentAttributeName, Attachment{"i", nullptr})},
                {u"a\n \uFFFC \n", r12},
                {u"b", r12}}),
       u"a\n\nb"},
      {"empty", AttributedText(), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy kept aside to show that the function leaves its argument as it was.
    const AttributedText before = c.in;
    const AttributedText got = reformattedAttributedStringByRemovingCharactersOfString(c.in, u"<>");
    EXPECT_EQ(got.string(), c.want);
    EXPECT_FALSE(got.containsAttachments());
    EXPECT_EQ(c.in, before);  // the input is not changed
  }
}

TEST(ReformatStyled, ParagraphSpacingEndsTheParagraphAndIsCleared) {
  // Builds a 12-point style with the given spacing after the paragraph. The spacing before and the
  // head indent are fixed, so the checks can tell what is cleared from what is kept.
  const auto styled = [](double after) {
    ParagraphStyle p;
    p.paragraphSpacing = after;
    p.paragraphSpacingBefore = 3;
    p.headIndent = 7;
    return with(fontOf(12), NSParagraphStyleAttributeName, p);
  };
  const AttributedText spaced = linesOf({{u"a\n", styled(6.0)}, {u"b\n", styled(6.0)}});
  AttributedText got = reformattedAttributedStringByRemovingCharactersOfString(spaced, u"<>");
  // A spacing of 6 ends the paragraph although the fonts are the same.
  EXPECT_EQ(got.string(), u"a\n\nb");
  ParagraphStyle flat;
  flat.headIndent = 7;  // everything but the spacing stays
  // The separators are checked along with the letters, so the LFs put in between must carry the
  // cleared style too.
  for (std::size_t i = 0; i < got.length(); ++i) {
    SCOPED_TRACE(i);
    const ParagraphStyle* p = got.attributesAtIndex(i).get<ParagraphStyle>(NSParagraphStyleAttributeName);
    // Stops the test before a missing style is dereferenced in the next check.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, flat);
  }
  got = reformattedAttributedStringByRemovingCharactersOfString(linesOf({{u"a\n", styled(1.0)}, {u"b", styled(1.0)}}),
                                                                std::nullopt);
  // A spacing of 1 is not enough to end the paragraph, nor is the 3 set before it.
  EXPECT_EQ(got.string(), u"a b");

  // A line whose first unit has no style loses every style.
  got = reformattedAttributedStringByRemovingCharactersOfString(
      linesOf({{u"x", fontOf(12)}, {u"y\n", styled(0)}}), std::nullopt);
  // The y came in with a paragraph style and must come out with the font alone, equal to x.
  EXPECT_EQ(got, pieces({{u"xy", fontOf(12)}}));
}

TEST(ReformatStyled, SeparatorsTakeTheAttributesOfTheTextBefore) {
  const Attributes a = fontOf(12), red = with(fontOf(12), NSForegroundColorAttributeName, Color{1, 0, 0, 1});
  const AttributedText got = reformattedAttributedStringByRemovingCharactersOfString(
      linesOf({{u"one ", a}, {u"red\n", red}, {u"\n", a}, {u"two", a}}), u"<>");
  // In the input the blank line's LF has the attributes a, but both LFs of the result are red like
  // the word in front of them.
  EXPECT_EQ(got, pieces({{u"one ", a}, {u"red\n\n", red}, {u"two", a}}));
}

}  // namespace
}  // namespace quillora
