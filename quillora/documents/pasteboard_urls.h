// SPDX-License-Identifier: Apache-2.0
// URL text for the pasteboard: what a copied text may point to, and the
// texts a URL shows as a title or a path.
//
//   possibleInternetLocation(u"  www.example.org/tides\n")   // u"http://www.example.org/tides"
//   URLWithStringOrPath(u"~/Notes/tide table.txt")          // file:///home/ann/Notes/tide%20table.txt
//   absoluteStringOrPath(*URL::URLWithString(u"file:///tmp/a%20b"))   // u"/tmp/a b"
//   proposedName(*URL::URLWithString(u"https://example.org/docs/Tide%20Table.pdf"))  // u"Tide Table.pdf"
//   displayString(*URL::URLWithString(u"https://example.org/caf%C3%A9?q=1"))   // u"https://example.org/café?q=1"
//
// The rules are written at each function. The URL type is url.h (RFC 3986);
// texts outside ASCII are percent-encoded as UTF-8 before they are parsed,
// as browsers take what users type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/url.h"

namespace quillora {

// The internet location a copied text may hold: the text trimmed of white
// space at both ends, when it is one line without blanks and
//   - is an address with a scheme ("https://...", "mailto:a@b", "file:///x"),
//     answered as it stands;
//   - begins with "www." or "ftp." followed by a host: "http://" or "ftp://"
//     is put before it;
//   - is a mail address (something@host.tld): "mailto:" is put before it;
//   - is an absolute path ("/...", "~/..." or "~"): answered as it stands.
// None for anything else: empty text, several lines, prose, a bare word.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> possibleInternetLocation(std::u16string_view text);

// A URL from a location as possibleInternetLocation gives it: a path ("/" or
// "~" first) becomes a file URL (the tilde expanded), anything else must be
// an absolute URL (with a scheme). None otherwise.
[[nodiscard]] QUILLORA_API std::optional<URL> URLWithStringOrPath(std::u16string_view location);

// The path of a file URL, else the absolute address. A file URL whose path
// cannot be decoded gives its address.
[[nodiscard]] QUILLORA_API std::u16string absoluteStringOrPath(const URL& url);

// A short name for a URL, for a title or a file name: the last component of
// its path, percent-decoded ("Tide Table.pdf"), else its host
// ("example.org"), else the address after its scheme ("ann@example.org" for
// mailto:ann@example.org), else the whole address.
[[nodiscard]] QUILLORA_API std::u16string proposedName(const URL& url);

// The URL as people read it: a file URL as its path; any other with its
// percent-encoded UTF-8 sequences of characters beyond ASCII decoded, and
// "%20" shown as a blank. Escapes of other ASCII characters stay, so the
// text reads back as the same URL.
[[nodiscard]] QUILLORA_API std::u16string displayString(const URL& url);

}  // namespace quillora
