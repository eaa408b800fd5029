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

#include "host/platform/text/attributed_text.h"

namespace quillora {

using Data = std::string;  // bytes

inline constexpr std::string_view NSRTFDPboardType = "NeXT RTFD pasteboard type";
inline constexpr std::string_view NSRTFPboardType = "NeXT Rich Text Format v1.0 pasteboard type";
inline constexpr std::string_view NSStringPboardType = "NSStringPboardType";
inline constexpr std::string_view NSGeneralPboard = "Apple CFPasteboard general";

// What the pasteboard reading operations return and the writing ones accept:
// none (monostate), plain text, or styled text. Copies keep the kind.
using PasteboardText = std::variant<std::monostate, std::u16string, AttributedText>;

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
