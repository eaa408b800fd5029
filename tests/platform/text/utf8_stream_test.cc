// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf8_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

struct Outcome {
  bool ok;
  std::size_t offset;  // of the bad sequence, when not ok
  std::u16string text;
};

Outcome whole(std::string_view in) {
  Outcome o{true, 0, {}};
  const Utf8Result r = decodeUtf8(in, o.text);
  if (r.status != Utf8Status::Ok) o = {false, r.position, std::move(o.text)};
  return o;
}

Outcome streamed(std::string_view in, const std::vector<std::size_t>& cuts) {
  Outcome o{true, 0, {}};
  Utf8StreamDecoder decoder(o.text);
  std::size_t at = 0;
  bool ok = true;
  for (std::size_t cut : cuts) {
    ok = decoder.feed(in.substr(at, cut - at)) && ok;
    at = cut;
  }
  ok = decoder.feed(in.substr(at)) && ok;
  ok = decoder.finish() && ok;
  if (!ok) {
    o.ok = false;
    o.offset = decoder.errorOffset();
  }
  return o;
}

void expectSame(std::string_view in, const std::vector<std::size_t>& cuts) {
  const Outcome want = whole(in), got = streamed(in, cuts);
  ASSERT_EQ(got.ok, want.ok);
  if (!want.ok) {
    ASSERT_EQ(got.offset, want.offset);
  }
  ASSERT_EQ(got.text, want.text);
}

// Inputs whose sequences, good and bad, are cut at every place by two cuts.
TEST(Utf8StreamDecoder, AgreesWithWholeDecodingWhereverThePiecesAreCut) {
  const std::string_view cases[] = {
      "",
      "plain ascii",
      "\xEF\xBB\xBF" "after a byte-order mark",
      "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
      "ab\x80" "cd",                 // lone continuation
      "x\xE0\x80\xAF",               // overlong
      "ab\xED\xA0\x80",              // surrogate
      "\xF4\x90\x80\x80",            // above U+10FFFF
      "hello\xE2\x82",               // cut off at the end
      "\xF0\x9F\x98",                // only a cut-off sequence
      "\xE2\x82" "A and more",       // cut off, then ASCII
      "\xE2(\xA1",                   // bad second byte
      "ok\xF5",                      // bad lead
      "\xC3",                        // one lead byte
  };
  for (std::string_view in : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(in)));
    for (std::size_t i = 0; i <= in.size(); ++i)
      for (std::size_t j = i; j <= in.size(); ++j) expectSame(in, {i, j});
  }
}

// Random mixes of sequences and faults fed in pieces of one to seven bytes,
// and a byte at a time: the lengths that split a sequence in every way.
TEST(Utf8StreamDecoder, AgreesWithWholeDecodingOnRandomPieces) {
  const std::string_view parts[] = {"a", "z\n", "\xC3\xA9", "\xE2\x82\xAC", "\xE4\xB8\x80", "\xF0\x9F\x98\x80",
                                    "\xEF\xBB\xBF", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF8"};
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    const int count = std::uniform_int_distribution<int>(0, 40)(rng);
    // Mostly valid input, so that faults also come late.
    for (int k = 0; k < count; ++k) {
      const bool fault = std::uniform_int_distribution<int>(0, 30)(rng) == 0;
      in += parts[fault ? std::uniform_int_distribution<std::size_t>(7, 11)(rng)
                        : std::uniform_int_distribution<std::size_t>(0, 6)(rng)];
    }
    std::vector<std::size_t> cuts, bytes;
    for (std::size_t at = 0; at < in.size();) {
      at = std::min(in.size(), at + std::uniform_int_distribution<std::size_t>(1, 7)(rng));
      cuts.push_back(at);
    }
    for (std::size_t at = 1; at < in.size(); ++at) bytes.push_back(at);
    SCOPED_TRACE(round);
    expectSame(in, cuts);
    expectSame(in, bytes);
  }
}

TEST(Utf8StreamDecoder, StopsAtTheFirstFault) {
  std::u16string text;
  Utf8StreamDecoder decoder(text);
  EXPECT_TRUE(decoder.feed("ab"));
  EXPECT_FALSE(decoder.feed("c\xFF"));
  EXPECT_EQ(decoder.errorOffset(), 3u);
  // Later pieces, even good ones, neither decode nor move the offset.
  EXPECT_FALSE(decoder.feed("def"));
  EXPECT_FALSE(decoder.finish());
  EXPECT_EQ(decoder.errorOffset(), 3u);
  EXPECT_EQ(text, u"abc");
}

}  // namespace
}  // namespace quillora
