// SPDX-License-Identifier: Apache-2.0
// Building styled text (inserts and appends with attributes, links,
// attachments) and loading it from memory, resource forks, text clippings
// and HTML.
//
//   AttributedText t;
//   appendString(t, u"see ", Attributes{});
//   appendStringAsLink(t, u"https://example.org/", std::nullopt);   // link colour, underlined, linked
//   t.appendAttributedString(*attributedStringWithLink(u"https://example.org/", u"here"));
//   std::optional<DocumentAttributes> info;
//   if (auto clip = initWithContentsOfTextClipping(u"/home/ann/Snippet.textClipping", kNoParticularEncoding, &info))
//     ... (*info)["DocumentType"] ...                                  // "NSRTF"
//
// Link sets. The standard one (attributedStringWithLink and the *AsLink
// forms): NSColor = kLinkColor, NSUnderline = 1, NSLink = the link. The
// explicit one (the forms with link, font, colour, underline, background):
// NSLink, NSUnderline (1 or 0), NSFont, NSColor, NSBackgroundColor, in that
// order and ending at the first absent value: no font leaves out both
// colours too, no link leaves the set empty.
//
// Loaders answer the text or none; their document attributes hold
// "DocumentType": "NSPlainText" (decoded bytes), "NSRTF" or "NSRTFD"
// ("NSHTML" and more for HTML, as html_reader.h gives them).
//
// Resource forks are those of files/resource_fork.h (an attribute or an
// AppleDouble side file). A clipping's text is looked for in its fork first
// ('RTFD', 'rtfd', 'RTF ', 'utxt', 'TEXT', each its first resource), then in
// the property list the desktop's newer clippings keep in the file itself:
// the dictionary "UTI-Data", styled first ("com.apple.flat-rtfd",
// "public.rtf", then "public.utf16-plain-text", "public.utf8-plain-text").
// Every length is checked against what is there; a fork or file that lies
// about its lengths gives none.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quillora/platform/base/export.h"
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/system/url.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/encoding.h"
#include "quillora/platform/text/format.h"
#include "quillora/text/attributed_editing.h"

namespace quillora {

// ---- Inserting and setting -------------------------------------------------

// Plain text through the character view (it takes the attributes the
// inheritance rule gives), styled text with its own attributes, a number as
// its decimal description. The index is cut at the end of the text.
QUILLORA_API void insertString(AttributedText& text, std::u16string_view item, std::size_t index);
QUILLORA_API void insertString(AttributedText& text, const AttributedText& item, std::size_t index);
template <class T>
  requires((std::integral<T> && !std::same_as<T, char16_t> && !std::same_as<T, char> && !std::same_as<T, bool>) ||
           std::floating_point<T>)
void insertString(AttributedText& text, T item, std::size_t index) {
  insertString(text, std::u16string_view(attributed_editing_internal::description(item)), index);
}
// The whole text replaced in the same three ways.
QUILLORA_API void setString(AttributedText& text, std::u16string_view item);
QUILLORA_API void setString(AttributedText& text, const AttributedText& item);
template <class T>
  requires((std::integral<T> && !std::same_as<T, char16_t> && !std::same_as<T, char> && !std::same_as<T, bool>) ||
           std::floating_point<T>)
void setString(AttributedText& text, T item) {
  setString(text, std::u16string_view(attributed_editing_internal::description(item)));
}

// The text with the given attributes, inserted, appended or set.
QUILLORA_API void insertString(AttributedText& text, std::u16string_view item, std::size_t index, const Attributes& attributes);
// Absent text: nothing.
QUILLORA_API void appendString(AttributedText& text, std::optional<std::u16string_view> item, const Attributes& attributes);
QUILLORA_API void setString(AttributedText& text, std::u16string_view item, const Attributes& attributes);
// Formats the values (formatString, %@ and the rest) and appends the result
// with the attributes; nothing for an absent format or an empty result.
QUILLORA_API void appendFormat(AttributedText& text, const Attributes& attributes, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args = {});

// ---- Links -----------------------------------------------------------------

// A link is a URL or the text of one.
using LinkTarget = std::variant<URL, std::u16string>;

// The address of a link: a URL's absolute text, or the text itself.
[[nodiscard]] QUILLORA_API std::u16string linkAddress(const LinkTarget& link);

// The standard link set for `link`; `background`, when given, adds
// NSBackgroundColor.
[[nodiscard]] QUILLORA_API Attributes standardLinkAttributes(const LinkTarget& link, std::optional<Color> background = std::nullopt);
// The explicit link set (see above).
[[nodiscard]] QUILLORA_API Attributes explicitLinkAttributes(const std::optional<LinkTarget>& link, const std::optional<Font>& font,
                                                const std::optional<Color>& color, bool underlined,
                                                const std::optional<Color>& background);

// The text with the standard link set, linked to itself.
QUILLORA_API void insertStringAsLink(AttributedText& text, std::u16string_view item, std::size_t index);
QUILLORA_API void appendStringAsLink(AttributedText& text, std::u16string_view item, std::optional<Color> background);
// The text with the explicit link set.
QUILLORA_API void insertString(AttributedText& text, std::u16string_view item, const std::optional<LinkTarget>& link,
                  const std::optional<Font>& font, const std::optional<Color>& color, bool underlined,
                  const std::optional<Color>& background, std::size_t index);
QUILLORA_API void appendString(AttributedText& text, std::u16string_view item, const std::optional<LinkTarget>& link,
                  const std::optional<Font>& font, const std::optional<Color>& color, bool underlined,
                  const std::optional<Color>& background);

// The description (or, when absent or empty, the link's address) with the
// standard link set; none for an absent link.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> attributedStringWithLink(const std::optional<LinkTarget>& link,
                                                                     std::optional<std::u16string_view> description);

