// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/ole_package.h"

#include <cstdint>

#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

constexpr std::uint32_t kOleVersion = 0x0501;
constexpr std::uint32_t kEmbedded = 2;
constexpr std::string_view kClass = "Package";
// Package native data: the stream header, and the kind of an embedded file.
constexpr std::uint16_t kPackageHeader = 2;
constexpr std::uint16_t kEmbeddedFile = 3;
// No path in the package may be longer; real ones are MAX_PATH.
constexpr std::size_t kMaxPathBytes = 4096;

void put32(Data& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(Data& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The name as the ANSI strings carry it: ASCII, anything else as '_'.
std::string ansiName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) out += '_';  // one '_' per character, not per byte
    } else {
      out += c < 0x20 ? '_' : static_cast<char>(c);
    }
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool u32(std::uint32_t& v) {
    if (in_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool u16(std::uint16_t& v) {
    if (in_.size() - pos_ < 2) return false;
    v = static_cast<std::uint16_t>(static_cast<unsigned char>(in_[pos_]) | static_cast<unsigned char>(in_[pos_ + 1]) << 8);
    pos_ += 2;
    return true;
  }
  bool bytes(std::size_t n, std::string_view& v) {
    if (in_.size() - pos_ < n) return false;
    v = in_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  // A NUL-terminated string of at most kMaxPathBytes.
  bool cString(std::string_view& v) {
    std::size_t end = in_.find('\0', pos_);
    if (end == std::string_view::npos || end - pos_ > kMaxPathBytes) return false;
    v = in_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  // A length-prefixed string whose length counts its NUL.
  bool lengthPrefixed(std::string_view& v) {
    std::uint32_t n = 0;
    if (!u32(n) || n > kMaxPathBytes || !bytes(n, v)) return false;
    if (!v.empty() && v.back() == '\0') v.remove_suffix(1);
    return true;
  }
  [[nodiscard]] std::size_t left() const { return in_.size() - pos_; }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace

Data encodeOlePackage(std::string_view name, std::string_view contents) {
  if (contents.size() >= (std::uint64_t{1} << 32) - 4096) {
    throw PlatformException("NSInvalidArgumentException", u"an attachment of 4 GiB or more cannot be embedded in RTF");
  }
  const std::string ansi = ansiName(name);
  const std::u16string wide = utf16FromUtf8(name);
  Data native;
  put16(native, kPackageHeader);
  native += ansi;  // the label
  native += '\0';
  native += ansi;  // the original path: only the name, never a path of ours
  native += '\0';
  put16(native, 0);
  put16(native, kEmbeddedFile);
  put32(native, static_cast<std::uint32_t>(ansi.size() + 1));
  native += ansi;  // the temporary path
  native += '\0';
  put32(native, static_cast<std::uint32_t>(contents.size()));
  native += contents;
  for (int i = 0; i < 3; ++i) {  // temporary path, label, original path
    put32(native, static_cast<std::uint32_t>(wide.size()));
    for (char16_t u : wide) put16(native, u);
  }

  Data out;
  out.reserve(native.size() + 48);
  put32(out, kOleVersion);
  put32(out, kEmbedded);
  put32(out, static_cast<std::uint32_t>(kClass.size() + 1));
  out += kClass;
  out += '\0';
  put32(out, 0);  // topic
  put32(out, 0);  // item
  put32(out, static_cast<std::uint32_t>(native.size()));
  out += native;
  put32(out, kOleVersion);  // a presentation header saying there is none
  put32(out, 0);
  return out;
}

std::optional<OlePackageFile> decodeOlePackage(std::string_view stream) {
  Reader in(stream);
  std::uint32_t version = 0, format = 0, nativeSize = 0;
  std::string_view className, topic, item, native;
  if (!in.u32(version) || !in.u32(format) || format != kEmbedded) return std::nullopt;
  if (!in.lengthPrefixed(className) || className != kClass) return std::nullopt;
  if (!in.lengthPrefixed(topic) || !in.lengthPrefixed(item)) return std::nullopt;
  if (!in.u32(nativeSize) || !in.bytes(nativeSize, native)) return std::nullopt;

  Reader p(native);
  std::uint16_t header = 0, reserved = 0, kind = 0;
  std::uint32_t dataSize = 0;
  std::string_view label, original, temporary, data;
  if (!p.u16(header) || !p.cString(label) || !p.cString(original)) return std::nullopt;
  if (!p.u16(reserved) || !p.u16(kind) || kind != kEmbeddedFile) return std::nullopt;
  if (!p.lengthPrefixed(temporary) || !p.u32(dataSize) || !p.bytes(dataSize, data)) return std::nullopt;

  OlePackageFile file;
  file.name = std::string(label);
  // The UTF-16 forms, when present: temporary path, label, original path.
  std::u16string wideLabel;
  bool wide = true;
  for (int i = 0; i < 3 && wide; ++i) {
    std::uint32_t units = 0;
    std::string_view raw;
    wide = p.u32(units) && units <= kMaxPathBytes && p.bytes(std::size_t{units} * 2, raw);
    if (wide && i == 1) {
      for (std::size_t k = 0; k < raw.size(); k += 2)
        wideLabel.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[k]) |
                                                  static_cast<unsigned char>(raw[k + 1]) << 8));
    }
  }
  if (wide && !wideLabel.empty() && isWellFormedUtf16(wideLabel)) file.name = utf8FromUtf16(wideLabel);
  if (file.name.empty()) file.name = std::string(original.substr(original.find_last_of("/\\") + 1));
  // The ANSI strings are in the writer's code page: keep only what is UTF-8.
  if (validateUtf8(file.name).status != Utf8Status::Ok) file.name = ansiName(file.name);
  file.contents = std::make_shared<const std::string>(data);
  return file;
}

}  // namespace quillora
