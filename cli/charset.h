// Plain text in an encoding named on the command line (--encoding), through
// ICU's converters: "windows-1252", "ISO-8859-15", "Shift_JIS", "UTF-16", ...
//
//   auto text = decodeCharset(bytes, "latin1");
//   if (auto* e = std::get_if<CharsetError>(&text)) report(e->offset);
//   auto bytes = encodeCharset(std::get<std::u16string>(text), "latin1");
//
// Both directions are strict: a byte sequence the encoding does not define,
// or a character it cannot hold, is an error with its place; nothing is
// replaced by a substitute on the way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quillora::cli {

struct CharsetError {
  std::size_t offset;  // decoding: byte offset; encoding: UTF-16 unit offset
  std::string message;
};

// ICU's name for the encoding, or none when ICU has no such converter.
[[nodiscard]] std::optional<std::string> canonicalCharsetName(std::string_view name);

[[nodiscard]] std::variant<std::u16string, CharsetError> decodeCharset(std::string_view bytes, std::string_view name);
[[nodiscard]] std::variant<std::string, CharsetError> encodeCharset(std::u16string_view text, std::string_view name);

}  // namespace quillora::cli
