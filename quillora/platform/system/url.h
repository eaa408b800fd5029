// SPDX-License-Identifier: Apache-2.0
// URLs (RFC 3986, on uriparser) and the plain-text address predicates.
//
//   std::optional<URL> u = URL::URLWithString(u"HTTPS://example.org/a%20b?q#f");
//   u->scheme();          // u"HTTPS", as written
//   u->path();            // u"/a b"
//   URL::fileURLWithPath(u"/tmp/a b#c")->absoluteString();   // u"file:///tmp/a%20b%23c"
//   URL::URLWithString(u"../x", *URL::URLWithString(u"http://h/a/b/c"))->absoluteString();
//                         // u"http://h/a/x"
//   isHTTPStringURL(u"https://example.org/");                  // true
//
// A URL is the text it was made from, checked once against the grammar and
// kept as written (no case folding, no normalisation), so absoluteString gives
// back exactly what was given, or the resolved text for a reference resolved
// against a base. Components are read from that text on demand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"

namespace quillora {

struct URLParseResult;

// A URL reference, parsed once into its parts; the text is kept as given.
class QUILLORA_API URL {
 public:
  // An absolute URL or a relative reference. None for empty text and for text
  // that is not a URI reference: spaces, characters outside ASCII, a '%' not
  // followed by two hex digits, a bad authority.
  [[nodiscard]] static URLParseResult parse(std::u16string_view text);
  [[nodiscard]] static std::optional<URL> URLWithString(std::u16string_view text);
  // `text` resolved against `base` as RFC 3986 section 5 resolves it ("."
  // and ".." segments removed). None when `text` is not a reference or
  // `base` has no scheme.
  [[nodiscard]] static std::optional<URL> URLWithString(std::u16string_view text, const URL& base);
  // The file URL of a POSIX path: "file://" and the path's UTF-8 with every
  // byte outside the unreserved characters and "/" percent-encoded. A relative
  // path is taken from the working directory. `isDirectory` makes the URL end
  // in "/". None for an empty path, a path holding U+0000 or a lone surrogate,
  // and a relative path when the working directory is gone.
  [[nodiscard]] static std::optional<URL> fileURLWithPath(std::u16string_view path, bool isDirectory = false);

  // The whole URL as text.
  [[nodiscard]] std::u16string absoluteString() const;
  // The scheme as written ("HTTPS"); none for a relative reference.
  [[nodiscard]] std::optional<std::u16string> scheme() const;
  // Whether the scheme is "file", in any letter case.
  [[nodiscard]] bool isFileURL() const;
  // The host, percent-decoded, without the brackets of an IPv6 address; none
  // when there is no authority ("mailto:a@b"). "file:///x" has the empty host.
  [[nodiscard]] std::optional<std::u16string> host() const;
  // The path, percent-decoded, with a trailing "/" removed unless the path is
  // "/" itself: for a file URL, the POSIX path. Empty when the URL has no path
  // ("http://h"). None when the decoded bytes are not UTF-8 or hold U+0000
  // ("%00" names no file).
  [[nodiscard]] std::optional<std::u16string> path() const;
  // The query and the fragment as written, without '?' and '#'; none when absent.
  [[nodiscard]] std::optional<std::u16string> query() const;
  [[nodiscard]] std::optional<std::u16string> fragment() const;

  // The same text.
  friend bool operator==(const URL&, const URL&) = default;

 private:
  explicit URL(std::string text);
  std::string text_;  // ASCII
  // Offsets into text_ (RFC 3986 appendix B); npos when the part is absent.
  std::size_t schemeEnd_ = std::string::npos;  // the ':'
  std::size_t authorityStart_ = std::string::npos, authorityEnd_ = std::string::npos;
  std::size_t pathStart_ = 0, pathEnd_ = 0;
  std::size_t queryStart_ = std::string::npos, fragmentStart_ = std::string::npos;  // after '?' / '#'
};

// What URL parsing found: the URL, or where the text stops being one.
struct QUILLORA_API URLParseResult {
  // The URL; none when the text is no URL reference.
  std::optional<URL> url;
  // Where the text stops being a URL reference, in code units; only when
  // `url` is none.
  std::size_t errorPosition = 0;
};

// URL::URLWithString with the reason (status.h): invalidData saying where
// the text stops being a URL reference, in code units, and what stands there
// ("not a URL reference: ' ' at position 4", "... the end at position 7").
[[nodiscard]] QUILLORA_API Result<URL> parseURL(std::u16string_view text);

// Plain-text addresses, for picking the kind of an internet location. Each
// answers whether `text` as a whole, with nothing trimmed, is a URL of that
// kind: a URI reference (characters outside ASCII are accepted as if they were
// percent-encoded, as browsers take them) whose scheme, in any letter case, is
//
//   isFileStringURL   "file"
//   isHTTPStringURL   "http" or "https", with a host        (http://example.org)
//   isFTPStringURL    "ftp", "sftp" or "ftps", with a host  (ftp://ftp.example.org/pub)
//   isNewsStringURL   "news" with a group or an article, or "nntp" with a host
//                                                           (news:comp.lang.c, nntp://h/g)
//   isMailStringURL   "mailto", with an address or a query  (mailto:ann@example.org)
//
// Empty text, a bare host ("example.org") or address ("ann@example.org"), and
// text with blanks are none of these.
[[nodiscard]] QUILLORA_API bool isFileStringURL(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isHTTPStringURL(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isFTPStringURL(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isNewsStringURL(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isMailStringURL(std::u16string_view text);

}  // namespace quillora
