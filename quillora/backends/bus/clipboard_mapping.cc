// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/clipboard_mapping.h"

#include <algorithm>

#include "quillora/platform/rich/image.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/url.h"
#include "quillora/platform/text/utf.h"

namespace quillora::bus {

namespace {

// Translates between pasteboard types and the MIME-style targets that other Linux programs use on
// the clipboard. mappedTargets goes outward: it collects links, files, HTML and images from a
// pasteboard and writes them in the forms browsers and file managers read. mappedTypes goes the
// other way, fetching the offered targets through a callback and building URL, file name, HTML and
// image types from them. Links travel as URL and title pairs in both directions, and a missing
// title is replaced by the URL. Content that cannot be decoded is left out and the rest still goes
// through.
struct Link {
  std::string url;
  std::u16string title;
};

// Writes the low byte first whatever the host's byte order, without a byte-order mark: U+00E9
// becomes E9 00.
void appendUtf16LE(std::u16string_view text, Data& out) {
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}

// Firefox's form: per link its URL and its title, each on a line.
Data mozURL(const std::vector<Link>& links) {
  Data out;
  for (std::size_t i = 0; i < links.size(); ++i) {
    // The line break goes between links, not after the last: two links give URL, title, URL, title
    // on four lines.
    if (i > 0) appendUtf16LE(u"\n", out);
    appendUtf16LE(utf16FromUtf8(links[i].url), out);
    appendUtf16LE(u"\n", out);
    appendUtf16LE(links[i].title, out);
  }
  return out;
}

Data uriList(const std::vector<std::string>& urls) {
  Data out;
  // Every entry ends in CR LF, the last one too, as the uri-list format asks.
  for (const std::string& u : urls) out += u + "\r\n";
  return out;
}

// A URL and its title as copyToPasteboard leaves them: the URL type's text,
// the title under the first URL-name type that holds one.
std::vector<Link> namedURL(const Pasteboard& pboard) {
  if (!pboard.hasType(NSURLPboardType)) return {};
  std::optional<std::u16string> url = pboard.stringForType(NSURLPboardType);
  if (!url || url->empty()) return {};
  std::u16string title;
  // An empty name under the first type does not end the search; the second is then tried.
  for (std::string_view type : {CorePasteboardFlavorTypeURLName, std::string_view("public.url-name")}) {
    if (!pboard.hasType(type)) continue;
    if (auto t = pboard.stringForType(type); t && !t->empty()) {
      title = *t;
      break;
    }
  }
  if (title.empty()) title = *url;
  return {Link{utf8FromUtf16(*url), title}};
}

// Several links as copyURLsToPasteboard leaves them: the URLs-with-titles
// property list, a list of the addresses and a list of their titles.
std::vector<Link> linksWithTitles(const Pasteboard& pboard) {
  if (!pboard.hasType(WebURLsWithTitlesPboardType)) return {};
  std::optional<Data> data = pboard.dataForType(WebURLsWithTitlesPboardType);
  if (!data) return {};
  const PropertyList list = propertyListWithData(*data);
  const PropertyList urls = list.objectAtIndex(0), titles = list.objectAtIndex(1);
  std::vector<Link> links;
  for (std::size_t i = 0; i < urls.count(); ++i) {
    const std::u16string* url = urls.objectAtIndex(i).asText();
    // The targets made from these links are read line by line, so a URL holding a line break would
    // come back as two entries.
    if (!url || url->empty() || url->find_first_of(u"\r\n") != std::u16string::npos) continue;
    // Looked up by the URL's own index, so skipping a bad URL does not shift the titles after it.
    const std::u16string* title = titles.objectAtIndex(i).asText();
    links.push_back({utf8FromUtf16(*url), title && !title->empty() ? *title : *url});
  }
  return links;
}

// The file URLs of the file-names property list, a list of paths.
std::vector<std::string> fileURLs(const Pasteboard& pboard) {
  if (!pboard.hasType(NSFilenamesPboardType)) return {};
  std::optional<Data> data = pboard.dataForType(NSFilenamesPboardType);
  if (!data) return {};
  const PropertyList paths = propertyListWithData(*data);
  std::vector<std::string> urls;
  for (std::size_t i = 0; i < paths.count(); ++i)
    if (const std::u16string* path = paths.objectAtIndex(i).asText())
      if (auto url = fileURLOfPath(utf8FromUtf16(*path))) urls.push_back(std::move(*url));
  return urls;
}

void addImage(const Pasteboard& pboard, std::vector<std::pair<std::string, Data>>& out) {
  std::optional<Data> tiff, png;
  if (pboard.hasType(NSTIFFPboardType)) tiff = pboard.dataForType(NSTIFFPboardType);
  // The first PNG type that yields data wins; the second is then not read.
  for (std::string_view type : {ApplePNGPasteboardType, std::string_view("public.png")})
    if (!png && pboard.hasType(type)) png = pboard.dataForType(type);
  if (!tiff && !png) return;
  // The one that is there goes on as it is, the other is made from it.
  std::optional<Image> image = Image::imageWithData(tiff ? *tiff : *png);
  if (!image) return;
  if (!png) png = image->PNGRepresentation();
  if (!tiff) tiff = image->TIFFRepresentation();
  if (tiff) out.emplace_back("image/tiff", std::move(*tiff));
  if (png) out.emplace_back("image/png", std::move(*png));
}

}  // namespace

std::optional<std::string> fileURLOfPath(std::string_view path) {
  // A file URL needs an absolute path: "/tmp/a" is converted, "tmp/a" and an empty path give none.
  if (path.empty() || path[0] != '/') return std::nullopt;
  auto url = URL::fileURLWithPath(utf16FromUtf8(path));
  if (!url) return std::nullopt;
  return utf8FromUtf16(url->absoluteString());
}

std::vector<std::pair<std::string, Data>> mappedTargets(const Pasteboard& pboard) {
  std::vector<std::pair<std::string, Data>> out;
  std::vector<Link> links = linksWithTitles(pboard);
  // The list with titles comes first because it can hold several links; the single URL is used
  // only when that list gives none.
  if (links.empty()) links = namedURL(pboard);
  const std::vector<std::string> files = fileURLs(pboard);
  if (!links.empty()) out.emplace_back("text/x-moz-url", mozURL(links));
  if (!files.empty()) {
    // File managers paste files from this one; the uri-list is for the rest.
    std::string copied = "copy";
    // Two files give three lines, "copy" and then the two URLs, with no line break at the end.
    for (const std::string& f : files) copied += "\n" + f;
    out.emplace_back("x-special/gnome-copied-files", std::move(copied));
    out.emplace_back("text/uri-list", uriList(files));
  } else if (!links.empty()) {
    std::vector<std::string> urls;
    for (const Link& l : links) urls.push_back(l.url);
    out.emplace_back("text/uri-list", uriList(urls));
  }
  if (pboard.hasType(NSHTMLPboardType)) {
    if (auto html = pboard.stringForType(NSHTMLPboardType)) out.emplace_back("text/html", utf8FromUtf16(*html));
  }
  addImage(pboard, out);
  return out;
}

namespace {

// Without a byte-order mark the bytes are taken as little-endian. FF FE 41 00 and FE FF 00 41 both
// give "A".
std::u16string decodeUtf16LE(std::string_view bytes) {
  std::u16string out;
  std::size_t i = 0;
  bool bigEndian = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    i = 2;
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF) {
    i = 2;
    bigEndian = true;
  }
  // The bound i + 1 drops an odd last byte instead of reading past the end.
  for (; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

// Text a program put on the clipboard as "UTF-8" or, with a byte-order mark,
// UTF-16 (Firefox writes some of its targets that way).
std::optional<std::u16string> clipboardText(const Data& bytes) {
  // Neither FF nor FE can occur in UTF-8, so one of them at the start is enough to rule it out.
  if (bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) == 0xFF || static_cast<unsigned char>(bytes[0]) == 0xFE))
    return decodeUtf16LE(bytes);
  std::u16string text;
  // A UTF-8 byte-order mark is cut off so that it does not become a character of the text. Invalid
  // UTF-8 gives none, and the target is ignored.
  if (decodeUtf8(bytes.starts_with("\xEF\xBB\xBF") ? std::string_view(bytes).substr(3) : std::string_view(bytes), text)
          .status != Utf8Status::Ok)
    return std::nullopt;
  return text;
}

std::vector<std::u16string> lines(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  // Runs one step past the end to deliver the last line. "a\r\nb\n" gives "a", "b" and an empty
  // line, and an empty text gives one empty line, so callers must skip empty entries.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      std::u16string_view line = text.substr(start, i - start);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      out.emplace_back(line);
      start = i + 1;
    }
  }
  return out;
}

