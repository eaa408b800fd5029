// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/pasteboard_support.h"

#include <unistd.h>

#include <array>

#include "quillora/documents/pasteboard_urls.h"
#include "quillora/files/internet_location.h"
#include "quillora/files/path_text.h"
#include "quillora/platform/desktop/terminal.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/format.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Moves URLs, plain and styled text, and images between the program's own types and a pasteboard.
// Reading picks the first type present from a list in order of preference and takes the data of
// that type alone. URLs can also come from plain text or from listed files that hold an internet
// location. The copying functions declare their types first and then set the data for them, so a
// new type has to be added in both places. Where data must be encoded as rich text or TIFF, that
// happens before the declaration, and a failure leaves the pasteboard as it was.
constexpr std::array<std::string_view, 2> kURLNameTypes = {CorePasteboardFlavorTypeURLName, "public.url-name"};
// The order is the preference: an earlier entry wins when several are present.
constexpr std::array<std::string_view, 4> kURLTypes = {NSURLPboardType, CorePasteboardFlavorTypeURL,
                                                       "Apple URL pasteboard type", "public.url"};

// Only the first type present is read. If it yields no string the answer is empty, and the later
// types are not tried.
std::optional<std::u16string> textOfFirst(const Pasteboard& pboard, std::span<const std::string_view> types) {
  std::optional<std::string_view> type = availableTypeFromArray(pboard, types);
  if (!type) return std::nullopt;
  return pboard.stringForType(*type);
}

// The URL a plain text points to, as Algorithms 1 and 2 take it.
std::optional<URL> URLOfText(const Pasteboard& pboard) {
  std::optional<std::u16string> text = pboard.stringForType(NSStringPboardType);
  if (!text) return std::nullopt;
  // Text in which no location is recognised ends here, so ordinary prose does not become a URL.
  std::optional<std::u16string> location = possibleInternetLocation(*text);
  if (!location) return std::nullopt;
  return URLWithStringOrPath(*location);
}

// The paths of the file-names property list.
std::vector<std::u16string> fileNames(const Pasteboard& pboard) {
  std::vector<std::u16string> paths;
  // A missing list gives an empty vector, and callers that loop over the result need no case of
  // their own.
  std::optional<Data> data = pboard.dataForType(NSFilenamesPboardType);
  if (!data) return paths;
  const PropertyList list = propertyListWithData(*data);
  // Entries that are not text are passed over, so the result can be shorter than the list.
  for (std::size_t i = 0; i < list.count(); ++i)
    if (const std::u16string* p = list.objectAtIndex(i).asText()) paths.push_back(*p);
  return paths;
}

std::optional<URL> URLOfLocationFile(std::u16string_view path) {
  std::optional<std::u16string> address = resolveInternetLocation(path);
  // An empty address counts as none, so it is not handed on to be made into a URL.
  if (!address || address->empty()) return std::nullopt;
  return URLWithStringOrPath(*address);
}

Data plist(const PropertyList& value) {
  // A list that cannot be written becomes empty data, so callers can set the declared type without
  // a failure case.
  return dataWithPropertyList(value, PropertyListFormat::xml).value_or(Data());
}

// Keeps the order of the values, on which the pairing of addresses and titles by position depends.
PropertyList texts(std::span<const std::u16string> values) {
  PropertyList list = PropertyList::array();
  for (const std::u16string& v : values) list.addObject(PropertyList::text(v));
  return list;
}

}  // namespace

// The caller's order decides, not that of the pasteboard: with RTFD listed before RTF and both
// present, RTFD is returned. The result is a view of the caller's characters, not a copy, and
// lives only as long as they do.
std::optional<std::string_view> availableTypeFromArray(const Pasteboard& pboard,
                                                       std::span<const std::string_view> types) {
  for (std::string_view t : types)
    if (pboard.hasType(t)) return t;
  return std::nullopt;
}

bool availableType(const Pasteboard& pboard, std::optional<std::string_view> type) {
  return type && pboard.hasType(*type);
}

