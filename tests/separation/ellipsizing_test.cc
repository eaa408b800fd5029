// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/ellipsizing.h"

#include <gtest/gtest.h>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

struct Case {
  std::u16string_view text;
  std::size_t n;
  std::u16string_view want;
};

TEST(EllipsizeAfterNWords, KeepsTheFirstWordsAndDropsWhatFollows) {
  const Case cases[] = {
      {u"Hello brave new world", 2, u"Hello brave..."},
      {u"Hello brave new world", 4, u"Hello brave new world"},
      {u"Hello brave new world", 0, u"Hello brave new world"},
      {u"Hello, brave; new world", 2, u"Hello, brave..."},  // the separators after word 2 go
      {u"pi is 3.14 or so", 3, u"pi is 3.14..."},
      {u"one two  ", 2, u"one two  "},  // no third word
      {u"a b", 5, u"a b"},               // at most n units
      {u"  a b", 1, u"  a..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(stringByEllipsizingAfterNWords(c.text, c.n), c.want);
  }
}

TEST(EllipsizeAfterNCharacters, CutsBeforeTheWordTheLimitTouches) {
  const Case cases[] = {
      {u"Hello wonderful world", 10, u"Hello..."},
      {u"Hello world, and more", 11, u"Hello..."},  // "world" ends at unit 11 and still goes
      {u"Hello world", 5, u"Hello world"},          // the first word reaches the limit
      {u"Hello world", 6, u"Hello..."},
      {u"Hello world", 11, u"Hello world"},         // not longer than the limit
      {u"Hello world", 0, u"Hello world"},
      {u"Hi, there you", 9, u"Hi..."},              // the punctuation before the word goes too
      {u"\u00C9t\u00E9 chaud", 7, u"\u00C9t\u00E9..."},
      {u"  ab", 1, u"  ab"},                        // nothing alphanumeric before the cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(stringByEllipsizingAfterNCharacters(c.text, c.n), c.want);
  }
}

TEST(EllipsizeNLines, NonEmptyLinesJoinedByLineFeed) {
  struct LinesCase {
    std::u16string_view text;
    std::size_t lines, n;
    std::u16string_view want;
  } cases[] = {
      {u"abc\nde", 2, 1, u"abc\nde"},  // no word end before unit 1: nothing shortened
      {u"a\n\nb", 5, 80, u"a\nb"},
      {u"a\r\nb", 5, 80, u"a\nb"},
      {u"a\r\nb", 1, 80, u"a"},
      {u"ab\nc", 2, 80, u"ab\nc"},     // a last line of one unit counts
      {u"x", 1, 80, u"x"},
      {u"\n\n", 3, 80, u""},
      {u"a\u2028b\u000Cc\rd", 9, 80, u"a\nb\nc\nd"},
      {u"Hello world\nsecond line here", 2, 8, u"Hello...\nsecond..."},
      {u"", 3, 80, u""},
      {u"a\nb", 0, 80, u"a\nb"},
      {u"a\nb\nc", static_cast<std::size_t>(-1), 80, u"a\nb\nc"},
      // A final line end opens no empty line.
      {u"one\n", 5, 80, u"one"},
      {u"one\r\n", 5, 80, u"one"},
      {u"one\ntwo\u2029", 5, 80, u"one\ntwo"},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(stringByEllipsizingNLines(c.text, c.lines, c.n), c.want);
  }
}

TEST(EllipsizeLines, AppendsToTheList) {
  std::vector<std::u16string> list = {u"kept"};
  const std::u16string_view text = u"one\n\ntwo\nthree";
  ellipsizeLines(list, text.data(), text.size(), 2, 80);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", u"one", u"two"}));
  ellipsizeLines(list, nullptr, 3, 2, 80);
  EXPECT_EQ(list.size(), 3u);
  const std::u16string_view ended = u"four\n";
  ellipsizeLines(list, ended.data(), ended.size(), 0, 80);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", u"one", u"two", u"four"}));
}

}  // namespace
}  // namespace quillora
