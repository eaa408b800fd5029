// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/line_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillora {
namespace {

using Lines = std::vector<std::u16string>;

std::u16string join(const Lines& ls) {
  std::u16string out;
  // No separator is added, because each line still carries its own terminator.
  for (const auto& l : ls) out += l;
  return out;
}

// The cutting rule, unit by unit, as the reference for the vector scan.
Lines referenceLines(std::u16string_view text, bool (*isFeed)(char16_t)) {
  Lines out;
  std::size_t start = 0;
  // The loop header has no step; each branch moves i itself. After a feed, i and start both go to
  // the unit behind the terminator.
  for (std::size_t i = 0; i < text.size();) {
    if (isFeed(text[i])) {
      std::size_t end = i;
      // CR LF is taken as one terminator: in a CR LF b the CR is at 1, end becomes 2, the line is
      // the first three units and the next one starts at 3. A CR as the last unit stands alone.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') end = i + 1;
      out.emplace_back(text.substr(start, end - start + 1));
      start = i = end + 1;
    } else if (i + 1 == text.size()) {
      // Reached when the last unit is no feed. After a final feed the loop has already ended, so
      // no empty line is added behind it.
      out.emplace_back(text.substr(start));
      i = text.size();
    } else {
      ++i;
    }
  }
  return out;
}

TEST(Lines, CuttingRules) {
  struct Case {
    const char* what;
    std::u16string_view text;
    // Lines are expected with their terminators. In the row for the 16-unit block the CR is at
    // index 15 and the LF at 16, so a scan that looks at one block alone would cut between them.
    Lines want;
  } cases[] = {
      {"empty", u"", {}},
      {"no terminator", u"a", {u"a"}},
      {"no empty line after final LF", u"a\n", {u"a\n"}},
      {"CR LF is one terminator", u"a\r\nb", {u"a\r\n", u"b"}},
      {"lone CR", u"a\rb", {u"a\r", u"b"}},
      {"LF CR is two", u"a\n\rb", {u"a\n", u"\r", u"b"}},
      {"LF then CR LF", u"a\n\r\nb", {u"a\n", u"\r\n", u"b"}},
      {"two LF", u"\n\n", {u"\n", u"\n"}},
      {"CR LF alone", u"\r\n", {u"\r\n"}},
      {"final CR", u"a\r", {u"a\r"}},
      {"attachment ends a plain line", u"x\uFFFCy", {u"x\uFFFC", u"y"}},
      {"leading BOM is a line of its own", u"\uFEFFab", {u"\uFEFF", u"ab"}},
      {"VT and NEL do not end a line", u"a\vb\u0085c", {u"a\vb\u0085c"}},
      {"every other feed", u"1\u00032\f3\u20284\u20295", {u"1\u0003", u"2\f", u"3\u2028", u"4\u2029", u"5"}},
      {"feed after a long run (vector path)", u"0123456789abcdefghijklmnopqrstu\nv",
       {u"0123456789abcdefghijklmnopqrstu\n", u"v"}},
      {"CR LF split across a 16-unit block", u"0123456789abcde\r\nx", {u"0123456789abcde\r\n", u"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines(c.text), c.want);
    // The count must follow the same rules as the cutting, including 0 for the empty text.
    EXPECT_EQ(numberOfLines(c.text), c.want.size());
  }
}

TEST(FeedOfLine, TrailingRunOfFeeds) {
  struct Case {
    // The feed is the whole run of feeds at the end, not one terminator: abc with two LFs gives
    // both. Without a feed the view is empty.
    std::u16string_view text, feed;
    bool has;
  } cases[] = {
      {u"", u"", false},          {u"abc\r\n", u"\r\n", true}, {u"abc\n\n", u"\n\n", true},
      {u"\n", u"\n", true},       {u"abc", u"", false},        {u"a\uFFFC", u"\uFFFC", true},
      {u"a\v", u"", false},       {u"\u2029\u0003", u"\u2029\u0003", true},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the length of the text identifies them.
    SCOPED_TRACE(testing::Message() << c.text.size() << " units");
    EXPECT_EQ(feedOfLine(c.text), c.feed);
    EXPECT_EQ(hasFeedOfLine(c.text), c.has);
  }
}

TEST(FeedOfLine, ViewsIntoTheReceiver) {
  const std::u16string text = u"ab\n";
  const std::u16string_view feed = feedOfLine(text);
  // The result points into the text at index 2 instead of holding a copy, so the text must outlive
  // it and stay unmodified while it is used.
  EXPECT_EQ(feed.data(), text.data() + 2);
  EXPECT_EQ(string(text).data(), text.data());
}

TEST(TrimFeeds, RemovesOnlyTheTrailingFeeds) {
  struct Case {
    // Trimming stops at the first unit from the end that is no feed, so the blank in the first row
    // and the inner LF in the fourth stay.
    std::u16string_view in, want;
  } cases[] = {
      {u"abc \n\n", u"abc "}, {u"abc", u"abc"}, {u"\n\r\n", u""}, {u"a\nb\r", u"a\nb"}, {u"a\uFFFC\n", u"a"},
  };
  for (const Case& c : cases) {
    std::u16string s(c.in);
    trimFeeds(s);
    EXPECT_EQ(s, c.want);
    // The copying form has to agree with the edit in place.
    EXPECT_EQ(stringByTrimmingFeeds(c.in), c.want);
  }
}

TEST(FirstLine, UnitsBeforeTheFirstFeed) {
  struct Case {
    // A text without a feed is returned whole, and one that starts with a feed gives an empty
    // view.
    std::u16string_view in, want;
  } cases[] = {
      {u"\nabc", u""}, {u"abc", u"abc"}, {u"ab\ncd", u"ab"}, {u"", u""}, {u"x\uFFFCy", u"x"}, {u"ab\r\n", u"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstLine(c.in), c.want);
}

// Texts built from the units that matter to the cutting: every feed, CR LF
// pairs, attachments, surrogates (paired and lone), VT, NEL and letters, long
// enough to cross the 16-unit blocks of the scan.
std::u16string randomText(std::mt19937& rng) {
  // Surrogates are written as hex escapes because universal character names cannot denote them. CR
  // LF is a piece of its own so that pairs turn up often, though a CR piece followed by an LF
  // piece forms one too.
  static const std::u16string_view pieces[] = {
      u"\r\n", u"\r",  u"\n",     u"\f",     u"\u0003", u"\u2028",     u"\u2029", u"\uFEFF", u"\uFFFC",
      u"\v",   u"\u0085", u"\xD83D\xDE00", u"\xD800",  u"\xDC00", u"a",   u"b",      u"Z",
      u" ",    u"\t",  u"\u00E9",  u"\u4E00", u"abcdefghijklmnopq", u"\u2027", u"\uFFFD",
  };
  // Both bounds are inclusive, hence the size minus one. A count of 0 gives the empty text, so
  // that case is covered as well.
  std::uniform_int_distribution<std::size_t> count(0, 120), pick(0, std::size(pieces) - 1);
  std::u16string text;
  for (std::size_t n = count(rng); n > 0; --n) text += pieces[pick(rng)];
  return text;
}

TEST(Lines, JoiningTheLinesGivesTheTextBack) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 5000; ++round) {
    const std::u16string text = randomText(rng);
    SCOPED_TRACE(testing::Message() << "round " << round);
    const Lines ls = lines(text);
    // Joining proves that no unit is lost or doubled, but not that the cuts are in the right
    // places; the comparison with the reference does that.
    ASSERT_EQ(join(ls), text);
    ASSERT_EQ(ls, referenceLines(text, isFeedCharacter));
    ASSERT_EQ(numberOfLines(text), ls.size());
    std::u16string rebuilt;
    for (const auto& line : ls) {
      ASSERT_FALSE(line.empty());
      // Only the terminator may be a feed.
      const std::u16string_view feed = feedOfLine(line);
      // feedOfLine returns the whole trailing run, so a line that had swallowed a second
      // terminator would show up here with a longer feed or with two units other than CR LF.
      ASSERT_LE(feed.size(), 2u);
      if (feed.size() == 2) {
        ASSERT_EQ(feed, u"\r\n");
      }
      // The trimmed line and its feed must split the line exactly, with no gap and no overlap, or
      // the rebuilt text differs.
      rebuilt += stringByTrimmingFeeds(line);
      rebuilt += feed;
    }
    ASSERT_EQ(rebuilt, text);
    std::u16string viewed;
    // The callback receives views, which are appended at once and not kept.
    forEachLine(text, [&](std::u16string_view line) { viewed += line; });
    ASSERT_EQ(viewed, text);
  }
}

// Styled text whose units alternate between two fonts, so a substring taken
// over the wrong range shows in its attributes.
AttributedText striped(std::u16string_view chars) {
  AttributedText t;
  const Attributes a{{std::string(NSFontAttributeName), Font{u"A", 10}}};
  const Attributes b{{std::string(NSFontAttributeName), Font{u"B", 12}}};
  // The index counts units, not characters, so the two halves of a surrogate pair get different
  // fonts.
  for (std::size_t i = 0; i < chars.size(); ++i) t.append(chars.substr(i, 1), i % 2 ? b : a);
  return t;
}

TEST(AttributedLines, AttachmentStaysInsideItsLine) {
  const AttributedText text = striped(u"x\uFFFCy\nz");
  const std::vector<AttributedText> ls = lines(text);
  // An ASSERT, since the next lines index both elements.
  ASSERT_EQ(ls.size(), 2u);
  // Ranges are location and length: the first line is units 0 to 3, with the attachment inside. As
  // plain text the same units would make three lines.
  EXPECT_EQ(ls[0], text.attributedSubstringFromRange({0, 4}));
  EXPECT_EQ(ls[1], text.attributedSubstringFromRange({4, 1}));
  EXPECT_TRUE(lines(AttributedText()).empty());
}

TEST(AttributedLines, JoiningTheLinesGivesTheTextBack) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    const std::u16string chars = randomText(rng);
    SCOPED_TRACE(testing::Message() << "round " << round);
    const AttributedText text = striped(chars);
    AttributedText joined;
    for (const AttributedText& line : lines(text)) {
      ASSERT_FALSE(line.empty());
      joined.appendAttributedString(line);
    }
    // Equality covers the attributes too, so a line with the right characters but shifted fonts
    // fails.
    ASSERT_EQ(joined, text);
    // The reference runs with the styled feed predicate; the plain one would also cut behind each
    // U+FFFC.
    ASSERT_EQ(lines(text).size(), referenceLines(chars, isAttributedFeedCharacter).size());
  }
}

TEST(AttributedFeedOfLine, NoneWithoutAFeedAndAttributesKept) {
  // Styled text reports a missing feed as an empty optional, where the plain form gives an empty
  // view.
  EXPECT_FALSE(feedOfLine(striped(u"abc")).has_value());
  EXPECT_FALSE(feedOfLine(striped(u"ab\uFFFC")).has_value());
  EXPECT_FALSE(feedOfLine(AttributedText()).has_value());
  const AttributedText text = striped(u"abc\r\n");
  ASSERT_TRUE(feedOfLine(text).has_value());
  // CR and LF have different fonts here, so a feed rebuilt with one set of attributes would not be
  // equal.
  EXPECT_EQ(*feedOfLine(text), text.attributedSubstringFromRange({3, 2}));
  EXPECT_TRUE(hasFeedOfLine(text));
  EXPECT_FALSE(hasFeedOfLine(striped(u"a\uFFFC")));
  EXPECT_FALSE(hasFeedOfLine(AttributedText()));
}

TEST(AttributedTrimFeeds, TrailingAttachmentGoesWithTheLineEnd) {
  AttributedText text = striped(u"ab\uFFFC\n");
  // Taken before trimFeeds, which changes text in place. The attachment at index 2 goes as well,
  // although feedOfLine does not count it as a feed.
  const AttributedText want = text.attributedSubstringFromRange({0, 2});
  trimFeeds(text);
  EXPECT_EQ(text, want);
  AttributedText unchanged = striped(u"abc");
  trimFeeds(unchanged);
  EXPECT_EQ(unchanged, striped(u"abc"));
}

TEST(AttributedFirstLine, NoneWhenEmptyOrStartingWithAFeed) {
  // Nothing in front of the first feed gives no value, unlike the plain form, which returns an
  // empty view.
  EXPECT_FALSE(firstLine(striped(u"\nabc")).has_value());
  EXPECT_FALSE(firstLine(AttributedText()).has_value());
  const AttributedText text = striped(u"a\uFFFCb\ncd");
  ASSERT_TRUE(firstLine(text).has_value());
  // The attachment does not end the line, so the result runs up to the LF at index 3.
  EXPECT_EQ(*firstLine(text), text.attributedSubstringFromRange({0, 3}));
}

}  // namespace
}  // namespace quillora
