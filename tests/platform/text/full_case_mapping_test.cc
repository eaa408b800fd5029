// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/full_case_mapping.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// ICU's full mapping in the root locale is the reference for every path:
// all-ASCII steps, table steps, the exact path, in place and grown.
std::u16string icuMapped(std::u16string_view s, bool upper) {
  std::u16string out(s.size() * 3 + 8, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  const auto cap = static_cast<int32_t>(out.size());
  const auto n = static_cast<int32_t>(s.size());
  const int32_t len = upper ? u_strToUpper(out.data(), cap, s.data(), n, "", &err)
                            : u_strToLower(out.data(), cap, s.data(), n, "", &err);
  EXPECT_TRUE(U_SUCCESS(err));
  out.resize(static_cast<std::size_t>(len));
  return out;
}

std::u16string ours(std::u16string s, bool upper) {
  if (upper) fullUppercase(s);
  else fullLowercase(s);
  return s;
}

// Where two long results first differ, instead of a dump of both.
std::string firstDifference(const std::u16string& got, const std::u16string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  char buf[96];
  std::snprintf(buf, sizeof buf, "lengths %zu/%zu, first difference at unit %zu (got %04X, want %04X)", got.size(),
                want.size(), i, i < got.size() ? got[i] : 0u, i < want.size() ? want[i] : 0u);
  return buf;
}

void expectAgrees(const std::u16string& text) {
  for (bool upper : {true, false}) {
    const std::u16string want = icuMapped(text, upper);
    const std::u16string got = ours(text, upper);
    ASSERT_TRUE(got == want) << (upper ? "upper: " : "lower: ") << firstDifference(got, want);
  }
}

std::u16string unitsOf(char32_t cp) {
  std::u16string s;
  if (cp < 0x10000) {
    s.push_back(static_cast<char16_t>(cp));
  } else {
    s.push_back(static_cast<char16_t>(U16_LEAD(cp)));
    s.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
  }
  return s;
}

TEST(FullCaseMapping, EveryCodePointAndLoneSurrogateAlone) {
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper ? "upper" : "lower");
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
      // A lone surrogate unit stands for itself; non-ASCII neighbours keep
      // the text off the all-ASCII path.
      const std::u16string text = u"\u00E9" + unitsOf(cp) + u"\u00E9";
      ASSERT_TRUE(ours(text, upper) == icuMapped(text, upper)) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
  }
}

// Σ's lower case reads the characters around it, some of them mapped
// already: every code point before it (after a letter or not) and after it.
TEST(FullCaseMapping, EveryCodePointAroundSigma) {
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    const std::u16string c = unitsOf(cp);
    for (const std::u16string& text : {c + u"\u03A3", u"\u0391" + c + u"\u03A3", u"\u0391\u03A3" + c}) {
      ASSERT_TRUE(ours(text, false) == icuMapped(text, false)) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
  }
}

// Every code point in one text, between ASCII runs of changing length, so
// that each falls at every place in a step, pairs are cut at step ends,
// all-ASCII steps come between, and the result grows on the way.
TEST(FullCaseMapping, EveryCodePointInOneText) {
  std::u16string text;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> run(0, 40);
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    text += unitsOf(cp);
    if (cp % 64 == 0) text.append(static_cast<std::size_t>(run(rng)), static_cast<char16_t>(u'a' + cp % 26));
  }
  expectAgrees(text);
}

