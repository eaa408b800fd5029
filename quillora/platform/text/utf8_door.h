// SPDX-License-Identifier: Apache-2.0
// What the UTF-8 forms of the library's operations share: UTF-8 in, checked
// and decoded once onto UTF-16 through the vector codec (utf.h), and UTF-8
// out; byte offsets for the unit indexes the operations answer.
//
//   std::u16string text = utf16FromValidUtf8(input);    // throws InvalidUtf8
//   std::size_t byte = utf8OffsetOfIndex(text, index);  // index in units -> offset in bytes
//
// Each UTF-8 form costs its UTF-16 operation plus one decoding of each
// argument and one encoding of the result: O(n) time and about 3n bytes more
// memory for n bytes of input.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// Thrown by the UTF-8 forms for input that is not UTF-8; nothing has been
// changed. `offset` is that of the first byte of the bad sequence.
class QUILLORA_API InvalidUtf8 : public std::invalid_argument {
 public:
  // `offset` is the first byte of the sequence that is not UTF-8.
  explicit InvalidUtf8(std::size_t offset);
  [[nodiscard]] std::size_t offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

// The UTF-16 form of `in`; throws InvalidUtf8 where it is not strict UTF-8
// (a cut-off sequence at the end included).
[[nodiscard]] QUILLORA_API std::u16string utf16FromValidUtf8(std::string_view in);

// The byte offset, in the UTF-8 form of `text`, of unit `index` (at most
// text.size()); a range of units becomes the range of their bytes.
[[nodiscard]] QUILLORA_API std::size_t utf8OffsetOfIndex(std::u16string_view text, std::size_t index);
[[nodiscard]] QUILLORA_API Range utf8RangeOfRange(std::u16string_view text, Range range);

// The UTF-8 forms of a list of texts.
[[nodiscard]] QUILLORA_API std::vector<std::string> utf8Strings(const std::vector<std::u16string>& texts);

// The UTF-8 form of a two-text operation: both texts decoded, then
// `operation` on the first as a view and the second as the optional view
// the UTF-16 forms take for an argument that may be absent.
template <class Operation>
auto onUtf16Pair(std::string_view a, std::string_view b, Operation operation) {
  const std::u16string x = utf16FromValidUtf8(a);
  const std::u16string y = utf16FromValidUtf8(b);
  return operation(std::u16string_view(x), std::optional<std::u16string_view>(y));
}

}  // namespace quillora
