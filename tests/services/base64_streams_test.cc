// SPDX-License-Identifier: Apache-2.0
// The Base64 byte streams against the services on the whole text: the same
// result, or the same failure, wherever the input is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/base64_services.h"
#include "quillora/services/streamed_services.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Where a piece may end: between two UTF-8 sequences (the stream's contract).
std::vector<std::size_t> sequenceEnds(std::string_view bytes) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= bytes.size(); ++i)
    if (i == bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ends.push_back(i);
  return ends;
}

// Random text with sequences of every length, some runs of ASCII only.
std::string randomText(std::mt19937& rng, std::size_t maxLength) {
  using namespace std::string_view_literals;
  static const std::string_view kPool[] = {"a"sv, "Z"sv, "0"sv, " "sv, "\n"sv, "\r\n"sv, "\xC3\xA9"sv,
                                           "\xE2\x82\xAC"sv, "\xE6\x97\xA5"sv, "\xF0\x9F\x98\x80"sv, "\0"sv};
  std::string text;
  const std::size_t length = std::uniform_int_distribution<std::size_t>(0, maxLength)(rng);
  while (text.size() < length) text += kPool[rng() % std::size(kPool)];
  return text;
}

// Base64 of `bytes` as people and tools write it: wrapped at a random width
// with LF, CR LF or blanks, maybe without its padding; and sometimes spoilt.
std::string randomBase64(std::mt19937& rng, const std::string& bytes) {
  const std::u16string units = encodedBase64Data(bytes).value_or(u"");
  std::string digits(units.begin(), units.end());
  if (rng() % 4 == 0) digits.erase(std::find(digits.begin(), digits.end(), '='), digits.end());
  static const char* const kBreaks[] = {"\n", "\r\n", " ", "\t", "\xC2\xA0", "\xE2\x80\xA8", "\xE3\x80\x80"};
  const std::size_t width = std::uniform_int_distribution<std::size_t>(1, 100)(rng);
  const char* brk = kBreaks[rng() % std::size(kBreaks)];
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && i % width == 0) text += brk;
    text += digits[i];
  }
  if (rng() % 3 == 0) text += brk;
  static const char* const kSpoilers[] = {"$", "-", "_", "=", "==", "===", "A", "\xC3\xA9", "\x7F"};
  if (rng() % 3 == 0 && !text.empty()) {
    // At a sequence boundary, so that the text stays UTF-8.
    const std::vector<std::size_t> ends = sequenceEnds(text);
    text.insert(ends[rng() % ends.size()] % text.size(), kSpoilers[rng() % std::size(kSpoilers)]);
  }
  return text;
}

class Base64Streams : public ServiceFixture {
 protected:
  // The service on the whole text, held as its UTF-8 bytes as `quillora run`
  // holds a file's; none when it fails.
  std::optional<std::string> whole(std::string_view handler, std::string_view bytes) {
    Pasteboard pb("whole");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setData(Data(bytes), NSStringPboardType);
    Quillora::Error error;
    provider.performService(handler, pb, u"", error);
    if (error) {
      EXPECT_EQ(*error, streamedService(handler)->stream()->failure());
      return std::nullopt;
    }
    return pb.dataForType(NSStringPboardType).value_or("");
  }

  // The stream fed the pieces between `cuts`; none when it fails.
  static std::optional<std::string> streamed(std::string_view handler, std::string_view bytes,
                                             std::vector<std::size_t> cuts) {
    std::unique_ptr<ByteStream> stream = streamedService(handler)->stream();
    std::string out;
    cuts.push_back(bytes.size());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      if (!stream->feed(bytes.substr(from, cut - from), out)) return std::nullopt;
      from = cut;
    }
    if (!stream->finish(out)) return std::nullopt;
    return out;
  }

  // Random cuts between sequences: many pieces of a few bytes, so that
  // groups, padding and decoded sequences fall across them.
  static std::vector<std::size_t> randomCuts(std::mt19937& rng, std::string_view bytes) {
    std::vector<std::size_t> cuts;
    const unsigned every = 1 + rng() % 8;
    for (std::size_t end : sequenceEnds(bytes))
      if (rng() % every == 0) cuts.push_back(end);
    if (rng() % 4 == 0 && !cuts.empty()) cuts.push_back(cuts.back());  // an empty piece
    std::sort(cuts.begin(), cuts.end());
    return cuts;
  }

  void expectSame(std::string_view handler, std::string_view input, const std::vector<std::size_t>& cuts) {
    const std::optional<std::string> want = whole(handler, input);
    const std::optional<std::string> got = streamed(handler, input, cuts);
    ASSERT_EQ(got.has_value(), want.has_value())
        << handler << " on \"" << input << "\" cut at " << ::testing::PrintToString(cuts);
    if (want) {
      ASSERT_TRUE(*got == *want) << handler << " on \"" << input << "\"";
    }
  }
};

TEST_F(Base64Streams, EncodingCutAnywhereGivesTheWholeResult) {
  std::mt19937 rng(18);
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomText(rng, round % 10 == 0 ? 40000 : 60);
    expectSame("doEncodeBase64Service", text, randomCuts(rng, text));
  }
}

TEST_F(Base64Streams, DecodingCutAnywhereGivesTheWholeResultOrFailure) {
  // Decoded bytes that are text, text with a byte that is not UTF-8, and
  // text whose last sequence is cut short.
  std::mt19937 rng(17);
  int failures = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = randomText(rng, round % 10 == 0 ? 30000 : 50);
    if (rng() % 6 == 0 && !bytes.empty()) bytes[rng() % bytes.size()] = static_cast<char>(0x80 | rng() % 0x80);
    if (rng() % 6 == 0) bytes += "\xF0\x9F\x98";
    const std::string text = randomBase64(rng, bytes);
    SCOPED_TRACE(round);
    expectSame("doDecodeBase64Service", text, randomCuts(rng, text));
    failures += whole("doDecodeBase64Service", text) ? 0 : 1;
  }
  // Both outcomes must have been tried for the comparison to mean anything.
  EXPECT_GT(failures, 100);
  EXPECT_LT(failures, 1400);
}

TEST_F(Base64Streams, DecodingSmallTextsCutAtEveryPlace) {
  // Padding, blanks and decoded sequences astride one cut, at each place.
  const char* const cases[] = {
      "YQ==",     "YQ=\n=",    "YQ",        "YWI=",        "YWJj",      "8J+YgA==", "8J+Y\r\ngA",  "w6nigqw=",
      "YQ==YQ==", "YQ=a",      "Y",         "YWJjY",       "YQ===",     "=",        "====",        "",
      " \r\n ",   "gA==",      "8J+Y",      "\xC2\xA0YQ==", "YQ\xE2\x80\xA8==", "YQ$=", "YW Jj\tZA==", "AA==",
  };
  for (const char* c : cases) {
    const std::string text = c;
    for (std::size_t cut : sequenceEnds(text)) expectSame("doDecodeBase64Service", text, {cut});
    expectSame("doDecodeBase64Service", text, sequenceEnds(text));  // one sequence a piece
  }
}

}  // namespace
}  // namespace quillora
