// Encoding the selection in Base64, and decoding Base64 back to text.
#include "services/base64_services.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "files/base64_internal.h"
#include "host/platform/base/memory.h"
#include "host/platform/text/utf.h"
#include "services/edit_in_place.h"
#include "services/quillora.h"
#include "text/character_classes.h"

namespace quillora {

namespace {

namespace b64 = base64_internal;

// Text goes through UTF-8 in pieces of this many units, so the bytes stay in
// the cache between the two conversions and no whole UTF-8 copy is made.
constexpr std::size_t kPieceUnits = 16 * 1024;

// What an ASCII unit is in Base64 text: a digit's value, or one of these.
constexpr std::uint8_t kPad = 64, kBlank = 65, kOther = 66;

constexpr std::array<std::uint8_t, 128> kUnits = [] {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<std::uint8_t, 128> t{};
  t.fill(kOther);
  for (std::uint8_t v = 0; v < 64; ++v) t[static_cast<unsigned char>(kAlphabet[v])] = v;
  t['='] = kPad;
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<std::size_t>(c)] = kBlank;
  return t;
}();

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string base64EncodedString(std::u16string_view text) {
  const std::size_t bytes = utf8Length(text);
  std::u16string out;
  if (bytes == 0) return out;
  const std::size_t units = (bytes + 2) / 3 * 4;
  reserveLarge(out, units);
  out.resize(units);
  const b64::Kernel kernel = b64::bestKernel();
  char16_t* to = out.data();
  std::string piece;
  piece.reserve(kPieceUnits * 3 + 2);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t take16 = std::min(kPieceUnits, text.size() - at);
    // A pair stays whole: its halves alone would each be U+FFFD.
    if (at + take16 < text.size() && isHighSurrogate(text[at + take16 - 1])) --take16;
    appendUtf8(text.substr(at, take16), piece);
    at += take16;
    // Whole groups only, until the last piece; the 0 to 2 bytes left over
    // start the next piece.
    const std::size_t take = at < text.size() ? piece.size() / 3 * 3 : piece.size();
    b64::encodeWith(kernel, reinterpret_cast<const unsigned char*>(piece.data()), take, to);
    to += (take + 2) / 3 * 4;
    piece.erase(0, take);
  }
  // The characters past the last bits become padding.
  const std::size_t shortBy = bytes % 3 == 0 ? 0 : 3 - bytes % 3;
  std::fill(out.end() - static_cast<std::ptrdiff_t>(shortBy), out.end(), u'=');
  return out;
}

namespace {

// Base64 text read in pieces, in one pass: runs of digits go through the
// codec's vector blocks, the rest unit by unit, into one buffer of bytes.
class Base64Reader {
 public:
  // `units`: at least the units all pieces hold together.
  explicit Base64Reader(std::size_t units) {
    const std::size_t room = units / 4 * 3 + 3 + kSlack;
    reserveLarge(bytes_, room);
    bytes_.resize(room);
  }

  // False as soon as the text cannot be Base64.
  bool read(std::u16string_view piece) {
    const char16_t* in = piece.data();
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n;) {
      if (inGroup_ == 0 && pads_ == 0) {
        const std::size_t done = b64::decodeBlocks(kernel_, in + i, n - i, to(), false);
        used_ += done / 4 * 3;
        i += done;
        if (i == n) break;
      }
      const char16_t c = in[i++];
      const std::uint8_t kind = c < 128 ? kUnits[c] : isMember(white_, c) ? kBlank : kOther;
      if (kind < 64) {
        if (pads_ != 0) return false;  // a digit after the padding
        group_ = group_ << 6 | kind;
        if (++inGroup_ == 4) {
          put(3);
          inGroup_ = 0;
        }
      } else if (kind == kPad) {
        ++pads_;
      } else if (kind == kOther) {
        return false;
      }
    }
    return true;
  }

  // The bytes, when they are UTF-8.
  std::optional<Data> finish() {
    // A last group of 2 or 3 digits holds 1 or 2 bytes; of 1 digit, none
    // whole. Padding, when given, completes the group exactly.
    if (inGroup_ == 1 || pads_ > 2 || (pads_ != 0 && inGroup_ + pads_ != 4)) return std::nullopt;
    if (inGroup_ != 0) {
      group_ <<= 6 * (4 - inGroup_);
      put(inGroup_ - 1);
    }
    bytes_.resize(used_);
    if (validateUtf8(bytes_).status != Utf8Status::Ok) return std::nullopt;
    return std::move(bytes_);
  }

 private:
  static constexpr std::size_t kSlack = 32;  // past the end, for the vector stores

  unsigned char* to() { return reinterpret_cast<unsigned char*>(bytes_.data()) + used_; }

