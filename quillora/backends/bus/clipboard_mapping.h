// SPDX-License-Identifier: Apache-2.0
// How the pasteboard's links, file names, HTML and images map onto the MIME
// targets that Linux programs offer and ask for on the clipboard.
//
//   for (auto& [target, bytes] : mappedTargets(pb)) ...   // "text/x-moz-url", "text/uri-list", ...
//
// | pasteboard type                          | targets                                         |
// |------------------------------------------|-------------------------------------------------|
// | WebURLsWithTitlesPboardType              | text/x-moz-url (UTF-16LE, URL and title lines), |
// |                                          | text/uri-list                                   |
// | NSURLPboardType (+ a URL-name type)      | the same, the URL as its own title when unnamed |
// | NSFilenamesPboardType                    | text/uri-list of file: URLs,                    |
// |                                          | x-special/gnome-copied-files                    |
// | NSHTMLPboardType                         | text/html (UTF-8)                               |
// | NSTIFFPboardType                         | image/tiff, image/png                           |
// | ApplePNGPasteboardType, public.png       | image/png, image/tiff                           |
//
// Reading the clipboard maps the other way: x-moz-url gives the
// URLs-with-titles list, the first URL and its name; uri-list (or
// gnome-copied-files) the file names of its file: URLs and, without
// x-moz-url, the other URLs; text/html the HTML; image/png, image/tiff and
// image/jpeg the image (as TIFF, and PNG as it came).
//
// Text (plain, RTF and RTFD) is mapped by system_clipboard.h. text/uri-list
// lines end in CR LF (RFC 2483); x-moz-url and gnome-copied-files lines in
// LF, as browsers and file managers write them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora::bus {

// The targets for the non-text types of `pboard`, richest first; empty when
// it holds none of them (or none that can be read).
[[nodiscard]] QUILLORA_API std::vector<std::pair<std::string, Data>> mappedTargets(const Pasteboard& pboard);

// The pasteboard types and data for the non-text targets a clipboard offers
// (`targets`); `read` fetches one target's bytes, none when its owner refuses.
[[nodiscard]] QUILLORA_API std::vector<std::pair<std::string, Data>> mappedTypes(
    const std::vector<std::string>& targets, const std::function<std::optional<Data>(const std::string&)>& read);

// The file: URL of an absolute path, its bytes percent-encoded where RFC 3986
// asks; none for a relative path.
[[nodiscard]] QUILLORA_API std::optional<std::string> fileURLOfPath(std::string_view path);

}  // namespace quillora::bus
