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
// Text (plain, RTF and RTFD) is mapped by system_clipboard.h. text/uri-list
// lines end in CR LF (RFC 2483); x-moz-url and gnome-copied-files lines in
// LF, as browsers and file managers write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/platform/desktop/pasteboard.h"

namespace quillora::bus {

// The targets for the non-text types of `pboard`, richest first; empty when
// it holds none of them (or none that can be read).
[[nodiscard]] std::vector<std::pair<std::string, Data>> mappedTargets(const Pasteboard& pboard);

// The file: URL of an absolute path, its bytes percent-encoded where RFC 3986
// asks; none for a relative path.
[[nodiscard]] std::optional<std::string> fileURLOfPath(std::string_view path);

}  // namespace quillora::bus
