// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/link_services.h"

#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// Checks which addresses are recognised in plain text, how links are laid over styled text that
// may hold some already, and what the service puts on the pasteboard. The three layers are tested
// in that order: linksOfString finds ranges and URLs, makeLinksClickable applies them as
// attributes, and the service carries the result out as RTF or RTFD. The helper here narrows each
// UTF-16 unit to one char for readable failure output, which is right for the ASCII samples it is
// given and for nothing wider.
std::string utf8(std::u16string_view s) { return std::string(s.begin(), s.end()); }

TEST(LinksOfString, WebAndMailAddresses) {
  struct Case {
    const char* what;
    std::u16string_view text;
    std::vector<std::pair<std::u16string_view, std::u16string_view>> links;  // as written, url
  } cases[] = {
      {"a web address ending a sentence", u"See https://example.org/a?b=1.",
       {{u"https://example.org/a?b=1", u"https://example.org/a?b=1"}}},
      {"www. becomes http", u"Go to www.example.org, now", {{u"www.example.org", u"http://www.example.org"}}},
      {"scheme case is ignored", u"HTTP://EXAMPLE.ORG", {{u"HTTP://EXAMPLE.ORG", u"HTTP://EXAMPLE.ORG"}}},
      {"inside angle brackets", u"<http://example.org/x>", {{u"http://example.org/x", u"http://example.org/x"}}},
      {"after an opening parenthesis, without the closing one", u"(see ftp://example.org/f.)",
       {{u"ftp://example.org/f", u"ftp://example.org/f"}}},
      {"a parenthesis the link opens stays", u"https://en.example.org/wiki/A_(b)",
       {{u"https://en.example.org/wiki/A_(b)", u"https://en.example.org/wiki/A_(b)"}}},
      {"a mail address", u"Write to <ann@example.org>.", {{u"ann@example.org", u"mailto:ann@example.org"}}},
      {"a mailto address stays as written", u"mailto:ann@example.org",
       {{u"mailto:ann@example.org", u"mailto:ann@example.org"}}},
      {"credentials in a web address are the web address's", u"http://ann@example.org/",
       {{u"http://ann@example.org/", u"http://ann@example.org/"}}},
      {"two in one word", u"<http://a.example><http://b.example>",
       {{u"http://a.example", u"http://a.example"}, {u"http://b.example", u"http://b.example"}}},
      {"several words", u"a@b.example and www.c.example",
       {{u"a@b.example", u"mailto:a@b.example"}, {u"www.c.example", u"http://www.c.example"}}},
      {"unknown schemes are no links", u"javascript://%0aalert(1) data://x x://y", {}},
      {"a scheme and nothing after it", u"http:// https://>", {}},
      {"www. alone", u"www. and awww.example.org", {}},
      {"a mail domain without a dot", u"root@localhost", {}},
      {"an at sign without a name", u"@example.org", {}},
      {"a mail domain with odd characters", u"a@b..example a@b_c.example a@.example", {}},
      {"plain words", u"nothing to see here.", {}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FoundLink> got = linksOfString(c.text);
    // Fatal, as the loop indexes both lists by the same position.
    ASSERT_EQ(got.size(), c.links.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(utf8(c.text.substr(got[i].range.location, got[i].range.length)), utf8(c.links[i].first));
      EXPECT_EQ(utf8(got[i].url), utf8(c.links[i].second));
    }
  }
}

// Pieces of a word that are linked already are left as they were; the rest
// keeps its attributes and gains the link.
TEST(MakeLinksClickable, KeepsExistingLinksAndStyles) {
  AttributedText t(u"Old: www.old.example new: www.new.example", testing::boldHelvetica());
  // The first address covers units 5 to 19, and units 9 to 11 are its "old". The existing link
  // thus lies inside the address, with unlinked characters of the same address on both sides.
  t.addAttribute(NSLinkAttributeName, Link{u"https://elsewhere.example"}, {9, 3});
  makeLinksClickable(t);
  const AttributeValue* old = t.attribute(NSLinkAttributeName, 5);
  EXPECT_EQ(old, nullptr) << "the address holding a link is not linked around it";
  ASSERT_NE(t.attribute(NSLinkAttributeName, 9), nullptr);
  EXPECT_EQ(std::get<Link>(*t.attribute(NSLinkAttributeName, 9)).url, u"https://elsewhere.example");
  Range linked;
  // The lookup also reports the extent of the link in linked. Unit 27 is the second of the new
  // address, which starts at 26 and is 15 units long, so the whole address must carry one link.
  const AttributeValue* added = t.attribute(NSLinkAttributeName, 27, &linked);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(std::get<Link>(*added).url, u"http://www.new.example");
  EXPECT_EQ(linked, (Range{26, 15}));
  EXPECT_NE(t.attribute(NSFontAttributeName, 27), nullptr);
}

using LinkServices = ServiceFixture;

TEST_F(LinkServices, PlainTextComesBackStyledWithLinks) {
  // The pasteboard is built here and not by runPlain, because the RTF has to be read back from it
  // after the service has run.
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(u"Mail ann@example.org", NSStringPboardType);
  ServiceResult r = run("doMakeLinksClickableService", pb);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSRTFPboardType)});
  std::optional<AttributedText> back = initWithRTF(pb.dataForType(NSRTFPboardType).value_or(Data()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->string(), u"Mail ann@example.org");
  // "Mail " takes units 0 to 4, so unit 6 is inside the address and unit 2, checked below, is
  // outside.
  const AttributeValue* link = back->attribute(NSLinkAttributeName, 6);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::get<Link>(*link).url, u"mailto:ann@example.org");
  EXPECT_EQ(back->attribute(NSLinkAttributeName, 2), nullptr);
}

TEST_F(LinkServices, StyledTextKeepsItsAttachment) {
  ServiceResult r = runStyled("doMakeLinksClickableService", testing::textWithAttachment(u"www.a.example ", u" b"));
  EXPECT_FALSE(r.error);
  // RTFD alone, since the text holds an attachment; the text without one in the test above came
  // back as RTF alone.
  EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSRTFDPboardType)});
  expectFailureWithoutText("doMakeLinksClickableService", u"Error: Couldn't make links clickable in string.");
}

}  // namespace
}  // namespace quillora
