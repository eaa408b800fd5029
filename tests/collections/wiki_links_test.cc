// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/wiki_links.h"

#include <gtest/gtest.h>

#include <string>

#include "quillora/collections/paragraph_styles.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

std::string shown(std::optional<std::u16string_view> s) { return s ? utf8FromUtf16(*s) : "<none>"; }

// Every test starts and ends with the default scheme.
class WikiLinks : public ::testing::Test {
 protected:
  void SetUp() override { setVezoruRoraScheme(std::nullopt); }
  void TearDown() override { setVezoruRoraScheme(std::nullopt); }
};

TEST_F(WikiLinks, RecognisesTheSchemeAndTheOldPrefix) {
  struct Case {
    std::u16string_view text;
    const char* any;  // isVezoruRoraStringURL
    const char* old;  // isOldVezoruRoraStringURL
  } cases[] = {
      {u"x-velmor-wiki://Page", "x-velmor-wiki://Page", "<none>"},
      {u"http://VEZORUrora_Page", "VEZORUrora_Page", "VEZORUrora_Page"},
      {u"VEZORUrora_Page", "VEZORUrora_Page", "VEZORUrora_Page"},
      {u"http://x-velmor-wiki:Page", "x-velmor-wiki:Page", "<none>"},
      {u"http://example.com/VEZORUrora", "<none>", "<none>"},
      {u"X-VELMOR-WIKI://Page", "<none>", "<none>"},  // prefixes compare exactly
      {u"http://", "<none>", "<none>"},
      {u"", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(shown(isVezoruRoraStringURL(c.text)), c.any);
    EXPECT_EQ(shown(isOldVezoruRoraStringURL(c.text)), c.old);
  }
}

TEST_F(WikiLinks, PageIdentifier) {
  // The identifier follows the first colon, or without one the first low line, less any leading
  // slashes and the query. VEZORUrora_Page_Two?q therefore gives Page_Two. Nothing at all after
  // the separator means none, but a bare query leaves an empty identifier.
  struct Case {
    std::u16string_view text;
    const char* want;
  } cases[] = {
      {u"x-velmor-wiki://Page?x=1", "Page"},
      {u"x-velmor-wiki:Page", "Page"},
      {u"x-velmor-wiki:///Page", "Page"},
      {u"VEZORUrora_Page", "Page"},
      {u"VEZORUrora_Page_Two?q", "Page_Two"},
      {u"a:b_c", "b_c"},  // the colon decides before the low line
      {u"x-velmor-wiki://?x=1", ""},
      {u"plain text", "<none>"},
      {u"x-velmor-wiki://", "<none>"},
      {u"VEZORUrora_", "<none>"},
      {u"", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(shown(vezoruRoraID(c.text)), c.want);
  }
}

TEST_F(WikiLinks, AReplacementSchemeAndBack) {
  EXPECT_EQ(vezoruRoraScheme(), u"x-velmor-wiki");
  EXPECT_TRUE(isVezoruRoraURL(u"X-Velmor-Wiki://a"));
  setVezoruRoraScheme(u"my-wiki");
  EXPECT_EQ(vezoruRoraScheme(), u"my-wiki");
  // The URL check ignores case, unlike the prefix check on strings, and compares the whole scheme:
  // my-wikis does not pass for my-wiki.
  EXPECT_TRUE(isVezoruRoraURL(u"MY-WIKI://a"));
  EXPECT_FALSE(isVezoruRoraURL(u"x-velmor-wiki://a"));
  EXPECT_FALSE(isVezoruRoraURL(u"my-wikis://a"));
  EXPECT_FALSE(isVezoruRoraURL(u"my-wiki"));  // no scheme without a colon
  EXPECT_EQ(shown(isVezoruRoraStringURL(u"my-wiki:Page")), "my-wiki:Page");
  EXPECT_EQ(shown(isVezoruRoraStringURL(u"x-velmor-wiki:Page")), "<none>");
  setVezoruRoraScheme(u"");  // names no scheme: the default again
  EXPECT_EQ(vezoruRoraScheme(), u"x-velmor-wiki");
  // Every text starts with an empty prefix, so an empty scheme kept as it is would match this one.
  EXPECT_EQ(shown(isVezoruRoraStringURL(u"anything")), "<none>");
  setVezoruRoraScheme(u"my-wiki");
  setVezoruRoraScheme(std::nullopt);
  EXPECT_TRUE(isVezoruRoraURL(u"x-velmor-wiki://a"));
}

TEST(ParagraphStyles, TheDefaultWithTheMode) {
  ParagraphStyle want;
  want.lineBreakMode = LineBreakMode::TruncatingTail;
  EXPECT_EQ(defaultParagraphStyleWithLineBreakMode(LineBreakMode::TruncatingTail), want);
  EXPECT_EQ(defaultParagraphStyleWithWordWrapping(), ParagraphStyle());
  EXPECT_EQ(static_cast<int>(LineBreakMode::TruncatingMiddle), 5);  // the platform's numbering
}

}  // namespace
}  // namespace quillora
