// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/url.h"

#include <unistd.h>
#include <uriparser/Uri.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// A parsed uriparser URI that frees its members; the text it points into must
// outlive it.
struct ParsedUri {
  UriUriA uri{};
  bool ok = false;
  // Points into the parsed text, so subtracting the text's start gives an index.
  const char* errorPos = nullptr;
  explicit ParsedUri(std::string_view text) {
    ok = uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPos) == URI_SUCCESS;
  }
  ~ParsedUri() { uriFreeUriMembersA(&uri); }
  // A copy would share the lists uriparser allocated, and both destructors would free them.
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
};

// Writes a uriparser URI out as a string of its own. The required count leaves out the terminator,
// the written count includes it: 12 characters need a buffer of 13, report 13 written, and are cut
// back to 12.
std::optional<std::string> toText(const UriUriA& uri) {
  int chars = 0;
  if (uriToStringCharsRequiredA(&uri, &chars) != URI_SUCCESS) return std::nullopt;
  std::string out(static_cast<std::size_t>(chars) + 1, '\0');
  int written = 0;
  if (uriToStringA(out.data(), &uri, chars + 1, &written) != URI_SUCCESS) return std::nullopt;
  out.resize(static_cast<std::size_t>(written > 0 ? written - 1 : 0));
  return out;
}

// Narrows UTF-16 to one byte per code unit, so an index into the result is also an index into
// `text`; URL::parse relies on this for its error position. `badAt` is set only on failure.
std::optional<std::string> asciiOf(std::u16string_view text, std::size_t* badAt = nullptr) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80) {
      if (badAt) *badAt = i;
      return std::nullopt;
    }
    out.push_back(static_cast<char>(text[i]));
  }
  return out;
}

// For ASCII only: where char is signed, a byte from 0x80 up would widen to the wrong code unit.
std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Percent-decodes `s`; none when the bytes are not UTF-8 or hold U+0000.
std::optional<std::u16string> decoded(std::string_view s) {
  std::string bytes(s);
  // uriparser decodes in place and leaves a '%' without two hex digits as it
  // stands (a parsed URI has none).
  const char* end = uriUnescapeInPlaceExA(bytes.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  // Decoding never lengthens the text, so this only cuts off what is left over.
  bytes.resize(static_cast<std::size_t>(end - bytes.data()));
  if (bytes.find('\0') != std::string::npos || firstInvalidUtf8(bytes)) return std::nullopt;
  return utf16FromUtf8(bytes);
}

}  // namespace

URL::URL(std::string text) : text_(std::move(text)) {
  // RFC 3986 appendix B, on a text the grammar has already accepted:
  //   ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
  const std::string_view s = text_;
  std::size_t i = 0;
  // A colon ends a scheme only when no '/', '?' or '#' comes before it, so "./a:b" is a relative
  // path.
  const std::size_t colon = s.find_first_of(":/?#");
  if (colon != std::string_view::npos && colon > 0 && s[colon] == ':') {
    schemeEnd_ = colon;
    i = colon + 1;
  }
  if (s.substr(i, 2) == "//") {
    authorityStart_ = i + 2;
    authorityEnd_ = s.find_first_of("/?#", authorityStart_);
    if (authorityEnd_ == std::string_view::npos) authorityEnd_ = s.size();
    i = authorityEnd_;
  }
  pathStart_ = i;
  pathEnd_ = s.find_first_of("?#", i);
  if (pathEnd_ == std::string_view::npos) pathEnd_ = s.size();
  i = pathEnd_;
  if (i < s.size() && s[i] == '?') {
    // Set even when nothing follows the '?', which keeps an empty query apart from an absent one.
    // Its end isn't stored; query() works it out from the fragment.
    queryStart_ = i + 1;
    i = s.find('#', i);
    if (i == std::string_view::npos) i = s.size();
  }
  if (i < s.size() && s[i] == '#') fragmentStart_ = i + 1;
}

URLParseResult URL::parse(std::u16string_view text) {
  URLParseResult r;
  // RFC 3986 allows an empty reference, but here it gives no URL and position 0.
  if (text.empty()) return r;
  std::size_t badAt = 0;
  const std::optional<std::string> ascii = asciiOf(text, &badAt);
  if (!ascii) {
    r.errorPosition = badAt;
    return r;
  }
  // Used only to check the grammar; the URL constructor finds the parts again by itself. `ascii`
  // must outlive it.
  ParsedUri parsed(*ascii);
  if (!parsed.ok) {
    r.errorPosition = parsed.errorPos ? static_cast<std::size_t>(parsed.errorPos - ascii->data()) : 0;
    return r;
  }
  r.url = URL(*ascii);
  return r;
}

