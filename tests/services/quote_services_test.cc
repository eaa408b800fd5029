// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "quillora/platform/system/bundle.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"
#include "quillora/services/quote_operations.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/styled_pieces.h"

namespace quillora {
namespace {

using testing::bold;
using testing::pieces;
using testing::red;

// Checks that quotes are straightened and smartened alike in plain strings, in attributed text and
// through the service handlers. Fixed tables pin single rules, and random texts from fixed seeds
// are compared with slow reference walks written out here. The service tests put a selection on a
// pasteboard, run a handler and read the result from that same pasteboard. There the marks come
// from the bundle and LANG, while direct calls are given a SmartQuotes with opening, closing and
// apostrophe, in that order.
constexpr SmartQuotes kGerman{u"\u201E", u"\u201C", u"\u2019"};
// Differs from kGerman in the closing mark alone, U+201D against U+201C. These are also the marks
// the services give with a bundle that has no catalogues.
constexpr SmartQuotes kUntranslated{u"\u201E", u"\u201D", u"\u2019"};

TEST(StraightenQuotes, PlainText) {
  struct Case {
    std::u16string_view in, want;
  };
  // Double marks become a straight double quote; single ones, the acute accent and the backtick
  // become an apostrophe. One unit goes in for one unit, so the length stays the same, and quotes
  // that are already straight pass through.
  const Case cases[] = {
      {u"\u201CHi\u201D", u"\"Hi\""},
      {u"\u00ABx\u00BB", u"\"x\""},
      {u"\u201Ex\u201C", u"\"x\""},
      {u"\u2018x\u2019", u"'x'"},
      {u"\u00B4`", u"''"},
      {u"\u201A\u2039\u203A\u201B\u2032", u"\u201A\u2039\u203A\u201B\u2032"},  // not in the lists
      {u"plain \"already\" 'so'", u"plain \"already\" 'so'"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    std::u16string s(c.in);
    straightenQuotes(s);
    EXPECT_EQ(s, c.want);
  }
}

TEST(SmartenQuotes, PlainText) {
  struct Case {
    const char* name;
    std::u16string_view in;
    SmartQuotes quotes;
    std::u16string_view want;
  };
  // One open flag runs through the whole text and turns at each straight double quote, with no
  // regard to words or lines. In the longer-translations row the first quote opens as <<, the
  // second closes as >>, the apostrophe leaves the flag alone, and the third opens again, which
  // gives <<a>> 'b<<.
  const Case cases[] = {
      {"pairs", u"\"a\" \"b\"", kUntranslated, u"\u201Ea\u201D \u201Eb\u201D"},
      {"apostrophe", u"it's", kUntranslated, u"it\u2019s"},
      {"opening single quote is an apostrophe too", u"'x'", kUntranslated, u"\u2019x\u2019"},
      {"odd count ends open", u"\"a\" \"b", kUntranslated, u"\u201Ea\u201D \u201Eb"},
      {"state runs over line ends", u"\"a\n\"b", kUntranslated, u"\u201Ea\n\u201Db"},
      {"typographic quotes stay", u"\u201Cx\u201D \u2018", kUntranslated, u"\u201Cx\u201D \u2018"},
      {"German", u"\"ja\"", kGerman, u"\u201Eja\u201C"},
      {"longer translations", u"\"a\" 'b\"", SmartQuotes{u"<<", u">>", u"'"}, u"<<a>> 'b<<"},
      {"empty translations", u"\"a\"", SmartQuotes{u"", u"", u"\u2019"}, u"a"},
      {"empty", u"", kUntranslated, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.in);
    smartenQuotes(s, c.quotes);
    EXPECT_EQ(s, c.want);
  }
}

// The result is written over the text from the left, from the right or into
// a new buffer, by the lengths of the replacements that occur; every mix of
// lengths must give what a plain left-to-right copy gives.
TEST(SmartenQuotes, SameResultForEveryMixOfReplacementLengths) {
  // Lengths of 0, 1, 2 and 2 units against the one unit replaced. The three marks are drawn
  // separately, so a single text can shrink at one quote and grow at the next.
  const std::u16string_view replacements[] = {u"", u"\u201E", u"<<", u"\u00AB\u00A0"};
  const std::u16string_view alphabet = u"ab \"'\n\u00E9";
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    // Braces evaluate their elements left to right, so the three draws come in a fixed order and
    // the seed gives the same rounds again.
    const SmartQuotes quotes{replacements[rng() % 4], replacements[rng() % 4], replacements[rng() % 4]};
    std::u16string text;
    // Lengths run from 0 to 23, so empty texts take part.
    for (std::size_t k = rng() % 24; k > 0; --k) text.push_back(alphabet[rng() % alphabet.size()]);
    std::u16string want;
    // The flag is turned before it is tested: the first double quote makes it true and takes the
    // opening mark, the second makes it false and takes the closing one.
    bool open = false;
    for (const char16_t c : text) {
      if (c == u'\'') want += quotes.apostrophe;
      else if (c == u'"') want += (open = !open) ? quotes.opening : quotes.closing;
      else want += c;
    }
    std::u16string got = text;
    smartenQuotes(got, quotes);
    ASSERT_EQ(got, want) << utf8FromUtf16(text) << " with " << utf8FromUtf16(quotes.opening) << " "
                         << utf8FromUtf16(quotes.closing) << " " << utf8FromUtf16(quotes.apostrophe);
  }
}

TEST(QuoteConversions, StyledTextKeepsTheReplacedUnitsAttributes) {
  AttributedText straight = pieces({{u"a", {}}, {u"\u201C", bold()}, {u"b", red()}, {u"\u201D", red()}});
  straightenQuotes(straight);
  // b and the closing quote after it are both red, so they are written as one piece here.
  EXPECT_EQ(straight, pieces({{u"a", {}}, {u"\"", bold()}, {u"b\"", red()}}));

  AttributedText smart = pieces({{u"\"", bold()}, {u"x", {}}, {u"\"", red()}, {u"'", bold()}});
  smartenQuotes(smart, SmartQuotes{u"<<", u">>", u"\u2019"});
  EXPECT_EQ(smart, pieces({{u"<<", bold()}, {u"x", {}}, {u">>", red()}, {u"\u2019", bold()}}));
}

// The walks the one pass replaces: each quote replaced in place, taking the
// attributes of the unit it replaces.
void smartenInPlace(AttributedText& text, const SmartQuotes& quotes) {
  bool open = false;
  // No step in the header: the body moves i by what it put in, and the length is read afresh since
  // a replacement may change it.
  for (std::size_t i = 0; i < text.length();) {
    const char16_t c = text.string()[i];
    std::u16string_view r;
    if (c == u'\'') {
      r = quotes.apostrophe;
    } else if (c == u'"') {
      // Chosen before the flag turns, so false means that this quote opens.
      r = open ? quotes.closing : quotes.opening;
      open = !open;
    } else {
      ++i;
      continue;
    }
    text.mutableString().replaceCharactersInRange({i, 1}, r);
    // Steps past the inserted text so that it is not read again. With '' as the apostrophe,
    // rereading would replace its own output without end; with an empty mark i stays, and the unit
    // that moved into its place comes next.
    i += r.size();
  }
}

TEST(QuoteConversions, OnePassGivesWhatReplacingInPlaceGives) {
  // Holds straight and typographic quotes together, so both conversions find work in the same
  // text.
  static constexpr char16_t kAlphabet[] = {u'a', u' ', u'"', u'\'', u'\u201C', u'\u201D', u'\u00AB', u'\u2019', u'\n'};
  // Between them the sets lengthen, delete and keep the length of quotes; the last one lengthens
  // the opening mark and deletes the closing one.
  const SmartQuotes quoteSets[] = {{u"\u00AB\u00A0", u"\u00A0\u00BB", u"\u2019"}, {u"", u"", u""},
                                   {u"\u201E", u"\u201C", u"''"}, {u"<<", u"", u"\u2019"}};
  std::mt19937 rng(3);
  for (std::size_t units : {0u, 1u, 2u, 10u, 100u, 1000u}) {
    for (std::size_t runEvery : {1u, 2u, 5u}) {
      for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(::testing::Message() << units << " units, a run every " << runEvery);
        const AttributedText in = testing::randomStyled(rng, units, kAlphabet, runEvery);
        for (const SmartQuotes& quotes : quoteSets) {
          AttributedText want = in, got = in;
          smartenInPlace(want, quotes);
          smartenQuotes(got, quotes);
          ASSERT_EQ(got, want);
          // The run count is compared as well, so the one pass must cut the text into as many runs
          // as the walk does.
          ASSERT_EQ(got.runCount(), want.runCount());
        }
        AttributedText want = in, got = in;
        // The plain overload supplies the expected characters, so this half checks that the styled
        // one agrees with it.
        std::u16string straight = in.string();
        straightenQuotes(straight);
        // One index serves both strings because straightening keeps the length. Units that did not
        // change are skipped.
        for (std::size_t i = 0; i < straight.size(); ++i)
          if (straight[i] != want.string()[i])
            want.mutableString().replaceCharactersInRange({i, 1}, std::u16string_view(&straight[i], 1));
        straightenQuotes(got);
        ASSERT_EQ(got, want);
        ASSERT_EQ(got.runCount(), want.runCount());
      }
    }
  }
}

TEST(QuoteConversions, StraightAfterSmartGivesBackTheStraightQuotes) {
  std::u16string s = u"\"a\" it's \"b\" 'c'";
  const std::u16string original = s;
  smartenQuotes(s, kUntranslated);
  // Without this a smartenQuotes that did nothing would pass, since the text starts out straight.
  EXPECT_NE(s, original);
  straightenQuotes(s);
  EXPECT_EQ(s, original);
}

// A provider on a bundle of our choosing: the staged one, or an empty one
// without catalogues (no translations).
class QuoteServices : public ::testing::Test {
 protected:
  static LocalDesktop::Options quiet() {
    LocalDesktop::Options o;
    o.systemLog = false;
    return o;
  }
  // One for the process, removed when it ends.
  static std::filesystem::path emptyBundle() {
    static const testing::ScratchFolder dir("quillora-empty-bundle");
    // Runs on each call, while the folder is made once; the content is the same each time.
    dir.put("Info", "CFBundleName = Quillora\n");
    return dir.path();
  }

