// SPDX-License-Identifier: Apache-2.0
// UTF-8 that arrives in pieces (blocks read from a file or a pipe) decoded
// onto one UTF-16 text, so that the whole byte form never has to exist
// beside the decoded one.
//
//   std::u16string text;
//   Utf8StreamDecoder decoder(text);
//   while (read a block) if (!decoder.feed(block)) report(decoder.errorOffset());
//   if (!decoder.finish()) report(decoder.errorOffset());
//
// The result and the errors are exactly those of decodeUtf8 over the
// concatenated pieces, wherever the pieces are cut: a sequence split between
// two pieces is completed from the next one, and the error offset counts
// bytes from the start of the first piece. A byte-order mark is kept as
// U+FEFF, as decodeUtf8 keeps it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Writes the UTF-16 form of `in`, which must be valid UTF-8 (made from
// well-formed UTF-16), at `out`, which has room for exactly its units, and
// answers the end. Nothing past that end is touched, so pieces can be placed
// side by side, also from several threads.
QUILLORA_API char16_t* decodeValidUtf8(std::string_view in, char16_t* out);

// Decodes UTF-8 given in pieces cut anywhere, a sequence split over two pieces included, into one UTF-16 text.
class QUILLORA_API Utf8StreamDecoder {
 public:
  // Appends to `out`, which must outlive the decoder. Reserve room in `out`
  // first when the total is known: the decoder then never regrows it.
  explicit Utf8StreamDecoder(std::u16string& out) : out_(out) {}

  // Decodes the next piece. False once the input is not UTF-8; `out` then
  // holds the units before the bad sequence and further calls do nothing.
  bool feed(std::string_view piece);
  // Ends the input: false when it stops inside a sequence (or failed before).
  bool finish();

  // The byte offset of the first bad sequence; meaningful after a false.
  [[nodiscard]] std::size_t errorOffset() const { return error_; }
  // Bytes taken so far, including a sequence still waiting for its end.
  [[nodiscard]] std::size_t bytesRead() const { return consumed_ + carryLength_; }

 private:
  bool fail(std::size_t at);

  std::u16string& out_;
  char carry_[4] = {};  // the start of a sequence cut by the last piece's end
  std::size_t carryLength_ = 0;
  std::size_t consumed_ = 0;  // offset of carry_[0], or of the next piece
  std::size_t error_ = 0;
  bool failed_ = false;
};

}  // namespace quillora
