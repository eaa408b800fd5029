// Text encodings of the text system: text to bytes and back in the two
// single-byte encodings the services re-read between.
//
//   std::optional<Data> b = dataUsingEncoding(u"caf\u00E9", NSWindowsCP1252StringEncoding, /*lossy=*/true);
//   std::optional<std::u16string> t = initWithData(*b, NSMacOSRomanStringEncoding);   // u"caf\u00C8"
//
// The mappings are ICU's ("windows-1252", "macintosh"), read once per process
// into a 256-entry byte-to-unit table and a 65,536-entry unit-to-byte table;
// conversion is then one table load per character (bench/encoding_bench.cc).
//
// Windows-1252 leaves the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined.
// ICU passes them through as the C1 controls U+0081 ... U+009D; here they are
// invalid, so such bytes make initWithData answer none and those five controls
// cannot be encoded. Mac OS Roman defines all 256 bytes (0xDB is the euro
// sign, 0xF0 the private-use U+F8FF).
//
// Lossy encoding writes '?' (0x3F) for every character the encoding cannot
// hold: one byte per character, so a pair of surrogates (one character
// outside the BMP) gives one '?', as does a lone surrogate. '?' rather than
// ICU's SUB (0x1A) for Windows-1252: it is visible in the result, means the
// same in both encodings, and keeps the output printable text. No best-fit
// guessing (ę written as e and the like) is attempted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/text/pasteboard_types.h"

namespace quillora {

// The platform's encoding numbers.
using StringEncoding = std::uint32_t;
inline constexpr StringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr StringEncoding NSMacOSRomanStringEncoding = 30;

// The bytes of `text` in `encoding`, one per character. Without `lossy`, none
// when a character cannot be encoded; with it, such a character becomes '?'.
// None for an encoding other than the two above.
[[nodiscard]] std::optional<Data> dataUsingEncoding(std::u16string_view text, StringEncoding encoding,
                                                    bool lossy = false);

// The text of `bytes` read in `encoding`; none when a byte is not defined in
// it or the encoding is not one of the two above.
[[nodiscard]] std::optional<std::u16string> initWithData(std::string_view bytes, StringEncoding encoding);

// Replaces `text` by its bytes in `first` read back in `second`, in one pass
// over the text and without the bytes in between: the same result as
// initWithData(*dataUsingEncoding(text, first, lossy), second). False, with
// `text` unchanged, when that gives none.
[[nodiscard]] bool reencode(std::u16string& text, StringEncoding first, StringEncoding second, bool lossy = true);

namespace encoding_internal {

// The built tables of one encoding. `toUnicode[b]` is the unit of byte b, or
// kUndefined. `fromUnicode[c]` is the byte of unit c, or '?' when c cannot be
// encoded (so an entry '?' for a unit other than '?' means "unmappable").
struct SingleByteTables {
  static constexpr char16_t kUndefined = 0xFFFF;  // a noncharacter: never a mapping
  char16_t toUnicode[256];
  std::uint8_t fromUnicode[65536];
};

// Built on first use from ICU and kept; none for an unknown encoding or when
// ICU lacks the converter.
[[nodiscard]] const SingleByteTables* tablesFor(StringEncoding encoding);

// first's unit-to-byte table composed with second's byte-to-unit table: one
// load per unit. An entry '?' for a unit other than '?' means the unit cannot
// be encoded in first; kUndefined that its byte is undefined in second.
struct ReencodingTable {
  char16_t units[65536];
  bool hasUndefined;  // some unit's byte is undefined in second: a lossy pass can fail
};
[[nodiscard]] const ReencodingTable* reencodingTable(StringEncoding first, StringEncoding second);

// The ICU converter name of an encoding ("windows-1252", "macintosh"), or null.
[[nodiscard]] const char* icuConverterName(StringEncoding encoding);

}  // namespace encoding_internal

}  // namespace quillora
