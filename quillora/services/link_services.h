// SPDX-License-Identifier: Apache-2.0
// The links of a text: web and e-mail addresses found by the link rules of
// strings/words_at_position.h, apart from the pasteboard.
//
//   linksOfString(u"See www.example.org, or mail me@example.org.");
//   // {4, 15} http://www.example.org, {30, 14} mailto:me@example.org
//
//   AttributedText t(u"Docs: https://example.org/a");
//   makeLinksClickable(t);   // "https://example.org/a" now carries a Link
//
// A link starts at a scheme of the web ("http://", "https://", "ftp://",
// "ftps://", "sftp://", "file://", letter case ignored) or at "www." (which
// becomes an http address); it is an e-mail address when the word holds an
// at sign with a name before it and a domain with a dot after it, which
// becomes a mailto: address. Where the link ends is the link rules' answer
// (white space, ">", trailing punctuation), and a closing parenthesis at its
// end goes too when the link holds no opening one: "(see www.example.org)".
// Other schemes (javascript:, data:) are never made links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// An address found in a text: where it stands and what it points to.
struct QUILLORA_API FoundLink {
  Range range;       // where the address stands in the text
  std::u16string url;  // what it points to
  // Same range and address.
  friend bool operator==(const FoundLink&, const FoundLink&) = default;
};

// The links, in text order, none overlapping. Linear in the text.
[[nodiscard]] QUILLORA_API std::vector<FoundLink> linksOfString(std::u16string_view text);

// Sets a link attribute on every link of linksOfString; a range that holds a
// link attribute already keeps it. Nothing else changes.
QUILLORA_API void makeLinksClickable(AttributedText& text);

}  // namespace quillora