// Each contains function shares its table with the getter beside it, so both settle on the same
// type. The getter can still come back empty when that type gives no string.
bool containsURLName(const Pasteboard& pboard) { return availableTypeFromArray(pboard, kURLNameTypes).has_value(); }
std::optional<std::u16string> URLName(const Pasteboard& pboard) { return textOfFirst(pboard, kURLNameTypes); }
bool containsURL(const Pasteboard& pboard) { return availableTypeFromArray(pboard, kURLTypes).has_value(); }
std::optional<std::u16string> URLString(const Pasteboard& pboard) { return textOfFirst(pboard, kURLTypes); }

bool containsURLs(const Pasteboard& pboard) {
  if (containsURL(pboard)) return true;
  static constexpr std::array<std::string_view, 3> kTypes = {WebURLsWithTitlesPboardType, NSFilenamesPboardType,
                                                             NSStringPboardType};
  // The first type present decides alone: when file names are there but none leads to a URL, the
  // answer is false even if the plain text holds one.
  const std::optional<std::string_view> type = availableTypeFromArray(pboard, kTypes);
  if (!type) return false;
  // The presence of the type is enough here; its list is not parsed.
  if (*type == WebURLsWithTitlesPboardType) return true;
  if (*type == NSStringPboardType) return URLOfText(pboard).has_value();
  // Resolves the listed files one after the other and stops at the first that gives an address.
  for (const std::u16string& path : fileNames(pboard))
    if (URLOfLocationFile(path)) return true;
  return false;
}

std::optional<URL> URLFromPasteboard(const Pasteboard& pboard) {
  std::optional<std::u16string> text = pboard.stringForType(NSURLPboardType);
  if (!text) return std::nullopt;
  std::optional<URL> url = URL::URLWithString(*text);
  // A string without a scheme is refused even if it parses: u"notes/today" could be a relative
  // reference, which names nothing by itself.
  if (!url || !url->scheme()) return std::nullopt;
  return url;
}

// Sets data without declaring the type. Callers declare NSURLPboardType beforehand, as both URL
// forms of copyToPasteboard do.
bool writeToPasteboard(const URL& url, Pasteboard& pboard) {
  return pboard.setString(url.absoluteString(), NSURLPboardType);
}

// The caller chooses the type, and a value is read for three of them; any other gives nullopt. A
// URL or plain text that yields nothing gives nullopt as well, while file names give an empty
// vector when none resolves.
std::optional<std::vector<URL>> URLsFromPasteboard(const Pasteboard& pboard, std::optional<std::string_view> type) {
  if (!type) return std::nullopt;
  if (*type == NSURLPboardType) {
    std::optional<URL> url = URLFromPasteboard(pboard);
    if (!url) return std::nullopt;
    return std::vector<URL>{std::move(*url)};
  }
  if (*type == NSStringPboardType) {
    std::optional<URL> url = URLOfText(pboard);
    if (!url) return std::nullopt;
    return std::vector<URL>{std::move(*url)};
  }
  if (*type == NSFilenamesPboardType) {
    std::vector<URL> urls;
    for (const std::u16string& path : fileNames(pboard))
      if (std::optional<URL> url = URLOfLocationFile(path)) urls.push_back(std::move(*url));
    return urls;
  }
  return std::nullopt;
}