// ---- Attachments -------------------------------------------------------------

// One U+FFFC holding the file as an attachment: its bytes and its name, as
// RTFD attachments hold them. None for an empty path, a missing file, or
// anything but a regular file (a folder cannot travel as one attachment here).
[[nodiscard]] QUILLORA_API std::optional<AttributedText> attributedStringWithAttachmentAtPath(std::u16string_view path);
[[nodiscard]] inline std::optional<AttributedText> attributedStringWithImageAtPath(std::u16string_view path) {
  return attributedStringWithAttachmentAtPath(path);
}
// The same from bytes and a file name; none when either is empty.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> attributedStringWithAttachmentContents(std::string_view data,
                                                                                   std::u16string_view fileName);

// ---- Queries -----------------------------------------------------------------

// Whether the characters hold `target`; false for absent or empty targets.
[[nodiscard]] QUILLORA_API bool containsSubstring(const AttributedText& text, std::optional<std::u16string_view> target);

// ---- Loading -----------------------------------------------------------------

// No particular encoding: the default C-string encoding is used.
inline constexpr StringEncoding kNoParticularEncoding = 0xFFFFFFFF;
// The encoding of the user's locale (the codeset LC_ALL, LC_CTYPE or LANG
// name, in that order), UTF-8 when none names one.
[[nodiscard]] QUILLORA_API StringEncoding defaultCStringEncoding();

// Plain text from the bytes of a memory handle (a resource) in `encoding`: a
// byte-order mark at the start decides the byte order of the Unicode
// encodings and is dropped. None when the bytes do not decode; `out` is then
// left as it was.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithHandle(std::string_view bytes, StringEncoding encoding,
                                                           std::optional<DocumentAttributes>* out = nullptr);
// The text of the file's resource fork, as above; `out` is set to none
// first.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithContentsOfResourceFork(std::u16string_view path,
                                                                           StringEncoding encoding,
                                                                           std::optional<DocumentAttributes>* out = nullptr);
// A text clipping's text (isTextClippingFile), from its fork or its property
// list; none, with `out` none, for anything else.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithContentsOfTextClipping(std::u16string_view path,
                                                                           StringEncoding encoding,
                                                                           std::optional<DocumentAttributes>* out = nullptr);
// The same from a clipping's contents: its data and, when it has one, its
// fork's bytes (a resource map).
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithTextClippingContents(
    std::string_view data, std::optional<std::string_view> resourceFork, StringEncoding encoding,
    std::optional<DocumentAttributes>* out = nullptr);
// HTML with html_reader.h: the base URL resolves links and bounds the images
// read, the delegate may refuse them, and the timeout is 60 seconds. (The
// desktop's importer also took "UseWebKit": there is one importer here, so
// it has nothing to choose.) `out` is left as it was on failure.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithHTML(std::string_view data, const std::optional<URL>& baseURL,
                                                         HTMLResourceLoadDelegate* delegate,
                                                         std::optional<DocumentAttributes>* out = nullptr);

// A clipping file larger than this is not read for its property list.
inline constexpr std::size_t kMaxClippingFileSize = std::size_t{64} << 20;

}  // namespace quillora
