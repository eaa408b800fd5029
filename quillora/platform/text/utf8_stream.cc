// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf8_stream.h"

#include <algorithm>
#include <cstring>

#include "quillora/platform/text/utf.h"
#include "quillora/platform/text/detail/utf.h"

namespace quillora {

char16_t* decodeValidUtf8(std::string_view in, char16_t* out) {
  // Through a buffer in the cache: the vector kernel may store ahead of the
  // units it has written, which must not reach a neighbouring piece.
  constexpr std::size_t kSlice = 1 << 12;
  char16_t buffer[kSlice + 64];
  while (!in.empty()) {
    std::size_t take = std::min(kSlice, in.size());
    char16_t* d = buffer;
    const Utf8Result r = utf_internal::decodeUtf8Fast(in.substr(0, take), d, take == in.size());
    // A sequence cut by the slice edge begins the next slice.
    if (r.status == Utf8Status::Incomplete) take = r.position;
    const std::size_t units = static_cast<std::size_t>(d - buffer);
    std::char_traits<char16_t>::copy(out, buffer, units);
    out += units;
    in.remove_prefix(take);
    if (r.status == Utf8Status::Invalid) break;  // not reached for valid input
  }
  return out;
}

bool Utf8StreamDecoder::fail(std::size_t at) {
  failed_ = true;
  error_ = at;
  carryLength_ = 0;
  return false;
}

bool Utf8StreamDecoder::feed(std::string_view piece) {
  if (failed_) return false;
  if (carryLength_ > 0 && !piece.empty()) {
    // A sequence is at most four bytes: the cut one ends within the next
    // three, so only those are joined to it instead of copying the piece.
    char joined[7];
    std::memcpy(joined, carry_, carryLength_);
    const std::size_t borrowed = std::min<std::size_t>(3, piece.size());
    std::memcpy(joined + carryLength_, piece.data(), borrowed);
    const std::string_view head(joined, carryLength_ + borrowed);
    const Utf8Result r = decodeUtf8(head, out_, /*final=*/false);
    if (r.status == Utf8Status::Invalid) return fail(consumed_ + r.position);
    const std::size_t used = r.status == Utf8Status::Ok ? head.size() : r.position;
    if (used < carryLength_) {
      // The piece was too short to finish the sequence: it waits for more.
      std::memmove(carry_, joined + used, head.size() - used);
      carryLength_ = head.size() - used;
      consumed_ += used;
      return true;
    }
    consumed_ += used;
    piece.remove_prefix(used - carryLength_);
    carryLength_ = 0;
  }
  if (piece.empty()) return true;
  const Utf8Result r = decodeUtf8(piece, out_, /*final=*/false);
  if (r.status == Utf8Status::Invalid) return fail(consumed_ + r.position);
  if (r.status == Utf8Status::Incomplete) {
    carryLength_ = piece.size() - r.position;
    std::memcpy(carry_, piece.data() + r.position, carryLength_);
    consumed_ += r.position;
    return true;
  }
  consumed_ += piece.size();
  return true;
}

bool Utf8StreamDecoder::finish() {
  if (failed_) return false;
  if (carryLength_ == 0) return true;
  const Utf8Result r = decodeUtf8(std::string_view(carry_, carryLength_), out_, /*final=*/true);
  if (r.status != Utf8Status::Ok) return fail(consumed_ + r.position);
  consumed_ += carryLength_;
  carryLength_ = 0;
  return true;
}

}  // namespace quillora
