// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/pasteboard_urls.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Checks how pasted text becomes a location, how a location becomes a URL, and how a URL is
// written out again as a path, a name and a display text. The first and last tests walk tables
// whose rows name the failing input through SCOPED_TRACE. An expected nullopt means the text is
// refused as a whole, not cut to a part that would fit.
TEST(PasteboardURLs, PossibleInternetLocations) {
  struct Case {
    std::u16string_view text;
    std::optional<std::u16string_view> want;
  } cases[] = {
      {u"https://example.org/a?b#c", u"https://example.org/a?b#c"},
      {u"  https://example.org/\n", u"https://example.org/"},
      {u"www.example.org/tides", u"http://www.example.org/tides"},
      {u"ftp.example.org", u"ftp://ftp.example.org"},
      {u"ann@example.org", u"mailto:ann@example.org"},
      {u"mailto:ann@example.org", u"mailto:ann@example.org"},
      {u"vnc://screen.example.org", u"vnc://screen.example.org"},
      {u"/tmp/tide table.txt", std::nullopt},  // a blank: prose, not a path
      {u"/tmp/tides.txt", u"/tmp/tides.txt"},
      {u"~/tides.txt", u"~/tides.txt"},
      {u"note:this", std::nullopt},
      {u"example.org", std::nullopt},
      {u"two\nlines", std::nullopt},
      {u"ann@", std::nullopt},
      {u"a@b", std::nullopt},
      {u"www.", std::nullopt},
      {u"", std::nullopt},
      {u" \t\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    // The table holds views while the function's result is compared as an owned string, so the
    // expected value is converted first and an absent one stays absent.
    EXPECT_EQ(possibleInternetLocation(c.text), c.want ? std::optional<std::u16string>(*c.want) : std::nullopt);
  }
}

TEST(PasteboardURLs, URLsFromLocations) {
  const char* home = std::getenv("HOME");
  // Without HOME the next line would build a std::string from a null pointer, so the test stops
  // here.
  ASSERT_TRUE(home);
  // The tilde stands for the home folder and the blank is escaped as %20. HOME is joined in
  // unescaped, so the comparison expects a home path that needs no escaping.
  EXPECT_EQ(URLWithStringOrPath(u"~/a b")->absoluteString(), utf16FromUtf8(std::string("file://") + home) + u"/a%20b");
  EXPECT_EQ(URLWithStringOrPath(u"/tmp/caf\u00E9")->absoluteString(), u"file:///tmp/caf%C3%A9");
  EXPECT_EQ(URLWithStringOrPath(u"https://example.org/caf\u00E9")->absoluteString(), u"https://example.org/caf%C3%A9");
  EXPECT_FALSE(URLWithStringOrPath(u"relative/path"));
  EXPECT_FALSE(URLWithStringOrPath(u""));
}

TEST(PasteboardURLs, NamesAndDisplayTexts) {
  struct Case {
    std::u16string_view url, path, name, display;
  } cases[] = {
      {u"file:///tmp/a%20b.txt", u"/tmp/a b.txt", u"a b.txt", u"/tmp/a b.txt"},
      {u"https://example.org/docs/Tide%20Table.pdf", u"https://example.org/docs/Tide%20Table.pdf", u"Tide Table.pdf",
       u"https://example.org/docs/Tide Table.pdf"},
      {u"https://example.org/", u"https://example.org/", u"example.org", u"https://example.org/"},
      {u"mailto:ann@example.org", u"mailto:ann@example.org", u"ann@example.org", u"mailto:ann@example.org"},
      {u"https://example.org/caf%C3%A9?q=%2F%E2%80%AE", u"https://example.org/caf%C3%A9?q=%2F%E2%80%AE",
       u"caf\u00E9", u"https://example.org/caf\u00E9?q=%2F%E2%80%AE"},
      {u"https://example.org/%FF%C3", u"https://example.org/%FF%C3", u"example.org",
       u"https://example.org/%FF%C3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.url));
    const auto url = URL::URLWithString(c.url);
    // A failed parse ends the whole test, because the calls below dereference the result.
    ASSERT_TRUE(url);
    EXPECT_EQ(absoluteStringOrPath(*url), c.path);
    // The name is the last path part, decoded. With no such part, or one like %FF%C3 that isn't
    // UTF-8, the host is expected instead.
    EXPECT_EQ(proposedName(*url), c.name);
    EXPECT_EQ(displayString(*url), c.display);
  }
}

}  // namespace
}  // namespace quillora
