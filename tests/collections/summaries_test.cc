// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/summaries.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Runs the summarizers over three longer fixture texts and a table of small edge cases. Fixture
// checks mostly look for telling fragments, so the rest of a chosen sentence may change freely,
// while the small cases compare whole results. Files are read in binary so line endings arrive
// unchanged. A file that cannot be opened yields empty text, which shows up as failed content
// checks, not as a read error.
std::u16string fixture(const char* name) {
  std::ifstream in(std::string(QUILLORA_TEST_FIXTURES) + "/collections/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return utf16FromUtf8(s.str());
}

std::string shown(const std::optional<std::u16string>& s) { return s ? utf8FromUtf16(*s) : "<none>"; }

// The texts a reader summarises; each check names the sentences that carry it.

TEST(Summaries, ANewsArticleLeadsWithItsNews) {
  const std::u16string article = fixture("news.txt");
  EXPECT_EQ(shown(summarizeInSentences(article, 1)),
            "The city council of Eastbridge voted on Tuesday to build a new tram line that will connect the "
            "harbour district with the university campus.");
  const std::string three = shown(summarizeInSentences(article, 3));
  EXPECT_NE(three.find("voted on Tuesday to build a new tram line"), std::string::npos) << three;
  EXPECT_NE(three.find("the first trams should run"), std::string::npos) << three;
  EXPECT_NE(three.find("estimated at 240 million euros"), std::string::npos) << three;
  const std::string lead = shown(summarizeInParagraphs(article, 1));
  // Searching backwards from position 0 can only match at the start, so this tests a prefix: the
  // paragraph must open with the lead sentence.
  EXPECT_EQ(lead.rfind("The city council of Eastbridge voted", 0), 0u) << lead;
}

TEST(Summaries, AMailThreadGivesTheDecisionNotTheAside) {
  const std::u16string thread = fixture("mail.txt");
  const std::string three = shown(summarizeInSentences(thread, 3));
  EXPECT_NE(three.find("We decided to move the release of version 2.4 from Friday to next Wednesday"),
            std::string::npos) << three;
  EXPECT_NE(three.find("Sam is fixing the installer"), std::string::npos) << three;
  // The absence checks matter as much as the finds above: with three sentences allowed, small talk
  // must not take a place from the decision or the open work.
  EXPECT_EQ(three.find("coffee"), std::string::npos) << three;
  EXPECT_EQ(three.find("Thanks"), std::string::npos) << three;
  const std::string update = shown(summarizeInParagraphs(thread, 1));
  EXPECT_EQ(update.rfind("Quick update on the release.", 0), 0u) << update;
}

TEST(Summaries, AReadmeSaysWhatTheToolDoes) {
  const std::u16string readme = fixture("readme.md");
  const std::string two = shown(summarizeInSentences(readme, 2));
  EXPECT_NE(two.find("prints the Markdown table"), std::string::npos) << two;
  EXPECT_EQ(two.find("License"), std::string::npos) << two;
  // The whole paragraph is compared, so all its sentences must come back in order with nothing
  // from its neighbours.
  EXPECT_EQ(shown(summarizeInParagraphs(readme, 1)),
            "Lattice is a small command-line tool that converts spreadsheets in CSV format into clean Markdown "
            "tables. It reads a CSV file, guesses the column types and writes a Markdown table that lines up in "
            "any editor.");
}

// Asking for zero sentences of real text gives an empty summary, while text without words gives
// none at all, whatever the count. A count above what exists returns everything once.
TEST(Summaries, CountsAndEdges) {
  struct Case {
    const char* what;
    std::u16string_view text;
    std::size_t n;
    const char* sentences;
    const char* paragraphs;
  } cases[] = {
      {"more asked than there are", u"One cat. Two dogs. Three birds.", 10, "One cat. Two dogs. Three birds.",
       "One cat. Two dogs. Three birds."},
      {"n = 0", u"One cat. Two dogs.", 0, "", ""},
      {"one sentence", u"  Just this.\n", 3, "Just this.", "Just this."},
      {"no words", u"--- ... !!!\n\n***", 2, "<none>", "<none>"},
      {"empty", u"", 1, "<none>", "<none>"},
      {"hard-wrapped lines are one sentence", u"A long\nsentence here.\n\nNext one.", 5,
       "A long\nsentence here. Next one.", "A long\nsentence here.\n\nNext one."},
      {"a quoted copy counts once", u"The plan works.\n\n> The plan works.\n> Really.", 5,
       "The plan works. Really.", "The plan works.\n\n> The plan works.\n> Really."},
      {"U+2029 ends a paragraph", u"First part\u2029second part", 5, "First part second part",
       "First part\n\nsecond part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sentences are joined by one space and a repeat is dropped, so the quoted "The plan works."
    // appears once and the quote marks vanish. A line break inside a sentence is kept.
    EXPECT_EQ(shown(summarizeInSentences(c.text, c.n)), c.sentences);
    // Paragraphs keep their inner text, including quote marks and the repeated sentence, and are
    // joined by a blank line, even where U+2029 had separated them.
    EXPECT_EQ(shown(summarizeInParagraphs(c.text, c.n)), c.paragraphs);
  }
}

TEST(Summaries, TiesGoToTheEarlierSentence) {
  // Three sentences in a ring, each sharing one word with each other one:
  // their scores are equal, so position decides.
  const std::u16string_view ring = u"Ant bee. Bee cow. Cow ant.";
  // Ant, bee and cow each occur in exactly two sentences, so no sentence is better connected than
  // another and the first one wins.
  EXPECT_EQ(shown(summarizeInSentences(ring, 1)), "Ant bee.");
  // With two places the last sentence drops out, and the chosen ones appear in text order.
  EXPECT_EQ(shown(summarizeInSentences(ring, 2)), "Ant bee. Bee cow.");
}

}  // namespace
}  // namespace quillora
