// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf8_door.h"

#include "quillora/platform/text/utf.h"

namespace quillora {

// Wraps the codec so that failed decoding throws, and turns unit positions into byte offsets by
// measuring the UTF-8 length of the text before them.
InvalidUtf8::InvalidUtf8(std::size_t offset)
    : std::invalid_argument("not valid UTF-8 at byte " + std::to_string(offset)), offset_(offset) {}

std::u16string utf16FromValidUtf8(std::string_view in) {
  std::u16string out;
  Utf8Result r = decodeUtf8(in, out, /*final=*/true);
  if (r.status != Utf8Status::Ok) throw InvalidUtf8(r.position);
  return out;
}

std::size_t utf8OffsetOfIndex(std::u16string_view text, std::size_t index) {
  // An index inside a surrogate pair counts the cut-off half as three bytes: for U+1F600, index 1
  // gives 3.
  return utf8Length(text.substr(0, index));
}

Range utf8RangeOfRange(std::u16string_view text, Range range) {
  if (range.location == kNotFound) return range;
  const std::size_t start = utf8OffsetOfIndex(text, range.location);
  // For "aé€", units {1, 2} become bytes {1, 5}; a location past the end makes substr throw.
  return {start, utf8Length(text.substr(range.location, range.length))};
}

std::vector<std::string> utf8Strings(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::u16string& t : texts) out.push_back(utf8FromUtf16(t));
  return out;
}

}  // namespace quillora
