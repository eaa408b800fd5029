// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quillora {
namespace {

using encoding_internal::SingleByteTables;

// Compares the fast single-byte tables with ICU for every byte and every UTF-16 unit, then checks
// the public calls built around encodings against known bytes. Text goes to bytes with
// dataUsingEncoding and back with initWithData, strictly or with '?' for what cannot be written.
// The in-place reencode is held to the result of those two calls in sequence, including when it
// must fail. The two encodings listed here are the ones whose tables are compared and which are
// combined in both orders.
constexpr StringEncoding kEncodings[] = {NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding};
// The tables leave these bytes without a character, although ICU's converter gives them C1
// controls. The comparison with ICU and the strict decoding test both rely on this list.
constexpr std::uint8_t kCP1252Undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool isCP1252Undefined(int b) {
  return std::find(std::begin(kCP1252Undefined), std::end(kCP1252Undefined), b) != std::end(kCP1252Undefined);
}

// Lets unique_ptr release the converter, which has to go back through ucnv_close and not through
// delete.
struct Closer {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU's default callbacks write a substitute for what they cannot map, which would look like a
// real mapping. With the stop callbacks such input ends in an error code, which the comparison
// below reads as undefined.
std::unique_ptr<UConverter, Closer> stoppingConverter(StringEncoding e) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, Closer> c(ucnv_open(encoding_internal::icuConverterName(e), &err));
  EXPECT_TRUE(U_SUCCESS(err));
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  return c;
}

// The fast tables against ICU, one converter call per byte and per code unit.
TEST(EncodingTables, AgreeWithIcuOnEveryByteAndUnit) {
  for (StringEncoding e : kEncodings) {
    SCOPED_TRACE(e);
    const SingleByteTables* t = encoding_internal::tablesFor(e);
    ASSERT_NE(t, nullptr);
    auto cnv = stoppingConverter(e);
    const bool cp1252 = e == NSWindowsCP1252StringEncoding;

    for (int b = 0; b < 256; ++b) {
      const char in = static_cast<char>(b);
      UChar out[4];
      UErrorCode err = U_ZERO_ERROR;
      // One converter serves all 256 bytes, so whatever state an error left behind must be cleared
      // before the next byte.
      ucnv_resetToUnicode(cnv.get());
      const int32_t n = ucnv_toUChars(cnv.get(), out, 4, &in, 1, &err);
      // A byte counts as defined only if it gives exactly one unit without an error.
      char16_t want = (U_SUCCESS(err) && n == 1) ? out[0] : SingleByteTables::kUndefined;
      if (cp1252 && isCP1252Undefined(b)) want = SingleByteTables::kUndefined;
      ASSERT_EQ(t->toUnicode[b], want) << "byte " << b;
    }

    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
      const UChar in = static_cast<UChar>(c);
      char out[4];
      UErrorCode err = U_ZERO_ERROR;
      ucnv_resetFromUnicode(cnv.get());
      const int32_t n = ucnv_fromUChars(cnv.get(), out, 4, &in, 1, &err);
      // Half of a pair is no character, so surrogates count as unmappable whatever the converter
      // answers. -1 stands for no byte, which is outside the range 0 to 255.
      int want = (U_SUCCESS(err) && n == 1 && !U16_IS_SURROGATE(c)) ? static_cast<unsigned char>(out[0]) : -1;
      if (cp1252 && want >= 0 && isCP1252Undefined(want)) want = -1;
      // fromUnicode holds '?' for a unit without a byte, so '?' is a real answer only for '?'
      // itself: U+4E00 reads as '?' and becomes -1, while U+003F stays 63.
      const int got = (t->fromUnicode[c] == '?' && c != '?') ? -1 : t->fromUnicode[c];
      ASSERT_EQ(got, want) << "unit " << c;
      // Every encodable unit comes back from its byte.
      if (want >= 0) {
        ASSERT_EQ(t->toUnicode[want], c) << "unit " << c;
      }
    }
  }
}