  // Runs the handler on plain text with the given bundle and LANG; the text
  // written, or none.
  std::optional<std::u16string> runPlain(std::string_view handler, std::u16string in, const std::filesystem::path& root,
                                         const char* lang) {
    // LANG is set before the desktop and provider are built, and env, declared first, is destroyed
    // after both.
    testing::ScopedEnvironment env;
    env.set("LANG", lang);
    LocalDesktop desktop(Bundle(root), quiet());
    Quillora provider(desktop);
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(std::move(in), NSStringPboardType);
    Quillora::Error error;
    provider.performService(handler, pb, u"", error);
    EXPECT_FALSE(error);
    return pb.stringForType(NSStringPboardType);
  }
};

TEST_F(QuoteServices, OpeningAndClosingQuotesComeFromTheBundle) {
  struct Case {
    const char* name;
    std::filesystem::path bundle;
    const char* lang;
    std::u16string_view want;
  };
  // The first row asks for German without catalogues and still gets U+201D, so LANG alone does not
  // choose the marks.
  const Case cases[] = {
      {"no translations: the keys", emptyBundle(), "de_DE.UTF-8", u"\u201Ea\u201D it\u2019s"},
      {"English", Bundle::defaultRoot(), "en_US.UTF-8", u"\u201Ca\u201D it\u2019s"},
      {"German", Bundle::defaultRoot(), "de_DE.UTF-8", u"\u201Ea\u201C it\u2019s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runPlain("doSmartQuotesService", u"\"a\" it's", c.bundle, c.lang), c.want);
  }
}

