/*
 * Checks conversion between UTF-16 text and two single-byte encodings, Windows CP1252 and Mac OS
 * Roman. The lookup tables are first compared with ICU for every byte and every 16-bit unit. The
 * encode and decode calls are then tested with chosen texts, in strict and in lossy mode. Last,
 * reencode is held to the result of encoding and decoding in turn, so those two calls serve as its
 * reference.
 */
#include "host/platform/text/encoding.h"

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

constexpr StringEncoding kEncodings[] = {NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding};
// These five bytes have no character in CP1252. The tests count them as undefined even where the
// ICU converter gives a C1 control such as U+0081 for them.
constexpr std::uint8_t kCP1252Undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool isCP1252Undefined(int b) {
  return std::find(std::begin(kCP1252Undefined), std::end(kCP1252Undefined), b) != std::end(kCP1252Undefined);
}

// Lets unique_ptr own an ICU converter, which must be released with ucnv_close and not with
// delete.
struct Closer {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::unique_ptr<UConverter, Closer> stoppingConverter(StringEncoding e) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, Closer> c(ucnv_open(encoding_internal::icuConverterName(e), &err));
  EXPECT_TRUE(U_SUCCESS(err));
  // By default ICU puts a substitute in place of what it cannot convert and reports success. With
  // the stop callbacks it returns an error, which is how the table test recognises a byte or unit
  // without a mapping.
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
      ucnv_resetToUnicode(cnv.get());
      const int32_t n = ucnv_toUChars(cnv.get(), out, 4, &in, 1, &err);
      // Anything but exactly one resulting unit counts as undefined, as the table has room for one
      // unit per byte.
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
      // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise become
      // -23 and fail the want >= 0 tests below. Surrogates count as unencodable, since one alone
      // is no character.
      int want = (U_SUCCESS(err) && n == 1 && !U16_IS_SURROGATE(c)) ? static_cast<unsigned char>(out[0]) : -1;
      if (cp1252 && want >= 0 && isCP1252Undefined(want)) want = -1;
      // The table holds '?' for a unit that has no byte. That is ambiguous only for '?' itself, so
      // each other unit that gives '?' is turned into -1 to match want.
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
  // The same text has different bytes in the two encodings: U+00E9 is 0xE9 in CP1252 and 0x8E in
  // Mac OS Roman. Texts with a NUL need an explicit length, or they would end at the NUL.
  const Case cases[] = {
      {"ascii is itself", NSWindowsCP1252StringEncoding, u"Hi!\n\t~\x7F", "Hi!\n\t~\x7F"},
      {"ascii is itself in Mac Roman", NSMacOSRomanStringEncoding, u"Hi!\n\t~\x7F", "Hi!\n\t~\x7F"},
      {"cp1252 letters and punctuation", NSWindowsCP1252StringEncoding, u"\u00E9\u20AC\u201C\u0178",
       "\xE9\x80\x93\x9F"},
      {"Mac Roman letters", NSMacOSRomanStringEncoding, u"\u00E9\u00C5\u20AC\uF8FF", "\x8E\x81\xDB\xF0"},
      {"NUL is a character", NSMacOSRomanStringEncoding, std::u16string_view(u"a\0b", 3), std::string("a\0b", 3)},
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
  // Lossy mode writes one '?' per character, not per unit. The pair in the second case takes two
  // units and gives one '?', while a trail followed by a lead is no pair and gives two.
  const Case cases[] = {
      {"a CJK letter", NSWindowsCP1252StringEncoding, u"a\u4E00b", "a?b"},
      {"a pair of surrogates is one character", NSWindowsCP1252StringEncoding, u"x\U0001F600y", "x?y"},
      {"a lone lead surrogate", NSMacOSRomanStringEncoding, u"x\xD83D", "x?"},
      {"a lone trail surrogate before a lead", NSMacOSRomanStringEncoding, u"\xDE00\xD83Dz", "??z"},
      {"C1 control of an undefined cp1252 byte", NSWindowsCP1252StringEncoding, u"\u0081", "?"},
      {"Mac Roman has no cp1252-only letter", NSMacOSRomanStringEncoding, u"\u017D", "?"},
      {"a question mark stays one", NSWindowsCP1252StringEncoding, u"?\u4E00?", "???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(dataUsingEncoding(c.text, c.encoding, false));
    auto lossy = dataUsingEncoding(c.text, c.encoding, true);
    ASSERT_TRUE(lossy);
    EXPECT_EQ(*lossy, c.lossy);
  }
  // A '?' that is really in the text must not be mistaken for the mark of an unmappable character,
  // so strict mode accepts it.
  EXPECT_EQ(dataUsingEncoding(u"?", NSWindowsCP1252StringEncoding, false), std::optional<Data>("?"));
}

TEST(Encoding, UndefinedBytesGiveNone) {
  for (std::uint8_t b : kCP1252Undefined) {
    SCOPED_TRACE(static_cast<int>(b));
    // The valid bytes in front show that one undefined byte fails the whole input; no partial text
    // is returned.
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
  EXPECT_EQ(mac->size(), 256u);
}

TEST(Encoding, EmptyAndUnknown) {
  // Empty input succeeds with an empty result, which is different from the nullopt given for
  // failure.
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
  // One text for each 16-bit value, lone surrogates included.
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) texts.emplace_back(1, static_cast<char16_t>(c));
  texts.push_back(u"caf\u00E9 \U0001F600 na\u00EFve \u4E00?");
  texts.push_back(u"\xD83D\xD83D\xDE00\xDE00x");
  // U+00C5 is byte 0x81 in Mac OS Roman, which CP1252 leaves undefined. In that order the second
  // step fails even in lossy mode, as lossy applies to encoding only.
  texts.push_back(u"\u00C5\u00E9");
  texts.push_back(u"");
  for (StringEncoding first : kEncodings) {
    for (StringEncoding second : kEncodings) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      for (bool lossy : {true, false}) {
        for (const std::u16string& text : texts) {
          std::optional<std::u16string> want;
          // want stays empty when either step fails, and reencode must then return false.
          if (auto bytes = dataUsingEncoding(text, first, lossy)) want = initWithData(*bytes, second);
          std::u16string got = text;
          const bool ok = reencode(got, first, second, lossy);
          ASSERT_EQ(ok, want.has_value()) << "unit " << static_cast<int>(text.empty() ? -1 : text[0]);
          // reencode works on the string in place, so a failure found late in the text must not
          // leave its beginning already converted.
          ASSERT_EQ(got, want ? *want : text) << "the text stays as it was on failure";
        }
      }
    }
  }
  std::u16string text = u"a";
  EXPECT_FALSE(reencode(text, 4, NSMacOSRomanStringEncoding));
  EXPECT_EQ(text, u"a");
}

TEST(Encoding, TablesAreBuiltOnce) {
  // The addresses are compared: a second call has to return the same table object, not an equal
  // new one.
  EXPECT_EQ(encoding_internal::tablesFor(NSMacOSRomanStringEncoding),
            encoding_internal::tablesFor(NSMacOSRomanStringEncoding));
  EXPECT_EQ(encoding_internal::tablesFor(99), nullptr);
}

}  // namespace
}  // namespace quillora
