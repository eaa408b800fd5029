// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/attributed_documents.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>

#include "quillora/documents/named_colors.h"
#include "quillora/documents/text_file_types.h"
#include "quillora/files/resource_fork.h"
#include "quillora/platform/base/environment.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "quillora/strings/searching.h"

namespace quillora {

namespace {

// The whole file; none for anything but a regular file of at most `limit`
// bytes, or when reading fails.
std::optional<Data> readRegularFile(std::u16string_view path, std::size_t limit) {
  std::optional<FileReader> reader = FileReader::open(utf8FromUtf16(path));
  // The size is tested before the reserve below, so a file over the limit is turned away before
  // any memory is taken for it.
  if (!reader || reader->size() > limit) return std::nullopt;
  Data bytes;
  bytes.reserve(static_cast<std::size_t>(reader->size()));
  // 65536 bytes, used again for each piece, so a piece has to be appended before the next read.
  char buffer[1 << 16];
  while (true) {
    std::optional<std::string_view> piece = reader->read(buffer);
    // None means that reading failed, and the bytes gathered so far are dropped; an empty piece
    // means the end of the file. A caller therefore never gets part of a file as if it were the
    // whole.
    if (!piece) return std::nullopt;
    if (piece->empty()) return bytes;
    if (bytes.size() + piece->size() > limit) return std::nullopt;  // it grew while we read
    bytes.append(*piece);
  }
}

DocumentAttributes documentType(const char* type) { return DocumentAttributes{{"DocumentType", type}}; }

// The codeset part of a locale name ("de_DE.UTF-8@euro" gives "UTF-8").
std::optional<std::string> codesetOf(const char* locale) {
  if (!locale || !*locale) return std::nullopt;
  std::string_view l = locale;
  const std::size_t dot = l.find('.');
  // A name without a codeset, such as "C", gives none.
  if (dot == std::string_view::npos) return std::nullopt;
  l.remove_prefix(dot + 1);
  // Without an "@" find answers npos, and substr then takes everything up to the end.
  return std::string(l.substr(0, l.find('@')));
}

// Unicode encodings whose byte order a leading mark may decide.
bool isUTF16(StringEncoding e) {
  return e == NSUnicodeStringEncoding || e == NSUTF16BigEndianStringEncoding || e == NSUTF16LittleEndianStringEncoding;
}
bool isUTF32(StringEncoding e) {
  return e == NSUTF32StringEncoding || e == NSUTF32BigEndianStringEncoding || e == NSUTF32LittleEndianStringEncoding;
}

// Writes the type only when there is a text, so several attempts can be made one after another
// with the same `out` and a failed one leaves nothing behind in it.
std::optional<AttributedText> styledFrom(std::optional<AttributedText> text, const char* type,
                                         std::optional<DocumentAttributes>* out) {
  if (text && out) *out = documentType(type);
  return text;
}

// The RTF document inside a flattened RTFD whose layout this library does
// not write: our own container reads whole; otherwise its TXT.rtf, which
// such a file holds as it is, is read for the styled text.
std::optional<AttributedText> flatRTFD(std::string_view data, std::optional<DocumentAttributes>* out) {
  // A container of our own is decided here: when it cannot be read the answer is none, without a
  // search for RTF inside it.
  if (isRTFDData(data)) return styledFrom(initWithRTFD(data), "NSRTFD", out);
  const std::size_t start = data.find("{\\rtf");
  if (start == std::string_view::npos) return std::nullopt;
  // The slice runs from the first "{\rtf" to the end of the data, so it includes whatever the
  // container holds behind the document. The type is NSRTF and not NSRTFD because only the RTF
  // part was read.
  return styledFrom(initWithRTF(data.substr(start)), "NSRTF", out);
}

// The newer clippings: a property list in the file with a dictionary
// "UTI-Data" of the clipping's forms.
std::optional<AttributedText> clippingPropertyList(std::string_view bytes, std::optional<DocumentAttributes>* out) {
  if (bytes.empty()) return std::nullopt;
  const PropertyList root = propertyListWithData(bytes);
  const PropertyList forms = root.objectForKey(u"UTI-Data");
  // Catches a file that is no property list of this shape as well as a missing "UTI-Data" entry.
  if (!forms.asDictionary()) return std::nullopt;
  // The readers below take bytes, so a form stored as a text is handed to them as UTF-8. The bytes
  // are copied out because `value` ends with the call.
  auto dataOf = [&](std::u16string_view key) -> std::optional<Data> {
    const PropertyList value = forms.objectForKey(key);
    if (const Data* d = value.asData()) return *d;
    if (const std::u16string* t = value.asText()) return utf8FromUtf16(*t);
    return std::nullopt;
  };
  // The forms are tried from the richest to the plainest, and one that is there but cannot be read
  // passes on to the next.
  if (auto d = dataOf(u"com.apple.flat-rtfd"))
    if (auto t = flatRTFD(*d, out)) return t;
  if (auto d = dataOf(u"public.rtf"))
    if (auto t = styledFrom(initWithRTF(*d), "NSRTF", out)) return t;
  // A text value is already text; data is UTF-16 in the machine's order
  // unless a mark says otherwise.
  if (const std::u16string* t = forms.objectForKey(u"public.utf16-plain-text").asText())
    return styledFrom(AttributedText(*t), "NSPlainText", out);
  // A text value has already returned above, so only real data gets here. Without that earlier
  // test dataOf would turn the text into UTF-8 bytes, and these would be decoded as UTF-16.
  if (auto d = dataOf(u"public.utf16-plain-text"))
    if (auto t = initWithHandle(*d, NSUTF16LittleEndianStringEncoding, out)) return t;
  if (auto d = dataOf(u"public.utf8-plain-text"))
    if (auto t = initWithHandle(*d, NSUTF8StringEncoding, out)) return t;
  return std::nullopt;
}

// The text of a fork's map, by the order of the types.
std::optional<AttributedText> textOfResourceMap(const ResourceMap& map, StringEncoding encoding,
                                                std::optional<DocumentAttributes>* out) {
  // The first of these types the fork holds decides; its first resource is
  // the text. Forks are objects here, so there is no current resource file
  // to switch and restore.
  if (const Resource* r = map.first(fourCharCode("RTFD"))) return styledFrom(initWithRTFD(r->data), "NSRTFD", out);
  // A resource that is found but cannot be read ends the search with none, even when a "TEXT"
  // resource lies beside it. The forms of a property list behave differently: there the next one
  // is tried.
  if (const Resource* r = map.first(fourCharCode("rtfd"))) return styledFrom(initWithRTFD(r->data), "NSRTFD", out);
  // The trailing space belongs to the type, which has four characters.
  if (const Resource* r = map.first(fourCharCode("RTF "))) return styledFrom(initWithRTF(r->data), "NSRTF", out);
  if (const Resource* r = map.first(fourCharCode("utxt")))
    return initWithHandle(r->data, NSUTF16LittleEndianStringEncoding, out);
  // The only type read in the caller's encoding; "utxt" is UTF-16 by definition.
  if (const Resource* r = map.first(fourCharCode("TEXT"))) return initWithHandle(r->data, encoding, out);
  return std::nullopt;
}

}  // namespace

// ---- Inserting and setting -------------------------------------------------

void insertString(AttributedText& text, std::u16string_view item, std::size_t index) {
  // An index past the end appends: 10 in a text of length 4 inserts at 4.
  text.mutableString().insertString(item, std::min(index, text.length()));
}

void insertString(AttributedText& text, const AttributedText& item, std::size_t index) {
  // A range of length 0 replaces nothing, which makes this an insertion of the item with its
  // attributes.
  text.replaceCharactersInRange({std::min(index, text.length()), 0}, item);
}

void setString(AttributedText& text, std::u16string_view item) { text.mutableString().setString(item); }
// Takes over the item's characters and attributes together, whereas the plain form above goes
// through the text's string alone.
void setString(AttributedText& text, const AttributedText& item) { text = item; }

void insertString(AttributedText& text, std::u16string_view item, std::size_t index, const Attributes& attributes) {
  // Wrapped as an attributed text, the item goes through the overload above, which also limits the
  // index.
  insertString(text, AttributedText(std::u16string(item), attributes), index);
}

void appendString(AttributedText& text, std::optional<std::u16string_view> item, const Attributes& attributes) {
  if (item) text.append(*item, attributes);
}

void setString(AttributedText& text, std::u16string_view item, const Attributes& attributes) {
  // The whole object is replaced, so no attribute of the old text remains.
  text = AttributedText(std::u16string(item), attributes);
}

void appendFormat(AttributedText& text, const Attributes& attributes, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args) {
  // No format leaves the text as it is; the arguments are then not looked at.
  if (!format) return;
  const std::u16string formatted = formatString(*format, args);
  if (!formatted.empty()) text.append(formatted, attributes);
}

// ---- Links -----------------------------------------------------------------

std::u16string linkAddress(const LinkTarget& link) {
  if (const auto* url = std::get_if<URL>(&link)) return url->absoluteString();
  // What is not a URL is taken to be a string. With a third alternative in LinkTarget, std::get
  // would throw std::bad_variant_access here.
  return std::get<std::u16string>(link);
}

Attributes standardLinkAttributes(const LinkTarget& link, std::optional<Color> background) {
  Attributes a;
  a.set(NSForegroundColorAttributeName, kLinkColor);
  a.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  a.set(NSLinkAttributeName, Link{linkAddress(link)});
  // Without a background the key is left out altogether.
  if (background) a.set(NSBackgroundColorAttributeName, *background);
  return a;
}

// The first missing argument ends the set, and those after it are dropped even when they are
// given. The order is link, font, color, background, with the underline set together with the
// link: a link and a color without a font give only the link and its underline.
Attributes explicitLinkAttributes(const std::optional<LinkTarget>& link, const std::optional<Font>& font,
                                  const std::optional<Color>& color, bool underlined,
                                  const std::optional<Color>& background) {
  Attributes a;
  if (!link) return a;
  a.set(NSLinkAttributeName, Link{linkAddress(*link)});
  // "Not underlined" is written as an explicit value, not left out, so the attribute is present in
  // both cases.
  a.set(NSUnderlineStyleAttributeName, underlined ? NSUnderlineStyleSingle : NSUnderlineStyleNone);
  if (!font) return a;
  a.set(NSFontAttributeName, *font);
  if (!color) return a;
  a.set(NSForegroundColorAttributeName, *color);
  if (!background) return a;
  a.set(NSBackgroundColorAttributeName, *background);
  return a;
}

void insertStringAsLink(AttributedText& text, std::u16string_view item, std::size_t index) {
  // The item is both the text shown and the address the link leads to.
  insertString(text, item, index, standardLinkAttributes(std::u16string(item)));
}

void appendStringAsLink(AttributedText& text, std::u16string_view item, std::optional<Color> background) {
  text.append(item, standardLinkAttributes(std::u16string(item), background));
}

// Without a link the attributes are empty, so the item goes in bare even when a font or a color is
// given. The index is limited to the length of the text.
void insertString(AttributedText& text, std::u16string_view item, const std::optional<LinkTarget>& link,
                  const std::optional<Font>& font, const std::optional<Color>& color, bool underlined,
                  const std::optional<Color>& background, std::size_t index) {
  insertString(text, item, index, explicitLinkAttributes(link, font, color, underlined, background));
}

void appendString(AttributedText& text, std::u16string_view item, const std::optional<LinkTarget>& link,
                  const std::optional<Font>& font, const std::optional<Color>& color, bool underlined,
                  const std::optional<Color>& background) {
  text.append(item, explicitLinkAttributes(link, font, color, underlined, background));
}

std::optional<AttributedText> attributedStringWithLink(const std::optional<LinkTarget>& link,
                                                       std::optional<std::u16string_view> description) {
  if (!link) return std::nullopt;
  // An empty description counts as none: a text without characters would have nothing to carry the
  // link.
  const std::u16string shown = description && !description->empty() ? std::u16string(*description) : linkAddress(*link);
  return AttributedText(shown, standardLinkAttributes(*link));
}

// ---- Attachments -------------------------------------------------------------

std::optional<AttributedText> attributedStringWithAttachmentAtPath(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  // No limit of our own: an attachment holds the whole file, as a file
  // wrapper does; the bytes are shared, never copied again.
  std::optional<Data> bytes = readRegularFile(path, std::numeric_limits<std::size_t>::max());
  if (!bytes) return std::nullopt;
  // An empty file has been read successfully but holds no bytes, so the call answers none for it.
  return attributedStringWithAttachmentContents(*bytes, lastPathComponent(path));
}

std::optional<AttributedText> attributedStringWithAttachmentContents(std::string_view data,
                                                                     std::u16string_view fileName) {
  if (data.empty() || fileName.empty()) return std::nullopt;
  Attributes a;
  // The data is copied once into a constant string behind a shared pointer, so the caller's view
  // need not outlive this call, and copies of the attachment can share the one buffer.
  a.set(NSAttachmentAttributeName, Attachment{utf8FromUtf16(fileName), std::make_shared<const std::string>(data)});
  // U+FFFC, the object replacement character, is the one unit of text that the attribute sits on.
  return AttributedText(u"\uFFFC", a);
}

// ---- Queries -----------------------------------------------------------------

bool containsSubstring(const AttributedText& text, std::optional<std::u16string_view> target) {
  // An empty target is found nowhere, not everywhere.
  if (!target || target->empty()) return false;
  return containsSubstring(std::u16string_view(text.string()), target);
}

// ---- Loading -----------------------------------------------------------------

StringEncoding defaultCStringEncoding() {
  // Worked out on the first call and kept, so a later change of the environment has no effect on
  // this process.
  static const StringEncoding encoding = [] {
    // Each step may fail: no variable, no codeset in it, or a name that is not known. Every one of
    // these ends at UTF-8. The string is built because codesetOf needs a terminating zero, which a
    // view does not promise.
    if (const std::optional<std::string_view> value = localeVariable("LC_CTYPE"))
      if (auto codeset = codesetOf(std::string(*value).c_str()))
        if (auto e = encodingForCharsetName(*codeset)) return *e;
    return NSUTF8StringEncoding;
  }();
  return encoding;
}

std::optional<AttributedText> initWithHandle(std::string_view bytes, StringEncoding encoding,
                                             std::optional<DocumentAttributes>* out) {
  // Resolved before the tests for a mark, since the default itself may be a UTF-16 or UTF-32
  // encoding.
  if (encoding == kNoParticularEncoding) encoding = defaultCStringEncoding();
  // An external representation: a byte-order mark decides and goes.
  if (isUTF16(encoding) && bytes.size() >= 2) {
    // The mark overrides even an explicit byte order: FF FE 41 00 asked for as big-endian is read
    // as little-endian and gives "A".
    if (bytes.starts_with("\xFF\xFE")) {
      encoding = NSUTF16LittleEndianStringEncoding;
      bytes.remove_prefix(2);
    } else if (bytes.starts_with("\xFE\xFF")) {
      encoding = NSUTF16BigEndianStringEncoding;
      bytes.remove_prefix(2);
    }
  } else if (isUTF32(encoding) && bytes.size() >= 4) {
    // The length is given because the literal holds zero bytes, at which a view made from the bare
    // literal would stop. This mark begins like the UTF-16 one, so the encoding asked for decides
    // which of the two is looked for.
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
      encoding = NSUTF32LittleEndianStringEncoding;
      bytes.remove_prefix(4);
    } else if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
      encoding = NSUTF32BigEndianStringEncoding;
      bytes.remove_prefix(4);
    }
  }
  std::optional<std::u16string> plain = quillora::initWithData(bytes, encoding);
  // `out` is left as it was when decoding fails; nothing here resets it.
  if (!plain) return std::nullopt;
  if (out) *out = documentType("NSPlainText");
  return AttributedText(std::move(*plain));
}