TEST(FullCaseMapping, LongTexts) {
  auto repeat = [](std::u16string_view piece, int times) {
    std::u16string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  struct Case {
    const char* name;
    std::u16string text;
  };
  const Case cases[] = {
      {"sharp s after a long ASCII run", std::u16string(40000, u'a') + u"\u00DF"},
      {"every unit grows threefold", repeat(u"\u0390", 5000)},
      {"more growing units than positions kept", repeat(u"\u00DFa\u0390 \uFB03", 30000)},
      {"mixed scripts", repeat(u"Stra\u00DFe \u039F\u0394\u039F\u03A3 caf\u00E9 \U0001F600 \U00010428 ", 2000)},
      {"sigmas at every step position", repeat(u"\u039F\u0394\u039F\u03A3 \u03A3\u0391\u03A3' ", 3000)},
      {"sigma contexts after the text grew", u"\u0130" + repeat(u"\u039F\u03A3\u00AD\u0301 \u03A3\u039F ", 3000)},
      {"lone surrogates and NUL", repeat(std::u16string{u'a', 0xD801, u'\0', 0xDC00, u'\u00E9', 0xD801}, 3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectAgrees(c.text);
  }
}

// Texts built from the units that take the slow roads: Σ with cased and
// case-ignorable neighbours, expansions, pairs of cased and caseless
// planes, lone surrogates, NUL; behind an ASCII prefix of any length, so
// each lands anywhere in a step.
TEST(FullCaseMapping, RandomTexts) {
  const std::u16string pieces[] = {
      u"\u03A3", u"\u039F", u"\u03BF", u"'", u"\u00AD", u"\u0301", u"\u00DF", u"\u0130", u"\u0131", u"\uFB03",
      u"\u0390", u"\u1F80", u" ", u"\n", u"a", u"Z", u"\U00010400", u"\U0001E922", u"\U0001F600", u"\u01C5",
      u"\u0345", u".", u"1", u"\u00E9", u"\u0436", u"\u4F60", std::u16string(1, u'\0'),
      std::u16string(1, char16_t{0xD801}), std::u16string(1, char16_t{0xDC00})};
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 4000; ++round) {
    std::u16string text(std::uniform_int_distribution<std::size_t>(0, 47)(rng), u'q');
    const int n = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int i = 0; i < n; ++i) text += pieces[pick(rng)];
    SCOPED_TRACE(round);
    expectAgrees(text);
  }
}

// The tables are built on first use; threads that reach it together all
// see them whole.
TEST(FullCaseMapping, ConcurrentFirstUse) {
  const std::u16string text = u"Stra\u00DFe \u039F\u0394\u039F\u03A3 \u041F\u0440\u0438\u0432\u0435\u0442 \U00010428";
  const std::u16string upper = icuMapped(text, true), lower = icuMapped(text, false);
  std::vector<std::thread> threads;
  std::vector<int> ok(8, 0);
  for (std::size_t k = 0; k < ok.size(); ++k)
    threads.emplace_back([&, k] { ok[k] = ours(text, k % 2 == 0) == (k % 2 == 0 ? upper : lower); });
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < ok.size(); ++k) EXPECT_TRUE(ok[k]) << "thread " << k;
}

// All-ASCII text takes neither table; the letters' neighbours ('@', '[',
// '`', '{') must stay.
TEST(FullCaseMapping, AsciiOfEveryLength) {
  constexpr std::u16string_view kUnits = u"azAZ@[`{mM0~\n";
  std::u16string text;
  for (std::size_t len = 0; len <= 70; ++len) {
    SCOPED_TRACE(len);
    expectAgrees(text);
    text.push_back(kUnits[len % kUnits.size()]);
  }
}

// The UTF-8 forms: the UTF-16 forms' result on the same text whenever they
// answer, into a buffer of exactly the room they ask for (ASan sees a write
// past it), behind ASCII of any length so that each character lands anywhere
// in a 16-byte step.
std::optional<std::string> utf8Mapped(const std::string& text, bool upper) {
  std::unique_ptr<char[]> out(new char[fullCaseUtf8Room(text.size())]);
  const auto n = upper ? fullUppercaseUtf8(text, out.get()) : fullLowercaseUtf8(text, out.get());
  if (!n) return std::nullopt;
  return std::string(out.get(), *n);
}

