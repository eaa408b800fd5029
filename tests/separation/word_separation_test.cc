// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/word_separation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using Pieces = std::vector<std::u16string>;

// The pieces a range list names, separator runs marked with a leading '|'.
Pieces piecesOf(std::u16string_view text, const std::vector<Range>& ranges) {
  Pieces out;
  for (Range r : ranges) {
    // The run flag travels inside length, so it has to be masked off before length is used as a
    // size. Over "a  b", a range at 1 with length 2 and the flag set becomes "|  ", while the same
    // range without it would be "  ".
    const bool run = (r.length & kSeparatorRunBit) != 0;
    std::u16string piece(text.substr(r.location, r.length & ~kSeparatorRunBit));
    out.push_back(run ? u"|" + piece : piece);
  }
  return out;
}

std::vector<Range> wordRanges(std::u16string_view text, const std::uint8_t* separators, bool withSeparators,
                              std::size_t minimum, bool wildcard) {
  // Gives the callee one slot per unit, which is enough because a piece covers at least one unit.
  // The returned count then trims the slots that were not filled.
  std::vector<Range> ranges(text.size());
  ranges.resize(wordsOfCharacters(text.data(), text.size(), separators, withSeparators, minimum, wildcard,
                                  ranges.data()));
  return ranges;
}

struct WordCase {
  const char* name;
  std::u16string_view text;
  const std::uint8_t* separators;  // nullptr: the word separators
  bool withSeparators;
  std::size_t minimum;
  bool wildcard;
  Pieces want;  // separator runs with a leading '|'
};