void copyURLsToPasteboard(std::span<const URL> urls, Pasteboard& pboard,
                          std::optional<std::span<const std::u16string>> titles) {
  // Returns before any declaration, so an empty list does not clear what the pasteboard holds.
  if (urls.empty()) return;
  // A single URL takes the fuller form, which offers more types than the list form below.
  if (urls.size() == 1) {
    std::optional<std::u16string_view> title;
    if (titles && !titles->empty()) title = titles->front();
    copyToPasteboard(urls.front(), pboard, title, std::nullopt);
    return;
  }
  std::vector<std::u16string> addresses, madeTitles;
  std::u16string block;
  // An empty title list is treated like an absent one, and names are then made from the URLs.
  const bool given = titles && !titles->empty();
  for (const URL& url : urls) {
    addresses.push_back(url.absoluteString());
    // Every address ends with a line break, the last one too, so two URLs give two complete lines.
    // This block uses absoluteStringOrPath while the property list uses absoluteString, so the two
    // need not read the same.
    block += formatString(u"%@\n", {absoluteStringOrPath(url)});
    if (!given) madeTitles.push_back(proposedName(url));
  }
  pboard.declareTypes({std::string(WebURLsWithTitlesPboardType), std::string(NSStringPboardType)});
  // Two parallel arrays, addresses first and titles second: for two URLs {{a1, a2}, {t1, t2}}. A
  // title belongs to the address at the same position.
  pboard.setData(plist(PropertyList::array({texts(addresses), texts(given ? *titles : madeTitles)})),
                 WebURLsWithTitlesPboardType);
  pboard.setString(std::move(block), NSStringPboardType);
}

void copyToPasteboard(const URL& url, Pasteboard& pboard) {
  pboard.declareTypes({std::string(NSURLPboardType), std::string(NSStringPboardType)});
  pboard.setString(absoluteStringOrPath(url), NSStringPboardType);
  writeToPasteboard(url, pboard);
}

void copyToPasteboard(const URL& url, Pasteboard& pboard, std::optional<std::u16string_view> title,
                      const std::optional<PropertyList>& bookmark) {
  const std::u16string text = url.absoluteString();
  // An empty title counts as absent and gives way to the display string, so a caller may pass one
  // without checking it.
  const std::u16string name = title && !title->empty() ? std::u16string(*title) : displayString(url);
  std::vector<std::string> types = {std::string(NSStringPboardType), std::string(NSURLPboardType),
                                    std::string(CorePasteboardFlavorTypeURL),
                                    std::string(CorePasteboardFlavorTypeURLName),
                                    std::string(WebURLsWithTitlesPboardType)};
  // Declared only when there is a bookmark, since the matching setData below runs under the same
  // condition.
  if (bookmark) types.emplace_back(BookmarksPboardType);
  pboard.declareTypes(std::move(types));
  writeToPasteboard(url, pboard);
  pboard.setString(text, CorePasteboardFlavorTypeURL);
  // Only this flavour gets the trimmed name; the titles in the property list below keep it as it
  // is.
  pboard.setString(std::u16string(stringByTrimmingInvalidFilenameCharacters(name)), CorePasteboardFlavorTypeURLName);
  // The same two-array shape as for many URLs, with one element in each, so a reader needs no
  // special case. The spans point at the locals text and name, which is why both are kept as
  // variables.
  pboard.setData(plist(PropertyList::array({texts(std::span(&text, 1)), texts(std::span(&name, 1))})),
                 WebURLsWithTitlesPboardType);
  pboard.setString(text, NSStringPboardType);
  if (bookmark) pboard.setData(plist(*bookmark), BookmarksPboardType);
}

void copyToPasteboard(std::u16string_view text, Pasteboard& pboard) {
  pboard.declareTypes({std::string(NSStringPboardType)});
  pboard.setString(std::u16string(text), NSStringPboardType);
}

void copyToPasteboard(const AttributedText& text, Pasteboard& pboard, const DocumentAttributes* documentAttributes) {
  // One flag selects both the writer and the declared type, so the bytes and their label agree.
  const bool attachments = text.containsAttachments();
  std::optional<Data> data;
  try {
    data = attachments ? RTFDFromRange(text, {0, text.length()}, documentAttributes)
                       : RTFFromRange(text, {0, text.length()}, documentAttributes);
  } catch (const PlatformException&) {
    data.reset();  // an attribute the writer cannot express: nothing to offer
  }
  // Nothing has been declared yet, so a text that cannot be written leaves the earlier contents in
  // place.
  if (!data) return;
  const std::string_view type = attachments ? NSRTFDPboardType : NSRTFPboardType;
  pboard.declareTypes({std::string(type)});
  pboard.setData(std::move(*data), type);
}

