// SPDX-License-Identifier: Apache-2.0
// The encodings of the table: every entry has a converter, strict decoding,
// byte-order marks, decoding in pieces, charset names and detection. The byte
// forms of each encoding are in encoding_test.cc.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "quillora/platform/text/encoding.h"

namespace quillora {
namespace {

// Walks the table of known encodings and checks that its entries can be looked up, written and
// decoded, then tests decoding at its edges with fixed byte strings. The decoder that takes its
// input in pieces is held to the result of decoding the same bytes at once, for each entry of the
// table. It keeps unfinished sequences between calls, so the input has to be closed by a call that
// says it is complete. Charset names and the guessing of an encoding from bytes are checked
// against known answers, and random generators have fixed seeds so that a failure can be repeated.
TEST(EncodingTable, EveryEntryHasAConverter) {
  // Starting at 0 with a strict comparison also shows that no entry has the number 0.
  StringEncoding previous = 0;
  for (const EncodingInfo& e : knownEncodings()) {
    SCOPED_TRACE(e.name);
    EXPECT_LT(previous, e.encoding) << "in the order of the numbers, each once";
    previous = e.encoding;
    // This compares addresses, so encodingInfo has to return the entry inside the table itself,
    // and the loop must bind by reference, since a copy would have another address.
    EXPECT_EQ(encodingInfo(e.encoding), &e);
    EXPECT_TRUE(TextDecoder(e.encoding).valid());
    EXPECT_EQ(dataUsingEncoding(u"Hi", e.encoding).has_value(), true);
    EXPECT_TRUE(isParticularEncoding(e.encoding));
  }
  EXPECT_EQ(encodingInfo(0), nullptr);
  EXPECT_FALSE(isParticularEncoding(0));
  EXPECT_FALSE(isParticularEncoding(0xFFFFFFFF));
  // The limit lies between this number and the next one tested: 0xFFFFFFEF still counts as a
  // particular encoding, while 0xFFFFFFF0 and 0xFFFFFFFF do not.
  EXPECT_FALSE(isParticularEncoding(0xFFFFFFF0));
  EXPECT_TRUE(isParticularEncoding(0xFFFFFFEF));
}

TEST(EncodingTable, InvalidBytesGiveNone) {
  struct Case {
    const char* name;
    StringEncoding encoding;
    std::string bytes;
  };
  // Input with NUL bytes is given its length, since a std::string made from a bare literal ends at
  // the first NUL: "a\0b" would shrink to the single byte a.
  const Case cases[] = {
      {"ASCII above 0x7F", NSASCIIStringEncoding, "a\x80"},
      {"UTF-8 overlong", NSUTF8StringEncoding, "\xC0\xAF"},
      {"UTF-8 surrogate", NSUTF8StringEncoding, "\xED\xA0\x80"},
      {"UTF-8 cut off", NSUTF8StringEncoding, "a\xE2\x82"},
      {"Shift JIS lead byte at the end", NSShiftJISStringEncoding, "a\x82"},
      {"Shift JIS undefined byte", NSShiftJISStringEncoding, "\xA0"},
      {"EUC-JP bad trail", NSJapaneseEUCStringEncoding, "\xA4\x20"},
      {"GB 18030 cut four-byte form", GB18030StringEncoding, "\x81\x30\x81"},
      {"UTF-16 odd byte count", NSUTF16LittleEndianStringEncoding, std::string("a\0b", 3)},
      {"UTF-16 lone surrogate", NSUTF16LittleEndianStringEncoding, std::string("\x3D\xD8" "a\0", 4)},
      {"UTF-32 beyond U+10FFFF", NSUTF32BigEndianStringEncoding, std::string("\0\x11\0\0", 4)},
      {"ISO-2022-JP byte above 0x7F", NSISO2022JPStringEncoding, "a\xA4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(initWithData(c.bytes, c.encoding));
  }
}

TEST(EncodingTable, ByteOrderMarks) {
  struct Case {
    const char* name;
    StringEncoding encoding;
    std::string bytes;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"UTF-8 drops its mark", NSUTF8StringEncoding, "\xEF\xBB\xBF" "a", u"a"},
      {"UTF-8 keeps a later one", NSUTF8StringEncoding, "a\xEF\xBB\xBF", u"a\uFEFF"},
      {"UTF-8 mark alone", NSUTF8StringEncoding, "\xEF\xBB\xBF", u""},
      {"UTF-16 reads either order by its mark", NSUnicodeStringEncoding, std::string("\xFF\xFE" "a\0", 4), u"a"},
      {"UTF-16 without a mark is big-endian", NSUnicodeStringEncoding, std::string("\0a", 2), u"a"},
      {"UTF-32 little-endian by its mark", NSUTF32StringEncoding, std::string("\xFF\xFE\0\0a\0\0\0", 8), u"a"},
      {"UTF-16BE keeps the unit", NSUTF16BigEndianStringEncoding, std::string("\xFE\xFF\0a", 4), u"\uFEFFa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // None and the empty text are different optionals, so a mark on its own must succeed with
    // nothing left rather than fail.
    EXPECT_EQ(initWithData(c.bytes, c.encoding), std::optional<std::u16string>(c.text));
  }
}

// Decoding in pieces gives what decoding at once gives, wherever the cuts
// fall: inside a UTF-8 sequence or its byte-order mark, inside an escape
// of ISO-2022-JP or a four-byte form of GB 18030.
TEST(TextDecoder, PiecesAgreeWithTheWhole) {
  const std::u16string text = u"\uFEFFab \u00E9\u3042\u4E2D\U0001F600 z\u0416 end";
  std::mt19937 rng(3);
  for (const EncodingInfo& e : knownEncodings()) {
    // Lossy writing puts '?' for what an encoding lacks, so even ASCII yields bytes to cut up.
    std::optional<Data> bytes = dataUsingEncoding(text, e.encoding, true);
    ASSERT_TRUE(bytes);
    const std::optional<std::u16string> whole = initWithData(*bytes, e.encoding);
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(testing::Message() << e.name << " round " << round);
      TextDecoder decoder(e.encoding);
      std::u16string out;
      bool ok = true;
      std::size_t at = 0;
      while (ok && at < bytes->size()) {
        // Takes 0 to 3 bytes, so empty pieces occur as well and must neither fail nor lose what
        // the decoder is holding.
        const std::size_t take = std::min<std::size_t>(rng() % 4, bytes->size() - at);
        ok = decoder.decode(std::string_view(*bytes).substr(at, take), out, false);
        at += take;
      }
      // No new bytes are passed; the call only says that the input has ended, which is when a
      // sequence left half read must be reported.
      ok = ok && decoder.decode({}, out, true);
      ASSERT_EQ(ok, whole.has_value());
      if (ok) {
        ASSERT_EQ(out, *whole);
      }
    }
  }
}

TEST(TextDecoder, CutOffAtTheEndFails) {
  TextDecoder d(NSUTF8StringEncoding);
  std::u16string out;
  // E2 opens a three-byte sequence. It is held back while more may come, and after 82 one byte is
  // still wanting when the end is declared.
  EXPECT_TRUE(d.decode("a\xE2", out, false));
  EXPECT_FALSE(d.decode("\x82", out, true));
  EXPECT_FALSE(TextDecoder(12345).valid());
}

TEST(EncodingForCharsetName, Names) {
  EXPECT_EQ(encodingForCharsetName("UTF-8"), NSUTF8StringEncoding);
  EXPECT_EQ(encodingForCharsetName("utf8"), NSUTF8StringEncoding);
  EXPECT_EQ(encodingForCharsetName("latin1"), NSISOLatin1StringEncoding);
  EXPECT_EQ(encodingForCharsetName("Shift_JIS"), NSShiftJISStringEncoding);
  EXPECT_EQ(encodingForCharsetName("windows-1252"), NSWindowsCP1252StringEncoding);
  EXPECT_EQ(encodingForCharsetName("UTF-16LE"), NSUTF16LittleEndianStringEncoding);
  EXPECT_EQ(encodingForCharsetName("no-such-charset"), std::nullopt);
}

TEST(DetectEncodings, Guesses) {
  std::string latin;
  // The literals are split after \xDF and \xFC because the e or b that follows would be taken as a
  // further hex digit.
  for (int i = 0; i < 20; ++i) latin += "Stra\xDF" "e \xFC" "ber alles, sch\xF6ne Gr\xFC\xDF" "e aus M\xFCnchen.\n";
  std::vector<StringEncoding> got = detectEncodings(latin, 40);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], NSISOLatin1StringEncoding);

