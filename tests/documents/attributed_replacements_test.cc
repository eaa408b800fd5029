// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/attributed_replacements.h"

#include <gtest/gtest.h>

#include <random>

#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/text/styled_samples.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

using samples::fontOf;
using samples::pieces;

// The replace-all as an edit walk, one replacement at a time through the
// character view: the result the one-pass form must give.
AttributedText literalReplace(AttributedText text, std::u16string_view target, std::u16string_view with,
                              bool caseSensitive, std::size_t* count) {
  // Without case, two units are the same when their entries in the upper-case table are; a null
  // table means exact comparison.
  const char16_t* fold = caseSensitive ? nullptr : upperCharsTable();
  auto same = [&](char16_t a, char16_t b) { return fold ? fold[a] == fold[b] : a == b; };
  *count = 0;
  // Needs a target that is not empty: an empty one would match at once each time and the walk
  // would never end. The length is read anew each turn because replacements change it.
  for (std::size_t p = 0; p + target.size() <= text.length();) {
    // Taken again on every turn, since the replacement below changes the text that an earlier view
    // looked at.
    const std::u16string_view s = text.string();
    std::size_t at = p;
    while (at + target.size() <= s.size() &&
           !std::equal(target.begin(), target.end(), s.begin() + static_cast<std::ptrdiff_t>(at), same))
      ++at;
    if (at + target.size() > s.size()) break;
    text.mutableString().replaceCharactersInRange({at, target.size()}, with);
    // Goes on behind the inserted text. With target a and replacement aba, searching the insertion
    // again would never finish.
    p = at + with.size();
    ++*count;
  }
  return text;
}

TEST(AttributedReplacements, PlainReplacements) {
  const Attributes bold = fontOf(12, true), small = fontOf(9);
  {
    AttributedText t = pieces({{u"ab", bold}, {u", x, ", small}, {u"ab", small}});
    EXPECT_EQ(replaceString(t, u"ab", u"abab"), 2u);  // what is put in is not searched again
    // The second ab takes the small font of what it replaced, so it forms one run with the text
    // before it.
    EXPECT_EQ(t, pieces({{u"abab", bold}, {u", x, abab", small}}));
  }
  {
    AttributedText t(u"AB ab Ab", small);
    EXPECT_EQ(replaceString(t, u"ab", u"-", false), 3u);
    EXPECT_EQ(t.string(), u"- - -");
    AttributedText u(u"AB ab Ab", small);
    EXPECT_EQ(replaceString(u, u"ab", u"-", true), 1u);
    EXPECT_EQ(u.string(), u"AB - Ab");
  }
  {
    AttributedText t = pieces({{u"a", bold}, {u"xx", small}, {u"b", bold}});
    EXPECT_EQ(replaceString(t, u"xx", std::nullopt), 1u);  // absent: deleted
    // With the middle gone, the two bold units equal a text made as one bold run.
    EXPECT_EQ(t, AttributedText(u"ab", bold));
  }
  const AttributedText original = pieces({{u"ab", bold}, {u"c", small}});
  // Targets that cannot match: empty, absent, not in the text, and longer than its three units.
  // Each function reports 0 and leaves the text alone.
  for (std::optional<std::u16string_view> target : {std::optional<std::u16string_view>(u""),
                                                    std::optional<std::u16string_view>(std::nullopt),
                                                    std::optional<std::u16string_view>(u"zz"),
                                                    std::optional<std::u16string_view>(u"abcd")}) {
    AttributedText t = original;
    EXPECT_EQ(replaceString(t, target, u"x"), 0u);
    EXPECT_EQ(replaceStringWithLink(t, target, LinkTarget(u"l"), u"x"), 0u);
    EXPECT_EQ(replaceStringWithAttributedString(t, target, &original), 0u);
    EXPECT_EQ(t, original);
  }
}

// Against the edit walk, on random styled texts.
TEST(AttributedReplacements, OnePassEqualsTheEditWalk) {
  // A fixed seed gives the same texts on each run, so the round number in a failure is enough to
  // find it again.
  std::mt19937 rng(15);
  const std::u16string_view targets[] = {u"a", u"ab", u" ", u"\uFFFC", u"xa", u"A"};
  const std::u16string_view withs[] = {u"", u"Z", u"aba", u"\uFFFC\uFFFC"};
  for (int round = 0; round < 300; ++round) {
    const AttributedText text = samples::randomStyled(rng, 8);
    // The target changes with each round, the replacement every seventh, and each third round
    // ignores case. Round 9, for example, takes targets[3] and withs[1] and ignores case.
    const std::u16string_view target = targets[static_cast<std::size_t>(round) % std::size(targets)];
    const std::u16string_view with = withs[static_cast<std::size_t>(round / 7) % std::size(withs)];
    const bool caseSensitive = round % 3 != 0;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    std::size_t want = 0;
    // literalReplace works on its own copy, so text is still unchanged when got is made from it.
    const AttributedText expected = literalReplace(text, target, with, caseSensitive, &want);
    AttributedText got = text;
    EXPECT_EQ(replaceString(got, target, with, caseSensitive), want);
    EXPECT_EQ(got, expected) << utf8FromUtf16(text.string());
  }
}

