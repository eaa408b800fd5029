// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "quillora/platform/system/bundle.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/services/case_operations.h"
#include "quillora/services/quillora.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/styled_pieces.h"

namespace quillora {
namespace {

using testing::bold;
using testing::pieces;
using testing::red;

// Case mapping is applied to each attribute run on its own, in place, and a converted run keeps
// its attributes even when its length changes.
TEST(ChangeCase, RunByRunKeepsAttributes) {
  struct Case {
    const char* name;
    int mode;
    AttributedText in, want;
  };
  // Because each run is mapped separately, "he" plus bold "llo" becomes "He" and "Llo", not
  // "Hello". In the sharp s case the bold run grows from one unit to two, so the red run moves
  // from index 1 to index 2 and must still be converted and stay red.
  const Case cases[] = {
      {"capitalise sees each run", 2, pieces({{u"he", {}}, {u"llo", bold()}}),
       pieces({{u"He", {}}, {u"Llo", bold()}})},
      {"sharp s grows its run, the rest still converted", 0,
       pieces({{u"\u00DF", bold()}, {u"ab", red()}}), pieces({{u"SS", bold()}, {u"AB", red()}})},
      {"lower", 1, pieces({{u"ABC", red()}, {u"D", {}}}), pieces({{u"abc", red()}, {u"d", {}}})},
      {"unknown mode changes nothing", 7, pieces({{u"ab", {}}}), pieces({{u"ab", {}}})},
      {"empty stays empty", 0, AttributedText(), AttributedText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedText t = c.in;
    _changeCase(t, c.mode);
    EXPECT_EQ(t, c.want);
  }
}

// The walk the one pass replaces: every longest stretch of equal attributes
// mapped and put back in place, taking the attributes of what it replaces.
void changeCaseRunByRun(AttributedText& text, CaseMapping mapping) {
  std::u16string piece;
  // The length is read again on each turn because a mapping can lengthen the text. The step is the
  // size of the mapped piece, not of the old run: a lone ß at 0 becomes "SS", so the next run
  // starts at 2, and stepping by the old length would land on the second S and map it again.
  for (std::size_t p = 0; p < text.length();) {
    Range run;
    (void)text.attributesAtIndex(p, &run, {p, text.length() - p});
    piece.assign(text.string(), run.location, run.length);
    mapCase(piece, mapping);
    text.mutableString().replaceCharactersInRange(run, piece);
    p += piece.size();
  }
}

// Styles that start and end at characters that grow (ß, ﬁ, ŉ), at word
// edges and inside words, empty runs and repeated styles.
TEST(ChangeCase, OnePassGivesWhatTheRunByRunWalkGives) {
  // Some letters here become two units in upper case (ß to SS, ﬁ to FI), which shifts the later
  // runs; the blanks, full stop, tab and line feed give capitalising its word edges.
  static constexpr char16_t kAlphabet[] = {u'a', u'B', u' ', u'\u00DF', u'\uFB01', u'\u0149', u'\u03A3', u'\u0130',
                                           u'.', u'\n', u'\t', u'x', u'\u00E9'};
  std::mt19937 rng(2);
  for (std::size_t units : {0u, 1u, 2u, 3u, 10u, 100u, 1000u}) {
    for (std::size_t runEvery : {1u, 2u, 5u}) {
      for (int round = 0; round < 20; ++round) {
        const AttributedText in = testing::randomStyled(rng, units, kAlphabet, runEvery);
        for (int mode = 0; mode < 3; ++mode) {
          SCOPED_TRACE(::testing::Message() << units << " units, mode " << mode);
          AttributedText want = in, got = in;
          // Modes 0, 1 and 2 mean upper, lower and capitalise; the reference walk takes the
          // mapping itself, so the number is translated here.
          changeCaseRunByRun(want, mode == 0 ? CaseMapping::Upper : mode == 1 ? CaseMapping::Lower
                                                                              : CaseMapping::Capitalize);
          _changeCase(got, mode);
          ASSERT_EQ(got, want);
          ASSERT_EQ(got.runCount(), want.runCount());
        }
      }
    }
  }
}

// A capital that is due waits for the next letter: in "version 3.5 is out" the point is followed
// by a digit, so the "i" of "is" takes it. An opening quote also starts a capital, while the word
// after a closing quote without a full stop stays as it was.
TEST(CapitalizeSentences, Walk) {
  struct Case {
    std::u16string_view in, want;
  };
  const Case cases[] = {
      {u"hello. world", u"Hello. World"},
      {u"this is loud! ok?", u"This is loud! Ok?"},
      {u"version 3.5 is out", u"Version 3.5 Is out"},
      {u"e.g. this", u"E.G. This"},
      {u"  42 apples", u"  42 Apples"},
      {u"he said \"yes.\" then left", u"He said \"Yes.\" Then left"},
      {u"a \"quoted\" word", u"A \"Quoted\" word"},
      {u"\u00DFtart", u"SStart"},  // the upper form is longer: the walk goes on behind it
      {u"", u""},
  };
  for (const Case& c : cases) {
    // Each UTF-16 unit is narrowed to a char, so ß may look wrong in the trace label; the
    // comparison is not affected.
    SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
    std::u16string s(c.in);
    capitalizeSentences(s);
    EXPECT_EQ(s, c.want);
  }
}

// Sentences that each start with a letter whose capital is longer: the
// walk must give what replacing unit by unit gives, without moving the rest
// of the text once per sentence.
TEST(CapitalizeSentences, ManyGrowingCapitalsMatchTheUnitByUnitWalk) {
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += (i % 3 == 0) ? u"\u00DFtart. " : (i % 3 == 1) ? u"\uFB01ne! " : u"plain? ";
  std::u16string want = text;
  // The expected text grows as it is walked, so the bound is read afresh. After ß becomes "SS",
  // the next index holds the second S, whose neighbour is no blank, so it is skipped.
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (i > 0 && want[i - 1] != u' ') continue;
    if (want[i] == u'\u00DF') want.replace(i, 1, u"SS");
    else if (want[i] == u'\uFB01') want.replace(i, 1, u"FI");
    else if (want[i] == u'p') want[i] = u'P';
  }
  capitalizeSentences(text);
  EXPECT_EQ(text, want);
}

// Members are initialised in the order they are declared, so the desktop must stay above the
// provider built from it. The options function reads no member and can therefore run during that
// initialisation.
struct CaseServices : ::testing::Test {
  LocalDesktop::Options options() {
    LocalDesktop::Options o;
    o.systemLog = false;
    return o;
  }
  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), options()};
  Quillora provider{desktop};
};

