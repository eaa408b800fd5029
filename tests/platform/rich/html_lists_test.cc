// SPDX-License-Identifier: Apache-2.0
// HTML lists in styled text: each list element a TextList, the lists each
// item's paragraphs carry, and the markers left in the characters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/rich/detail/html_lists.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/html_test_support.h"

namespace quillora {
namespace {

using testing::loadHTML;

// Loads small HTML documents and reads the lists back from the paragraph style at a chosen
// character, with no list where there is no such style. listsOver turns them into one short
// string, so a table case can compare identity, format and start together, while repeated builds
// the long and the deep input of the last two tests. Text and lists are checked side by side,
// because a marker is made of characters and a list is an attribute, and one can be right while
// the other is wrong.
std::vector<TextList> listsAt(const AttributedText& t, std::size_t at) {
  const ParagraphStyle* p = t.attributesAtIndex(at).get<ParagraphStyle>(NSParagraphStyleAttributeName);
  return p ? p->textLists : std::vector<TextList>{};
}

// "identity:format:start" per list, outermost first, over the first character of `needle`.
std::string listsOver(const AttributedText& t, std::u16string_view needle) {
  // Only the first match counts. In the lower-alpha case, "a.\ta", that is the "a" of the marker
  // and not the item's own, which works because a marker carries its item's lists too.
  const std::size_t at = t.string().find(needle);
  if (at == std::u16string::npos) return "(not found in " + utf8FromUtf16(t.string()) + ")";
  std::string out;
  for (const TextList& l : listsAt(t, at)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(l.identity) + ":" + utf8FromUtf16(l.markerFormat) + ":" + std::to_string(l.startingItemNumber);
    if (l.prependEnclosingMarker) out += ":prefixed";
  }
  // A lone "-" stands for a character in no list.
  return out.empty() ? "-" : out;
}

TEST(HTMLLists, EachListElementIsAListItsItemsCarry) {
  struct Case {
    const char* name;
    std::string_view html;
    std::u16string_view text;  // the markers stay in the characters
    std::u16string_view item;
    // The start is the list's, not the item's: value=5 on the first item makes it 5, while
    // value=10 on the second gives the markers 10. and 11. but leaves it 1. Identities run on
    // through the document, so the fourth list is 4 even at the outermost level.
    std::string_view want;
  } cases[] = {
      {"bullets", "<ul><li>a</li></ul>", u"\u2022\ta", u"a", "1:{disc}:1"},
      {"numbers", "<ol><li>a<li>b</ol>", u"1.\ta\n2.\tb", u"b", "1:{decimal}.:1"},
      {"a start and a type", "<ol start=4 type=i><li>a</ol>", u"iv.\ta", u"a", "1:{lower-roman}.:4"},
      {"capital letters", "<ol type=A><li>a</ol>", u"A.\ta", u"a", "1:{upper-alpha}.:1"},
      {"capital roman", "<ol type=I start=3><li>a</ol>", u"III.\ta", u"a", "1:{upper-roman}.:3"},
      {"a bullet type", "<ul type=square><li>a</ul>", u"\u25AA\ta", u"a", "1:{square}:1"},
      {"CSS list-style-type", "<ol style='list-style-type: lower-alpha'><li>a</ol>", u"a.\ta", u"a",
       "1:{lower-alpha}.:1"},
      {"CSS list-style-type none", "<ul style='list-style-type: none'><li>a</ul>", u"a", u"a", "1:{none}:1"},
      {"an item's own type changes its marker, not its list",
       "<ol><li style='list-style-type: upper-roman'>a</ol>", u"I.\ta", u"a", "1:{decimal}.:1"},
      {"a nested list, one level deeper", "<ul><li>a<ul><li>b</li></ul></li></ul>", u"\u2022\ta\n\u25E6\tb", u"b",
       "1:{disc}:1 2:{circle}:1"},
      {"the outer item before it", "<ul><li>a<ul><li>b</li></ul></li></ul>", u"\u2022\ta\n\u25E6\tb", u"a",
       "1:{disc}:1"},
      {"the outer item's text after it", "<ul><li>a<ul><li>b</ul>c</ul>", u"\u2022\ta\n\u25E6\tb\nc", u"c",
       "1:{disc}:1"},
      {"three levels: square", "<ul><li><ul><li><ul><li>c</ul></ul></ul>", u"\u2022\t\n\u25E6\t\n\u25AA\tc", u"c",
       "1:{disc}:1 2:{circle}:1 3:{square}:1"},
      {"numbers in bullets", "<ul><li>a<ol><li>b</ol></ul>", u"\u2022\ta\n1.\tb", u"b",
       "1:{disc}:1 2:{decimal}.:1"},
      {"a value on the first item is the start", "<ol><li value=5>a<li>b</ol>", u"5.\ta\n6.\tb", u"b",
       "1:{decimal}.:5"},
      {"a value later numbers on from it in the same list", "<ol><li>a<li value=10>b<li>c</ol>",
       u"1.\ta\n10.\tb\n11.\tc", u"c", "1:{decimal}.:1"},
      {"lists are numbered in the order they begin", "<ul><li>a</ul><ol><li>b<ul><li>c</ul></ol><ul><li>d</ul>",
       u"\u2022\ta\n1.\tb\n\u25E6\tc\n\u2022\td", u"d", "4:{disc}:1"},
      {"an item outside a list is a list of its own", "<li>a", u"\u2022\ta", u"a", "1:{disc}:1"},
      {"text after the list is in none", "<ul><li>a</ul>after", u"\u2022\ta\nafter", u"after", "-"},
      {"an item in a table cell", "<table><tr><td>x<td><ul><li>a</ul></table>", u"x\t\u2022\ta", u"a",
       "1:{disc}:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttributedText t = loadHTML(c.html);
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(utf8FromUtf16(t.string()), utf8FromUtf16(c.text));
    EXPECT_EQ(listsOver(t, c.item), c.want);
  }
}

// The marker, its TAB and the item's line end are the item's; so are its
// paragraphs after the first.
TEST(HTMLLists, EveryCharacterOfAnItemCarriesItsLists) {
  const AttributedText t = loadHTML("<p>x</p><ol><li><p>one</p><p>two</p></li><li></li></ol>y");
  ASSERT_EQ(t.string(), u"x\n1.\t\none\ntwo\n2.\t\ny");  // a block in an item starts a line
  for (std::size_t i = 0; i < t.length(); ++i) {
    // "x" and its line end are 0 and 1, the marker "1." begins at 2, and the closing "y" is the
    // last character. The line end just before "y" still belongs to the empty second item.
    const bool inList = i >= 2 && i < t.length() - 1;
    EXPECT_EQ(listsAt(t, i).size(), inList ? 1u : 0u) << "at " << i;
  }
  // The cell block and the list together.
  const AttributedText cell = loadHTML("<table><tr><td><ul><li>a</ul></table>");
  // The bullet is at 0 and the TAB at 1, so 2 is the item's "a".
  const ParagraphStyle* p = cell.attributesAtIndex(2).get<ParagraphStyle>(NSParagraphStyleAttributeName);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->textBlocks.size(), 1u);
  EXPECT_EQ(p->textLists.size(), 1u);
}

// The whole size is reserved first, so appending never has to move what is already there.
std::string repeated(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// 100,000 items are one list, numbered to the end, all sharing one style.
TEST(HTMLLists, ManyItems) {
  const std::size_t items = 100000;
  // No end tags are needed: an <li> closes the <li> before it, so the items are siblings and not
  // nested.
  const AttributedText t = loadHTML("<ol>" + repeated("<li>x", items) + "</ol>");
  const std::u16string& s = t.string();
  // The last item has no line end after it, so its marker starts right after the last one in the
  // text.
  const std::size_t last = s.rfind(u'\n') + 1;
  EXPECT_EQ(s.substr(last), u"100000.\tx");
  EXPECT_EQ(listsAt(t, last), listsAt(t, 0));
  ASSERT_EQ(listsAt(t, last).size(), 1u);
  EXPECT_EQ(listsAt(t, last)[0].identity, 1);
  // A single run means that equal attributes cover the whole text; a list identity or style that
  // changed from item to item would split it.
  EXPECT_EQ(t.runCount(), 1u);
}

// Lists nested past the bound keep their markers in the item they sit in.
TEST(HTMLLists, DeepNestingKeepsTheOutermostLists) {
  const AttributedText t = loadHTML(repeated("<ul><li>", 500) + "deep");
  const std::size_t at = t.string().find(u"deep");
  ASSERT_NE(at, std::u16string::npos);
  const std::vector<TextList> lists = listsAt(t, at);
  ASSERT_EQ(lists.size(), html_internal::kHTMLMaxListNesting);
  // Identities follow the order in which lists begin, so 1, 2, 3 and on show that the lists kept
  // are the outer ones.
  for (std::size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(lists[i].identity, static_cast<std::int64_t>(i + 1));
}

}  // namespace
}  // namespace quillora