std::optional<URL> URL::URLWithString(std::u16string_view text) { return parse(text).url; }

std::optional<URL> URL::URLWithString(std::u16string_view text, const URL& base) {
  const std::optional<std::string> ascii = asciiOf(text);
  // There is no test for empty text here, unlike in parse. Resolution needs a scheme to take over,
  // hence the condition on `base`.
  if (!ascii || !base.scheme()) return std::nullopt;
  ParsedUri relative(*ascii);
  ParsedUri absolute(base.text_);
  if (!relative.ok || !absolute.ok) return std::nullopt;
  UriUriA resolved{};
  const int status = uriAddBaseUriA(&resolved, &relative.uri, &absolute.uri);
  // The text is made while `relative` and `absolute` are alive, as the resolved URI can point into
  // their strings.
  std::optional<std::string> out = status == URI_SUCCESS ? toText(resolved) : std::nullopt;
  // Runs before the check below, so a failure releases the members too.
  uriFreeUriMembersA(&resolved);
  if (!out) return std::nullopt;
  return URL(std::move(*out));
}

std::optional<URL> URL::fileURLWithPath(std::u16string_view path, bool isDirectory) {
  // A U+0000 would end the path early at c_str() below.
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos || !isWellFormedUtf16(path)) return std::nullopt;
  std::string bytes = utf8FromUtf16(path);
  if (bytes.front() != '/') {
    std::vector<char> cwd(PATH_MAX);
    while (!::getcwd(cwd.data(), cwd.size())) {
      // ERANGE means the buffer is too small, so it is doubled and tried again; other errors end
      // the call.
      if (errno != ERANGE) return std::nullopt;
      cwd.resize(cwd.size() * 2);
    }
    std::string absolute(cwd.data());
    // The root directory already ends in '/', and a second one would give "//tmp".
    if (absolute.back() != '/') absolute.push_back('/');
    bytes = absolute + bytes;
  }
  if (isDirectory && bytes.back() != '/') bytes.push_back('/');
  // uriparser escapes every byte but the unreserved ones and '/' and prefixes
  // "file://"; it needs up to 3 bytes per input byte plus the prefix.
  std::string out(bytes.size() * 3 + 8 + 1, '\0');
  if (uriUnixFilenameToUriStringA(bytes.c_str(), out.data()) != URI_SUCCESS) return std::nullopt;
  out.resize(std::char_traits<char>::length(out.c_str()));
  return URL(std::move(out));
}

std::u16string URL::absoluteString() const { return widen(text_); }

std::optional<std::u16string> URL::scheme() const {
  if (schemeEnd_ == std::string::npos) return std::nullopt;
  return widen(std::string_view(text_).substr(0, schemeEnd_));
}

bool URL::isFileURL() const {
  return schemeEnd_ != std::string::npos && equalsIgnoringAsciiCase(std::string_view(text_).substr(0, schemeEnd_), "file");
}

// Strips user information, then brackets, then the port: "u:p@h:80" becomes "h:80", then "h". The
// user part has to go first, because with no port its colon would be taken for the port's.
std::optional<std::u16string> URL::host() const {
  if (authorityStart_ == std::string::npos) return std::nullopt;
  std::string_view a = std::string_view(text_).substr(authorityStart_, authorityEnd_ - authorityStart_);
  if (const std::size_t at = a.rfind('@'); at != std::string_view::npos) a.remove_prefix(at + 1);
  // Tested before the port is cut, since the address in "[::1]:80" has colons of its own. The text
  // between the brackets is returned without decoding.
  if (!a.empty() && a.front() == '[') {
    const std::size_t close = a.find(']');
    return widen(a.substr(1, close == std::string_view::npos ? a.size() - 1 : close - 1));
  }
  if (const std::size_t colon = a.rfind(':'); colon != std::string_view::npos) a = a.substr(0, colon);
  return decoded(a);
}

