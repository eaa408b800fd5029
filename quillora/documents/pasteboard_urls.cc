// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/pasteboard_urls.h"

#include <algorithm>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Turns pasted text into URL text, and URLs into text people can read. possibleInternetLocation
// trims and classifies the text, and URLWithStringOrPath parses such an answer into a URL. Both
// hand the parser a percent-encoded copy, while the location answered keeps its characters as
// typed. In the other direction, absoluteStringOrPath and displayString prefer the path of a file
// URL, and proposedName tries path, host and address in turn. No state is kept between calls.
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }


// The UTF-8 of what RFC 3986 does not allow in a URL (characters beyond
// ASCII, blanks, controls and a few ASCII marks) as %XX, the rest as it is.
std::u16string percentEncoded(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const std::string bytes = utf8FromUtf16(text);
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Plain char may be signed; without the cast a byte from 0x80 up could be negative, miss the
    // test below and give a wrong index into kHex.
    const auto c = static_cast<unsigned char>(ch);
    // The percent sign is not in this list, so escapes already in the text stay single: "a%20b"
    // does not become "a%2520b".
    if (c >= 0x80 || c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      out += u'%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The length of a scheme at the start ("https" of "https:..."), or 0.
std::size_t schemeLength(std::u16string_view text) {
  if (text.empty() || !isAsciiLetter(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]) || text[i] == u'+' || text[i] == u'-' ||
                             text[i] == u'.'))
    ++i;
  return i < text.size() && text[i] == u':' ? i : 0;
}

bool isURL(std::u16string_view text) { return URL::URLWithString(percentEncoded(text)).has_value(); }

// local@host.tld: one at sign, a dot inside the host, no slash.
bool isMailAddress(std::u16string_view text) {
  const std::size_t at = text.find(u'@');
  if (at == 0 || at == std::u16string_view::npos || text.find(u'@', at + 1) != std::u16string_view::npos) return false;
  const std::u16string_view host = text.substr(at + 1);
  const std::size_t dot = host.find(u'.');
  return dot != std::u16string_view::npos && dot > 0 && host.back() != u'.' &&
         text.find_first_of(u"/:") == std::u16string_view::npos;
}

