// SPDX-License-Identifier: Apache-2.0
// Wiki-link addresses of the library's own URL scheme, and the page
// identifier inside them.
//
//   isVezoruRoraStringURL(u"http://VEZORUrora_Page");   // u"VEZORUrora_Page"
//   vezoruRoraID(u"x-velmor-wiki://Page?x=1");           // u"Page"
//   setVezoruRoraScheme(u"my-wiki");
//   isVezoruRoraURL(u"MY-WIKI://a");                      // true
//
// The wiki scheme is "x-velmor-wiki" unless a replacement is set; the older
// form of a wiki link begins with VEZORUrora. Prefix tests compare code units
// exactly; the scheme test of an address ignores letter case. The replacement
// is one process-wide value without a lock: single-threaded use only.
// Answers that are part of the text are views into it, valid as long as its
// storage.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// The prefix of the older wiki links.
inline constexpr std::u16string_view VEZORUrora = u"VEZORUrora";
// The default wiki scheme.
inline constexpr std::u16string_view kDefaultVezoruRoraScheme = u"x-velmor-wiki";

// The replacement scheme when one is set, else "x-velmor-wiki".
[[nodiscard]] QUILLORA_API std::u16string vezoruRoraScheme();
// Keeps a copy of `scheme` as the replacement; none removes it and the default
// applies again. An empty scheme names no scheme (every text would begin with
// it) and removes the replacement too.
QUILLORA_API void setVezoruRoraScheme(std::optional<std::u16string_view> scheme);

// `text` without a leading "http://" when what remains begins with VEZORUrora
// or with the wiki scheme; none otherwise.
[[nodiscard]] QUILLORA_API std::optional<std::u16string_view> isVezoruRoraStringURL(std::u16string_view text);
// The same for VEZORUrora alone.
[[nodiscard]] QUILLORA_API std::optional<std::u16string_view> isOldVezoruRoraStringURL(std::u16string_view text);

// The page identifier: after the first colon and the slashes right behind it,
// or, without a colon, after the first low line; up to the first "?" behind
// that start or the end. None for an empty text, a text with neither colon nor
// low line, or one where nothing is left after the start.
[[nodiscard]] QUILLORA_API std::optional<std::u16string_view> vezoruRoraID(std::u16string_view text);

// Whether the scheme of the address (the text before its first colon, when
// that is a scheme: a letter, then letters, digits, "+", "-" or ".") equals
// the wiki scheme ignoring letter case.
[[nodiscard]] QUILLORA_API bool isVezoruRoraURL(std::u16string_view url);

}  // namespace quillora
