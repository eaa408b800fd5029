/*
 * Turns the link, HTML and image on a pasteboard into pairs of MIME target and bytes.
 * mappedTargets drives it: it reads a link first and writes it in two forms, then adds HTML as
 * UTF-8, then passes its result list to addImage, which appends to it. A type that is absent or
 * cannot be read adds no pair, so an empty list is a normal result. fileURLOfPath stands apart and
 * only builds a file URL from a path.
 */
#include "host/platform/desktop/bus/clipboard_mapping.h"

#include "host/platform/rich/image.h"
#include "host/platform/system/url.h"
#include "host/platform/text/utf.h"

namespace quillora::bus {

namespace {

struct Link {
  std::string url;
  std::u16string title;
};

// Low byte first whatever the host's byte order, and with no byte order mark: U+20AC goes out as
// AC 20.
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
    // The line break separates links and does not end the list, so a single link gives URL, LF,
    // title.
    if (i > 0) appendUtf16LE(u"\n", out);
    appendUtf16LE(utf16FromUtf8(links[i].url), out);
    appendUtf16LE(u"\n", out);
    appendUtf16LE(links[i].title, out);
  }
  return out;
}

Data uriList(const std::vector<std::string>& urls) {
  Data out;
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
  for (std::string_view type : {CorePasteboardFlavorTypeURLName, std::string_view("public.url-name")}) {
    if (!pboard.hasType(type)) continue;
    if (auto t = pboard.stringForType(type); t && !t->empty()) {
      title = *t;
      break;
    }
  }
  // Keeps the title line of text/x-moz-url from being empty.
  if (title.empty()) title = *url;
  return {Link{utf8FromUtf16(*url), title}};
}

void addImage(const Pasteboard& pboard, std::vector<std::pair<std::string, Data>>& out) {
  std::optional<Data> tiff, png;
  if (pboard.hasType(NSTIFFPboardType)) tiff = pboard.dataForType(NSTIFFPboardType);
  // The second type is read only when the first gave no data.
  for (std::string_view type : {ApplePNGPasteboardType, std::string_view("public.png")})
    if (!png && pboard.hasType(type)) png = pboard.dataForType(type);
  if (!tiff && !png) return;
  // The one that is there goes on as it is, the other is made from it.
  std::optional<Image> image = Image::imageWithData(tiff ? *tiff : *png);
  // Bytes that do not decode add no image target at all, not even in the format they came in.
  if (!image) return;
  if (!png) png = image->PNGRepresentation();
  if (!tiff) tiff = image->TIFFRepresentation();
  if (tiff) out.emplace_back("image/tiff", std::move(*tiff));
  if (png) out.emplace_back("image/png", std::move(*png));
}

}  // namespace

std::optional<std::string> fileURLOfPath(std::string_view path) {
  // The test for an empty path must come first, since path[0] needs at least one character.
  if (path.empty() || path[0] != '/') return std::nullopt;
  auto url = URL::fileURLWithPath(utf16FromUtf8(path));
  if (!url) return std::nullopt;
  return utf8FromUtf16(url->absoluteString());
}

std::vector<std::pair<std::string, Data>> mappedTargets(const Pasteboard& pboard) {
  std::vector<std::pair<std::string, Data>> out;
  std::vector<Link> links = namedURL(pboard);
  if (!links.empty()) {
    out.emplace_back("text/x-moz-url", mozURL(links));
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

}  // namespace quillora::bus