TEST_F(CaseServices, RichTextStaysRich) {
  Pasteboard pb("service");
  AttributedText in = pieces({{u"he", red()}, {u"llo", bold()}});
  pb.declareTypes({std::string(NSRTFPboardType)});
  // RTF is the only type on the pasteboard, so the service has no plain text to fall back on.
  pb.setData(*RTFFromRange(in, {0, in.length()}), NSRTFPboardType);
  Quillora::Error error;
  ASSERT_TRUE(provider.performService("doUpperService", pb, u"", error));
  EXPECT_FALSE(error);
  ASSERT_EQ(pb.types(), std::vector<std::string>{std::string(NSRTFPboardType)});
  auto out = initWithRTF(*pb.dataForType(NSRTFPboardType));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->string(), u"HELLO");
  EXPECT_TRUE(out->attributesAtIndex(0).contains(NSForegroundColorAttributeName));
  // Index 3 lies in the second run, "LLO", which starts at 2; index 0 above lies in the red one.
  EXPECT_TRUE(fontHasTraits(*out->attributesAtIndex(3).get<Font>(NSFontAttributeName), NSBoldFontMask));

  // Capitalising sentences drops the styles.
  pb.declareTypes({std::string(NSRTFPboardType)});
  // The first service left upper-case text on the pasteboard, so the original is stored again
  // before the second one runs.
  pb.setData(*RTFFromRange(in, {0, in.length()}), NSRTFPboardType);
  ASSERT_TRUE(provider.performService("doCapitalizeSentencesService", pb, u"", error));
  EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSStringPboardType)});
  EXPECT_EQ(pb.stringForType(NSStringPboardType), u"Hello");
}

