// SPDX-License-Identifier: Apache-2.0
// Links and image sources of an HTML document (url.h, RFC 3986): references
// resolved as browsers resolve them, and the bytes of an image from a data:
// URI or from a file below the base folder (nothing else is fetched). Time
// and memory linear in the reference, or in the file read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/system/url.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::html_internal {

// Browsers percent-encode what a written reference may hold beyond RFC 3986
// (characters outside ASCII, blanks) before they resolve it.
[[nodiscard]] std::u16string encodedReference(std::string_view reference);

// `reference` made absolute against `base`; as written (trimmed) when there
// is no base or it does not resolve.
[[nodiscard]] std::string resolveURL(std::string_view reference, const std::optional<URL>& base);

// Whether `url` starts with `scheme` and a colon, in any case.
[[nodiscard]] bool hasScheme(std::string_view url, std::string_view scheme);

// The absolute path a file: URL names; none for any other URL.
[[nodiscard]] std::optional<std::filesystem::path> fileURLToPath(const std::string& text);

// An image from a data: URI: its bytes (base64 or percent-encoded) and a file
// name from its type; none when the URI holds no image.
[[nodiscard]] std::optional<Attachment> dataURIImage(std::string_view uri);

// An image file below `folder` (canonical), at most kHTMLMaxImageFileSize
// bytes; the path is resolved with its links first, so what is read is the
// file the check saw.
[[nodiscard]] std::optional<Attachment> fileImage(const std::filesystem::path& path,
                                                  const std::filesystem::path& folder);

}  // namespace quillora::html_internal
