// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "quillora/services/statistics_service.h"
#include "tests/services/service_fixture.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/line_model.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using namespace std::string_view_literals;

// Tests text counting at two levels: textStatistics is called directly on literal and random
// UTF-16 text, and the statistics service is run through the provider on a pasteboard. The random
// texts are checked against a plain unit-by-unit count. The service tests share a fixture whose
// alert responder collects each alert in alerts_, and whose runStatistics turns the exception that
// ends the process into a bool, so a test can look at the alert, the desktop and the pasteboard
// afterwards. LC_ALL belongs to the whole process, so the fixture sets it before each test and
// puts it back after.
TEST(TextStatistics, CountsUnitsWordsAndLines) {
  struct Case {
    const char* what;
    std::u16string_view text;
    TextStatistics want;  // characters, spaces, total, words, lines
  } cases[] = {
      {"empty", u"", {0, 0, 0, 0, 0}},
      {"two words", u"one two", {6, 1, 7, 2, 1}},
      {"three lines, final line end adds none", u"a\nbb\nc\n", {4, 3, 7, 3, 3}},
      {"runs of white count once for words", u"a  \t\n\n b", {2, 6, 8, 2, 3}},
      {"lone punctuation is a word", u"a - b", {3, 2, 5, 3, 1}},
      {"NBSP and BOM separate words", u"a\u00A0b\uFEFFc", {3, 2, 5, 3, 2}},
      {"attachment is a space and ends a line", u"see\uFFFChere", {7, 1, 8, 2, 2}},
      {"outside the BMP counts two units", u"\U0001F600 x", {3, 1, 4, 2, 1}},
      {"NUL, VT and NEL are white", u"a\0b\vc\u0085d"sv, {4, 3, 7, 4, 1}},
      {"CR LF is one line end, two spaces", u"a\r\nb", {2, 2, 4, 2, 2}},
      {"white only", u" \n ", {0, 3, 3, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextStatistics got = textStatistics(c.text);
    EXPECT_EQ(got.characters, c.want.characters);
    EXPECT_EQ(got.spaces, c.want.spaces);
    EXPECT_EQ(got.total, c.want.total);
    EXPECT_EQ(got.words, c.want.words);
    EXPECT_EQ(got.lines, c.want.lines);
  }
}

// The white set unit by unit, as the reference for the block-wise count.
TextStatistics referenceStatistics(std::u16string_view text) {
  TextStatistics s;
  // Starts true so that a word at the very beginning counts. A word is counted at its first unit
  // only: in "one two" that happens at o and at t, giving 2.
  bool afterWhite = true;
  for (char16_t c : text) {
    const bool white = isMember(whiteCharacterSetRep(), c);
    s.spaces += white;
    s.characters += !white;
    s.words += afterWhite && !white;
    afterWhite = white;
  }
  s.total = static_cast<std::int64_t>(text.size());
  // Lines can't be taken from the white set: VT and NEL are white but end no line.
  s.lines = static_cast<std::int64_t>(numberOfLines(text));
  return s;
}

TEST(TextStatistics, BlocksOfAsciiCountLikeTheBitmap) {
  // Every ASCII unit, and a few others that force the slow path mid-text.
  std::u16string alphabet;
  for (char16_t c = 0; c < 128; ++c) alphabet += c;
  alphabet += u"\u00A0\u0085\uFEFF\uFFFC\u00E9\u3000\u2028";
  // With a fixed seed the same standard library yields the same texts on each run, so a failing
  // round can be reproduced from its number.
  std::mt19937 rng(3);
  // Both bounds are inclusive, hence size() - 1. A length of 0 makes empty texts part of the run.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 200), ascii(0, 4);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text;
    // The length counts steps rather than units, since a CR LF step adds two units.
    for (std::size_t k = length(rng); k > 0; --k) {
      const std::size_t r = ascii(rng);
      // Mostly words, blanks and line ends, so whole blocks stay ASCII and CR
      // LF pairs fall on block edges too.
      if (r == 2 && k % 3 == 0) {
        text += u"\r\n";
        continue;
      }
      // 0 draws from the whole alphabet, 1 is a blank, and the rest, including a 2 that made no CR
      // LF, give a letter that varies with k: k = 28 gives 'c'.
      text += r == 0 ? alphabet[pick(rng)] : r == 1 ? u' ' : static_cast<char16_t>(u'a' + k % 26);
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(textStatistics(text), referenceStatistics(text));
  }
}

// Untranslated labels, whatever the environment of the test run asks for.
class StatisticsService : public ServiceFixture {
 protected:
  void SetUp() override {
    // Has to be read before the setenv below overwrites it. An unset variable leaves saved_
    // without a value, which TearDown tells apart from one set to an empty string.
    if (const char* v = std::getenv("LC_ALL")) saved_ = v;
    ::setenv("LC_ALL", "C", 1);
    desktop.setAlertResponder([this](const LocalDesktop::Alert& a) {
      alerts_.push_back(a);
      return NSAlertDefaultReturn;
    });
  }
  void TearDown() override {
    if (saved_) ::setenv("LC_ALL", saved_->c_str(), 1);
    else ::unsetenv("LC_ALL");
  }

  // Runs the service; true when it ended the process.
  bool runStatistics(Pasteboard& pb, Quillora::Error& error) {
    try {
      provider.performService("doStatisticsService", pb, u"", error);
    } catch (const ApplicationTerminated&) {
      // Catching it here keeps the test process running after the service has asked to end it.
      return true;
    }
    return false;
  }

  std::optional<std::string> saved_;
  std::vector<LocalDesktop::Alert> alerts_;
};

TEST_F(StatisticsService, ShowsTheCountsThenEndsTheProcess) {
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(u"one two\nthree\n", NSStringPboardType);
  Quillora::Error error;
  EXPECT_TRUE(runStatistics(pb, error));
  EXPECT_FALSE(error);
  EXPECT_TRUE(desktop.activated());
  EXPECT_TRUE(desktop.terminated());
  // Fatal on purpose: alerts_[0] is read next and must exist.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, u"Statistics");
  // The 14 units are 3 + 3 + 5 letters, one blank and two line ends. The final LF opens no third
  // line.
  EXPECT_EQ(alerts_[0].message, u"Characters:11\nSpaces:3\nTotal:14\n\nWords:3\nLines:2\n");
  EXPECT_EQ(alerts_[0].defaultButton, u"OK");
  EXPECT_FALSE(alerts_[0].alternateButton);
  EXPECT_FALSE(alerts_[0].otherButton);
  // The selection stays as it was.
  EXPECT_EQ(pb.types(), testing::plainOnly());
  EXPECT_EQ(pb.stringForType(NSStringPboardType), u"one two\nthree\n");
}

// Empty text is still text: the alert appears and the process ends, unlike the case below where
// the pasteboard offers no text type.
TEST_F(StatisticsService, EmptySelectionShowsZeros) {
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(u"", NSStringPboardType);
  Quillora::Error error;
  EXPECT_TRUE(runStatistics(pb, error));
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, u"Characters:0\nSpaces:0\nTotal:0\n\nWords:0\nLines:0\n");
}

TEST_F(StatisticsService, NoTextDoesNothing) {
  Pasteboard pb("service");
  pb.declareTypes({"public.png"});
  Quillora::Error error;
  EXPECT_FALSE(runStatistics(pb, error));
  EXPECT_FALSE(error);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_FALSE(desktop.terminated());
  // The call counts as performed even though there was nothing to show.
  EXPECT_TRUE(provider.hasPerformedService());
}

TEST_F(StatisticsService, AttachmentOfStyledTextCountsAsSpaceAndLineEnd) {
  const AttributedText styled = testing::textWithAttachment(u"see ", u"here");
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFDPboardType)});
  pb.setData(RTFDFromRange(styled, {0, styled.length()}).value_or(Data()), NSRTFDPboardType);
  Quillora::Error error;
  EXPECT_TRUE(runStatistics(pb, error));
  ASSERT_EQ(alerts_.size(), 1u);
  // The text is "see ", U+FFFC, "here": 3 + 4 characters, and the blank plus the attachment as
  // spaces. The attachment also ends the first line.
  EXPECT_EQ(alerts_[0].message, u"Characters:7\nSpaces:2\nTotal:9\n\nWords:2\nLines:2\n");
  EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSRTFDPboardType)});
}

}  // namespace
}  // namespace quillora
