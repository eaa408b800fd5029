// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/streamed_services.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"
#include "quillora/services/statistics_service.h"
#include "quillora/strings/normalization.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Texts that hit what the services treat specially: every kind of line end
// (CR LF, a lone CR, FF, U+2028, U+0003), blanks of each set, quote marks,
// letters whose case or decomposition grows, a combining mark that may open a
// line, surrogate pairs, and long lines.
// Some lines are all ASCII, so pieces of both kinds occur.
std::u16string randomText(std::mt19937& rng) {
  static const std::vector<std::u16string> kAscii = {
      u"a", u"Z", u"word", u"qUiet", u" ", u"  ", u"\t", u"\t\t", u"\v", std::u16string(1, u'\0'), u"<", u">", u"'",
      u"\"", u".", u"1"};
  static const std::vector<std::u16string> kOther = {u"\u00E9", u"\u00DF", u"\u03A3", u"\uFB01", u"e\u0301",
                                                     u"\u00A0", u"\u3000", u"\u201C", u"\u2019", u"\U0001F600",
                                                     u"\u0130", u"\u00C5", u"\u0301"};
  static const std::vector<std::u16string> kEnds = {u"\n", u"\r\n", u"\r", u"\n\n", u"\r\n\r\n", u"\f",
                                                    u"\u2028", u"\u0003", u"\n \n", u"\r\r\n"};
  std::u16string text;
  const int lines = std::uniform_int_distribution<int>(0, 60)(rng);
  for (int l = 0; l < lines; ++l) {
    const bool ascii = rng() % 2 == 0;
    const int length = rng() % 17 == 0 ? 2000 : std::uniform_int_distribution<int>(0, 25)(rng);
    for (int i = 0; i < length; ++i) {
      const auto& pool = ascii || rng() % 3 != 0 ? kAscii : kOther;
      text += pool[rng() % pool.size()];
    }
    if (l + 1 < lines || rng() % 2 == 0) text += kEnds[rng() % kEnds.size()];
  }
  return text;
}

// Where a piece may end: after LF, or after a CR that no LF follows.
std::vector<std::size_t> lineEnds(std::string_view bytes) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ends.push_back(i + 1);
  }
  return ends;
}

struct StreamedServices : ServiceFixture {
  void SetUp() override { ASSERT_EQ(Quillora::tabs(), 4); }

  std::string whole(std::span<const std::string> chain, std::string_view bytes) {
    Pasteboard pb("whole");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setData(Data(bytes), NSStringPboardType);
    for (const std::string& handler : chain) {
      Quillora::Error error;
      provider.performService(handler, pb, u"", error);
      EXPECT_FALSE(error) << handler;
    }
    EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSStringPboardType)});
    return pb.dataForType(NSStringPboardType).value_or("");
  }

  std::string streamed(std::span<const std::string> chain, std::string_view bytes, std::vector<std::size_t> cuts,
                       bool ascii) {
    StreamedChain streaming(provider, chain);
    streaming.useAsciiForms(ascii);
    std::string out;
    cuts.push_back(bytes.size());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      std::string piece(bytes.substr(from, cut - from));
      auto result = streaming.run(piece.data(), piece.size());
      EXPECT_TRUE(std::holds_alternative<std::string_view>(result));
      if (auto* r = std::get_if<std::string_view>(&result)) out += *r;
      from = cut;
    }
    for (std::size_t i = 0; i < streaming.size(); ++i) EXPECT_TRUE(streaming.wrote(i)) << chain[i];
    return out;
  }

  // The chain on random texts, cut at random line ends, against the whole text.
  void expectSameAsWhole(const std::vector<std::string>& chain, unsigned seed) {
    ASSERT_TRUE(streamsChain(chain));
    std::mt19937 rng(seed);
    for (int round = 0; round < 150; ++round) {
      const std::string bytes = utf8FromUtf16(randomText(rng));
      std::vector<std::size_t> cuts;
      for (std::size_t end : lineEnds(bytes))
        if (rng() % 3 == 0) cuts.push_back(end);
      const std::string want = whole(chain, bytes);
      ASSERT_EQ(streamed(chain, bytes, cuts, true), want) << chain.front() << " round " << round;
      ASSERT_EQ(streamed(chain, bytes, cuts, false), want) << chain.front() << " round " << round;
    }
  }
};

TEST_F(StreamedServices, EveryEntryCutAtLineEndsGivesTheWholeResult) {
  unsigned seed = 1;
  for (const StreamedService& s : streamedServices()) {
    if (s.stream) continue;  // byte streams: base64_stream_test.cc
    if (s.counts) continue;  // statistics: below
    SCOPED_TRACE(std::string(s.handler));
    expectSameAsWhole({std::string(s.handler)}, seed++);
  }
}

