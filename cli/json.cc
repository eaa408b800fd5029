// SPDX-License-Identifier: Apache-2.0
#include "cli/json.h"

#include "quillora/files/base64.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

namespace {

// Appends valid UTF-8 `text`, escaped for a JSON string.
void appendEscaped(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    // char may be signed; without the cast, bytes from 0x80 up would be negative and pass the test
    // for control characters below.
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

std::string jsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  while (!utf8.empty()) {
    const Utf8Result r = validateUtf8(utf8);
    const std::size_t valid = r.status == Utf8Status::Ok ? utf8.size() : r.position;
    appendEscaped(utf8.substr(0, valid), out);
    if (valid == utf8.size()) break;
    out += "\xEF\xBF\xBD";
    // Drops the valid part and one bad byte, so each pass shortens the text and the loop ends. For
    // the bytes 'a', 0xFF, 'b', the first pass writes a and U+FFFD and leaves b.
    utf8.remove_prefix(valid + 1);
  }
  out += '"';
  return out;
}

std::string jsonPathMembers(std::string_view path) {
  std::string out = "\"file\": " + jsonString(path);
  if (validateUtf8(path).status != Utf8Status::Ok) {
    const std::u16string digits = encodedBase64Data(path).value_or(u"");
    // Base64 digits are ASCII, so narrowing each UTF-16 unit to a char loses nothing.
    out += ", \"path_bytes\": \"" + std::string(digits.begin(), digits.end()) + "\"";
  }
  return out;
}

}  // namespace quillora::cli