std::optional<std::u16string> URL::path() const {
  std::string_view p = std::string_view(text_).substr(pathStart_, pathEnd_ - pathStart_);
  // Done before decoding and for one slash only: "/a//" gives "/a/", and an encoded slash at the
  // end stays.
  if (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return decoded(p);
}

std::optional<std::u16string> URL::query() const {
  if (queryStart_ == std::string::npos) return std::nullopt;
  // One before the fragment's start is the '#'. In "a?b#c" the query starts at 2 and the fragment
  // at 4, so the query ends at 3 and is "b".
  const std::size_t end = fragmentStart_ == std::string::npos ? text_.size() : fragmentStart_ - 1;
  return widen(std::string_view(text_).substr(queryStart_, end - queryStart_));
}

std::optional<std::u16string> URL::fragment() const {
  if (fragmentStart_ == std::string::npos) return std::nullopt;
  return widen(std::string_view(text_).substr(fragmentStart_));
}

// ---------------------------------------------------------------------------
// Address predicates

namespace {

// The text as a URL, its characters outside ASCII percent-encoded as UTF-8
// first (so "https://de.wikipedia.org/wiki/Straße" counts); none for texts
// that are no URL, and for lone surrogates.
std::optional<URL> addressURL(std::u16string_view text) {
  bool ascii = true;
  for (const char16_t c : text) ascii = ascii && c < 0x80;
  if (ascii) return URL::URLWithString(text);
  if (!isWellFormedUtf16(text)) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string escaped;
  // ASCII bytes pass unchanged, '%' included, so escapes already in the text aren't encoded twice.
  // "ß" is the bytes C3 9F and becomes "%C3%9F". The byte is unsigned so that the shift gives an
  // index from 0 to 15.
  for (const unsigned char byte : utf8FromUtf16(text)) {
    if (byte < 0x80) {
      escaped.push_back(byte);
    } else {
      escaped += {u'%', static_cast<char16_t>(kHex[byte >> 4]), static_cast<char16_t>(kHex[byte & 0xF])};
    }
  }
  return URL::URLWithString(escaped);
}

bool schemeIsOneOf(const URL& url, std::initializer_list<std::string_view> schemes) {
  const std::optional<std::u16string> scheme = url.scheme();
  if (!scheme) return false;
  const std::optional<std::string> ascii = asciiOf(*scheme);
  for (std::string_view s : schemes) {
    if (ascii && equalsIgnoringAsciiCase(*ascii, s)) return true;
  }
  return false;
}

bool hasHost(const URL& url) {
  const auto host = url.host();
  return host && !host->empty();
}

}  // namespace

bool isFileStringURL(std::u16string_view text) {
  const auto url = addressURL(text);
  return url && url->isFileURL();
}

bool isHTTPStringURL(std::u16string_view text) {
  const auto url = addressURL(text);
  return url && schemeIsOneOf(*url, {"http", "https"}) && hasHost(*url);
}

bool isFTPStringURL(std::u16string_view text) {
  const auto url = addressURL(text);
  return url && schemeIsOneOf(*url, {"ftp", "sftp", "ftps"}) && hasHost(*url);
}

bool isNewsStringURL(std::u16string_view text) {
  const auto url = addressURL(text);
  if (!url) return false;
  if (schemeIsOneOf(*url, {"nntp"})) return hasHost(*url);
  if (!schemeIsOneOf(*url, {"news"})) return false;
  const auto path = url->path();
  // "news:comp.lang.c" has no authority, so its group is found in the path.
  return hasHost(*url) || (path && !path->empty());
}

bool isMailStringURL(std::u16string_view text) {
  const auto url = addressURL(text);
  if (!url || !schemeIsOneOf(*url, {"mailto"})) return false;
  const auto path = url->path();
  const auto query = url->query();
  // Lets "mailto:?subject=x" through, where the path is empty, but not a bare "mailto:".
  return (path && !path->empty()) || (query && !query->empty());
}

Result<URL> parseURL(std::u16string_view text) {
  URLParseResult r = URL::parse(text);
  if (r.url) return std::move(*r.url);
  // Answered separately, as position 0 of an empty text would otherwise be reported as the end.
  if (text.empty()) return Status(StatusCode::invalidData, "not a URL reference: no text");
  const std::size_t at = r.errorPosition;
  std::string what = "the end";
  // A position equal to the length means the text ran out too soon; there is no code unit to read
  // then, and "the end" stays.
  if (at < text.size()) {
    char name[16];
    // A single UTF-16 unit, so a character outside the basic plane is reported by its first
    // surrogate, such as U+D83D.
    const auto c = static_cast<unsigned>(text[at]);
    if (c >= 0x20 && c < 0x7F) std::snprintf(name, sizeof name, "'%c'", static_cast<char>(c));
    else std::snprintf(name, sizeof name, "U+%04X", c);
    what = name;
  }
  return Status(StatusCode::invalidData, "not a URL reference: " + what + " at position " + std::to_string(at));
}

}  // namespace quillora