TEST_F(CaseServices, NothingToReadFailsWithTheMessage) {
  struct Case {
    std::string_view handler;
    std::u16string_view message;
  };
  const Case cases[] = {
      {"doUpperService", u"Error: Couldn't upper case string."},
      {"doLowerService", u"Error: Couldn't lower case string."},
      {"doCapitalizeWordsService", u"Error: Couldn't capitalize string."},
      {"doCapitalizeSentencesService", u"Error: Couldn't capitalize string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler));
    Pasteboard pb("service");
    pb.declareTypes({"public.png"});
    Quillora::Error error;
    // A true return does not mean success: the call returns true here and the failure is reported
    // through the error alone.
    ASSERT_TRUE(provider.performService(c.handler, pb, u"", error));
    EXPECT_EQ(error, c.message);
    // A failed service must leave the declared types as they were.
    EXPECT_EQ(pb.types(), std::vector<std::string>{"public.png"});
  }
}

TEST(Tabs, ClampedAndWrittenBack) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    int want;
  };
  // Stored widths are held to 2 through 99, text that is no number gives 2, and 4 is used only
  // when nothing is stored. 4294967298 is 2^32 + 2: cut to 32 bits it would read as 2, so 99 shows
  // that the full value is clamped.
  const Case cases[] = {{nullptr, 4}, {"8", 8}, {"0", 2}, {"1", 2}, {"-5", 2}, {"wide", 2}, {"100", 99}, {"4294967298", 99}, {"-4294967295", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    const testing::ScratchFolder dir("quillora-tabs");
    auto file = dir.path() / "defaults";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the defaults are opened.
    if (c.stored) std::ofstream(file) << "TabulatorWidth = " << c.stored << "\n";
    {
      UserDefaults defaults(file);
      EXPECT_EQ(Quillora::readTabs(defaults), c.want);
    }
    UserDefaults reread(file);
    // The fallback of -1 is outside the allowed range, so a value that was never written back
    // cannot pass, not even the default of 4.
    EXPECT_EQ(reread.integerForKey("TabulatorWidth", -1), c.want);
  }
}

// A linked defaults file had "TabulatorWidth = 4" appended to its target.
TEST(Tabs, ALinkedDefaultsFileIsNotWrittenAndTheUserIsToldOnce) {
  namespace fs = std::filesystem;
  const testing::ScratchFolder scratch("quillora-tabs-link");
  const fs::path& dir = scratch.path();
  // A line is expected only where a value would have to be written back: the missing width (4) and
  // 150 (clamped to 99). A stored 8 needs no write and stays silent.
  struct Case {
    const char* target;
    int want;
    std::size_t lines;  // on standard error
  } cases[] = {{"Other = 1\n", 4, 1}, {"TabulatorWidth = 8\n", 8, 0}, {"TabulatorWidth = 150\n", 99, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const fs::path target = dir / "dotfiles-defaults";
    const fs::path link = dir / "defaults";
    // Creating a symbolic link fails if the name is taken, so the one from the previous case goes
    // first; on the first turn there is nothing to remove, which is no error.
    fs::remove(link);
    std::ofstream(target) << c.target;
    fs::create_symlink(target, link);
    ::testing::internal::CaptureStderr();
    {
      UserDefaults defaults(link);
      EXPECT_EQ(Quillora::readTabs(defaults), c.want);
    }
    // The capture ends after the defaults object is destroyed, so anything printed on its
    // destruction is counted too.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')), c.lines) << err;
    if (c.lines) {
      EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.target);
    // The link itself must survive, not be replaced by a regular file holding the new value.
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

}  // namespace
}  // namespace quillora
