// SPDX-License-Identifier: Apache-2.0
// URLs with titles, text, styled text and images on a pasteboard.
//
//   Pasteboard pb("clipboard");
//   copyToPasteboard(*URL::URLWithString(u"https://example.org/"), pb, u"Example", std::nullopt);
//   auto clipboard = bus::SystemClipboard::open();          // then, on a Linux desktop:
//   clipboard->store(bus::SelectionKind::Clipboard, pb);    // text/x-moz-url, text/uri-list, ...
//
//   if (containsURLs(pb)) for (const URL& u : URLsFromPasteboard(pb, NSURLPboardType).value()) ...
//   fileTypeForPboardType("public.jpeg");                   // "jpeg"
//
// The type names are those of host/platform/text/pasteboard_types.h. On the
// pasteboard a URL (NSURLPboardType) is the UTF-8 text of its absolute
// address, file names (NSFilenamesPboardType) a property list of a list of
// paths, and URLs with titles (WebURLsWithTitlesPboardType) a property list
// of two lists, the addresses and their titles. Type names compare exactly.
// When the pasteboard goes to the desktop's clipboard, system_clipboard.h and
// clipboard_mapping.h put these types on as the MIME targets of Linux
// programs, and read them back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"
#include "quillora/platform/rich/image.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/url.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// The first of `types` the pasteboard holds, in the order of `types`; none
// when it holds none of them.
[[nodiscard]] QUILLORA_API std::optional<std::string_view> availableTypeFromArray(const Pasteboard& pboard,
                                                                    std::span<const std::string_view> types);
// Whether the pasteboard holds `type`; false for an absent name.
[[nodiscard]] QUILLORA_API bool availableType(const Pasteboard& pboard, std::optional<std::string_view> type);

// URL names: CorePasteboardFlavorTypeURLName, then "public.url-name".
[[nodiscard]] QUILLORA_API bool containsURLName(const Pasteboard& pboard);
// The text of the first URL-name type held; none when there is none.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> URLName(const Pasteboard& pboard);
// URLs: NSURLPboardType, CorePasteboardFlavorTypeURL, "Apple URL pasteboard
// type", "public.url".
[[nodiscard]] QUILLORA_API bool containsURL(const Pasteboard& pboard);
// The text of the first URL type held. (Named URLString, not URL, because
// the URL type has that name.)
[[nodiscard]] QUILLORA_API std::optional<std::u16string> URLString(const Pasteboard& pboard);

// Whether the pasteboard holds something to open as a URL: a URL type; else
// the first held of URLs-with-titles (always true), file names (true when one
// of them is an internet-location file that resolves to an address), plain
// text (true when it holds a possible internet location that makes a URL).
[[nodiscard]] QUILLORA_API bool containsURLs(const Pasteboard& pboard);

// The URLs the pasteboard holds under `type`: NSURLPboardType gives its URL,
// NSStringPboardType the URL its text points to (pasteboard_urls.h), each as
// a list of one or none; NSFilenamesPboardType gives, in order, the
// addresses of the internet-location files among the paths (maybe none: an
// empty list). Any other type, or an absent one: none.
[[nodiscard]] QUILLORA_API std::optional<std::vector<URL>> URLsFromPasteboard(const Pasteboard& pboard,
                                                                          std::optional<std::string_view> type);

// The URL NSURLPboardType holds; none when it holds none or no URL.
[[nodiscard]] QUILLORA_API std::optional<URL> URLFromPasteboard(const Pasteboard& pboard);
// Stores the URL's absolute address under NSURLPboardType, which must be
// declared; false when it is not.
QUILLORA_API bool writeToPasteboard(const URL& url, Pasteboard& pboard);

// No URLs: nothing. One: copyToPasteboard with the first title (or none) and
// no bookmark. Several: declares URLs-with-titles and plain text, stores the
// addresses with the titles (given, or else each URL's proposedName; given
// titles are used as they are, however many), and as text each URL's
// absoluteStringOrPath followed by "\n".
QUILLORA_API void copyURLsToPasteboard(std::span<const URL> urls, Pasteboard& pboard,
                          std::optional<std::span<const std::u16string>> titles = std::nullopt);
// Declares NSURLPboardType and plain text: the URL, and its
// absoluteStringOrPath as the text.
QUILLORA_API void copyToPasteboard(const URL& url, Pasteboard& pboard);
// Declares, in this order, plain text, NSURLPboardType, the two
// CorePasteboardFlavor types, URLs-with-titles and, with a bookmark,
// BookmarksPboardType. The text and the URL flavour hold the absolute address;
// the name flavour the title (its displayString when empty or absent),
// trimmed of the characters file names cannot begin or end with; the
// URLs-with-titles list the address with the untrimmed title; the bookmark
// type the bookmark's XML property list.
QUILLORA_API void copyToPasteboard(const URL& url, Pasteboard& pboard, std::optional<std::u16string_view> title,
                      const std::optional<PropertyList>& bookmark);
// Declares plain text only and stores the text.
QUILLORA_API void copyToPasteboard(std::u16string_view text, Pasteboard& pboard);
// RTFD when the text holds attachments, else RTF, as the only type, with the
// document's attributes when given (the page set-up and `\info` texts a
// reader reported); nothing when the text cannot be written so.
QUILLORA_API void copyToPasteboard(const AttributedText& text, Pasteboard& pboard,
                                   const DocumentAttributes* documentAttributes = nullptr);
// The image as TIFF with LZW compression, the only type; nothing when no
// TIFF can be made.
QUILLORA_API void copyToPasteboard(const Image& image, Pasteboard& pboard);

// The text under the first held of plain text, tabular text and HTML; none
// for no pasteboard or none of them.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringFromPasteboard(const Pasteboard* pboard);
// The styled text of RTFD, else RTF data; none for no pasteboard, no such
// data or data that does not read. `documentAttributes`, when given, gets
// the document's attributes as the reader reports them. A platform
// exception on the way is logged ("%@ (%@):\n%@\n%@\n%@") and answers none.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> attributedStringFromPasteboard(
    const Pasteboard* pboard, DocumentAttributes* documentAttributes = nullptr);

// The file-name extension for data of a pasteboard type: "tiff", "png",
// "jp2", "jpeg", "pdf", "ps", "html", "rtf", "rtfd", "txt", "csv", "vcf",
// "url" or "webarchive"; none for an absent or unknown name.
[[nodiscard]] QUILLORA_API std::optional<std::string_view> fileTypeForPboardType(std::optional<std::string_view> type);

}  // namespace quillora
