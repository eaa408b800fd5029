// SPDX-License-Identifier: Apache-2.0
// Text encodings of the text system: text to bytes and back in every
// encoding the platform numbers, and a guess at the encoding of bytes.
//
//   std::optional<Data> b = dataUsingEncoding(u"caf\u00E9", NSWindowsCP1252StringEncoding, /*lossy=*/true);
//   std::optional<std::u16string> t = initWithData(*b, NSMacOSRomanStringEncoding);   // u"caf\u00C8"
//   initWithData("\x82\xA0", NSShiftJISStringEncoding);                               // u"\u3042"
//
// Encodings are the platform's numbers (StringEncoding). knownEncodings() is
// the one table that maps them onto ICU converters and says where each
// number comes from; a number outside it has no converter, and every
// operation answers none for it.
//
// Decoding is strict: a byte sequence the encoding does not define, or one cut
// off at the end, makes the answer none; nothing becomes U+FFFD. A leading
// byte-order mark is consumed by UTF-8 and by the two forms that carry one
// (NSUnicodeStringEncoding, NSUTF32StringEncoding, which read either byte
// order by it and big-endian without one); the forms of a fixed byte order
// keep U+FEFF as a character. Encoding is strict too unless `lossy`; lone
// surrogates cannot be encoded in any encoding.
//
// Speed: Windows-1252 and Mac OS Roman go through tables read once from ICU
// (a 256-entry byte-to-unit and a 65,536-entry unit-to-byte table, one load a
// character); ASCII, ISO Latin 1, UTF-8 and the UTF-16 forms have loops of
// their own; everything else is ICU's converter, kept per thread
// (bench/encoding_bench.cc).
//
// Windows-1252 leaves the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined.
// ICU passes them through as the C1 controls U+0081 ... U+009D; here they are
// invalid, so such bytes make initWithData answer none and those five controls
// cannot be encoded. Mac OS Roman defines all 256 bytes (0xDB is the euro
// sign, 0xF0 the private-use U+F8FF).
//
// Lossy encoding writes '?' (0x3F) for every character the encoding cannot
// hold: one '?' per character, so a pair of surrogates (one character
// outside the BMP) gives one '?', as does a lone surrogate. '?' rather than
// ICU's SUB (0x1A) for Windows-1252: it is visible in the result, means the
// same in every encoding, and keeps the output printable text. No best-fit
// guessing (ę written as e and the like) is attempted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// The platform's encoding numbers.
using StringEncoding = std::uint32_t;
inline constexpr StringEncoding NSASCIIStringEncoding = 1;
inline constexpr StringEncoding NSJapaneseEUCStringEncoding = 3;
inline constexpr StringEncoding NSUTF8StringEncoding = 4;
inline constexpr StringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr StringEncoding NSShiftJISStringEncoding = 8;
inline constexpr StringEncoding NSISOLatin2StringEncoding = 9;
inline constexpr StringEncoding NSUnicodeStringEncoding = 10;  // UTF-16 with a byte-order mark
inline constexpr StringEncoding NSWindowsCP1251StringEncoding = 11;
inline constexpr StringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr StringEncoding NSWindowsCP1253StringEncoding = 13;
inline constexpr StringEncoding NSWindowsCP1254StringEncoding = 14;
inline constexpr StringEncoding NSWindowsCP1250StringEncoding = 15;
inline constexpr StringEncoding NSISO2022JPStringEncoding = 21;
inline constexpr StringEncoding NSMacOSRomanStringEncoding = 30;
inline constexpr StringEncoding NSUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr StringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr StringEncoding NSUTF32StringEncoding = 0x8C000100;  // with a byte-order mark
inline constexpr StringEncoding NSUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr StringEncoding NSUTF32LittleEndianStringEncoding = 0x9C000100;
// Encodings the platform numbers only through its lower-level encoding
// values: that value with the top bit set.
inline constexpr StringEncoding GB18030StringEncoding = 0x80000632;
inline constexpr StringEncoding GBKStringEncoding = 0x80000631;
inline constexpr StringEncoding Big5StringEncoding = 0x80000A03;
inline constexpr StringEncoding EUCKRStringEncoding = 0x80000940;
inline constexpr StringEncoding KOI8RStringEncoding = 0x80000A02;
inline constexpr StringEncoding ISOLatinCyrillicStringEncoding = 0x80000205;
inline constexpr StringEncoding ISOLatinGreekStringEncoding = 0x80000207;
inline constexpr StringEncoding ISOLatin5StringEncoding = 0x80000209;
inline constexpr StringEncoding ISOLatin9StringEncoding = 0x8000020F;
inline constexpr StringEncoding WindowsHebrewStringEncoding = 0x80000505;
inline constexpr StringEncoding WindowsArabicStringEncoding = 0x80000506;
inline constexpr StringEncoding MacCyrillicStringEncoding = 0x80000007;
inline constexpr StringEncoding MacCentralEurRomanStringEncoding = 0x8000001D;
inline constexpr StringEncoding ISOLatin7StringEncoding = 0x8000020D;  // ISO 8859-13, Baltic
inline constexpr StringEncoding ISO2022CNStringEncoding = 0x80000830;
inline constexpr StringEncoding KOI8UStringEncoding = 0x80000A08;
inline constexpr StringEncoding ISOLatinArabicStringEncoding = 0x80000206;
inline constexpr StringEncoding ISOLatinHebrewStringEncoding = 0x80000208;
inline constexpr StringEncoding ISOLatinThaiStringEncoding = 0x8000020B;  // TIS-620
inline constexpr StringEncoding DOSCyrillicStringEncoding = 0x80000413;   // IBM 855
inline constexpr StringEncoding DOSRussianStringEncoding = 0x8000041B;    // IBM 866
inline constexpr StringEncoding DOSKoreanStringEncoding = 0x80000422;     // code page 949
inline constexpr StringEncoding ISO2022KRStringEncoding = 0x80000840;
inline constexpr StringEncoding EUCTWStringEncoding = 0x80000931;