TEST_F(QuoteServices, StyledTextComesBackStyled) {
  // No LANG is set here; with no catalogues in the bundle the expected marks are the untranslated
  // ones.
  LocalDesktop desktop(Bundle(emptyBundle()), quiet());
  Quillora provider(desktop);
  struct Case {
    std::string_view handler;
    AttributedText in, want;
  };
  const Case cases[] = {
      {"doStraightQuotesService", pieces({{u"\u201C", bold()}, {u"Hi", red()}, {u"\u201D", {}}}),
       pieces({{u"\"", bold()}, {u"Hi", red()}, {u"\"", {}}})},
      {"doSmartQuotesService", pieces({{u"\"", bold()}, {u"Hi", red()}, {u"\"", {}}}),
       pieces({{u"\u201E", bold()}, {u"Hi", red()}, {u"\u201D", {}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler));
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(*RTFFromRange(c.in, {0, c.in.length()}), NSRTFPboardType);
    Quillora::Error error;
    ASSERT_TRUE(provider.performService(c.handler, pb, u"", error));
    EXPECT_FALSE(error);
    // Styled input must come back as RTF alone, with no plain string beside it.
    ASSERT_EQ(pb.types(), std::vector<std::string>{std::string(NSRTFPboardType)});
    auto out = initWithRTF(*pb.dataForType(NSRTFPboardType));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->string(), c.want.string());
    // Compares colour and boldness unit by unit instead of whole texts, so other attributes that
    // reading RTF may bring along do not matter.
    for (std::size_t i = 0; i < c.want.length(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out->attributesAtIndex(i).contains(NSForegroundColorAttributeName),
                c.want.attributesAtIndex(i).contains(NSForegroundColorAttributeName));
      // A null font counts as not bold. The comparison takes a font in want to mean bold, whatever
      // else that font says.
      const Font* font = out->attributesAtIndex(i).get<Font>(NSFontAttributeName);
      EXPECT_EQ(font && fontHasTraits(*font, NSBoldFontMask), c.want.attributesAtIndex(i).contains(NSFontAttributeName));
    }
  }
}

TEST_F(QuoteServices, EmptyTextIsWrittenBackAndNoTextFails) {
  for (std::string_view handler : {"doStraightQuotesService", "doSmartQuotesService"}) {
    SCOPED_TRACE(std::string(handler));
    EXPECT_EQ(runPlain(handler, u"", emptyBundle(), "C"), u"");

    LocalDesktop desktop(Bundle(emptyBundle()), quiet());
    Quillora provider(desktop);
    Pasteboard pb("service");
    pb.declareTypes({"public.png"});
    Quillora::Error error;
    // performService returns true although the handler fails; the failure is reported through
    // error.
    ASSERT_TRUE(provider.performService(handler, pb, u"", error));
    EXPECT_EQ(error, u"Error: Couldn't convert quotes of string.");
    EXPECT_EQ(pb.types(), std::vector<std::string>{"public.png"});
  }
}

}  // namespace
}  // namespace quillora