std::optional<AttributedText> initWithContentsOfResourceFork(std::u16string_view path, StringEncoding encoding,
                                                             std::optional<DocumentAttributes>* out) {
  // Reset before the first early return, so a failure cannot leave the type of an earlier document
  // with the caller.
  if (out) out->reset();
  FSRef ref;
  // The reference is not used again; the call serves as a test that the path leads to a file.
  if (!getFSRef(&ref, path)) return std::nullopt;
  std::optional<ResourceFork> fork = ResourceFork::initForReadingAtPath(path);
  if (!fork) return std::nullopt;
  return textOfResourceMap(fork->map(), encoding, out);
}

std::optional<AttributedText> initWithContentsOfTextClipping(std::u16string_view path, StringEncoding encoding,
                                                             std::optional<DocumentAttributes>* out) {
  if (out) out->reset();
  if (!isTextClippingFile(path)) return std::nullopt;
  // The resource fork comes first; a clipping without a usable one is read from the property list
  // in its data.
  if (auto t = initWithContentsOfResourceFork(path, encoding, out)) return t;
  // The second attempt starts with none again, whatever the first one left.
  if (out) out->reset();
  std::optional<Data> bytes = readRegularFile(path, kMaxClippingFileSize);
  if (!bytes) return std::nullopt;
  return clippingPropertyList(*bytes, out);
}

