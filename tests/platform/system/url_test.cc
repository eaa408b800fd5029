// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using Text = std::optional<std::u16string>;

// Tables of texts and expected results pin down how URL references are split, refused, resolved
// against a base and made from file paths. Positions of errors count UTF-16 units from the start
// of the text, and the same positions return in the messages of parseURL(). The address predicates
// are tested apart from this, since they accept texts that the strict parser refuses. Loops name
// the current text with SCOPED_TRACE, and results are asserted to exist before they are
// dereferenced.
TEST(URL, ReadsTheComponentsAsWritten) {
  struct Case {
    std::u16string_view text;
    Text scheme, host, path, query, fragment;
    bool file;
  } cases[] = {
      {u"HTTPS://user:pw@Example.org:8080/a%20b/?q=1&r#frag", u"HTTPS", u"Example.org", u"/a b", u"q=1&r", u"frag",
       false},
      {u"http://h", u"http", u"h", u"", std::nullopt, std::nullopt, false},
      {u"http://[::1]:80/", u"http", u"::1", u"/", std::nullopt, std::nullopt, false},
      {u"http://h/%C3%A4?#", u"http", u"h", u"/\u00E4", u"", u"", false},
      {u"mailto:ann@example.org?subject=Hi", u"mailto", std::nullopt, u"ann@example.org", u"subject=Hi", std::nullopt,
       false},
      {u"news:comp.lang.c", u"news", std::nullopt, u"comp.lang.c", std::nullopt, std::nullopt, false},
      {u"file:///tmp/x%23y", u"file", u"", u"/tmp/x#y", std::nullopt, std::nullopt, true},
      {u"FILE://localhost/tmp/", u"FILE", u"localhost", u"/tmp", std::nullopt, std::nullopt, true},
      {u"a/b?c", std::nullopt, std::nullopt, u"a/b", u"c", std::nullopt, false},
      {u"//host/p", std::nullopt, u"host", u"/p", std::nullopt, std::nullopt, false},
      // Decoded bytes that are no UTF-8, or a U+0000, make no path.
      {u"file:///a%00b", u"file", u"", std::nullopt, std::nullopt, std::nullopt, true},
      {u"file:///a%FF", u"file", u"", std::nullopt, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    const std::optional<URL> u = URL::URLWithString(c.text);
    ASSERT_TRUE(u);
    // The text keeps its escapes and letter case even though path() decodes. path() also drops a
    // trailing slash, so "/a%20b/" reads as "/a b", but a lone "/" stays.
    EXPECT_EQ(u->absoluteString(), c.text);
    EXPECT_EQ(u->scheme(), c.scheme);
    EXPECT_EQ(u->host(), c.host);
    EXPECT_EQ(u->path(), c.path);
    EXPECT_EQ(u->query(), c.query);
    EXPECT_EQ(u->fragment(), c.fragment);
    EXPECT_EQ(u->isFileURL(), c.file);
  }
}

TEST(URL, RefusesTextThatIsNoReferenceAndSaysWhere) {
  struct Case {
    std::u16string_view text;
    std::size_t at;
  } cases[] = {
      {u"http://a b/", 8}, {u"http://h/\u00E4", 9}, {u"%zz", 1},  {u"http://h/%4", 11},
      {u"ht tp://x", 2},   {u"http://[::1/", 11},    {u"a\nb", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    const URLParseResult r = URL::parse(c.text);
    EXPECT_FALSE(r.url);
    EXPECT_EQ(r.errorPosition, c.at);
  }
  // Empty text is refused without a base, though with one it resolves to the base itself, as the
  // next test shows.
  EXPECT_FALSE(URL::URLWithString(u""));
}

TEST(URL, ResolvesReferencesAsRfc3986Does) {
  // The normal and abnormal examples of RFC 3986, section 5.4.
  const URL base = *URL::URLWithString(u"http://a/b/c/d;p?q");
  struct Case {
    // The reference replaces what follows the last slash of the base path, then dot segments are
    // folded: "../.." becomes "/b/c/../.." and so "/". Surplus ".." stops at the root, and dots
    // inside a query are left as they are.
    std::u16string_view reference, resolved;
  } cases[] = {
      {u"g:h", u"g:h"},
      {u"g", u"http://a/b/c/g"},
      {u"./g", u"http://a/b/c/g"},
      {u"g/", u"http://a/b/c/g/"},
      {u"/g", u"http://a/g"},
      {u"//g", u"http://g"},
      {u"?y", u"http://a/b/c/d;p?y"},
      {u"#s", u"http://a/b/c/d;p?q#s"},
      {u"", u"http://a/b/c/d;p?q"},
      {u"../..", u"http://a/"},
      {u"../../../g", u"http://a/g"},
      {u"/./g", u"http://a/g"},
      {u"g;x=1/../y", u"http://a/b/c/y"},
      {u"g?y/./x", u"http://a/b/c/g?y/./x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.reference));
    const std::optional<URL> u = URL::URLWithString(c.reference, base);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->absoluteString(), c.resolved);
  }
  // A base without a scheme cannot make a reference absolute.
  EXPECT_FALSE(URL::URLWithString(u"g", *URL::URLWithString(u"relative/base")));
  EXPECT_FALSE(URL::URLWithString(u"a b", base));
}

TEST(URL, FileURLsFromPathsAndBack) {
  struct Case {
    // Escapes are made from UTF-8 bytes, so U+20AC gives three, and U+1F600, a surrogate pair in
    // UTF-16, gives four. Characters such as ";" and "=" are escaped too, although a URL path may
    // hold them bare.
    std::u16string_view path, url;
  } cases[] = {
      {u"/tmp/a b#c?d%e", u"file:///tmp/a%20b%23c%3Fd%25e"},
      {u"/x/\u00E4\u20AC", u"file:///x/%C3%A4%E2%82%AC"},
      {u"/a;b=c&d+e@f", u"file:///a%3Bb%3Dc%26d%2Be%40f"},
      {u"/\U0001F600/~-._", u"file:///%F0%9F%98%80/~-._"},
      {u"/", u"file:///"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.path));
    const std::optional<URL> u = URL::fileURLWithPath(c.path);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->absoluteString(), c.url);
    EXPECT_TRUE(u->isFileURL());
    EXPECT_EQ(u->path(), c.path);
    EXPECT_EQ(URL::URLWithString(c.url), u);
  }
  EXPECT_EQ(URL::fileURLWithPath(u"/tmp", true)->absoluteString(), u"file:///tmp/");
  EXPECT_EQ(URL::fileURLWithPath(u"/tmp/", true)->absoluteString(), u"file:///tmp/");

  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::u16string here = utf16FromUtf8(cwd);
  // A relative path is taken from the working directory. When that is the root, its slash is left
  // out so that the expected path does not begin with two.
  EXPECT_EQ(URL::fileURLWithPath(u"rel/x")->path(), (here == u"/" ? u"" : here) + u"/rel/x");

  EXPECT_FALSE(URL::fileURLWithPath(u""));
  // The explicit length keeps the embedded U+0000; without it the string would end at "/a" and be
  // a valid path.
  EXPECT_FALSE(URL::fileURLWithPath(std::u16string(u"/a\0b", 4)));
  EXPECT_FALSE(URL::fileURLWithPath(std::u16string(u"/a\xD800", 3)));
}