// The counts of a chain that ends with statistics are those of the whole
// result, wherever the pieces were cut: words, CR LF pairs, surrogate pairs
// and the last line across the cuts. The text passes unchanged.
TEST_F(StreamedServices, StatisticsCountTheWholeResultAcrossPieces) {
  std::mt19937 rng(28);
  for (const std::vector<std::string>& chain :
       {std::vector<std::string>{"doStatisticsService"},
        std::vector<std::string>{"doUpperService", "doTrimService", "doStatisticsService"}}) {
    ASSERT_TRUE(streamsChain(chain));
    for (int round = 0; round < 150; ++round) {
      const std::string bytes = utf8FromUtf16(randomText(rng));
      std::vector<std::size_t> cuts;
      for (std::size_t end : lineEnds(bytes))
        if (rng() % 3 == 0) cuts.push_back(end);
      StreamedChain streaming(provider, chain);
      std::string out;
      std::size_t from = 0;
      cuts.push_back(bytes.size());
      for (std::size_t cut : cuts) {
        std::string piece(bytes.substr(from, cut - from));
        auto result = streaming.run(piece.data(), piece.size());
        ASSERT_TRUE(std::holds_alternative<std::string_view>(result));
        out += std::get<std::string_view>(result);
        from = cut;
      }
      const std::vector<std::string> before(chain.begin(), chain.end() - 1);
      const std::string want = before.empty() ? bytes : whole(before, bytes);
      ASSERT_EQ(out, want) << round;
      ASSERT_TRUE(streaming.statistics());
      ASSERT_EQ(streaming.statistics()->counts(), textStatistics(utf16FromUtf8(want))) << round;
      EXPECT_FALSE(streaming.wrote(chain.size() - 1));
    }
  }
  StreamedChain plain(provider, std::vector<std::string>{"doTrimService"});
  EXPECT_EQ(plain.statistics(), nullptr);
}

// The counter alone takes cuts anywhere between characters, a cut inside
// CR LF and between a word's letters included.
TEST(StreamedStatistics, CutsAnywhereBetweenCharactersCountAsTheWhole) {
  std::mt19937 rng(5);
  const std::vector<std::string> parts = {"a", "word", " ", "  ", "\t", "\r", "\n", "\r\n", "\u00A0", "\u2028",
                                          "\u00E9", "\U0001F600", "\u3000", "\uFEFF", "x", std::string(1, '\0')};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    std::vector<std::size_t> cuts;
    for (int k = rng() % 80; k > 0; --k) {
      text += parts[rng() % parts.size()];
      if (rng() % 4 == 0) cuts.push_back(text.size());
    }
    // Long ASCII runs, so that the blocks of sixteen meet the cuts too.
    if (round % 3 == 0) text += std::string(40 + rng() % 40, 'q') + " z";
    StatisticsOfUtf8 counted;
    std::size_t from = 0;
    cuts.push_back(text.size());
    for (std::size_t cut : cuts) {
      counted.add(std::string_view(text).substr(from, cut - from));
      from = cut;
    }
    ASSERT_EQ(counted.counts(), textStatistics(utf16FromUtf8(text))) << ::testing::PrintToString(text);
  }
  EXPECT_EQ(StatisticsOfUtf8().counts(), TextStatistics{});
}

// The byte form of transliteration leaves ASCII pieces as they are: every
// ASCII unit must be its own transliteration, not only those the random
// texts hold.
TEST(StreamedTransliteration, EveryAsciiUnitIsItsOwnTransliteration) {
  std::u16string ascii;
  for (char16_t c = 0; c < 128; ++c) ascii.push_back(c);
  EXPECT_EQ(asciiString(ascii), ascii);
}

TEST_F(StreamedServices, ChainsCutAtLineEndsGiveTheWholeResult) {
  // The feed state is carried per stage: a chain that collapses feeds after
  // another service must join runs across pieces on that service's output.
  const std::vector<std::vector<std::string>> chains = {
      {"doUpperService", "doTrimService"},
      {"doTrimRightService", "doRemoveMultipleFeedsService"},
      {"doRemoveMultipleFeedsService", "doRemoveMultipleFeedsService"},
      {"doUnixLineEndingsService", "doRemoveMultipleSpacesService", "doRemoveLineEndingsService"},
      {"doDetabService", "doRotateService", "doWindowsLineEndingsService"},
      // Growing stages back to back, and feeds joined on a grown result.
      {"doWindowsLineEndingsService", "doDetabService", "doRemoveMultipleFeedsService", "doEntabService"},
      // A case stage that hands a piece with Σ to its handler, after a byte
      // form and before another: the rest of the chain goes with it.
      {"doRotateService", "doLowerService", "doTrimService"},
      {"doUpperService", "doRemoveMultipleSpacesService", "doLowerService"},
  };
  unsigned seed = 100;
  for (const auto& chain : chains) expectSameAsWhole(chain, seed++);
}

TEST_F(StreamedServices, ChainsThatLoseLineEndsBeforeTheEndDoNotStream) {
  struct Case {
    std::vector<std::string> chain;
    bool streams;
  };
  const Case cases[] = {
      {{"doUpperService", "doRemoveLineEndingsService"}, true},
      {{"doRemoveLineEndingsService", "doTrimService"}, false},
      {{"doUpperService", "doSortAscendingService"}, false},
      {{"doSmartQuotesService"}, false},
      {{"doCapitalizeSentencesService"}, false},
      {{"doStatisticsService"}, true},
      {{"doUpperService", "doStatisticsService"}, true},
      {{"doEncodeBase64Service"}, true},
      {{"doUpperService", "doEncodeBase64Service"}, false},
      {{"doDecodeBase64Service", "doUpperService"}, false},
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(streamsChain(c.chain), c.streams) << ::testing::PrintToString(c.chain);
}

TEST_F(StreamedServices, FeedRunsJoinAcrossPiecesThatAreOnlyFeeds) {
  // A piece of feeds alone between two pieces that end and begin with feeds.
  const std::vector<std::string> chain = {"doRemoveMultipleFeedsService"};
  for (bool ascii : {true, false}) {
    EXPECT_EQ(streamed(chain, "a\n\r\r\n\nb\n", {2, 3, 5}, ascii), "a\nb\n");
    EXPECT_EQ(streamed(chain, "\n\na\u2028\n\u2028b", {1, 2, 7}, ascii), "\na\nb");
  }
}

}  // namespace
}  // namespace quillora