TEST(Encoding, KnownMappings) {
  struct Case {
    const char* name;
    StringEncoding encoding;
    std::u16string_view text;
    std::string bytes;
  };
  // Each row must hold in both directions. For U+1F600, subtracting 0x10000 leaves 0xF600; its
  // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00. UTF-16BE writes that as
  // D8 3D DE 00 and UTF-16LE as 3D D8 00 DE. Texts and bytes with a NUL inside carry an explicit
  // length, or they would end there.
  const Case cases[] = {
      {"ascii is itself", NSWindowsCP1252StringEncoding, u"Hi!\n\t~\x7F", "Hi!\n\t~\x7F"},
      {"ascii is itself in Mac Roman", NSMacOSRomanStringEncoding, u"Hi!\n\t~\x7F", "Hi!\n\t~\x7F"},
      {"cp1252 letters and punctuation", NSWindowsCP1252StringEncoding, u"\u00E9\u20AC\u201C\u0178",
       "\xE9\x80\x93\x9F"},
      {"Mac Roman letters", NSMacOSRomanStringEncoding, u"\u00E9\u00C5\u20AC\uF8FF", "\x8E\x81\xDB\xF0"},
      {"NUL is a character", NSMacOSRomanStringEncoding, std::u16string_view(u"a\0b", 3), std::string("a\0b", 3)},
      {"ASCII", NSASCIIStringEncoding, u"A~\x7F", "A~\x7F"},
      {"ISO Latin 1", NSISOLatin1StringEncoding, u"\u00E9\u00FF\u0085", "\xE9\xFF\x85"},
      {"UTF-8", NSUTF8StringEncoding, u"\u00E9\u20AC\U0001F600", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Shift JIS", NSShiftJISStringEncoding, u"a\u3042\uFF71", "a\x82\xA0\xB1"},
      {"EUC-JP", NSJapaneseEUCStringEncoding, u"a\u3042", "a\xA4\xA2"},
      {"ISO-2022-JP", NSISO2022JPStringEncoding, u"a\u3042b", "a\x1B$B$\"\x1B(Bb"},
      {"Windows-1251", NSWindowsCP1251StringEncoding, u"\u0416\u044F", "\xC6\xFF"},
      {"Windows-1250", NSWindowsCP1250StringEncoding, u"\u0141\u0151", "\xA3\xF5"},
      {"ISO Latin 2", NSISOLatin2StringEncoding, u"\u0141", "\xA3"},
      {"GB 18030, two bytes", GB18030StringEncoding, u"\u4E2D", "\xD6\xD0"},
      {"GB 18030, four bytes", GB18030StringEncoding, u"\u00E9\U0001F600", "\xA8\xA6\x94\x39\xFC\x36"},
      {"Big5", Big5StringEncoding, u"\u4E2D", "\xA4\xA4"},
      {"EUC-KR", EUCKRStringEncoding, u"\uAC00", "\xB0\xA1"},
      {"KOI8-R", KOI8RStringEncoding, u"\u0416", "\xF6"},
      // The forms with a mark are written in the machine's order, here little-endian.
      {"UTF-16 with its mark", NSUnicodeStringEncoding, u"a\u00E9", std::string("\xFF\xFE" "a\0\xE9\0", 6)},
      {"UTF-16BE", NSUTF16BigEndianStringEncoding, u"a\U0001F600", std::string("\0a\xD8\x3D\xDE\x00", 6)},
      {"UTF-16LE", NSUTF16LittleEndianStringEncoding, u"a\U0001F600", std::string("a\0\x3D\xD8\x00\xDE", 6)},
      {"UTF-32 with its mark", NSUTF32StringEncoding, u"a", std::string("\xFF\xFE\0\0a\0\0\0", 8)},
      {"UTF-32BE", NSUTF32BigEndianStringEncoding, u"\U0001F600", std::string("\0\x01\xF6\x00", 4)},
      {"UTF-32LE", NSUTF32LittleEndianStringEncoding, u"\U0001F600", std::string("\x00\xF6\x01\0", 4)},
      {"empty", NSUTF8StringEncoding, u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = dataUsingEncoding(c.text, c.encoding);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, c.bytes);
    auto text = initWithData(c.bytes, c.encoding);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
  }
}

TEST(Encoding, UnmappableCharacters) {
  struct Case {
    const char* name;
    StringEncoding encoding;
    std::u16string_view text;
    std::string lossy;
  };
  // The lossy form has one '?' for a character, not for a unit: x, U+1F600, y becomes x?y, while a
  // trail before a lead forms no pair and gives two marks. The literal u"a\xD800" "b" is split
  // because b is a hex digit.
  const Case cases[] = {
      {"a CJK letter", NSWindowsCP1252StringEncoding, u"a\u4E00b", "a?b"},
      {"a pair of surrogates is one character", NSWindowsCP1252StringEncoding, u"x\U0001F600y", "x?y"},
      {"a lone lead surrogate", NSMacOSRomanStringEncoding, u"x\xD83D", "x?"},
      {"a lone trail surrogate before a lead", NSMacOSRomanStringEncoding, u"\xDE00\xD83Dz", "??z"},
      {"C1 control of an undefined cp1252 byte", NSWindowsCP1252StringEncoding, u"\u0081", "?"},
      {"Mac Roman has no cp1252-only letter", NSMacOSRomanStringEncoding, u"\u017D", "?"},
      {"a question mark stays one", NSWindowsCP1252StringEncoding, u"?\u4E00?", "???"},
      {"ASCII", NSASCIIStringEncoding, u"a\u00E9b", "a?b"},
      {"ISO Latin 1, a pair is one character", NSISOLatin1StringEncoding, u"a\U0001F600b", "a?b"},
      {"UTF-8, a lone surrogate", NSUTF8StringEncoding, u"a\xD800" "b", "a?b"},
      {"Shift JIS", NSShiftJISStringEncoding, u"a\u0416\u00E9", "a\x84\x47?"},
      {"Windows-1251", NSWindowsCP1251StringEncoding, u"\u4E00x", "?x"},
      {"UTF-16, a lone surrogate", NSUTF16BigEndianStringEncoding, u"\xDC00", std::string("\0?", 2)},
      // ICU's converter would drop these without a word, or write bytes
      // that read back as another character.
      {"EUC-JP, a soft hyphen", NSJapaneseEUCStringEncoding, u"a\u00ADb", "a?b"},
      {"Big5, a zero-width no-break space", Big5StringEncoding, u"\uFEFFa", "?a"},
      {"Shift JIS, a one-way mapping", NSShiftJISStringEncoding, u"\uF86F", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Strict writing must refuse the text as a whole and not return the part before the first
    // character it lacks.
    EXPECT_FALSE(dataUsingEncoding(c.text, c.encoding, false));
    auto lossy = dataUsingEncoding(c.text, c.encoding, true);
    ASSERT_TRUE(lossy);
    EXPECT_EQ(*lossy, c.lossy);
  }
  // A question mark in the text can be written, so strict mode must not take it for the
  // replacement, although both have the same value in the tables.
  EXPECT_EQ(dataUsingEncoding(u"?", NSWindowsCP1252StringEncoding, false), std::optional<Data>("?"));
}

TEST(Encoding, UndefinedBytesGiveNone) {
  for (std::uint8_t b : kCP1252Undefined) {
    SCOPED_TRACE(static_cast<int>(b));
    // Two valid letters come first, so a single undefined byte at the end has to spoil the whole
    // text.
    std::string bytes = "ok";
    bytes += static_cast<char>(b);
    EXPECT_FALSE(initWithData(bytes, NSWindowsCP1252StringEncoding));
    // The same byte is a letter in Mac OS Roman.
    EXPECT_TRUE(initWithData(bytes, NSMacOSRomanStringEncoding));
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  auto mac = initWithData(all, NSMacOSRomanStringEncoding);
  ASSERT_TRUE(mac);
  // Mac OS Roman defines all 256 byte values and maps each to one unit, so no byte may fail or be
  // dropped, NUL included.
  EXPECT_EQ(mac->size(), 256u);
}

TEST(Encoding, EmptyAndUnknown) {
  // Empty input succeeds with an empty value, which differs from the none that a number without a
  // converter gives.
  EXPECT_EQ(dataUsingEncoding(u"", NSWindowsCP1252StringEncoding), std::optional<Data>(""));
  EXPECT_EQ(initWithData("", NSMacOSRomanStringEncoding), std::optional<std::u16string>(u""));
  // A number without a converter.
  EXPECT_FALSE(dataUsingEncoding(u"a", 99));
  EXPECT_FALSE(initWithData("a", 99));
  EXPECT_FALSE(initWithData("a", 0));
}

// The one-pass form against the two steps it stands for: every unit on its
// own, and texts with pairs and lone surrogates.
TEST(Reencode, EqualsEncodingThenDecoding) {
  std::vector<std::u16string> texts;
  // Makes a text of one unit for each of the 65536 values, surrogates included.
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) texts.emplace_back(1, static_cast<char16_t>(c));
  texts.push_back(u"caf\u00E9 \U0001F600 na\u00EFve \u4E00?");
  // This is a lone lead, a pair, a lone trail and x, so the pair must be found at the second lead
  // and not at the first.
  texts.push_back(u"\xD83D\xD83D\xDE00\xDE00x");
  texts.push_back(u"\u00C5\u00E9");
  texts.push_back(u"");
  for (StringEncoding first : kEncodings) {
    for (StringEncoding second : kEncodings) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      for (bool lossy : {true, false}) {
        for (const std::u16string& text : texts) {
          std::optional<std::u16string> want;
          // want stays none if either step fails: the first when strict writing meets a character
          // it lacks, the second when a written byte is undefined in the other encoding.
          if (auto bytes = dataUsingEncoding(text, first, lossy)) want = initWithData(*bytes, second);
          // reencode changes its argument, so each call gets a fresh copy and the shared text
          // stays as it is for the next combination.
          std::u16string got = text;
          const bool ok = reencode(got, first, second, lossy);
          ASSERT_EQ(ok, want.has_value()) << "unit " << static_cast<int>(text.empty() ? -1 : text[0]);
          ASSERT_EQ(got, want ? *want : text) << "the text stays as it was on failure";
        }
      }
    }
  }
  std::u16string text = u"a";
  // A refused encoding number is answered with false, and the text must be left alone in that case
  // too.
  EXPECT_FALSE(reencode(text, 4, NSMacOSRomanStringEncoding));
  EXPECT_EQ(text, u"a");
}

// Equal pointers show that a second request returns the same tables and does not build another
// set. A number without tables gives null, so a caller has to check before it reads from the
// result.
TEST(Encoding, TablesAreBuiltOnce) {
  EXPECT_EQ(encoding_internal::tablesFor(NSMacOSRomanStringEncoding),
            encoding_internal::tablesFor(NSMacOSRomanStringEncoding));
  EXPECT_EQ(encoding_internal::tablesFor(99), nullptr);
}

}  // namespace
}  // namespace quillora