// The same numbers by the names of their charsets, for callers that think in
// those: Encoding::windows1252 is NSWindowsCP1252StringEncoding.
namespace Encoding {
// Encoding::name is the platform number of the charset `name`.
inline constexpr StringEncoding ascii = NSASCIIStringEncoding;
inline constexpr StringEncoding eucJP = NSJapaneseEUCStringEncoding;
inline constexpr StringEncoding utf8 = NSUTF8StringEncoding;
inline constexpr StringEncoding iso8859_1 = NSISOLatin1StringEncoding;
inline constexpr StringEncoding shiftJIS = NSShiftJISStringEncoding;
inline constexpr StringEncoding iso8859_2 = NSISOLatin2StringEncoding;
inline constexpr StringEncoding utf16 = NSUnicodeStringEncoding;
inline constexpr StringEncoding windows1251 = NSWindowsCP1251StringEncoding;
inline constexpr StringEncoding windows1252 = NSWindowsCP1252StringEncoding;
inline constexpr StringEncoding windows1253 = NSWindowsCP1253StringEncoding;
inline constexpr StringEncoding windows1254 = NSWindowsCP1254StringEncoding;
inline constexpr StringEncoding windows1250 = NSWindowsCP1250StringEncoding;
inline constexpr StringEncoding iso2022JP = NSISO2022JPStringEncoding;
inline constexpr StringEncoding macRoman = NSMacOSRomanStringEncoding;
inline constexpr StringEncoding utf16BE = NSUTF16BigEndianStringEncoding;
inline constexpr StringEncoding utf16LE = NSUTF16LittleEndianStringEncoding;
inline constexpr StringEncoding utf32 = NSUTF32StringEncoding;
inline constexpr StringEncoding utf32BE = NSUTF32BigEndianStringEncoding;
inline constexpr StringEncoding utf32LE = NSUTF32LittleEndianStringEncoding;
inline constexpr StringEncoding gb18030 = GB18030StringEncoding;
inline constexpr StringEncoding gbk = GBKStringEncoding;
inline constexpr StringEncoding big5 = Big5StringEncoding;
inline constexpr StringEncoding eucKR = EUCKRStringEncoding;
inline constexpr StringEncoding koi8R = KOI8RStringEncoding;
inline constexpr StringEncoding iso8859_5 = ISOLatinCyrillicStringEncoding;
inline constexpr StringEncoding iso8859_6 = ISOLatinArabicStringEncoding;
inline constexpr StringEncoding iso8859_7 = ISOLatinGreekStringEncoding;
inline constexpr StringEncoding iso8859_8 = ISOLatinHebrewStringEncoding;
inline constexpr StringEncoding iso8859_9 = ISOLatin5StringEncoding;
inline constexpr StringEncoding tis620 = ISOLatinThaiStringEncoding;
inline constexpr StringEncoding iso8859_15 = ISOLatin9StringEncoding;
inline constexpr StringEncoding windows1255 = WindowsHebrewStringEncoding;
inline constexpr StringEncoding windows1256 = WindowsArabicStringEncoding;
inline constexpr StringEncoding macCyrillic = MacCyrillicStringEncoding;
inline constexpr StringEncoding macCentralEurope = MacCentralEurRomanStringEncoding;
inline constexpr StringEncoding iso8859_13 = ISOLatin7StringEncoding;
inline constexpr StringEncoding iso2022CN = ISO2022CNStringEncoding;
inline constexpr StringEncoding koi8U = KOI8UStringEncoding;
inline constexpr StringEncoding ibm855 = DOSCyrillicStringEncoding;
inline constexpr StringEncoding ibm866 = DOSRussianStringEncoding;
inline constexpr StringEncoding windows949 = DOSKoreanStringEncoding;
inline constexpr StringEncoding iso2022KR = ISO2022KRStringEncoding;
inline constexpr StringEncoding eucTW = EUCTWStringEncoding;
}  // namespace Encoding