// Characters a displayed URL keeps escaped: C1 controls and the marks that
// turn the direction of text, which could make an address read as another.
bool keptEscaped(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::optional<std::u16string> possibleInternetLocation(std::u16string_view text) {
  const std::uint8_t* white = whiteCharacterSetRep();
  while (!text.empty() && isMember(white, text.front())) text.remove_prefix(1);
  while (!text.empty() && isMember(white, text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // The ends are trimmed by now, so white space found here lies inside the text and marks prose or
  // several lines.
  for (char16_t c : text)
    if (isMember(white, c)) return std::nullopt;
  if (text[0] == u'/' || text == u"~" || text.starts_with(u"~/")) return std::u16string(text);
  if (const std::size_t scheme = schemeLength(text)) {
    const std::u16string candidate(text);
    const bool known = isHTTPStringURL(candidate) || isFTPStringURL(candidate) || isMailStringURL(candidate) ||
                       isNewsStringURL(candidate) || isFileStringURL(candidate);
    // Any other scheme counts when an authority follows ("vnc://host"), so
    // that "note:this" is no address.
    if (known || (text.substr(scheme).starts_with(u"://") && text.size() > scheme + 3 && isURL(text)))
      return candidate;
    return std::nullopt;
  }
  auto prefixed = [&](std::u16string_view prefix, std::u16string_view scheme) -> std::optional<std::u16string> {
    if (text.size() <= prefix.size() || !text.starts_with(prefix)) return std::nullopt;
    std::u16string candidate = std::u16string(scheme) + std::u16string(text);
    if (!isURL(candidate)) return std::nullopt;
    return candidate;
  };
  if (auto web = prefixed(u"www.", u"http://")) return web;
  if (auto ftp = prefixed(u"ftp.", u"ftp://")) return ftp;
  if (isMailAddress(text) && isURL(u"mailto:" + std::u16string(text))) return u"mailto:" + std::u16string(text);
  return std::nullopt;
}

std::optional<URL> URLWithStringOrPath(std::u16string_view location) {
  if (location.empty()) return std::nullopt;
  if (location[0] == u'/' || location[0] == u'~') return URL::fileURLWithPath(stringByExpandingTildeInPath(location));
  std::optional<URL> url = URL::URLWithString(percentEncoded(location));
  // A text without a scheme, such as "notes.txt", may still parse as a relative reference; it is
  // turned away here.
  if (!url || !url->scheme()) return std::nullopt;
  return url;
}

std::u16string absoluteStringOrPath(const URL& url) {
  if (url.isFileURL())
    if (std::optional<std::u16string> path = url.path()) return *path;
  return url.absoluteString();
}

std::u16string proposedName(const URL& url) {
  if (std::optional<std::u16string> path = url.path()) {
    const std::u16string_view last = lastPathComponent(*path);
    if (!last.empty() && last != u"/") return std::u16string(last);
  }
  if (std::optional<std::u16string> host = url.host(); host && !host->empty()) return *host;
  const std::u16string whole = url.absoluteString();
  std::u16string_view rest = whole;
  if (const std::size_t scheme = schemeLength(rest)) rest.remove_prefix(scheme + 1);
  while (rest.starts_with(u"/")) rest.remove_prefix(1);
  return rest.empty() ? whole : std::u16string(rest);
}

std::u16string displayString(const URL& url) {
  if (url.isFileURL())
    if (std::optional<std::u16string> path = url.path()) return *path;
  const std::u16string text = url.absoluteString();
  std::u16string out;
  out.reserve(text.size());
  auto byteAt = [&](std::size_t i) -> std::optional<unsigned> {
    // An escape takes three units, so one cut off by the end of the text is copied as plain
    // characters.
    if (i + 2 >= text.size() || text[i] != u'%') return std::nullopt;
    const int h = hexDigitValue(text[i + 1]), l = hexDigitValue(text[i + 2]);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<unsigned>(h * 16 + l);
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<unsigned> b = byteAt(i);
    if (!b) {
      out += text[i++];
      continue;
    }
    if (*b == 0x20) {
      out += u' ';
      i += 3;
      continue;
    }
    // A UTF-8 sequence of escapes: its lead byte says how many follow.
    const std::size_t length = *b >= 0xF0 ? 4 : *b >= 0xE0 ? 3 : *b >= 0xC2 ? 2 : 0;
    // A length of 0 (escaped ASCII such as %2F, stray continuation bytes, the leads 0xC0 and 0xC1)
    // skips the loop and leaves the escape as it is.
    std::string bytes;
    std::size_t j = i;
    // Starts again at the lead byte, so that j ends just after the last escape: i + 6 for
    // "%C3%A9".
    for (std::size_t k = 0; k < length; ++k, j += 3) {
      const std::optional<unsigned> next = byteAt(j);
      if (!next) break;
      bytes.push_back(static_cast<char>(*next));
    }
    std::u16string decoded;
    if (length > 0 && bytes.size() == length && decodeUtf8(bytes, decoded).status == Utf8Status::Ok) {
      // Two units are a surrogate pair. keptEscaped lists nothing beyond 0xFFFF, so 0x10000 can
      // stand for any such character.
      const char32_t c = decoded.size() == 2 ? 0x10000 : decoded[0];
      if (!keptEscaped(c)) {
        out += decoded;
        i = j;
        continue;
      }
    }
    // Keeps one escape only and goes on at the next, so a broken sequence does not hide a good
    // one: "%C3%C3%A9" becomes "%C3é".
    out.append(text, i, 3);
    i += 3;
  }
  return out;
}

}  // namespace quillora