TEST(AddressPredicates, FollowTheSchemesOfTheirKinds) {
  enum : unsigned { file = 1, http = 2, ftp = 4, news = 8, mail = 16 };
  struct Case {
    std::u16string_view text;
    // The kinds are exact, because the loop runs all five predicates on each text and a bit left
    // out must read false. The address with a bare U+00DF counts as http here, although URL::parse
    // refuses characters outside ASCII.
    unsigned kinds;
  } cases[] = {
      {u"file:///Users/ann/a.txt", file},
      {u"FILE://localhost/tmp", file},
      {u"http://example.org", http},
      {u"HTTPS://example.org/a?b#c", http},
      {u"https://de.wikipedia.org/wiki/Stra\u00DFe", http},
      {u"http:/no-host", 0},
      {u"http://", 0},
      {u"ftp://ftp.example.org/pub", ftp},
      {u"sftp://ann@host:22/", ftp},
      {u"ftps://host", ftp},
      {u"news:comp.lang.c", news},
      {u"news://server/group", news},
      {u"nntp://server/group", news},
      {u"nntp:group", 0},
      {u"news:", 0},
      {u"mailto:ann@example.org", mail},
      {u"MAILTO:?to=ann@example.org", mail},
      {u"mailto:", 0},
      {u"ann@example.org", 0},
      {u"example.org", 0},
      {u" http://example.org", 0},
      {u"http://example.org/a b", 0},
      {u"vnc://host", 0},
      {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(isFileStringURL(c.text), (c.kinds & file) != 0);
    EXPECT_EQ(isHTTPStringURL(c.text), (c.kinds & http) != 0);
    EXPECT_EQ(isFTPStringURL(c.text), (c.kinds & ftp) != 0);
    EXPECT_EQ(isNewsStringURL(c.text), (c.kinds & news) != 0);
    EXPECT_EQ(isMailStringURL(c.text), (c.kinds & mail) != 0);
  }
}

// The Result form: the URL URLWithString gives, or invalidData saying where
// and what.
TEST(URL, ParseURLSaysWhatIsWrongAndWhere) {
  struct Case {
    std::u16string_view text;
    const char* message;  // null: a URL
  } cases[] = {
      {u"https://example.org/a%20b?q#f", nullptr},
      {u"../x", nullptr},
      {u"", "not a URL reference: no text"},
      {u"http://a b/", "not a URL reference: ' ' at position 8"},
      {u"http://h/\u00E4", "not a URL reference: U+00E4 at position 9"},
      {u"%zz", "not a URL reference: 'z' at position 1"},
      {u"http://h/%4", "not a URL reference: the end at position 11"},
      {u"a\nb", "not a URL reference: U+000A at position 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    const Result<URL> r = parseURL(c.text);
    if (!c.message) {
      ASSERT_TRUE(r.ok()) << r.status().message();
      EXPECT_EQ(*r, URL::URLWithString(c.text));
      continue;
    }
    EXPECT_FALSE(URL::URLWithString(c.text));
    EXPECT_EQ(r.status().code(), StatusCode::invalidData);
    // The whole message is compared: printable characters appear in quotes, others as U+ with four
    // digits, and text that stops short as "the end".
    EXPECT_EQ(r.status().message(), c.message);
  }
}

}  // namespace
}  // namespace quillora
