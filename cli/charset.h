// SPDX-License-Identifier: Apache-2.0
// Plain text in an encoding named on the command line (--encoding), through
// the encodings of the text system (host/platform/text/encoding.h): its
// names ("windows-1252", "latin1", "Shift_JIS", "UTF-16", ...), its strict
// decoding and encoding, with the place of the first fault found for the
// message.
//
//   auto e = encodingNamed("latin1");
//   auto text = decodeCharset(bytes, *e);
//   if (auto* fault = std::get_if<CharsetFault>(&text)) report(fault->offset);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quillora/platform/text/encoding.h"

namespace quillora::cli {

struct CharsetFault {
  // Decoding: the length of the longest start of the bytes that reads, so
  // the offset of the first byte that does not. Encoding: the UTF-16 offset
  // of the first character the encoding cannot hold.
  std::size_t offset;
};

// The encoding of a charset name, or none when the text system has no
// converter by that name.
[[nodiscard]] std::optional<StringEncoding> encodingNamed(std::string_view name);

// Strict both ways: a byte sequence the encoding does not define, or a
// character it cannot hold, is a fault; nothing becomes a substitute. The
// place of a fault is searched only once there is one.
[[nodiscard]] std::variant<std::u16string, CharsetFault> decodeCharset(std::string_view bytes, StringEncoding encoding);
[[nodiscard]] std::variant<Data, CharsetFault> encodeCharset(std::u16string_view text, StringEncoding encoding);

}  // namespace quillora::cli
