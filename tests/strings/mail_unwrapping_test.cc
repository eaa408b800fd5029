// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/mail_unwrapping.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// Pins down reformattedMailing, which joins the wrapped lines of a mail and shrinks its blanks.
// The table gives one named input for each rule. The second test runs random mail-like text
// through unitByUnit, a slow reference that walks the text once, and demands the same result. A
// changed rule therefore has to be changed in the table and in the reference alike.
TEST(ReformattedMailing, LineEnds) {
  struct Case {
    const char* name;
    std::u16string_view in, want;
  };
  const Case cases[] = {
      {"a single line end joins", u"one\ntwo", u"one two"},
      {"the blank before it makes the space", u"one \ntwo", u"one two"},
      {"a blank line stays one", u"one\n\n\ntwo", u"one\n\ntwo"},
      {"after a colon", u"one:\ntwo", u"one:\ntwo"},
      {"before a quoted line", u"one\n> two", u"one\n> two"},
      {"before a listed line", u"one\n-two", u"one\n-two"},
      {"before an indented line", u"one\n two", u"one\n two"},
      {"before a slash and a brace", u"a\n/b\n}c", u"a\n/b\n}c"},
      {"after a quote mark", u"> one\n> two", u"> one\n> two"},
      {"a TAB does not keep it and is a space of its own", u"one\n\ttwo", u"one  two"},
      {"blanks shrink", u"one   two", u"one two"},
      {"blanks of every kind", u"a\t\u00A0\u3000b", u"a b"},
      {"a final line end is dropped", u"one\n", u"one"},
      {"two final line ends stay", u"one\n\n", u"one\n\n"},
      {"CR LF is one line end", u"one\r\ntwo", u"one two"},
      {"CR LF pairs as a blank line", u"one\r\n\r\ntwo", u"one\n\ntwo"},
      {"CR CR is two", u"one\r\rtwo", u"one\n\ntwo"},
      {"a line end at the start", u"\none", u"one"},
      {"blanks at the end", u"one  ", u"one "},
      {"empty", u"", u""},
      {"other feeds count as line ends", u"a\u2028b\u2029\u2029c", u"a b\n\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reformattedMailing(c.in), c.want);
  }
}

// The steps one unit at a time, as the definition reads, against the
// operation's runs on random mail-like text.
std::u16string unitByUnit(std::u16string_view t) {
  const std::uint8_t* blanks = spaceCharacterSetRep();
  const std::uint8_t* white = whiteCharacterSetRep();
  std::u16string out;
  std::size_t i = 0;
  while (i < t.size()) {
    int ends = 0;
    while (i < t.size() && isFeedCharacter(t[i])) {
      // CR LF advances by two units but counts as one end, so "\r\n\r\n" and "\r\r" both count
      // two.
      i += (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ? 2 : 1;
      ++ends;
    }
    // Two or more ends shrink to one blank line, even at the end of the text, where a single end
    // is dropped.
    if (ends >= 2) out += u"\n\n";
    if (ends == 1 && i < t.size()) {
      const char16_t c = t[i];
      // TAB is not in this list, so "one\n\ttwo" gets a joining space here and another from the
      // blank run below: two spaces.
      if (c == u' ' || c == u'-' || c == u'/' || c == u'>' || c == u'}') out += u'\n';
      else if (!out.empty() && (out.back() == u':' || out.back() == u'>')) out += u'\n';
      else if (!out.empty() && !isMember(white, out.back())) out += u' ';
    }
    if (i == t.size()) break;
    bool blank = false;
    while (i < t.size() && isMember(blanks, t[i])) {
      ++i;
      blank = true;
    }
    if (blank) out += u' ';
    if (i == t.size()) break;
    // A feed behind blanks is left for the next pass, which counts it. In "one \ntwo" the space is
    // already written by then, so the join adds no second one.
    if (!isFeedCharacter(t[i])) out += t[i++];
  }
  return out;
}

TEST(ReformattedMailing, AgreesWithTheUnitByUnitSteps) {
  const std::u16string pieces[] = {u"word", u" ", u"\n", u"\r\n", u"\r", u"\t", u":", u">", u"-", u"\u00E9t\u00E9",
                                   u"\u00A0", u"\u2028", u"averyveryverylongwordthatspansblocks", u"  ", u"}"};
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text;
    const int count = static_cast<int>(rng() % 30);
    for (int k = 0; k < count; ++k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(round);
    const std::u16string got = reformattedMailing(text);
    ASSERT_EQ(got, unitByUnit(text));
    // No rule writes more units than it reads: a single end gives at most one, a longer run gives
    // two.
    ASSERT_LE(got.size(), text.size());
  }
}

}  // namespace
}  // namespace quillora
