// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/highlighting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillora/documents/named_colors.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Checks the functions that lay attribute sets over found terms, wildcard words, link names and
// mashed words. The marks go into an AttributedText or, when a LayoutManager is passed, into its
// temporary attributes while the text stays as it was. The two marked helpers turn either result
// into a string of bracketed pieces, so an expectation shows at once which stretches carry an
// attribute. Where a call must do nothing, the text is copied or kept beforehand and compared as a
// whole afterwards.
constexpr Range kNone{kNotFound, 0};
// The base set under the marks. A run that still equals it carries no mark, which several tests
// use to show that a stretch was left alone.
const Attributes kFont{{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}};
const Color kGreen{0, 1, 0, 1};

Attributes marker() { return {{std::string(NSBackgroundColorAttributeName), kGreen}}; }

// The stretches of `text` whose attributes hold `name`, as "[text]" pieces.
std::string marked(const AttributedText& text, std::string_view name) {
  std::string out;
  // Goes by runs, so neighbouring stretches that both hold the name but differ in some other
  // attribute come out as separate pieces, such as "[gh][i]" and not "[ghi]".
  for (std::size_t i = 0; i < text.runCount(); ++i) {
    const AttributedText::Run r = text.run(i);
    if (r.attributes->contains(name))
      out += "[" + utf8FromUtf16(text.string().substr(r.range.location, r.range.length)) + "]";
  }
  return out;
}

// The same view of a layout manager's temporary attributes, which are asked for by position and
// not by run.
std::string marked(const LayoutManager& layout, std::string_view name) {
  std::string out;
  const std::u16string& s = layout.textStorage().string();
  for (std::size_t at = 0; at < s.size();) {
    Range r;
    const Attributes& a = layout.temporaryAttributesAtCharacterIndex(at, &r);
    if (a.contains(name)) out += "[" + utf8FromUtf16(s.substr(r.location, r.length)) + "]";
    // The lookup also hands back the stretch over which the set holds, and the loop jumps to its
    // end. It finishes only because that end lies beyond the position asked about.
    at = r.end();
  }
  return out;
}

TEST(Highlighting, DefaultColoursAndMerging) {
  const Attributes defaults = highlightAttributesWithForeground(std::nullopt, std::nullopt);
  EXPECT_EQ(*defaults.get<Color>(NSForegroundColorAttributeName), kHighlightForegroundColor);
  EXPECT_EQ(*defaults.get<Color>(NSBackgroundColorAttributeName), kHighlightBackgroundColor);
  // A colour that is given takes the place of the default for its own attribute.
  EXPECT_EQ(*highlightAttributesWithForeground(kGreen, std::nullopt).get<Color>(NSForegroundColorAttributeName),
            kGreen);

  // A merge keeps what it does not name, replaces what it does, stops at the
  // end of the text, and an absent or empty set does nothing.
  AttributedText t(u"abcdef", kFont);
  t.addAttribute(NSBackgroundColorAttributeName, Color{1, 0, 0, 1}, {0, 2});
  overrideAttributes(t, marker(), {1, 100});
  // Both pieces have a background, but the first unit keeps the earlier colour while the second
  // was replaced, so they are two runs. The length of 100 was cut at the end of the text.
  EXPECT_EQ(marked(t, NSBackgroundColorAttributeName), "[a][bcdef]");
  EXPECT_EQ(*t.attributesAtIndex(1).get<Color>(NSBackgroundColorAttributeName), kGreen);
  EXPECT_TRUE(t.attributesAtIndex(4).contains(NSFontAttributeName));
  const AttributedText before = t;
  overrideAttributes(t, std::nullopt);
  overrideAttributes(t, Attributes{});
  overrideAttributes(t, marker(), {6, 3});
  overrideAttributes(t, marker(), {2, kNotFound});
  EXPECT_EQ(t, before);
}

TEST(Highlighting, ManyRangesInOnePass) {
  AttributedText t(u"abcdefghij", kFont);
  t.addAttribute(NSForegroundColorAttributeName, kGreen, {4, 4});
  // Out of order, overlapping, touching, empty and past the end.
  overrideAttributesInRanges(t, marker(), {{6, 3}, {0, 2}, {1, 2}, {5, 0}, {8, 1}, {20, 3}});
  // The ranges join up to 0 to 3 and 6 to 9. The second stretch shows as two pieces because the
  // foreground colour set above ends at 8, in the middle of it.
  EXPECT_EQ(marked(t, NSBackgroundColorAttributeName), "[abc][gh][i]");
  EXPECT_TRUE(t.attributesAtIndex(6).contains(NSForegroundColorAttributeName));  // kept under the mark
  EXPECT_FALSE(t.attributesAtIndex(8).contains(NSForegroundColorAttributeName));
  const AttributedText before = t;
  // The range starts exactly at the end of the ten units, so there is nothing to mark.
  overrideAttributesInRanges(t, marker(), {{10, 5}});
  overrideAttributesInRanges(t, Attributes{}, {{0, 5}});
  EXPECT_EQ(t, before);
}

