// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_urls.h"

#include <memory>
#include <system_error>

#include "quillora/platform/base/base64.h"
#include "quillora/platform/base/percent_decoding.h"
#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/rich/image.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/text/utf.h"

namespace quillora::html_internal {

// Browsers percent-encode what a written reference may hold beyond RFC 3986
// (characters outside ASCII, blanks) before they resolve it.
std::u16string encodedReference(std::string_view reference) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  out.reserve(reference.size());
  for (char ch : reference) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c <= 0x20 || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' || c == '|' ||
        c == '\\' || c == '^') {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// `reference` made absolute against `base`; as written (trimmed) when there
// is no base or it does not resolve.
std::string resolveURL(std::string_view reference, const std::optional<URL>& base) {
  const std::string_view ref = trimmed(reference);
  if (base)
    if (auto url = URL::URLWithString(encodedReference(ref), *base)) return utf8FromUtf16(url->absoluteString());
  return std::string(ref);
}

bool hasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' && equalsIgnoringCase(url.substr(0, scheme.size()), scheme);
}

// The absolute path a file: URL names; none for any other URL.
std::optional<std::filesystem::path> fileURLToPath(const std::string& text) {
  auto url = URL::URLWithString(utf16FromUtf8(text));
  if (!url || !url->isFileURL()) return std::nullopt;
  std::optional<std::u16string> path = url->path();
  if (!path || path->empty() || path->front() != u'/') return std::nullopt;
  return std::filesystem::path(utf8FromUtf16(*path));
}

namespace {

// Base64 of data: URIs, in either alphabet; white space is skipped and
// padding ends the data (what follows it is not read).
std::optional<std::string> dataURIBase64(std::string_view in) {
  return base64Decoded(in.substr(0, in.find('=')), Base64Alphabet::Either);
}

}  // namespace

// An image from a data: URI: its bytes and a file name from its type.
std::optional<Attachment> dataURIImage(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string header = lowerCase(uri.substr(5, comma - 5));
  if (!header.starts_with("image/")) return std::nullopt;
  const bool base64 = header.ends_with(";base64");
  std::optional<std::string> bytes = base64 ? dataURIBase64(uri.substr(comma + 1)) : percentDecoded(uri.substr(comma + 1));
  if (!bytes || bytes->empty()) return std::nullopt;
  // The bytes name their kind better than the declaration does.
  std::string subtype = header.substr(6, header.find(';') == std::string::npos ? std::string::npos : header.find(';') - 6);
  if (const std::optional<ImageFormat> format = imageFormatOfData(*bytes))
    subtype = *format == ImageFormat::PNG ? "png" : *format == ImageFormat::JPEG ? "jpg" : "tiff";
  else if (subtype == "jpeg") subtype = "jpg";
  else if (subtype == "svg+xml") subtype = "svg";
  return Attachment{sanitizedAttachmentName("image." + subtype),
                    std::make_shared<const std::string>(std::move(*bytes))};
}

namespace {

// Whether `path` lies in `folder` (both canonical), by whole components.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing "" of "/a/b/"
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

}  // namespace

// An image file below the base folder. The path is resolved with its links
// first, so what is read is the file the check saw.
std::optional<Attachment> fileImage(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec || !isInside(real, folder)) return std::nullopt;
  std::optional<FileReader> reader = FileReader::open(real);
  if (!reader || reader->size() == 0 || reader->size() > kHTMLMaxImageFileSize) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(reader->size()));
  char buffer[1 << 16];
  while (true) {
    std::optional<std::string_view> piece = reader->read(buffer);
    if (!piece || bytes.size() + piece->size() > kHTMLMaxImageFileSize) return std::nullopt;
    if (piece->empty()) break;
    bytes.append(*piece);
  }
  if (bytes.empty()) return std::nullopt;
  return Attachment{sanitizedAttachmentName(real.filename().string()),
                    std::make_shared<const std::string>(std::move(bytes))};
}

}  // namespace quillora::html_internal
