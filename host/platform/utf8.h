// UTF-8 <-> UTF-16 at the edges of the platform layer: files, the C library and
// gettext speak UTF-8, Quillora's texts are UTF-16.
//
//   Utf8Decoded d = decodeUtf8("caf\xc3\xa9");   // d.text == u"café", d.ok()
//   std::string bytes = encodeUtf8(u"café");
//
// Built on ICU's converters; meant for small texts (settings, catalogues,
// numbers), not for the services' hot path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

// What decodeUtf8 found. On invalid input `text` holds U+FFFD for each bad
// sequence and `errorOffset` is the byte offset of the first one.
struct Utf8Decoded {
  std::u16string text;
  std::size_t errorOffset = npos;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  [[nodiscard]] bool ok() const { return errorOffset == npos; }
};

[[nodiscard]] Utf8Decoded decodeUtf8(std::string_view bytes);

// A lone surrogate has no UTF-8 form; it is written as U+FFFD.
[[nodiscard]] std::string encodeUtf8(std::u16string_view text);

// True when every surrogate in `text` is part of a pair.
[[nodiscard]] bool isWellFormedUtf16(std::u16string_view text);

}  // namespace quillora