  std::string sjis;
  for (int i = 0; i < 20; ++i)
    sjis += "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x90\xA2\x8A\x45\x81\x42\x93\xFA\x96\x7B\x8C\xEA\x82\xCC";
  got = detectEncodings(sjis, 40);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], NSShiftJISStringEncoding);

  std::string noise;
  std::mt19937 rng(1);
  // The fixed seed makes the same 4096 bytes on each run, so the expected empty answer does not
  // depend on chance.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>(rng());
  EXPECT_TRUE(detectEncodings(noise, 40).empty());
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// ISO-2022-KR's converter names backslash and some Hanja among what it
// writes, then refuses them: strict writing fails, lossy writing gives '?'.
TEST(EncodingTable, LossyWritingNeverFailsForStatefulEncodings) {
  const std::u16string text = u"a\\b \u4E30";
  EXPECT_EQ(dataUsingEncoding(text, ISO2022KRStringEncoding), std::nullopt);
  const std::optional<Data> lossy = dataUsingEncoding(text, ISO2022KRStringEncoding, true);
  ASSERT_TRUE(lossy);
  // The backslash and the Hanja each become one '?', while a, b and the space survive. Reading the
  // bytes back also shows that the replacements left the converter's shift state consistent.
  EXPECT_EQ(initWithData(*lossy, ISO2022KRStringEncoding), u"a?b ?");
}

}  // namespace
}  // namespace quillora
