// SPDX-License-Identifier: Apache-2.0
#include "cli/charset.h"

#include <algorithm>

namespace quillora::cli {

namespace {

// Whether the first `n` bytes read, as the start of a longer input.
bool startReads(std::string_view bytes, std::size_t n, StringEncoding encoding) {
  TextDecoder decoder(encoding);
  std::u16string ignored;
  return decoder.valid() && decoder.decode(bytes.substr(0, n), ignored, false);
}

}  // namespace

std::optional<StringEncoding> encodingNamed(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  return encodingForCharsetName(name);
}

std::variant<std::u16string, CharsetFault> decodeCharset(std::string_view bytes, StringEncoding encoding) {
  if (std::optional<std::u16string> text = initWithData(bytes, encoding)) return std::move(*text);
  // The longest readable start, by halving: a start that does not read
  // cannot read once longer.
  std::size_t good = 0, bad = bytes.size() + 1;
  while (bad - good > 1) {
    std::size_t mid = good + (bad - good) / 2;
    if (startReads(bytes, mid, encoding)) good = mid;
    else bad = mid;
  }
  if (good < bytes.size()) return CharsetFault{good};
  // Every start reads: the last sequence is cut off. It begins where the
  // longest whole start ends, a few bytes back at most.
  for (std::size_t back = 1; back <= std::min<std::size_t>(bytes.size(), 16); ++back) {
    if (initWithData(bytes.substr(0, bytes.size() - back), encoding)) return CharsetFault{bytes.size() - back};
  }
  return CharsetFault{bytes.size()};
}

std::variant<Data, CharsetFault> encodeCharset(std::u16string_view text, StringEncoding encoding) {
  if (std::optional<Data> bytes = dataUsingEncoding(text, encoding, false)) return std::move(*bytes);
  // The longest start that encodes, never cut between the two units of a pair.
  auto cut = [&](std::size_t n) {
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return n;
  };
  std::size_t good = 0, bad = text.size();
  while (bad - good > 1) {
    std::size_t mid = cut(good + (bad - good) / 2);
    if (mid <= good) break;
    if (dataUsingEncoding(text.substr(0, mid), encoding, false)) good = mid;
    else bad = mid;
  }
  return CharsetFault{good};
}

}  // namespace quillora::cli