TEST(Highlighting, StringsAreMarkedAndTheFirstIsAnswered) {
  AttributedText t(u"Tide tables: the tide turns at the pier.", kFont);
  const std::vector<std::u16string> terms{u"tide", u"pier"};
  const Range first = highlightStrings(t, terms, marker(), false, false, true, false, nullptr);
  EXPECT_EQ(first, (Range{0, 4}));
  EXPECT_EQ(marked(t, NSBackgroundColorAttributeName), "[Tide][tide][pier]");

  // A handler that refuses the first hit: the second is the answer.
  AttributedText u(u"tide, tide, tide", kFont);
  int calls = 0;
  // The handler is asked about each hit before it is marked. A false answer leaves that hit
  // unmarked and out of the result, but the search goes on, so three hits make three calls and the
  // answer is the second hit, at 6.
  const Range second = highlightStrings(u, terms, marker(), true, false, false, false,
                                        [&](const AttributedText&, std::u16string_view searched, std::size_t at,
                                            std::size_t length) {
                                          // The position and length must fit the text handed over
                                          // with them, so cutting there has to give the term
                                          // itself.
                                          EXPECT_EQ(searched.substr(at, length), u"tide");
                                          return ++calls > 1;
                                        });
  EXPECT_EQ(second, (Range{6, 4}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(marked(u, NSBackgroundColorAttributeName), "[tide][tide]");

  // Diacritics ignored on both sides, positions unchanged.
  AttributedText cafe(u"Caf\u00E9 or cafe", kFont);
  // The accented letter is a single UTF-16 unit in the text and in the term, so the word is four
  // units long with or without its accent. This call passes two absent colours instead of a ready
  // set, which brings in the default highlight colours checked below.
  EXPECT_EQ(highlightStrings(cafe, std::vector<std::u16string>{u"caf\u00E8"}, std::nullopt, std::nullopt, false, true,
                             false, false),
            (Range{0, 4}));
  EXPECT_EQ(marked(cafe, NSBackgroundColorAttributeName), "[Caf\u00E9][cafe]");
  EXPECT_EQ(*cafe.attributesAtIndex(0).get<Color>(NSBackgroundColorAttributeName), kHighlightBackgroundColor);
}

TEST(Highlighting, NothingToDoAnswersNotFoundAndChangesNothing) {
  const AttributedText original(u"tide", kFont);
  const std::vector<std::u16string> terms{u"tide"};
  const std::vector<std::u16string> none;
  struct Case {
    const char* name;
    // Each row wraps a whole call, since the functions tested take different arguments. The
    // lambdas refer to the lists above by reference and run while those are still alive.
    std::function<Range(AttributedText&)> call;
  } cases[] = {
      {"no terms", [&](AttributedText& t) { return highlightStrings(t, none, marker(), 0, 0, 0, 0, nullptr); }},
      {"no set", [&](AttributedText& t) { return highlightStrings(t, terms, std::nullopt, 0, 0, 0, 0, nullptr); }},
      {"no hit", [&](AttributedText& t) {
         return highlightStrings(t, std::vector<std::u16string>{u"pier"}, marker(), 0, 0, 0, 0, nullptr);
       }},
      {"no patterns", [&](AttributedText& t) { return highlightWildcards(t, none, marker(), 0, 1, nullptr); }},
      {"no set for patterns", [&](AttributedText& t) { return highlightWildcards(t, terms, std::nullopt, 0, 1, nullptr); }},
      {"every hit refused", [&](AttributedText& t) {
         return highlightStrings(t, terms, marker(), 0, 0, 0, 0,
                                 [](const AttributedText&, std::u16string_view, std::size_t, std::size_t) { return false; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row works on a fresh copy, so a row that wrongly marks something cannot spoil the ones
    // after it.
    AttributedText t = original;
    EXPECT_EQ(c.call(t), kNone);
    EXPECT_EQ(t, original);
  }
  AttributedText empty;
  // An empty text has no unit to mark, even though the default colours would supply a set.
  EXPECT_EQ(highlightStrings(empty, terms, std::nullopt, std::nullopt, false, false, false, false), kNone);
  EXPECT_EQ(highlightWildcards(empty, terms, std::nullopt, std::nullopt, 0, 1), kNone);
}

TEST(Highlighting, WildcardsMarkWholeWords) {
  AttributedText t(u"Tidewater, tides and a riptide.", kFont);
  const std::vector<std::u16string> patterns{u"tide*"};
  // The minimum is 5, and "tides" has just 5 units, so it passes. "riptide" is long enough but
  // fails because the pattern has to fit from the start of the word.
  EXPECT_EQ(highlightWildcards(t, patterns, marker(), 1, 5, nullptr), (Range{0, 9}));
  EXPECT_EQ(marked(t, NSBackgroundColorAttributeName), "[Tidewater][tides]");
}

TEST(Highlighting, MarksGoToTheLayoutManagerAndTheTextStays) {
  AttributedText t(u"low tide, high tide", kFont);
  const AttributedText original = t;
  // The layout manager is built over the same text that is searched, so the positions of the hits
  // hold for both.
  LayoutManager layout(t);
  const std::vector<std::u16string> terms{u"tide"};
  EXPECT_EQ(highlightStrings(t, terms, marker(), true, false, false, false, nullptr, &layout), (Range{4, 4}));
  EXPECT_EQ(t, original);
  EXPECT_EQ(marked(layout, NSBackgroundColorAttributeName), "[tide][tide]");
  // The strings' set goes in as given: no cursor.
  EXPECT_FALSE(layout.temporaryAttributesAtCharacterIndex(4).contains(NSCursorAttributeName));
}

TEST(Highlighting, LinkNamesAtWordStartsOnly) {
  AttributedText t(u"Home page, Homepage, see Home.", kFont);
  highlightLinks(t, std::vector<std::u16string>{u"Home"}, false);
  // "Homepage" stays plain although it starts with the name: the name must also end where the word
  // ends.
  EXPECT_EQ(marked(t, NSLinkAttributeName), "[Home][Home]");
  // The second link starts at 25. Comparing the two sets whole means that the details checked
  // below for the first link hold for the second as well.
  EXPECT_EQ(t.attributesAtIndex(25), t.attributesAtIndex(0));
  const Attributes& a = t.attributesAtIndex(0);
  EXPECT_EQ(a.get<Link>(NSLinkAttributeName)->url, u"VEZORUrora");
  EXPECT_EQ(*a.get<std::int64_t>(NSUnderlineStyleAttributeName), NSUnderlineStyleSingle);
  EXPECT_EQ(*a.get<Color>(NSForegroundColorAttributeName), kAutoLinkColor);
  EXPECT_EQ(*a.get<Color>(NSUnderlineColorAttributeName), kAutoLinkColor);
  EXPECT_EQ(t.string(), u"Home page, Homepage, see Home.");

  // Names of 2 to 256 units are taken. The rows sit on the edges, with 1 and 257 giving no mark
  // and 256 giving one. In the row on list order the result still reads "[Home][Page]", because
  // marked walks the text and not the list.
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> names;
    std::string want;
  } cases[] = {
      {"a name of one unit", u"a b a", {u"a"}, ""},
      {"a name longer than 256 units", std::u16string(257, u'x') + u" x", {std::u16string(257, u'x')}, ""},
      {"a name of 256 units", std::u16string(256, u'y') + u" y", {std::u16string(256, u'y')},
       "[" + std::string(256, 'y') + "]"},
      {"case matters", u"home Home", {u"Home"}, "[Home]"},
      {"the end of the range ends a name", u"see Home", {u"Home"}, "[Home]"},
      {"after separators at the start", u"  Home", {u"Home"}, "[Home]"},
      {"names in list order", u"Home Page", {u"Page", u"Home"}, "[Home][Page]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedText u(c.text, kFont);
    highlightLinks(u, c.names, false);
    EXPECT_EQ(marked(u, NSLinkAttributeName), c.want);
  }

  // A range: only what lies in it, and its start counts as a word start.
  AttributedText r(u"xHome Home", kFont);
  // The unit before the range is a letter, yet the name is marked. This differs from the anchored
  // term finder, which looks at that unit and refuses the hit.
  highlightLinks(r, std::vector<std::u16string>{u"Home"}, false, {1, 4}, marker(), nullptr);
  EXPECT_EQ(marked(r, NSBackgroundColorAttributeName), "[Home]");
  // The second name starts at 6, outside the range, so it must have the same plain set as the
  // letter at 0.
  EXPECT_EQ(r.attributesAtIndex(6), r.attributesAtIndex(0));
  // A range reaching past the text is cut; one of fewer than 2 units does nothing.
  AttributedText past(u"a Home", kFont);
  highlightLinks(past, std::vector<std::u16string>{u"Home"}, false, {2, 100}, marker(), nullptr);
  EXPECT_EQ(marked(past, NSBackgroundColorAttributeName), "[Home]");
  AttributedText tiny(u"ab", kFont);
  // Mashed words are switched on as well, so neither way of finding links may act on a range of
  // one unit.
  highlightLinks(tiny, std::vector<std::u16string>{u"ab"}, true, {0, 1}, marker(), nullptr);
  EXPECT_EQ(marked(tiny, NSBackgroundColorAttributeName), "");
}

TEST(Highlighting, MashedWords) {
  AttributedText t(u"See PageName, McDonald and ABcd or AbCd.", kFont);
  // The list of names is empty, so all the marks come from the last argument, which turns on
  // mashed words. "AbCd" counts, with a small letter between its capitals, while "ABcd", whose
  // capitals touch, does not.
  highlightLinks(t, {}, true);
  EXPECT_EQ(marked(t, NSLinkAttributeName), "[PageName][McDonald][AbCd]");

  AttributedText u(u"PageName AbCd", kFont);
  const AttributedText original = u;
  highlightMashedWordsInRange(u, {0, 3});    // shorter than 4
  // The text has 13 units and this range would end at 14. It is dropped whole, whereas
  // highlightLinks cuts a range that reaches too far. Four units from 9 end exactly at 13 and are
  // marked further down.
  highlightMashedWordsInRange(u, {9, 5});    // past the end
  highlightMashedWordsInRange(u, {0, 13}, std::nullopt, nullptr);
  EXPECT_EQ(u, original);
  highlightMashedWordsInRange(u, {9, 4});
  EXPECT_EQ(marked(u, NSLinkAttributeName), "[AbCd]");

  // With a layout manager the display set carries the pointing hand.
  AttributedText v(u"PageName", kFont);
  LayoutManager layout(v);
  highlightMashedWordsInRange(v, {0, 8}, marker(), &layout);
  // The marker passed in names no cursor, so the hand was added on the way to the layout manager.
  // Plain string highlighting adds none.
  EXPECT_EQ(*layout.temporaryAttributesAtCharacterIndex(0).get<std::u16string>(NSCursorAttributeName),
            pointingHandCursor());
  EXPECT_EQ(v.attributesAtIndex(0), kFont);
}

TEST(Highlighting, ALinkIsNotCoveredTwice) {
  // Starts from a copy of the base set because setAttributes puts the whole set in place; with the
  // link alone the font would be lost.
  Attributes linked = kFont;
  linked.set(NSLinkAttributeName, Link{u"https://example.org/"});
  AttributedText t(u"see Home", kFont);
  t.setAttributes(linked, {4, 4});
  {
    LayoutManager layout(t);
    // The numbers are a location and a length. The text already has a link at 4, so no display
    // mark is laid over it, while the stretch 0 to 3 has no link and takes the mark.
    setAttributesOfLinkInRange(&layout, t, 4, 4, marker());
    EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(4).empty());  // the text's link stays alone
    setAttributesOfLinkInRange(&layout, t, 0, 3, marker());
    EXPECT_EQ(marked(layout, NSBackgroundColorAttributeName), "[see]");
  }
  {
    // A longer underlined display mark already covers the spot.
    AttributedText plain(u"PageName", kFont);
    LayoutManager layout(plain);
    layout.addTemporaryAttribute(NSUnderlineStyleAttributeName, std::int64_t{1}, {0, 8});
    // The existing mark covers 8 units and the new one asks for 4, so the longer one wins and
    // nothing is added. The request for all 8 units below is not shorter than what is there and
    // goes through.
    setAttributesOfLinkInRange(&layout, plain, 0, 4, marker());
    EXPECT_FALSE(layout.temporaryAttributesAtCharacterIndex(0).contains(NSBackgroundColorAttributeName));
    setAttributesOfLinkInRange(&layout, plain, 0, 8, marker());
    EXPECT_TRUE(layout.temporaryAttributesAtCharacterIndex(0).contains(NSBackgroundColorAttributeName));
  }
  // Without a layout manager the set is merged whatever is there.
  setAttributesOfLinkInRange(nullptr, t, 4, 4, marker());
  EXPECT_EQ(marked(t, NSBackgroundColorAttributeName), "[Home]");
  EXPECT_EQ(t.attributesAtIndex(4).get<Link>(NSLinkAttributeName)->url, u"https://example.org/");
}

}  // namespace
}  // namespace quillora
