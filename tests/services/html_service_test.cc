// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// HTML source on a pasteboard goes through doConvertHTMLService and is read back as styled text.
// The convert helper passes the source as a string and can also report which types the service
// left, which tells RTF results from RTFD ones. The tests check fonts and links, the page title
// that travels in the document attributes, markup that must not load or show anything, and image
// data carried inside the source. Empty source and missing text are told apart at the end.
class HTMLService : public ServiceFixture {
 protected:
  std::optional<AttributedText> convert(std::u16string_view html, std::vector<std::string>* types = nullptr) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(std::u16string(html), NSStringPboardType);
    std::optional<AttributedText> out = styledResult("doConvertHTMLService", pb);
    // Taken after the service has run, so these are the types of the result and not the string
    // type declared above.
    if (types) *types = pb.types();
    return out;
  }
};

TEST_F(HTMLService, SourceBecomesStyledText) {
  std::vector<std::string> types;
  std::optional<AttributedText> t =
      convert(u"<h1>Title</h1><p>See <a href=\"https://example.org/\">this</a>.</p>", &types);
  ASSERT_TRUE(t);
  EXPECT_EQ(types, std::vector<std::string>{std::string(NSRTFPboardType)});
  // The heading ends its own line, so the paragraph starts after a feed.
  EXPECT_EQ(t->string().substr(0, 6), u"Title\n");
  const AttributeValue* font = t->attribute(NSFontAttributeName, 0);
  // A missing attribute is a null pointer, so this must hold before it is dereferenced. std::get
  // then throws if the value is of another type.
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(std::get<Font>(*font).bold);
  const std::size_t at = t->string().find(u"this");
  ASSERT_NE(at, std::u16string::npos);
  const AttributeValue* link = t->attribute(NSLinkAttributeName, at);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::get<Link>(*link).url, u"https://example.org/");
}

// The page's title becomes the RTF's \info title, from source as text and as bytes.
TEST_F(HTMLService, ThePagesTitleIsTheDocuments) {
  const std::string page = "<html><head><title> Tide tables </title></head><body><b>x</b></body></html>";
  Pasteboard text("service");
  text.declareTypes({std::string(NSStringPboardType)});
  text.setString(utf16FromUtf8(page), NSStringPboardType);
  Pasteboard bytes("service");
  bytes.declareTypes({std::string(NSHTMLPboardType)});
  bytes.setData(page, NSHTMLPboardType);
  // The loop goes over pointers because each service call writes its result into the pasteboard it
  // was given.
  for (Pasteboard* pb : {&text, &bytes}) {
    ServiceResult r = run("doConvertHTMLService", *pb);
    EXPECT_FALSE(r.error);
    std::optional<Data> rtf = pb->dataForType(NSRTFPboardType);
    ASSERT_TRUE(rtf);
    DocumentAttributes doc;
    ASSERT_TRUE(initWithRTF(*rtf, &doc));
    // The blanks around the title in the source are gone.
    EXPECT_EQ(doc["Title"], "Tide tables");
  }
}

// The characters are the selection's: a charset the page names does not
// read them again, and nothing outside the selection is read.
TEST_F(HTMLService, OnlyTheSelectionIsRead) {
  // In the broken markup, the paragraph opened inside the bold text starts a new line, 2 and 3
  // stay together in it, and its end puts the a on a third line. The "<" before a blank opens no
  // tag and stays as text. For the image, the alt text stands in and the file is not read.
  struct Case {
    const char* what;
    std::u16string_view html, want;
  } cases[] = {
      {"a meta charset", u"<meta charset=\"windows-1252\"><p>Caf\u00E9 \u20AC</p>", u"Caf\u00E9 \u20AC"},
      {"a file image keeps its alt text", u"<img src=\"file:///etc/hostname\" alt=\"[picture]\">", u"[picture]"},
      {"scripts and styles go", u"<style>p{}</style><script>x()</script><p>kept</p>", u"kept"},
      {"broken markup", u"<b>1<p>2</b>3</p>a < b", u"1\n23\na < b"},
      {"plain text", u"no markup at all", u"no markup at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<AttributedText> t = convert(c.html);
    ASSERT_TRUE(t);
    // Line ends and blanks at the end are cut off before comparing, so the cases don't depend on
    // how the last paragraph is closed.
    std::u16string got = t->string();
    while (!got.empty() && (got.back() == u'\n' || got.back() == u' ')) got.pop_back();
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(HTMLService, DataImagesBecomeAttachments) {
  // A 1x1 PNG.
  std::vector<std::string> types;
  std::optional<AttributedText> t = convert(
      u"<p>dot: <img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
      u"YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==\"></p>",
      &types);
  ASSERT_TRUE(t);
  // The image becomes an attachment, so the result is RTFD where the other conversions give RTF.
  EXPECT_EQ(types, std::vector<std::string>{std::string(NSRTFDPboardType)});
  EXPECT_TRUE(t->containsAttachments());
}

// An empty selection is still text and converts to an empty result. Only a pasteboard with nothing
// to read gives the error.
TEST_F(HTMLService, EmptyAndMissing) {
  std::optional<AttributedText> t = convert(u"");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"");
  expectFailureWithoutText("doConvertHTMLService", u"Error: Couldn't convert HTML string.");
}

}  // namespace
}  // namespace quillora