TEST(FullCaseMapping, Utf8FormsAgreeWithTheUtf16Forms) {
  for (char32_t cp = 1; cp < 0x30000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::u16string one = u"ab" + unitsOf(cp) + u"yz";
    for (bool upper : {true, false}) {
      const auto got = utf8Mapped(utf8FromUtf16(one), upper);
      if (got) {
        ASSERT_EQ(*got, utf8FromUtf16(ours(one, upper))) << std::hex << static_cast<unsigned>(cp) << " " << upper;
      }
    }
  }
  const std::u16string pieces[] = {u"\u039F", u"\u03BF", u"'", u"\u00AD", u"\u0301", u"\u00DF", u"\u0130",
                                   u"\u0131", u"\uFB03", u"\u0390", u"\u1F80", u" ", u"\n", u"a", u"Z",
                                   u"\U0001F600", u"\u01C5", u"\u0345", u"\u00E9", u"\u0436", u"\u4F60",
                                   u"\u0250", std::u16string(1, u'\0')};
  std::mt19937 rng(28);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text(std::uniform_int_distribution<std::size_t>(0, 40)(rng), u'q');
    const int n = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int i = 0; i < n; ++i) text += pieces[pick(rng)];
    for (bool upper : {true, false}) {
      const auto got = utf8Mapped(utf8FromUtf16(text), upper);
      // None of these pieces needs the UTF-16 form.
      ASSERT_TRUE(got) << round;
      ASSERT_EQ(*got, utf8FromUtf16(ours(text, upper))) << round << " " << upper;
    }
  }
}

// Runs of two-byte characters and single ASCII bytes take a table of their
// own: every character of the Basic Multilingual Plane inside such a run, at
// its start, at its end, after a lone space, before two ASCII bytes and at
// the end of the text; and runs of every length up to past a 16-byte step,
// ending every way a run ends.
TEST(FullCaseMapping, Utf8RunsOfTwoByteCharactersAgreeWithTheUtf16Forms) {
  auto expectSame = [](const std::u16string& text, bool upper, const char* where) {
    const auto got = utf8Mapped(utf8FromUtf16(text), upper);
    if (got) {
      ASSERT_EQ(*got, utf8FromUtf16(ours(text, upper))) << where << " " << upper << " " << utf8FromUtf16(text);
    }
  };
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::u16string c = unitsOf(cp);
    for (bool upper : {true, false}) {
      expectSame(u"\u03B1\u00E9" + c + u"\u0436\u00DF", upper, "inside");
      expectSame(c + u"\u0436 \u00E9", upper, "first");
      expectSame(u"x\u0436\u00E9" + c, upper, "last");
      expectSame(u"\u0436 " + c + u"\u0436", upper, "after a space");
      expectSame(u"\u00E9" + c + u"ab\u0436", upper, "before ASCII");
    }
  }
  const std::u16string ends[] = {u"", u" ", u"ab", u" \u4F60", u"\u00DF", u"\u0131", u"\u0130", u"\u03A3", u"\n\n",
                                 std::u16string(1, u'\0') + u"\u0390"};
  for (std::size_t len = 0; len <= 40; ++len) {
    std::u16string run;
    for (std::size_t k = 0; k < len; ++k) run += k % 5 == 4 ? u' ' : static_cast<char16_t>(u'\u0430' + k % 32);
    for (const std::u16string& end : ends)
      for (bool upper : {true, false}) {
        SCOPED_TRACE(len);
        expectSame(run + end, upper, "run");
        expectSame(u"q" + run + end, upper, "run after ASCII");
      }
  }
}

// What the UTF-8 forms leave to the UTF-16 forms, and what they take.
TEST(FullCaseMapping, Utf8FormsGiveUpOnlyWhereTheWordOrAPlaneDecides) {
  struct Case {
    std::u16string text;
    bool upperAnswers, lowerAnswers;
  };
  const Case cases[] = {
      {u"Stra\u00DFe", true, true},           // grows: spelled out
      {u"\u039F\u0394\u039F\u03A3", true, false},  // Σ lower-cases by its word
      {u"\U00010400 x", false, false},         // a cased letter beyond the BMP
      {u"\U0001F600 x", true, true},           // a caseless plane
      {u"\u0390", true, true},                 // the largest growth: three characters
  };
  // The room holds a text of nothing but the largest growth.
  const std::string most = utf8FromUtf16(std::u16string(1000, u'\u0390') + std::u16string(1000, u'\u03B0'));
  EXPECT_EQ(utf8Mapped(most, true).value_or("").size(), 3 * most.size());
  for (const Case& c : cases) {
    EXPECT_EQ(utf8Mapped(utf8FromUtf16(c.text), true).has_value(), c.upperAnswers) << utf8FromUtf16(c.text);
    EXPECT_EQ(utf8Mapped(utf8FromUtf16(c.text), false).has_value(), c.lowerAnswers) << utf8FromUtf16(c.text);
  }
}

}  // namespace
}  // namespace quillora