TEST(Words, EveryFormGivesThePiecesOfTheCase) {
  // The number rule keeps a full stop or comma that stands between digits, so "3.14" and "1,000"
  // stay whole, while "see 3." has no digit after the stop and yields "3". With minimum 2 and
  // separators wanted, "a  bcd" loses the one-unit "a" but still gives the two blanks as a piece.
  const WordCase cases[] = {
      {"punctuation ends words", u"Hello, world!", nullptr, false, 1, false, {u"Hello", u"world"}},
      {"number rule", u"pi is 3.14 and 1,000", nullptr, false, 1, false, {u"pi", u"is", u"3.14", u"and", u"1,000"}},
      {"full stop at the end of a number", u"see 3.", nullptr, false, 1, false, {u"see", u"3"}},
      {"separator runs as pieces", u"a  b", nullptr, true, 1, false, {u"a", u"|  ", u"b"}},
      {"runs at both ends", u" a, ", nullptr, true, 1, false, {u"| ", u"a", u"|, "}},
      {"minimum length", u"a bb ccc", nullptr, false, 3, false, {u"ccc"}},
      {"minimum 0 counts as 1", u"a  b", nullptr, false, 0, false, {u"a", u"b"}},
      {"short word before a run is dropped, the run kept", u"a  bcd", nullptr, true, 2, false, {u"|  ", u"bcd"}},
      {"wildcard class stays whole", u"ab[c d]ef", defaultWildcardSeparators(), false, 1, true, {u"ab[c d]ef"}},
      {"without the option the class is cut", u"ab[c d]ef", defaultWildcardSeparators(), false, 1, false,
       {u"ab[c", u"d]ef"}},
      {"class never closed runs to the end", u"x[a b", defaultWildcardSeparators(), false, 1, true, {u"x[a b"}},
      {"a separator '[' opens no class", u"ab[c d]ef", nullptr, false, 1, true, {u"ab", u"c", u"d", u"ef"}},
      {"surrogate pair splits and is no word", u"a\U0001F600b", nullptr, false, 1, false, {u"a", u"b"}},
      {"only separators", u" ,; ", nullptr, false, 1, false, {}},
      {"one word", u"word", nullptr, false, 1, false, {u"word"}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Range> ranges = wordRanges(c.text, c.separators, c.withSeparators, c.minimum, c.wildcard);
    EXPECT_EQ(piecesOf(c.text, ranges), c.want);
    // Called without an output array, the function just counts. The count includes separator runs
    // when they are asked for, so it equals the full size of want.
    EXPECT_EQ(wordsOfCharacters(c.text.data(), c.text.size(), c.separators, c.withSeparators, c.minimum,
                                c.wildcard),
              c.want.size());
    Pieces listed = separatedWords(c.text.data(), c.text.size(),
                                   c.separators ? c.separators : defaultWordSeparators(), c.withSeparators,
                                   c.minimum, c.wildcard);
    // The string list has no place for the run flag, so the mark is copied from the expected
    // piece; whether a piece really is a run is settled by the range comparison above. Both bounds
    // are needed because a wrong result may be shorter or longer than want, and the final
    // comparison should report that.
    for (std::size_t i = 0; i < listed.size() && i < c.want.size(); ++i) {
      if (c.want[i].starts_with(u'|')) listed[i] = u"|" + listed[i];
    }
    EXPECT_EQ(listed, c.want);
  }
}

TEST(Words, CountsSkipTheSeparatorPieces) {
  EXPECT_EQ(numberOfWordsUsingDefaultSeparation(u"pi is 3.14 and 1,000"), 5u);
  // The second argument is the minimum length: "a" is too short, which leaves "bb" and "ccc".
  EXPECT_EQ(numberOfWordsUsingDefaultSeparation(u"a bb ccc", 2), 2u);
  EXPECT_EQ(numberOfWordsUsingDefaultSeparation(u""), 0u);
  EXPECT_EQ(numberOfWordsUsingWildcardSeparation(u"*.txt report[0-9] a?c"), 4u);  // '.' still separates
  EXPECT_EQ(numberOfWordsUsingSeparators(u"a-b c", defaultComponentSeparators()), 1u);
  // A null text counts as empty even with a non-zero length, so the length alone must not lead to
  // a read.
  EXPECT_EQ(numberOfWordsOfCharacters(nullptr, 5), 0u);
  EXPECT_EQ(numberOfWordsOfCharacters(u"a b", 0), 0u);
}

TEST(Words, RangeFormsCountOnlyTheirPart) {
  const std::u16string_view text = u"one two three";
  // Units 2 to 4 of the text are "e t", two words cut from "one" and "two", so a part is split as
  // if it were a whole text. Location 4 with length 100 leaves "two three". A part that starts at
  // or behind unit 13, the end, holds nothing and is no error.
  struct Case {
    std::size_t location, length, words, components;
  } cases[] = {
      {0, 3, 1, 1},         {4, 100, 2, 2},  // cut to the end
      {2, 3, 2, 2},         {13, 1, 0, 0},   // at the end
      {99, 1, 0, 0},        {0, 0, 0, 0},
      {5, kNotFound, 2, 2},  // location + length overflows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.location << "+" << c.length);
    EXPECT_EQ(numberOfWordsInRange(text, c.location, c.length, nullptr), c.words);
    EXPECT_EQ(numberOfComponentsInRange(text, c.location, c.length, defaultWordSeparators()), c.components);
  }
  // The number rule looks at neighbours inside the part only.
  EXPECT_EQ(numberOfWordsInRange(u"1.5", 0, 2, nullptr), 1u);
}

TEST(Words, HyphenationFlag) {
  // The flag describes the whole text. A blank among the separators, as in "a-b c", clears it.
  // Full stops pass between single letters, so "U.S.A" is true, but the longer last word makes
  // "U.S.Army" false. Texts that give a single word, such as "word" and "well-", are false as
  // well.
  struct Case {
    std::u16string_view text;
    bool withSeparators;
    bool hyphenated;
  } cases[] = {
      {u"well-known", false, true},  {u"U.S.A", false, true},       {u"U.S.Army", false, false},
      {u"word", false, false},       {u"a-b c", false, false},      {u"U.S.", false, true},
      {u"-a", false, false},  // one word taken
      {u"co--op", true, true},       {u"co-.op", true, true},       // only a run's first unit counts
      {u"well-", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    // Starts as the opposite of the expected value, so a call that left the flag unwritten would
    // fail.
    bool hyphenated = !c.hyphenated;
    const auto words = wordsUsingSeparators(c.text, nullptr, c.withSeparators, 1, false, &hyphenated);
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(hyphenated, c.hyphenated);
  }
  // The flag has to be written even when no list is returned, hence the start value true and the
  // check for false.
  bool hyphenated = true;
  EXPECT_FALSE(wordsUsingSeparators(u"", nullptr, false, 1, false, &hyphenated).has_value());
  EXPECT_FALSE(hyphenated);
}

TEST(Words, ListFormsOfTheText) {
  EXPECT_EQ(wordsUsingDefaultSeparation(u"Hello, world!"), (Pieces{u"Hello", u"world"}));
  EXPECT_EQ(wordsUsingDefaultSeparation(u"Hello"), (Pieces{u"Hello"}));
  // A text of separators alone gives an empty list, whereas the empty text below gives no list at
  // all. Callers can tell the two apart, so the results must not be merged.
  EXPECT_EQ(wordsUsingDefaultSeparation(u"!?"), Pieces{});
  EXPECT_EQ(wordsUsingDefaultSeparation(u""), std::nullopt);
  EXPECT_EQ(wordsUsingWildcardSeparation(u"find *.txt or [ab]c d"),
            (Pieces{u"find", u"*", u"txt", u"or", u"[ab]c", u"d"}));
}

TEST(Components, SeparatorRunsCloseTheComponentBeforeThem) {
  // A run of separators belongs to the component before it, so "a..b" gives "a.." and "b". A run
  // at the start has no such component: it becomes one itself when separators are kept and
  // vanishes when they are not.
  struct Case {
    const char* name;
    std::u16string_view text;
    bool withSeparators;
    Pieces want;
  } cases[] = {
      {"sentences", u"Hi. Ho! Hum", true, {u"Hi.", u" Ho!", u" Hum"}},
      {"a leading separator is a component", u"\nab", true, {u"\n", u"ab"}},
      {"a run stays with its component", u"a..b", true, {u"a..", u"b"}},
      {"a trailing run", u"a.", true, {u"a."}},
      {"without separators", u"Hi.. Ho", false, {u"Hi", u" Ho"}},
      {"without separators, leading run dropped", u"..a.", false, {u"a"}},
      {"number rule", u"Pi is 3.14. Yes", true, {u"Pi is 3.14.", u" Yes"}},
      {"empty", u"", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(componentsUsingSeparators(c.text, nullptr, c.withSeparators), c.want);
    // The range and count forms take no switch for leaving separators out, so they can be compared
    // just for cases that keep them.
    if (!c.withSeparators) continue;
    std::vector<Range> ranges(c.text.size());
    ranges.resize(componentsOfCharacters(c.text.data(), c.text.size(), nullptr, ranges.data()));
    EXPECT_EQ(piecesOf(c.text, ranges), c.want);
    EXPECT_EQ(numberOfComponentsUsingSeparators(c.text, nullptr), c.want.size());
  }
  EXPECT_EQ(componentsUsingDefaultSeparation(u"a;b"), (Pieces{u"a;", u"b"}));
  // A semicolon closes a component under the default set above but not under the sentence set, so
  // the same text stays in one piece here.
  EXPECT_EQ(componentsUsingSeparators(u"a;b", defaultSentenceSeparators()), (Pieces{u"a;b"}));
  EXPECT_EQ(numberOfComponentsOfCharacters(nullptr, 3, nullptr), 0u);
}

TEST(Paragraphs, RunsOfLineEndsCloseOneParagraph) {
  struct Case {
    std::u16string_view text;
    std::size_t location, length, minimum;
    // Holds paragraphs first, then words. The minimum filters the words alone: in "one two\nthree"
    // with minimum 4, just "three" is long enough, yet both paragraphs still count, giving {2, 1}.
    ParagraphCount want;
  } cases[] = {
      {u"a\n\nb\n", 0, 5, 1, {2, 2}},
      {u"one two\r\n\r\nthree", 0, kNotFound, 1, {2, 3}},
      {u"one two\nthree", 0, kNotFound, 4, {2, 1}},
      {u"\n\nx", 0, 3, 1, {2, 1}},  // the leading run is a paragraph of its own
      {u"abc", 3, 1, 1, {0, 0}},
      {u"", 0, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(numberOfParagraphs(c.text, c.location, c.length, c.minimum), c.want);
  }
}

// State the handlers fill through their context pointer. units keeps the buffer of the latest
// call, which lets a test tell the text itself from a copy.
struct Collected {
  std::vector<Range> ranges;
  const char16_t* units = nullptr;
};

// Takes const units, which matches the handler form that is shown the caller's own text.
void collect(std::u16string_view, const char16_t* units, std::size_t location, std::size_t length, void* context) {
  auto* c = static_cast<Collected*>(context);
  c->units = units;
  c->ranges.push_back({location, length});
}

// Takes writable units, which matches the form that works on a copy. The location counts from the
// start of the whole buffer, not of the piece, so the loop starts at location and units is passed
// on unshifted.
void upcaseAndCollect(std::u16string_view, char16_t* units, std::size_t location, std::size_t length,
                      void* context) {
  for (std::size_t i = location; i < location + length; ++i) units[i] = u'X';
  collect({}, units, location, length, context);
}

TEST(Handlers, SeeTheTextOrAPrivateCopy) {
  const std::u16string text = u"ab cd. ef";
  Collected words;
  EXPECT_EQ(parseWordsWithHandler(text, collect, &words), 3u);
  EXPECT_EQ(words.units, text.data());
  EXPECT_EQ(piecesOf(text, words.ranges), (Pieces{u"ab", u"cd", u"ef"}));

  Collected components;
  EXPECT_EQ(parseComponentsWithHandler(text, collect, &components), 2u);
  EXPECT_EQ(piecesOf(text, components.ranges), (Pieces{u"ab cd.", u" ef"}));

  Collected changed;
  EXPECT_EQ(parseWordsWithHandler(text, upcaseAndCollect, &changed), 3u);
  EXPECT_NE(changed.units, text.data());
  EXPECT_EQ(text, u"ab cd. ef");  // the text itself is untouched

  Collected none;
  EXPECT_EQ(parseWordsWithHandler(u"ab", collect, &none, nullptr, 3), 0u);  // shorter than the minimum
  EXPECT_EQ(parseWordsWithHandler(u"", collect, &none), 0u);
  // The cast gives the null a definite handler type. With no handler the result is 0, although
  // "ab" would count as one component.
  EXPECT_EQ(parseComponentsWithHandler(u"ab", static_cast<SeparationHandler>(nullptr), &none), 0u);
  EXPECT_TRUE(none.ranges.empty());
}

// Every output form against the count form, on random texts over a small
// alphabet that holds separators, digits, the number rule's units and the
// wildcard class units, some in more than one vector block.
TEST(Words, RandomTextsAgreeAcrossForms) {
  // The emoji contributes two surrogate units that are drawn separately, so the texts hold lone
  // and swapped halves as well as whole pairs.
  const std::u16string alphabet = u"ab1 .,-[]\n\U0001F600\u00E9\u2028";
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  const std::uint8_t* sets[] = {defaultWordSeparators(), defaultWildcardSeparators(), defaultComponentSeparators()};
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const std::size_t n = rng() % (round % 4 == 0 ? 90 : 14);  // long ones cross the 16-unit blocks
    for (std::size_t i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
    const std::uint8_t* sep = sets[rng() % 3];
    const bool withSeparators = rng() % 2;
    const bool wildcard = rng() % 2;
    const std::size_t minimum = rng() % 3;
    SCOPED_TRACE(utf8FromUtf16(text));
    const std::vector<Range> ranges = wordRanges(text, sep, withSeparators, minimum, wildcard);
    ASSERT_EQ(wordsOfCharacters(text.data(), text.size(), sep, withSeparators, minimum, wildcard), ranges.size());
    const Pieces listed = separatedWords(text.data(), text.size(), sep, withSeparators, minimum, wildcard);
    ASSERT_EQ(listed.size(), ranges.size());
    // End of the last piece seen. Gaps are allowed, since separators and short words may be left
    // out, but a piece must not start before the previous one ended.
    std::size_t covered = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const std::size_t length = ranges[i].length & ~kSeparatorRunBit;
      ASSERT_EQ(listed[i], text.substr(ranges[i].location, length));
      ASSERT_GE(ranges[i].location, covered);
      covered = ranges[i].location + length;
    }
    ASSERT_LE(covered, text.size());
    std::vector<Range> components(text.size());
    components.resize(componentsOfCharacters(text.data(), text.size(), sep, components.data()));
    ASSERT_EQ(numberOfComponentsOfCharacters(text.data(), text.size(), sep), components.size());
    // Components may leave no gap: each starts where the last one ended, and the sum must reach
    // the end of the text. The length is used unmasked, so a flag bit in a component range would
    // break the sum.
    std::size_t next = 0;
    for (Range r : components) {
      ASSERT_EQ(r.location, next);  // components tile the text
      next += r.length;
    }
    ASSERT_EQ(next, text.size());
  }
}

}  // namespace
}  // namespace quillora