std::optional<AttributedText> initWithTextClippingContents(std::string_view data,
                                                          std::optional<std::string_view> resourceFork,
                                                          StringEncoding encoding,
                                                          std::optional<DocumentAttributes>* out) {
  // The order is that of the path form, fork before property list, but there is no test of the
  // file type and no size limit: the bytes are already in memory.
  if (out) out->reset();
  if (resourceFork && !resourceFork->empty()) {
    ResourceMapParse parsed = ResourceMap::parse(*resourceFork);
    // A fork that cannot be parsed is no failure yet; the data below still gets its turn.
    if (parsed.map)
      if (auto t = textOfResourceMap(*parsed.map, encoding, out)) return t;
    if (out) out->reset();
  }
  return clippingPropertyList(data, out);
}

std::optional<AttributedText> initWithHTML(std::string_view data, const std::optional<URL>& baseURL,
                                           HTMLResourceLoadDelegate* delegate,
                                           std::optional<DocumentAttributes>* out) {
  HTMLImportOptions options;
  // Sixty seconds: a duration without a period counts in seconds.
  options.timeout = std::chrono::duration<double>(60.0);
  // A plain pointer that is not owned here, so the delegate has to live at least until the import
  // returns.
  options.resourceLoadDelegate = delegate;
  // Without a base URL the option keeps its initial value.
  if (baseURL) options.baseURL = utf8FromUtf16(baseURL->absoluteString());
  // Collected in a local first, so `out` changes only when the import gives a text; on failure it
  // keeps what the caller had in it.
  DocumentAttributes info;
  std::optional<AttributedText> text = quillora::initWithHTML(data, options, &info);
  if (text && out) *out = std::move(info);
  return text;
}

}  // namespace quillora
