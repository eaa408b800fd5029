// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/encoding_detection.h"

#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/support/encoding_corpus.h"

namespace quillora {
namespace {

using namespace std::string_literals;

// The signs that come before ASCII and UTF-8, and the single-byte sets
// that read alike; each case gives the first answer and its text.
TEST(DetectTextEncodings, SignsAndLookalikes) {
  std::string greek1253 = "\xD4\xEF \xF0\xF1\xF9\xDF \xF0\xE5\xF1\xF0\xE1\xF4\xDE\xF3\xE1\xEC\xE5 \xEC\xDD\xF7\xF1\xE9 "
                          "\xF4\xEF \xEB\xE9\xEC\xDC\xED\xE9.";
  struct Case {
    const char* name;
    std::string bytes;
    StringEncoding want;
    std::u16string text;
  };
  const Case cases[] = {
      {"UTF-16LE without a mark is not ASCII", "H\0e\0l\0l\0o\0"s, NSUTF16LittleEndianStringEncoding, u"Hello"},
      {"UTF-16BE without a mark", "\0H\0e\0l\0l\0o"s, NSUTF16BigEndianStringEncoding, u"Hello"},
      {"UTF-32LE without a mark", "H\0\0\0i\0\0\0!\0\0\0"s, NSUTF32LittleEndianStringEncoding, u"Hi!"},
      {"UTF-32BE without a mark", "\0\0\0H\0\0\0i"s, NSUTF32BigEndianStringEncoding, u"Hi"},
      // Thai in UTF-16 has no NUL and no byte above 0x7F: 0E01 0E32 ...
      {"UTF-16LE of Thai, 7-bit bytes", "\x01\x0E\x32\x0E\x23\x0E\x1A\x0E\x49\x0E\x32\x0E\x19\x0E"s,
       NSUTF16LittleEndianStringEncoding, u"\u0E01\u0E32\u0E23\u0E1A\u0E49\u0E32\u0E19"},
      {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B", NSISO2022JPStringEncoding, u"\u3053\u3093\u306B\u3061\u306F"},
      {"ISO-2022-KR", "\x1B$)C\x0E\x3E\x48\x33\x67\x0F", ISO2022KRStringEncoding, u"\uC548\uB155"},
      {"ISO-2022-CN", "\x1B$)A\x0E\x56\x50\x4E\x44\x0F", ISO2022CNStringEncoding, u"\u4E2D\u6587"},
      {"ASCII", "plain text\n", NSASCIIStringEncoding, u"plain text\n"},
      // Controls and stray NULs in 8-bit text do not make it UTF-16.
      {"overstruck ASCII", "N\bNA\bAM\bME\bE\n\tls - list", NSASCIIStringEncoding, u"N\bNA\bAM\bME\bE\n\tls - list"},
      {"ASCII with a stray NUL", "a line of plain text, then one NUL\0 and more plain words after it, to the end"s,
       NSASCIIStringEncoding, u"a line of plain text, then one NUL\0 and more plain words after it, to the end"s},
      {"UTF-8", "caf\xC3\xA9", NSUTF8StringEncoding, u"caf\u00E9"},
      {"Windows-1252 heavy in symbols", "Gr\xFC\xDF" "e \x84\x80\x93 ", NSWindowsCP1252StringEncoding,
       u"Gr\u00FC\u00DFe \u201E\u20AC\u201C "},
      {"Mac OS Roman", "Der Eintritt kostet \xE3nur\xD2 zw\x9Alf \xDB, Gr\x9F\xA7" "e aus M\x9Fnchen.",
       NSMacOSRomanStringEncoding, u"Der Eintritt kostet \u201Enur\u201C zw\u00F6lf \u20AC, Gr\u00FC\u00DFe aus M\u00FCnchen."},
      {"Mac OS Roman's ö, not Windows-1252's š", "Ein sch\x9Aner Tag.\n", NSMacOSRomanStringEncoding,
       u"Ein sch\u00F6ner Tag.\n"},
      {"Mac OS Roman's euro sign, not a lone Windows-1252 \u00DB", "10 \xDB only\n", NSMacOSRomanStringEncoding,
       u"10 \u20AC only\n"},
      // The detectors guess UTF-16 here, whose reading is two CJK ideographs.
      {"Czech in Windows-1250 keeps its \u0161 and \u017E", "\x8A\x9D" "astn\xFD nov\xFD rok, \x8E" "ofie!\n",
       NSWindowsCP1250StringEncoding, u"\u0160\u0165astn\u00FD nov\u00FD rok, \u017Dofie!\n"},
      // uchardet calls it Windows-1252, which reads it as Latin letters and signs.
      {"a few words in Big5", "\xA7\x41\xA6\x6E\xA5\x40\xAC\xC9\n", Big5StringEncoding, u"\u4F60\u597D\u4E16\u754C\n"},
      {"a word in Windows-1252", "a\xF1o\n", NSWindowsCP1252StringEncoding, u"a\u00F1o\n"},
      {"a short Russian sentence in Windows-1251",
       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? \xD1\xE5\xE3\xEE\xE4\xED\xFF \xF5\xEE\xF0\xEE\xF8\xE0\xFF "
       "\xEF\xEE\xE3\xEE\xE4\xE0.",
       NSWindowsCP1251StringEncoding,
       u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043A\u0430\u043A \u0434\u0435\u043B\u0430? "
       u"\u0421\u0435\u0433\u043E\u0434\u043D\u044F \u0445\u043E\u0440\u043E\u0448\u0430\u044F "
       u"\u043F\u043E\u0433\u043E\u0434\u0430."},
      // ISO 8859-7 reads these bytes alike: either will do (0).
      {"Greek in Windows-1253 reads as Greek", greek1253, 0,
       *initWithData(greek1253, NSWindowsCP1253StringEncoding)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StringEncoding> got = detectTextEncodings(c.bytes);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(initWithData(c.bytes, got.front()), c.text) << encodingName(got.front());
    if (c.want != 0) {
      EXPECT_EQ(got.front(), c.want) << encodingName(got.front());
    }
  }
}

// Text that is not prose: the punctuation of tables, markup and code sits
// between letters, and must not count against the set that reads it.
TEST(DetectTextEncodings, FilesThatAreNotProse) {
  struct Case {
    const char* name;
    std::string utf8;
    const char* encodings;  // iconv names, each case made in each
  };
  const Case cases[] = {
      {"CSV", "name;city;amount\nJos\u00E9;S\u00E3o Paulo;12,50\nZo\u00EB;Z\u00FCrich;7,00\n"
              "Fran\u00E7ois;Besan\u00E7on;3,20\n",
       "WINDOWS-1252 ISO-8859-1 MACINTOSH"},
      {"HTML", "<html><head><title>Caf\u00E9 M\u00FCller</title></head>\n<body><p>\u00D6ffnungszeiten: "
               "Mo\u2013Fr 8\u201318 Uhr. Preise ab 2,50 \u20AC.</p></body></html>\n",
       "WINDOWS-1252 MACINTOSH"},
      {"subtitles", "1\n00:00:01,000 --> 00:00:04,000\nDobr\u00FD den, jak se m\u00E1te?\n\n2\n"
                    "00:00:05,000 --> 00:00:08,500\nD\u011Bkuji, dob\u0159e. A vy?\n",
       "WINDOWS-1250 ISO-8859-2"},
      {"code", "// \u0412\u044B\u0447\u0438\u0441\u043B\u044F\u0435\u0442 \u0441\u0443\u043C\u043C\u0443.\n"
               "int sum(const int* a, int n) {\n    int s = 0;  // \u043D\u0430\u043A\u043E\u043F\u0438\u0442"
               "\u0435\u043B\u044C\n    for (int i = 0; i < n; ++i) s += a[i];\n    return s;\n}\n",
       "WINDOWS-1251 KOI8-R IBM866"},
  };
  for (const Case& c : cases) {
    std::string encodings = c.encodings;
    for (std::size_t at = 0; at < encodings.size();) {
      const std::size_t end = std::min(encodings.find(' ', at), encodings.size());
      const std::string encoding = encodings.substr(at, end - at);
      at = end + 1;
      SCOPED_TRACE(std::string(c.name) + " in " + encoding);
      const std::optional<std::string> bytes = testing::iconvConvert(c.utf8, encoding.c_str());
      ASSERT_TRUE(bytes);
      const std::vector<StringEncoding> got = detectTextEncodings(*bytes);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(initWithData(*bytes, got.front()), utf16FromUtf8(c.utf8)) << encodingName(got.front());
    }
  }
}

// Latin 1 defines every byte, so only plausibility keeps C1 controls and
// stray NULs from being answered as its text.
TEST(DetectTextEncodings, ControlsAreNoText) {
  std::string noise;
  for (int i = 0; i < 64; ++i) noise += "ab\x81\x8D\x8F\x90\x9D\x00\xFF"s;
  for (StringEncoding e : detectTextEncodings(noise)) EXPECT_NE(e, NSISOLatin1StringEncoding);
}

// Only the start is weighed: a sample cut in the middle of a character is
// no fault, and bytes far beyond the sample change nothing.
TEST(DetectTextEncodings, LargeInputIsSampled) {
  std::string big;
  while (big.size() < 3 * kDetectionSample) big += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80! ";
  big.resize(kDetectionSample + 1);  // cuts the sample's last character
  EXPECT_EQ(detectTextEncodings(big, false), std::vector<StringEncoding>{NSUTF8StringEncoding});
  std::string padded(2 * kDetectionSample, 'a');
  padded += "\xFF\xFF";
  EXPECT_EQ(detectTextEncodings(padded).front(), NSASCIIStringEncoding) << "only the sample is looked at";
}

TEST(Implausibility, OrdinaryTextAgainstMisreadings) {
  const std::u16string ordinary[] = {
      u"Viele Gr\u00FC\u00DFe aus M\u00FCnchen, schreibt J\u00FCrgen.",
      u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!",
      u"\u03A4\u03BF \u03C0\u03C1\u03C9\u03AF \u03C0\u03B5\u03C1\u03C0\u03B1\u03C4\u03AE\u03C3\u03B1\u03BC\u03B5.",
      u"\u6628\u5929\u508D\u665A\uFF0C\u6211\u4EEC\u6CBF\u7740\u6CB3\u8FB9\u6563\u6B65\u3002",
      u"\u0E40\u0E21\u0E37\u0E48\u0E2D\u0E40\u0E0A\u0E49\u0E32\u0E19\u0E35\u0E49",
      u"don\u2019t stop, it's a well-known fact.",
      u"Gr\u00F6\u00DFe: 10\u00D720 cm, 5 m\u00B2",
  };
  for (const std::u16string& t : ordinary) EXPECT_EQ(implausibility(t), 0.0);
  const std::u16string misread[] = {
      u"Gr\u0178\u00A7e aus M\u0178nchen",        // Mac OS Roman read as Windows-1252
      u"b\u00BDuf bourguignon",                    // ISO 8859-15 read as Latin 1
      u"\u043F\u0420\u0418\u0412\u0415\u0422",     // KOI8-R read as Windows-1251
      u"Poci\u00B9g sp\u00F3\u008Fni\u00B3",      // Windows-1250 read as Latin 1
      u"caf\uE000 \u0001\u0002",
  };
  for (const std::u16string& t : misread) EXPECT_GT(implausibility(t), 0.05);
}

TEST(EncodingNames, EveryNameReadsBack) {
  for (const EncodingInfo& e : knownEncodings()) {
    SCOPED_TRACE(e.icuName);
    EXPECT_FALSE(encodingName(e.encoding).empty());
    EXPECT_EQ(encodingForCharsetName(encodingName(e.encoding)), e.encoding);
  }
  EXPECT_EQ(encodingName(0), "");
  EXPECT_EQ(encodingName(KOI8RStringEncoding), "KOI8-R");
  EXPECT_EQ(Encoding::koi8R, 2147486210u);
  EXPECT_EQ(Encoding::windows1252, NSWindowsCP1252StringEncoding);
  EXPECT_EQ(encodingForCharsetName("ISO-8859-8-I"), Encoding::iso8859_8);
  EXPECT_EQ(encodingForCharsetName("CP949"), Encoding::windows949);
  EXPECT_EQ(encodingForCharsetName("x-mac-cyrillic"), Encoding::macCyrillic);
  EXPECT_EQ(encodingForCharsetName("IBM866"), Encoding::ibm866);
  EXPECT_EQ(encodingForCharsetName("windows1252"), Encoding::windows1252);
}

}  // namespace
}  // namespace quillora