// 0 and every value from 0xFFFFFFF0 up mean "no particular encoding".
[[nodiscard]] constexpr bool isParticularEncoding(StringEncoding e) { return e != 0 && e < 0xFFFFFFF0u; }

// A row of knownEncodings(): a number, the converter that serves it, and its name.
struct QUILLORA_API EncodingInfo {
  // The platform number.
  StringEncoding encoding;
  const char* icuName;  // the ICU converter
  const char* name;     // for people: "Windows-1252"
};

// Every encoding with a converter, in the order of their numbers.
[[nodiscard]] QUILLORA_API std::span<const EncodingInfo> knownEncodings();
// The entry of `encoding`, or null.
[[nodiscard]] QUILLORA_API const EncodingInfo* encodingInfo(StringEncoding encoding);
// The charset name of `encoding` ("windows-1252", "KOI8-R", "UTF-16LE"), the
// name `--encoding` takes; empty for a number without a converter.
[[nodiscard]] QUILLORA_API std::string_view encodingName(StringEncoding encoding);
// The reverse: the encoding whose converter has this charset name (an IANA
// or ICU name or alias, compared as ICU does: "utf8" is "UTF-8", "latin1" is
// ISO-8859-1), or none. encodingForCharsetName(encodingName(e)) is e.
[[nodiscard]] QUILLORA_API std::optional<StringEncoding> encodingForCharsetName(std::string_view name);

// The bytes of `text` in `encoding`. Without `lossy`, none when a character
// cannot be encoded; with it, such a character becomes '?'. None for an
// encoding without a converter. The forms with a byte-order mark write it
// first, in the machine's byte order as ICU writes them (FF FE, FF FE 00 00
// on x86 and ARM).
[[nodiscard]] QUILLORA_API std::optional<Data> dataUsingEncoding(std::u16string_view text, StringEncoding encoding,
                                                    bool lossy = false);

// The text of `bytes` read in `encoding`; none when the bytes are not valid
// in it or the encoding has no converter. Not `complete`: the bytes are the
// start of something longer, so a sequence cut off at their end is left
// out rather than a fault.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> initWithData(std::string_view bytes, StringEncoding encoding,
                                                         bool complete = true);