void copyToPasteboard(const Image& image, Pasteboard& pboard) {
  std::optional<Data> tiff = image.TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 1.0);
  // As with styled text, the encoding has to succeed before the old contents are given up.
  if (!tiff) return;
  pboard.declareTypes({std::string(NSTIFFPboardType)});
  pboard.setData(std::move(*tiff), NSTIFFPboardType);
}

std::optional<std::u16string> stringFromPasteboard(const Pasteboard* pboard) {
  if (!pboard) return std::nullopt;
  // Plain text is preferred, then tabular text, then HTML. The string is returned as the
  // pasteboard gives it; HTML is not turned into plain text here.
  static constexpr std::array<std::string_view, 3> kTypes = {NSStringPboardType, NSTabularTextPboardType,
                                                             NSHTMLPboardType};
  return textOfFirst(*pboard, kTypes);
}

std::optional<AttributedText> attributedStringFromPasteboard(const Pasteboard* pboard,
                                                             DocumentAttributes* documentAttributes) {
  if (!pboard) return std::nullopt;
  // RTFD comes first because it can carry attachments, which plain RTF would lose.
  static constexpr std::array<std::string_view, 2> kTypes = {NSRTFDPboardType, NSRTFPboardType};
  const std::optional<std::string_view> type = availableTypeFromArray(*pboard, kTypes);
  if (!type) return std::nullopt;
  // A PlatformException from reading or parsing is logged and becomes nullopt, so callers see
  // damaged data as no text; other exceptions pass through.
  try {
    std::optional<Data> data = pboard->dataForType(*type);
    if (!data) return std::nullopt;
    return *type == NSRTFDPboardType ? initWithRTFD(*data, documentAttributes) : initWithRTF(*data, documentAttributes);
  } catch (const PlatformException& e) {
    std::u16string stack;
    for (const std::string& frame : e.callStackSymbols()) {
      // The break goes before every frame but the first, so the joined stack has no empty line at
      // its end.
      if (!stack.empty()) stack += u"\n";
      stack += utf16FromUtf8(frame);
    }
    writeLogLine(formatString(u"%@ (%@):\n%@\n%@\n%@", {u"attributedStringFromPasteboard", u"AttributedText",
                                                       utf16FromUtf8(e.name()), e.reason(), stack}),
                 true, isatty(STDERR_FILENO) == 1);
    return std::nullopt;
  }
}

// Looks for the exact, case-sensitive type in a fixed table. Several types may lead to one
// extension, which is given without a dot: both NSTIFFPboardType and u"public.tiff" give "tiff".
// The returned view points into static data and stays valid.
std::optional<std::string_view> fileTypeForPboardType(std::optional<std::string_view> type) {
  struct Row {
    std::string_view type, extension;
  };
  static constexpr Row kRows[] = {
      {NSTIFFPboardType, "tiff"},
      {"public.tiff", "tiff"},
      {ApplePNGPasteboardType, "png"},
      {"public.png", "png"},
      {"public.jpeg-2000", "jp2"},
      {"public.jpeg", "jpeg"},
      {NSPDFPboardType, "pdf"},
      {NSPostScriptPboardType, "ps"},
      {NSHTMLPboardType, "html"},
      {NSRTFPboardType, "rtf"},
      {NSRTFDPboardType, "rtfd"},
      {NSStringPboardType, "txt"},
      {NSTabularTextPboardType, "csv"},
      {NSVCardPboardType, "vcf"},
      {NSURLPboardType, "url"},
      {CorePasteboardFlavorTypeURL, "url"},
      {"Apple URL pasteboard type", "url"},
      {"public.url", "url"},
      {AppleWebArchivePasteboardType, "webarchive"},
  };
  if (!type) return std::nullopt;
  for (const Row& row : kRows)
    if (row.type == *type) return row.extension;
  return std::nullopt;
}

}  // namespace quillora