  // The first `bytes` of the group's three.
  void put(std::size_t bytes) {
    unsigned char* at = to();
    at[0] = static_cast<unsigned char>(group_ >> 16);
    at[1] = static_cast<unsigned char>(group_ >> 8);
    at[2] = static_cast<unsigned char>(group_);
    used_ += bytes;
    group_ = 0;
  }

  const b64::Kernel kernel_ = b64::bestKernel();
  const std::uint8_t* white_ = whiteCharacterSetRep();
  Data bytes_;
  std::size_t used_ = 0;
  std::uint32_t group_ = 0;  // the digits of the group begun, 6 bits each
  std::size_t inGroup_ = 0, pads_ = 0;
};

// UTF-8 bytes in Base64, padded, as ASCII bytes: the codec's units go
// through a buffer that stays in the cache and are narrowed from there.
Data base64OfUtf8(std::string_view bytes) {
  const b64::Kernel kernel = b64::bestKernel();
  const std::size_t n = bytes.size();
  Data out;
  const std::size_t size = (n + 2) / 3 * 4;
  reserveLarge(out, size);
  out.resize(size);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::array<char16_t, kPieceUnits> units;
  constexpr std::size_t kPieceBytes = kPieceUnits / 4 * 3;
  for (std::size_t at = 0; at < n; at += kPieceBytes) {
    const std::size_t take = std::min(kPieceBytes, n - at);
    b64::encodeWith(kernel, in + at, take, units.data());
    char* to = out.data() + at / 3 * 4;
    for (std::size_t i = 0, m = (take + 2) / 3 * 4; i < m; ++i) to[i] = static_cast<char>(units[i]);
  }
  std::fill(out.end() - static_cast<std::ptrdiff_t>(n % 3 == 0 ? 0 : 3 - n % 3), out.end(), '=');
  return out;
}

// Base64 text given as UTF-8 bytes, read through UTF-16 pieces that stay in
// the cache; the decoded bytes, when they are UTF-8.
std::optional<Data> base64DecodedBytes(std::string_view text) {
  Base64Reader reader(text.size());
  std::u16string piece;
  piece.reserve(kPieceUnits + 4);
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view chunk = text.substr(at, std::min(kPieceUnits, text.size() - at));
    piece.clear();
    const Utf8Result r = decodeUtf8(chunk, piece, at + chunk.size() == text.size());
    if (r.status == Utf8Status::Invalid) return std::nullopt;
    at += r.position;  // a sequence cut by the piece's end starts the next
    if (!reader.read(piece)) return std::nullopt;
  }
  return reader.finish();
}

std::optional<Data> base64DecodedBytes(std::u16string_view text) {
  Base64Reader reader(text.size());
  if (!reader.read(text)) return std::nullopt;
  return reader.finish();
}

}  // namespace

std::optional<std::u16string> base64DecodedString(std::u16string text) {
  std::optional<Data> bytes = base64DecodedBytes(std::u16string_view(text));
  if (!bytes) return std::nullopt;
  text.clear();
  decodeUtf8(*bytes, text, true);  // checked: it cannot fail
  return text;
}

void Quillora::doEncodeBase64Service(Pasteboard& pboard, std::u16string_view, Error& error) {
  static constexpr std::u16string_view kMessage = u"Error: Couldn't Base64-encode string.";
  // Text read as UTF-8 is encoded as the bytes it came in, into ASCII bytes:
  // no UTF-16 copy on either side.
  if (const Data* bytes = heldPlainBytes(pboard)) {
    didPerformService();
    if (validateUtf8(*bytes).status != Utf8Status::Ok) {
      error = std::u16string(kMessage);
      return;
    }
    writeUtf8String(base64OfUtf8(*bytes), pboard);
    return;
  }
  editPlainText(*this, pboard, kMessage, error, [](std::u16string& t) { t = base64EncodedString(t); });
}

void Quillora::doDecodeBase64Service(Pasteboard& pboard, std::u16string_view, Error& error) {
  std::optional<Data> decoded;
  if (const Data* bytes = heldPlainBytes(pboard)) {
    didPerformService();
    decoded = base64DecodedBytes(std::string_view(*bytes));
  } else {
    PasteboardText text = getStringOfPboard(pboard, false);
    if (const auto* plain = std::get_if<std::u16string>(&text)) decoded = base64DecodedBytes(std::u16string_view(*plain));
  }
  if (!decoded) {
    error = u"Error: Couldn't Base64-decode string.";
    return;
  }
  // Checked UTF-8 already: no UTF-16 copy of a large result.
  writeUtf8String(std::move(*decoded), pboard);
}

}  // namespace quillora