Data plist(const PropertyList& value) {
  return dataWithPropertyList(value, PropertyListFormat::xml).value_or(Data());
}

}  // namespace

std::vector<std::pair<std::string, Data>> mappedTypes(
    const std::vector<std::string>& targets, const std::function<std::optional<Data>(const std::string&)>& read) {
  // `read` is called only for targets that are offered.
  auto offered = [&](std::string_view t) { return std::find(targets.begin(), targets.end(), t) != targets.end(); };
  auto text = [&](const char* target) -> std::optional<std::u16string> {
    if (!offered(target)) return std::nullopt;
    std::optional<Data> bytes = read(target);
    if (!bytes) return std::nullopt;
    // x-moz-url is UTF-16 always, with or without a byte-order mark.
    if (std::string_view(target) == "text/x-moz-url") return decodeUtf16LE(*bytes);
    return clipboardText(*bytes);
  };
  std::vector<std::pair<std::string, Data>> out;

  std::vector<std::u16string> urls, titles;
  if (auto moz = text("text/x-moz-url")) {
    std::vector<std::u16string> l = lines(*moz);
    // Lines come in pairs of URL and title. An empty URL drops its title with it, and a URL on the
    // last line without a title serves as its own.
    for (std::size_t i = 0; i < l.size(); i += 2) {
      if (l[i].empty()) continue;
      urls.push_back(l[i]);
      titles.push_back(i + 1 < l.size() && !l[i + 1].empty() ? l[i + 1] : l[i]);
    }
  }
  std::vector<std::u16string> paths;
  std::optional<std::u16string> list = text("text/uri-list");
  bool fromGnome = false;
  // The file manager's own list is only a fallback, for when uri-list is missing or unreadable.
  if (!list) {
    list = text("x-special/gnome-copied-files");
    fromGnome = list.has_value();
  }
  if (list) {
    std::vector<std::u16string> entries = lines(*list);
    if (fromGnome && !entries.empty()) entries.erase(entries.begin());  // "copy" or "cut"
    // Fixed before the loop, which adds to `urls` itself: testing urls.empty() inside would let in
    // only the first web address of the list. When x-moz-url gave links, the list adds only files.
    const bool named = !urls.empty();
    for (const std::u16string& entry : entries) {
      // A line starting with '#' is a comment in a uri-list.
      if (entry.empty() || entry[0] == u'#') continue;
      auto url = URL::URLWithString(entry);
      if (!url || !url->scheme()) continue;
      if (url->isFileURL()) {
        if (auto path = url->path(); path && !path->empty() && path->front() == u'/') paths.push_back(*path);
      } else if (!named) {
        urls.push_back(entry);
        titles.push_back(entry);
      }
    }
  }
  if (!urls.empty()) {
    // The single-URL types can hold only the first link; the whole set goes into the list below.
    out.emplace_back(std::string(NSURLPboardType), utf8FromUtf16(urls.front()));
    out.emplace_back(std::string(CorePasteboardFlavorTypeURLName), utf8FromUtf16(titles.front()));
    PropertyList u = PropertyList::array(), t = PropertyList::array();
    for (std::size_t i = 0; i < urls.size(); ++i) {
      u.addObject(PropertyList::text(urls[i]));
      t.addObject(PropertyList::text(titles[i]));
    }
    // Addresses at index 0, titles at index 1, equally long: the layout linksWithTitles reads
    // back.
    out.emplace_back(std::string(WebURLsWithTitlesPboardType), plist(PropertyList::array({u, t})));
  }
  if (!paths.empty()) {
    PropertyList p = PropertyList::array();
    for (const std::u16string& path : paths) p.addObject(PropertyList::text(path));
    out.emplace_back(std::string(NSFilenamesPboardType), plist(p));
  }
  if (auto html = text("text/html")) out.emplace_back(std::string(NSHTMLPboardType), utf8FromUtf16(*html));

  // The order is a preference: the first target that decodes is used and the others are not read.
  // One that fails to decode moves on to the next.
  for (const char* target : {"image/png", "image/tiff", "image/jpeg"}) {
    if (!offered(target)) continue;
    std::optional<Data> bytes = read(target);
    if (!bytes) continue;
    std::optional<Image> image = Image::imageWithData(*bytes);
    if (!image) continue;
    const bool tiff = std::string_view(target) == "image/tiff";
    // TIFF data goes on byte for byte; PNG and JPEG are converted to it.
    std::optional<Data> asTIFF = tiff ? std::optional<Data>(*bytes) : image->TIFFRepresentation();
    if (!asTIFF) continue;
    out.emplace_back(std::string(NSTIFFPboardType), std::move(*asTIFF));
    // PNG is passed on as well when it was the source, sparing a reader the detour through TIFF.
    if (std::string_view(target) == "image/png") out.emplace_back(std::string(ApplePNGPasteboardType), std::move(*bytes));
    break;
  }
  return out;
}

}  // namespace quillora::bus