// Strict decoding in pieces, for input that comes in chunks (a file): the
// same text as initWithData of all the pieces at once, whatever the cuts.
//
//   TextDecoder d(NSUTF8StringEncoding);
//   while (read(chunk)) if (!d.decode(chunk, text, false)) fail();
//   if (!d.decode({}, text, true)) fail();
class QUILLORA_API TextDecoder {
 public:
  // A decoder of the bytes of `encoding`, fed in pieces; one without a converter fails every piece.
  explicit TextDecoder(StringEncoding encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // False when the encoding has no converter.
  [[nodiscard]] bool valid() const;
  // Appends the text of `bytes` to `out`; `final` for the last piece. False
  // when the bytes are invalid (or, with `final`, cut off), after which the
  // decoder and what it appended are of no use.
  [[nodiscard]] bool decode(std::string_view bytes, std::u16string& out, bool final);
  // The most units `bytes` bytes can give: what to reserve.
  [[nodiscard]] std::size_t maxUnits(std::size_t bytes) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Guesses of ICU's charset detector (ucsdet) for `bytes`, best first, with a
// confidence (0 to 100) of at least `minimumConfidence`, as far as they have
// a converter here. Looks at a sample of at most a megabyte, starting a
// little before the first byte above 0x7F. The detection that weighs every
// sign is detectTextEncodings (encoding_detection.h); this is one of its
// opinions.
[[nodiscard]] QUILLORA_API std::vector<StringEncoding> detectEncodings(std::string_view bytes, int minimumConfidence);

// Replaces `text` by its bytes in `first` read back in `second`, in one pass
// over the text and without the bytes in between: the same result as
// initWithData(*dataUsingEncoding(text, first, lossy), second). False, with
// `text` unchanged, when that gives none.
[[nodiscard]] QUILLORA_API bool reencode(std::u16string& text, StringEncoding first, StringEncoding second, bool lossy = true);

// The forms above with the reason when there is no answer (status.h). They
// cost what their plain forms cost; finding the reason takes one more pass
// over the input, on failure only.
//
// initWithData: unknownEncoding for a number without a converter;
// undecodable with the byte offset of the first sequence the encoding does
// not define ("not valid Shift_JIS at byte 17"), or of the one cut off at
// the end ("... cut off at byte 40").
[[nodiscard]] QUILLORA_API Result<std::u16string> decodeText(std::string_view bytes, StringEncoding encoding,
                                                              bool complete = true);
// dataUsingEncoding without loss: unknownEncoding, or unencodable naming the
// first character that cannot be written and its index in UTF-16 units
// ("U+20AC at index 3 cannot be written in ISO-8859-1"; a lone surrogate is
// named as one).
[[nodiscard]] QUILLORA_API Result<Data> encodeText(std::u16string_view text, StringEncoding encoding);
// encodingForCharsetName: unknownEncoding naming the name.
[[nodiscard]] QUILLORA_API Result<StringEncoding> encodingNamed(std::string_view name);

namespace encoding_internal {

// The built tables of one encoding. `toUnicode[b]` is the unit of byte b, or
// kUndefined. `fromUnicode[c]` is the byte of unit c, or '?' when c cannot be
// encoded (so an entry '?' for a unit other than '?' means "unmappable").
struct QUILLORA_API SingleByteTables {
  static constexpr char16_t kUndefined = 0xFFFF;  // a noncharacter: never a mapping
  char16_t toUnicode[256];
  std::uint8_t fromUnicode[65536];
};

// Built on first use from ICU and kept; none for an unknown encoding or when
// ICU lacks the converter.
[[nodiscard]] QUILLORA_API const SingleByteTables* tablesFor(StringEncoding encoding);

// first's unit-to-byte table composed with second's byte-to-unit table: one
// load per unit. An entry '?' for a unit other than '?' means the unit cannot
// be encoded in first; kUndefined that its byte is undefined in second.
struct QUILLORA_API ReencodingTable {
  char16_t units[65536];
  bool hasUndefined;  // some unit's byte is undefined in second: a lossy pass can fail
};
[[nodiscard]] QUILLORA_API const ReencodingTable* reencodingTable(StringEncoding first, StringEncoding second);

// The ICU converter name of an encoding ("windows-1252", "macintosh"), or
// null: the icuName of its knownEncodings() entry.
[[nodiscard]] QUILLORA_API const char* icuConverterName(StringEncoding encoding);

}  // namespace encoding_internal

}  // namespace quillora
