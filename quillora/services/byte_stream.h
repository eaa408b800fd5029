// SPDX-License-Identifier: Apache-2.0
// A service that takes its input as a stream of bytes cut anywhere between
// UTF-8 sequences, carrying across each cut what it needs, so that
// `quillora run` can serve it in bounded memory whatever the input's lines.
//
//   std::unique_ptr<ByteStream> s = base64EncodingStream();
//   std::string out;
//   for (each piece) if (!s->feed(piece, out)) fail(s->failure());
//   if (!s->finish(out)) fail(s->failure());
//
// The result is the concatenation of what feed and finish appended; it is
// the whole-text service's result on the concatenated pieces, and a stream
// fails exactly when the service fails on the whole text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// One run of a byte-stream service over one input, fed in pieces as described above.
class QUILLORA_API ByteStream {
 public:
  virtual ~ByteStream() = default;

  // Appends to `out` what the next bytes of the input give: whole, valid
  // UTF-8 sequences. False when the input so far already fails the service;
  // the stream is then spent.
  [[nodiscard]] virtual bool feed(std::string_view bytes, std::string& out) = 0;

  // The input ended: appends the rest of the result. False when the input
  // fails the service.
  [[nodiscard]] virtual bool finish(std::string& out) = 0;

  // The service's fixed message for a failure.
  [[nodiscard]] virtual std::u16string_view failure() const = 0;
};

// The length of `bytes` without a UTF-8 sequence that their end cuts short:
// what can be checked now, the rest waiting for the bytes that follow. A
// sequence that is wrong whatever follows is kept in, for the check to find.
[[nodiscard]] inline std::size_t wholeUtf8Prefix(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace quillora
