// SPDX-License-Identifier: Apache-2.0
// Encoding the selection in Base64, and decoding Base64 back to text.
#include "quillora/services/base64_services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "quillora/platform/base/detail/base64.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/text/character_classes.h"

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

constexpr std::u16string_view kEncodeFailure = u"Error: Couldn't Base64-encode string.";
constexpr std::u16string_view kDecodeFailure = u"Error: Couldn't Base64-decode string.";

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
// codec's vector blocks, the rest unit by unit, into one buffer of bytes. A
// group of digits cut by a piece's end is carried to the next.
class Base64Reader {
 public:
  // Room for the bytes of `units` more units, past those held.
  void reserve(std::size_t units, bool large) {
    const std::size_t room = used_ + units / 4 * 3 + 3 + kSlack;
    if (room <= bytes_.size()) return;
    if (large) reserveLarge(bytes_, room);
    bytes_.resize(room);
  }

  // False as soon as the text cannot be Base64. Room for the piece's bytes
  // must be reserved.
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

  // Base64 text given as UTF-8 bytes of whole sequences, read through UTF-16
  // pieces that stay in the cache.
  bool readUtf8(std::string_view text, bool large) {
    reserve(text.size(), large);
    std::u16string& piece = units_;
    for (std::size_t at = 0; at < text.size();) {
      const std::string_view chunk = text.substr(at, std::min(kPieceUnits, text.size() - at));
      piece.clear();
      const Utf8Result r = decodeUtf8(chunk, piece, at + chunk.size() == text.size());
      if (r.status != Utf8Status::Ok && (r.status != Utf8Status::Incomplete || r.position == 0)) return false;
      at += r.position;  // a sequence cut by the chunk's end starts the next
      if (!read(piece)) return false;
    }
    return true;
  }

  // The text ended: the last group's bytes, when its digits and padding
  // can end Base64. A last group of 2 or 3 digits holds 1 or 2 bytes; of 1
  // digit, none whole. Padding, when given, completes the group exactly.
  bool finish() {
    if (inGroup_ == 1 || pads_ > 2 || (pads_ != 0 && inGroup_ + pads_ != 4)) return false;
    if (inGroup_ != 0) {
      group_ <<= 6 * (4 - inGroup_);
      put(inGroup_ - 1);
      inGroup_ = 0;
    }
    return true;
  }

