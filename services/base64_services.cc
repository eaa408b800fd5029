// Encoding the selection in Base64, and decoding Base64 back to text.
#include "services/base64_services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The decoded bytes, handed to the UTF-8 decoder a block at a time; a
// sequence cut by a block's end waits for the next.
class TextSink {
 public:
  explicit TextSink(std::u16string& out) : out_(out) {}

  // Between drains at least this much room is left at the end.
  static constexpr std::size_t kRoom = 64 * 1024;
  unsigned char* end() { return block_.data() + used_; }
  // The room at the end, less the vector stores' slack.
  [[nodiscard]] std::size_t left() const { return kBlock - kSlack - used_; }
  void grew(std::size_t bytes) { used_ += bytes; }

  // Hands the block over unless it has kRoom left; false for bytes that are
  // not UTF-8.
  bool drain(bool final) {
    if (!final && left() >= kRoom) return true;
    const std::string_view bytes(reinterpret_cast<const char*>(block_.data()), used_);
    const Utf8Result r = decodeUtf8(bytes, out_, final);
    if (r.status == Utf8Status::Invalid) return false;
    used_ -= r.position;  // the start of a cut sequence, at most three bytes
    std::memmove(block_.data(), block_.data() + r.position, used_);
    return true;
  }

 private:
  static constexpr std::size_t kSlack = 32;
  static constexpr std::size_t kBlock = 2 * kRoom + kSlack;
  std::u16string& out_;
  std::array<unsigned char, kBlock> block_;
  std::size_t used_ = 0;
};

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

std::optional<std::u16string> base64DecodedString(std::u16string text) {
  const b64::Kernel kernel = b64::bestKernel();
  const std::uint8_t* white = whiteCharacterSetRep();
  const char16_t* in = text.data();
  const std::size_t n = text.size();
  std::u16string out;
  reserveLarge(out, n / 4 * 3 + 3);  // at most a unit a byte; only what is written is touched
  TextSink sink(out);
  std::uint32_t group = 0;  // the digits of the group begun, 6 bits each
  std::size_t inGroup = 0, pads = 0;
  for (std::size_t i = 0; i < n;) {
    if (inGroup == 0 && pads == 0) {
      // Runs of digits go to the vector blocks, as much as the block holds.
      const std::size_t units = std::min(n - i, sink.left() / 3 * 4);
      const std::size_t done = b64::decodeBlocks(kernel, in + i, units, sink.end(), false);
      sink.grew(done / 4 * 3);
      i += done;
      if (!sink.drain(false)) return std::nullopt;
      if (i == n) break;
    }
    const char16_t c = in[i++];
    const std::uint8_t kind = c < 128 ? kUnits[c] : isMember(white, c) ? kBlank : kOther;
    if (kind < 64) {
      if (pads != 0) return std::nullopt;  // a digit after the padding
      group = group << 6 | kind;
      if (++inGroup == 4) {
        unsigned char* to = sink.end();
        to[0] = static_cast<unsigned char>(group >> 16);
        to[1] = static_cast<unsigned char>(group >> 8);
        to[2] = static_cast<unsigned char>(group);
        sink.grew(3);
        group = 0;
        inGroup = 0;
      }
    } else if (kind == kPad) {
      ++pads;
    } else if (kind == kOther) {
      return std::nullopt;
    }
  }
  // A last group of 2 or 3 digits holds 1 or 2 bytes; of 1 digit, none
  // whole. Padding, when given, completes the group exactly.
  if (inGroup == 1 || pads > 2 || (pads != 0 && inGroup + pads != 4)) return std::nullopt;
  if (inGroup != 0) {
    group <<= 6 * (4 - inGroup);
    unsigned char* to = sink.end();
    to[0] = static_cast<unsigned char>(group >> 16);
    to[1] = static_cast<unsigned char>(group >> 8);
    sink.grew(inGroup - 1);
  }
  if (!sink.drain(true)) return std::nullopt;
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
