// Encoding the selection in Base64, and decoding Base64 back to text.
#include "services/base64_services.h"

#include <array>
#include <cstdint>

#include "files/base64.h"
#include "host/platform/text/utf.h"
#include "services/edit_in_place.h"
#include "services/quillora.h"
#include "text/character_classes.h"

namespace quillora {

namespace {

enum Unit : std::uint8_t { kOther, kDigit, kPad, kBlank };

// The ASCII units by what they are in Base64 text.
constexpr std::array<std::uint8_t, 128> kUnits = [] {
  std::array<std::uint8_t, 128> t{};
  for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (char c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (char c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  t['+'] = t['/'] = kDigit;
  t['='] = kPad;
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<std::size_t>(c)] = kBlank;
  return t;
}();

}  // namespace

std::u16string base64EncodedString(std::u16string_view text) {
  return encodedBase64Data(utf8FromUtf16(text)).value_or(std::u16string());
}

std::optional<std::u16string> base64DecodedString(std::u16string text) {
  // The digits move down over the white space, and the padding goes.
  const std::uint8_t* white = whiteCharacterSetRep();
  std::size_t digits = 0, pads = 0;
  for (const char16_t c : text) {
    const Unit kind = c < 128 ? static_cast<Unit>(kUnits[c]) : isMember(white, c) ? kBlank : kOther;
    if (kind == kDigit) {
      if (pads != 0) return std::nullopt;  // a digit after the padding
      text[digits++] = c;
    } else if (kind == kPad) {
      ++pads;
    } else if (kind == kOther) {
      return std::nullopt;
    }
  }
  if (digits % 4 == 1 || pads > 2 || (pads != 0 && (digits + pads) % 4 != 0)) return std::nullopt;
  if (digits == 0) return std::u16string();
  // The codec drops as many bytes from the end as the text ends with "=":
  // the padding a complete last group needs.
  text.resize(digits);
  text.append((4 - digits % 4) % 4, u'=');
  const std::optional<Data> bytes = decodedBase64Data(text);
  if (!bytes) return std::nullopt;
  std::u16string out;
  if (decodeUtf8(*bytes, out, true).status != Utf8Status::Ok) return std::nullopt;
  return out;
}

void Quillora::doEncodeBase64Service(Pasteboard& pboard, std::u16string_view, Error& error) {
  editPlainText(*this, pboard, u"Error: Couldn't Base64-encode string.", error,
                [](std::u16string& t) { t = base64EncodedString(t); });
}

void Quillora::doDecodeBase64Service(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText text = getStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  std::optional<std::u16string> decoded;
  if (plain) decoded = base64DecodedString(std::move(*plain));
  if (!decoded) {
    error = u"Error: Couldn't Base64-decode string.";
    return;
  }
  writeString(PasteboardText(std::move(*decoded)), pboard);
}

}  // namespace quillora