  // The bytes decoded and not yet handed out.
  [[nodiscard]] std::string_view held() const { return {bytes_.data(), used_}; }
  // Hands out the first `n` bytes held; the rest moves to the front.
  void handOut(std::size_t n) {
    std::memmove(bytes_.data(), bytes_.data() + n, used_ - n);
    used_ -= n;
  }
  // All bytes decoded, the buffer given up.
  Data take() {
    bytes_.resize(used_);
    used_ = 0;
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
  std::u16string units_;
  std::size_t used_ = 0;
  std::uint32_t group_ = 0;  // the digits of the group begun, 6 bits each
  std::size_t inGroup_ = 0, pads_ = 0;
};

// Appends the Base64 of `n` bytes to `out`, padded: the codec's units go
// through a buffer that stays in the cache and are narrowed from there.
void appendBase64(const unsigned char* in, std::size_t n, std::string& out) {
  const b64::Kernel kernel = b64::bestKernel();
  const std::size_t start = out.size();
  out.resize(start + (n + 2) / 3 * 4);
  std::array<char16_t, kPieceUnits> units;
  constexpr std::size_t kPieceBytes = kPieceUnits / 4 * 3;
  for (std::size_t at = 0; at < n; at += kPieceBytes) {
    const std::size_t take = std::min(kPieceBytes, n - at);
    b64::encodeWith(kernel, in + at, take, units.data());
    char* to = out.data() + start + at / 3 * 4;
    for (std::size_t i = 0, m = (take + 2) / 3 * 4; i < m; ++i) to[i] = static_cast<char>(units[i]);
  }
  std::fill(out.end() - static_cast<std::ptrdiff_t>(n % 3 == 0 ? 0 : 3 - n % 3), out.end(), '=');
}

// UTF-8 bytes in Base64, padded, as ASCII bytes.
Data base64OfUtf8(std::string_view bytes) {
  Data out;
  reserveLarge(out, (bytes.size() + 2) / 3 * 4);
  appendBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  return out;
}

// Base64 text given as UTF-8 bytes; the decoded bytes, when they are UTF-8.
std::optional<Data> base64DecodedBytes(std::string_view text) {
  Base64Reader reader;
  if (!reader.readUtf8(text, true) || !reader.finish()) return std::nullopt;
  Data bytes = reader.take();
  if (validateUtf8(bytes).status != Utf8Status::Ok) return std::nullopt;
  return bytes;
}

std::optional<Data> base64DecodedBytes(std::u16string_view text) {
  Base64Reader reader;
  reader.reserve(text.size(), true);
  if (!reader.read(text) || !reader.finish()) return std::nullopt;
  Data bytes = reader.take();
  if (validateUtf8(bytes).status != Utf8Status::Ok) return std::nullopt;
  return bytes;
}

// Whole groups of three bytes as they come, the 1 or 2 left over carried to
// the next piece; the padding only at the end.
class EncodingStream final : public ByteStream {
 public:
  bool feed(std::string_view bytes, std::string& out) override {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    if (carried_ != 0) {
      while (carried_ < 3 && n != 0) {
        carry_[carried_++] = *in++;
        --n;
      }
      if (carried_ < 3) return true;
      appendBase64(carry_, 3, out);
      carried_ = 0;
    }
    const std::size_t whole = n / 3 * 3;
    appendBase64(in, whole, out);
    std::copy(in + whole, in + n, carry_);
    carried_ = n - whole;
    return true;
  }
  bool finish(std::string& out) override {
    appendBase64(carry_, carried_, out);
    carried_ = 0;
    return true;
  }
  std::u16string_view failure() const override { return kEncodeFailure; }

 private:
  unsigned char carry_[3] = {};
  std::size_t carried_ = 0;
};

// The reader's bytes handed out as far as they end a UTF-8 sequence; a
// sequence cut short waits for the next piece's bytes, and must be whole at
// the end.
class DecodingStream final : public ByteStream {
 public:
  bool feed(std::string_view bytes, std::string& out) override {
    if (!reader_.readUtf8(bytes, false)) return false;
    return handOut(out, false);
  }
  bool finish(std::string& out) override { return reader_.finish() && handOut(out, true); }
  std::u16string_view failure() const override { return kDecodeFailure; }

 private:
  bool handOut(std::string& out, bool last) {
    const std::string_view held = reader_.held();
    const std::size_t n = last ? held.size() : wholeUtf8Prefix(held);
    if (validateUtf8(held.substr(0, n)).status != Utf8Status::Ok) return false;
    out.append(held.data(), n);
    reader_.handOut(n);
    return true;
  }

  Base64Reader reader_;
};

}  // namespace

std::optional<std::u16string> base64DecodedString(std::u16string text) {
  std::optional<Data> bytes = base64DecodedBytes(std::u16string_view(text));
  if (!bytes) return std::nullopt;
  text.clear();
  decodeUtf8(*bytes, text, true);  // checked: it cannot fail
  return text;
}

std::unique_ptr<ByteStream> base64EncodingStream() { return std::make_unique<EncodingStream>(); }
std::unique_ptr<ByteStream> base64DecodingStream() { return std::make_unique<DecodingStream>(); }

void Quillora::doEncodeBase64Service(Pasteboard& pboard, std::u16string_view, Error& error) {
  static constexpr std::u16string_view kMessage = kEncodeFailure;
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
    error = std::u16string(kDecodeFailure);
    return;
  }
  // Checked UTF-8 already: no UTF-16 copy of a large result.
  writeUtf8String(std::move(*decoded), pboard);
}

}  // namespace quillora
