// SPDX-License-Identifier: Apache-2.0
// What pasteboards carry, apart from the pasteboard itself: raw bytes, the
// type names of the text kinds, and the text a reading operation hands out.
//
//   PasteboardText t = std::u16string(u"hello");
//   withText(t, [](auto& s) { trimWhiteSpaces(s); });   // plain or styled alike
//
// These live below the desktop so that the codecs (RTF, RTFD, encodings) can
// speak of pasteboard data without depending on the pasteboard.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "quillora/platform/text/attributed_text.h"

namespace quillora {

using Data = std::string;  // bytes

// The pasteboard types of RTFD, RTF and plain text, and the name of the shared pasteboard.
inline constexpr std::string_view NSRTFDPboardType = "NeXT RTFD pasteboard type";
inline constexpr std::string_view NSRTFPboardType = "NeXT Rich Text Format v1.0 pasteboard type";
inline constexpr std::string_view NSStringPboardType = "NSStringPboardType";
inline constexpr std::string_view NSGeneralPboard = "Apple CFPasteboard general";

// The platform's other type names. A URL is stored as the UTF-8 text of its
// absolute address; file names as a property list of a list of paths.
inline constexpr std::string_view NSURLPboardType = "Apple URL pasteboard type";
inline constexpr std::string_view NSFilenamesPboardType = "NSFilenamesPboardType";
inline constexpr std::string_view NSTIFFPboardType = "NeXT TIFF v4.0 pasteboard type";
inline constexpr std::string_view NSPDFPboardType = "Apple PDF pasteboard type";
inline constexpr std::string_view NSPostScriptPboardType = "NeXT Encapsulated PostScript v1.2 pasteboard type";
inline constexpr std::string_view NSHTMLPboardType = "Apple HTML pasteboard type";
inline constexpr std::string_view NSTabularTextPboardType = "NeXT tabular text pasteboard type";
inline constexpr std::string_view NSVCardPboardType = "Apple VCard pasteboard type";

// Type names other programs of the desktop use for links and images; the
// pasteboard support of documents/ reads and writes them, and the system
// clipboard maps them onto MIME targets.
inline constexpr std::string_view BrightpathPboardType = "BrightpathPboardType";
inline constexpr std::string_view BrightpathAutoPboardType = "BrightpathAutoPboardType";
// A property list: a list of two lists of texts, the addresses and their titles.
inline constexpr std::string_view WebURLsWithTitlesPboardType = "WebURLsWithTitlesPboardType";
inline constexpr std::string_view BookmarksPboardType = "VelmorBookmarksPboardType";
inline constexpr std::string_view CorePasteboardFlavorTypeURL = "CorePasteboardFlavorType 0x75726C20";
inline constexpr std::string_view CorePasteboardFlavorTypeURLName = "CorePasteboardFlavorType 0x75726C6E";
inline constexpr std::string_view AppleWebArchivePasteboardType = "Apple Web Archive pasteboard type";
inline constexpr std::string_view ApplePNGPasteboardType = "Apple PNG pasteboard type";

// What the pasteboard reading operations return and the writing ones accept:
// none (monostate), plain text, or styled text. Copies keep the kind.
using PasteboardText = std::variant<std::monostate, std::u16string, AttributedText>;

// Whether `t` holds nothing (neither plain nor styled text).
[[nodiscard]] inline bool isNone(const PasteboardText& t) {
  return std::holds_alternative<std::monostate>(t);
}

// Calls f with the plain or the styled text; does nothing for none. Lets one
// overloaded operation serve both kinds: withText(t, [](auto& s) { trim(s); }).
template <class Text, class F>
  requires std::is_same_v<std::remove_const_t<Text>, PasteboardText>
void withText(Text& text, F&& f) {
  if (auto* plain = std::get_if<std::u16string>(&text)) f(*plain);
  else if (auto* styled = std::get_if<AttributedText>(&text)) f(*styled);
}

}  // namespace quillora