TEST(AttributedReplacements, Links) {
  const Attributes small = fontOf(9);
  {
    AttributedText t(u"see here or here", small);
    EXPECT_EQ(replaceStringWithLink(t, u"here", LinkTarget(u"https://example.org/"), u"there"), 2u);
    EXPECT_EQ(t.string(), u"see there or there");
    // The expected attributes are the old ones plus the link; comparing the whole set would reveal
    // an added colour or underline.
    Attributes linked = small;
    linked.set(NSLinkAttributeName, Link{u"https://example.org/"});
    EXPECT_EQ(t.attributesAtIndex(4), linked);  // the link only, on the attributes it replaced
    EXPECT_EQ(t.attributesAtIndex(0), small);
  }
  {
    // No description: the address, marked as a link.
    AttributedText t(u"[link]", small);
    const URL url = *URL::URLWithString(u"https://example.org/tides");
    EXPECT_EQ(replaceStringWithLink(t, u"[link]", LinkTarget(url), std::nullopt), 1u);
    EXPECT_EQ(t.string(), u"https://example.org/tides");
    EXPECT_EQ(t.attributesAtIndex(10).get<Link>(NSLinkAttributeName)->url, u"https://example.org/tides");
    // tides does occur in the text, but without a link target nothing is replaced.
    EXPECT_EQ(replaceStringWithLink(t, u"tides", std::nullopt, u"x"), 0u);
  }
}

TEST(AttributedReplacements, StyledTextJoinsTheParagraph) {
  ParagraphStyle centered;
  centered.alignment = TextAlignment::Center;
  Attributes paragraph = fontOf(12);
  paragraph.set(NSParagraphStyleAttributeName, centered);
  AttributedText t(u"Title [logo] here", paragraph);
  // Two fonts, so the test can see that the inserted text keeps its own runs and is not given the
  // font around it.
  const AttributedText logo = pieces({{u"LO", fontOf(30, true)}, {u"GO", fontOf(20)}});
  EXPECT_EQ(replaceStringWithAttributedString(t, u"[logo]", &logo), 1u);
  EXPECT_EQ(t.string(), u"Title LOGO here");
  // "Title " is six units long, so LO starts at 6 and GO at 8. The alignment comes from the
  // replaced text, the size 30 from the logo.
  const Attributes& lo = t.attributesAtIndex(6);
  EXPECT_EQ(lo.get<ParagraphStyle>(NSParagraphStyleAttributeName)->alignment, TextAlignment::Center);
  EXPECT_EQ(lo.get<Font>(NSFontAttributeName)->pointSize, 30);
  EXPECT_EQ(t.attributesAtIndex(8).get<Font>(NSFontAttributeName)->pointSize, 20);

  // Without a paragraph style there, the styled text stays as it is.
  AttributedText plain(u"a [x] b");
  EXPECT_EQ(replaceStringWithAttributedString(plain, u"[x]", &logo), 1u);
  EXPECT_EQ(plain.attributesAtIndex(2), fontOf(30, true));
  // a is in the text, so it is the null replacement that makes this 0; the plain-string form above
  // deletes its matches when given none.
  EXPECT_EQ(replaceStringWithAttributedString(plain, u"a", nullptr), 0u);
}

TEST(AttributedReplacements, SmallEdits) {
  const Attributes bold = fontOf(12, true);
  AttributedText t(u"ab", bold);
  // The range is a start and a length: {1, 2} of xyz is yz. {2, 2} would end at 4, past the three
  // units, so it is refused and nothing is added.
  EXPECT_TRUE(appendSubstring(t, u"xyz", {1, 2}));
  EXPECT_FALSE(appendSubstring(t, u"xyz", {2, 2}));
  EXPECT_EQ(t, AttributedText(u"abyz", bold));  // appended units take the last one's attributes
  appendUnichar(t, u'!');
  const char16_t units[] = {u'1', u'2'};
  appendUnichars(t, units, 2);
  // A null pointer adds nothing, even with a count of 5.
  appendUnichars(t, nullptr, 5);
  // Just the ends are trimmed: the space between c and d stays.
  appendTrimmedString(t, u"  c d \n");
  appendTrimmedString(t, std::nullopt);
  EXPECT_EQ(t, AttributedText(u"abyz!12c d", bold));
  EXPECT_TRUE(insertCharacter(t, u'-', 2));
  // Inserting at the length is allowed and appends; one further is refused. Removal must stop one
  // earlier, because no unit stands at the length itself.
  EXPECT_TRUE(insertCharacter(t, u'.', t.length()));
  EXPECT_FALSE(insertCharacter(t, u'.', t.length() + 1));
  EXPECT_TRUE(removeCharacterAtIndex(t, 0));
  EXPECT_FALSE(removeCharacterAtIndex(t, t.length()));
  // From abyz!12c d: the - at 2 gives ab-yz!12c d, the full stop goes at the end, and removing
  // index 0 drops the a.
  EXPECT_EQ(t.string(), u"b-yz!12c d.");
  EXPECT_EQ(deleteString(t, u"12"), 1u);
  EXPECT_EQ(t.string(), u"b-yz!c d.");

  AttributedText r = pieces({{u"a-b", bold}, {u"-c", fontOf(9)}});
  EXPECT_EQ(replaceCharacter(r, u'-', u'+'), 2u);
  EXPECT_EQ(r, pieces({{u"a+b", bold}, {u"+c", fontOf(9)}}));  // each unit keeps its attributes
  AttributedText cased(u"aAb", bold);
  // Without case both a and A match, and each becomes the x exactly as given.
  EXPECT_EQ(replaceCharacter(cased, u'a', u'x', false), 2u);
  EXPECT_EQ(cased.string(), u"xxb");
  EXPECT_EQ(replaceCharacter(cased, u'q', u'z'), 0u);
}

}  // namespace
}  // namespace quillora
