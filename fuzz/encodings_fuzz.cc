// SPDX-License-Identifier: Apache-2.0
// Any bytes in every encoding of the table: decoding never crashes, gives
// the same text in two pieces as at once, and what it gives, written back in
// the same encoding, reads back unchanged. Then the bytes as UTF-16 text,
// written in every encoding that can hold it, read back unchanged. And
// every encoding detection answers reads the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillora/platform/text/encoding.h"
#include "quillora/platform/text/encoding_detection.h"

namespace {

using namespace quillora;

// A text read from UTF-8 loses a leading U+FEFF: those bytes are its mark.
std::u16string expectedBack(const std::u16string& text, StringEncoding encoding) {
  if (encoding == NSUTF8StringEncoding && !text.empty() && text[0] == u'\uFEFF') return text.substr(1);
  return text;
}

void roundTrip(const std::u16string& text, StringEncoding encoding) {
  const std::optional<Data> bytes = dataUsingEncoding(text, encoding);
  if (!bytes) return;  // the encoding cannot hold the text
  const std::optional<std::u16string> back = initWithData(*bytes, encoding);
  if (!back || *back != expectedBack(text, encoding)) std::abort();
  // Lossy writing never fails, and of a text the encoding holds it writes the same bytes.
  const std::optional<Data> lossy = dataUsingEncoding(text, encoding, true);
  if (!lossy || *lossy != *bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  for (const EncodingInfo& e : knownEncodings()) {
    const std::optional<std::u16string> text = initWithData(bytes, e.encoding);
    TextDecoder pieces(e.encoding);
    std::u16string joined;
    const bool ok = pieces.decode(bytes.substr(0, cut), joined, false) && pieces.decode(bytes.substr(cut), joined, true);
    if (ok != text.has_value() || (ok && joined != *text)) std::abort();
    if (text) roundTrip(*text, e.encoding);
    // Lossy writing of any text never fails.
    if (text && !dataUsingEncoding(*text, e.encoding, true)) std::abort();
  }
  for (StringEncoding e : detectTextEncodings(bytes))
    if (!initWithData(bytes, e)) std::abort();
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  for (const EncodingInfo& e : knownEncodings()) {
    roundTrip(units, e.encoding);
    if (!dataUsingEncoding(units, e.encoding, true)) std::abort();
  }
  return 0;
}
