// SPDX-License-Identifier: Apache-2.0
// Base64 of a selection's UTF-8 bytes, apart from the pasteboard.
//
//   base64EncodedString(u"hi\n");         // u"aGkK"
//   base64DecodedString(u"aGkK");         // u"hi\n"
//   base64DecodedString(u"aG\r\nkK");      // u"hi\n": line breaks of wrapped Base64 are skipped
//   base64DecodedString(u"a$GkK");        // none
//
// The codec is that of files/base64.h. Its decoders take anything (a unit
// outside the alphabet counts as 0), which suits names and settings the
// library wrote itself; a selection can be anything, so decoding here
// checks first and refuses what is not Base64 instead of giving garbage.
//
// The services read plain text held as UTF-8 bytes (a file's) as those
// bytes, and the decoder stores its checked UTF-8 as it is: a large
// selection then never has a UTF-16 copy on the decoding side, nor on the
// encoding side's input (bench/compare_services2.sh).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/services/byte_stream.h"

namespace quillora {

// The UTF-8 bytes (a lone surrogate as U+FFFD) in Base64, padded with "=",
// on one line. Empty text gives empty text. The text goes through UTF-8 in
// pieces that stay in the cache, into a result sized once.
[[nodiscard]] QUILLORA_API std::u16string base64EncodedString(std::u16string_view text);

// The text whose UTF-8 bytes `text` holds in Base64 (the standard alphabet).
// White space anywhere is skipped, and the padding may be left out. None
// when any other unit is not of the alphabet, "=" stands before the end or
// more than two of it, the number of digits cannot end Base64 (4k + 1), or
// the bytes are not UTF-8. Blank text gives empty text. One pass into the
// bytes (runs of digits through the codec's vector blocks), one to check
// them, one to decode them into the storage of `text`.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> base64DecodedString(std::u16string text);

// doEncodeBase64Service and doDecodeBase64Service on plain text given as a
// stream of UTF-8 bytes (byte_stream.h), for `quillora run`: the same result
// and the same failures as the services on the whole text, in the memory of
// one piece. The encoder carries the 1 or 2 bytes past a piece's last whole
// group; the decoder carries a group of digits begun and a UTF-8 sequence
// of decoded bytes cut short, and fails at the first unit that cannot be
// Base64.
[[nodiscard]] QUILLORA_API std::unique_ptr<ByteStream> base64EncodingStream();
[[nodiscard]] QUILLORA_API std::unique_ptr<ByteStream> base64DecodingStream();

}  // namespace quillora
