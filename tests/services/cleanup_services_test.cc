// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// Clean-up services are run on plain and on styled selections, and the result is taken back from
// the pasteboard they wrote to. Plain cases only compare characters. Styled cases go through
// runAndRead, which writes the text as RTF or RTFD, calls the handler and parses what it left, so
// the checks see what survives the whole round trip. Those tests look at fonts, links and colours
// at chosen indexes as well as at the characters. The last two tests cover a pasteboard without
// text and the user data argument.
const std::vector<std::string>& rtfOnly() {
  static const std::vector<std::string> types{std::string(NSRTFPboardType)};
  return types;
}

// RTFD is tried first because it can carry attachments, which would go unnoticed if the RTF were
// read instead. A result with neither type gives nullopt, so a service that answered a styled
// selection with plain text fails the callers' ASSERT_TRUE(out).
std::optional<AttributedText> readBack(const Pasteboard& pb) {
  if (pb.hasType(NSRTFDPboardType)) return initWithRTFD(*pb.dataForType(NSRTFDPboardType));
  if (pb.hasType(NSRTFPboardType)) return initWithRTF(*pb.dataForType(NSRTFPboardType));
  return std::nullopt;
}

Attributes helvetica(double size = 12) { return {{std::string(NSFontAttributeName), Font{u"Helvetica", size}}}; }

// The set is taken by value, so the caller's attributes stay as they were and can be used for the
// next run of text.
Attributes withAttribute(Attributes a, std::string_view name, AttributeValue v) {
  a.set(name, std::move(v));
  return a;
}

struct CleanupServices : ServiceFixture {
  // Sets `text` as RTF (RTFD with attachments), runs the handler and reads
  // the result back.
  std::optional<AttributedText> runAndRead(std::string_view handler, const AttributedText& text,
                                           ServiceResult* result = nullptr) {
    // Each call starts from a new pasteboard, since one test calls this several times and must not
    // read an earlier result.
    pb = Pasteboard("service");
    const bool rtfd = text.containsAttachments();
    const std::string_view type = rtfd ? NSRTFDPboardType : NSRTFPboardType;
    pb.declareTypes({std::string(type)});
    pb.setData(*(rtfd ? RTFDFromRange(text, {0, text.length()}) : RTFFromRange(text, {0, text.length()})), type);
    ServiceResult r = run(handler, pb);
    // This has to be EXPECT: a fatal ASSERT returns without a value, which a function returning an
    // optional can't do.
    EXPECT_FALSE(r.error);
    if (result) *result = r;
    return readBack(pb);
  }
  Pasteboard pb{"service"};
};

TEST_F(CleanupServices, PlainTextInPlainTextOut) {
  // Reformatting strips the quote marks, joins "Hello" and "world" with a blank and turns the lone
  // ">" line into a paragraph break. A U+FFFC in plain text has no attachment behind it and stays.
  // Collapsing blanks also takes tabs but leaves line feeds alone, while collapsing feeds turns
  // "\r\n\r\n\n" into a single "\n". Removing quotes drops just the angle brackets, so the blank
  // after the first ">" is still there.
  struct Case {
    const char* handler;
    std::u16string_view in, want;
  } cases[] = {
      {"doReformatService", u"> Hello\n> world\n>\n> Next\n", u"Hello world\n\nNext"},
      {"doRemoveAttachmentsService", u"a\uFFFCb", u"a\uFFFCb"},
      {"doRemoveLinksService", u"see https://example.org", u"see https://example.org"},
      {"doRemoveMultipleSpacesService", u"a  \t b\n\nc", u"a b\n\nc"},
      {"doRemoveMultipleFeedsService", u"a\r\n\r\n\nb\n", u"a\nb\n"},
      {"doRemoveQuotesService", u"> a <b>", u" a b"},
      {"doRemoveQuotesService", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    expectPlainResult(c.handler, c.in, c.want);
  }
}

TEST_F(CleanupServices, ReformatKeepsStyledTextStyled) {
  AttributedText in;
  in.append(u"Title\n", {{std::string(NSFontAttributeName), Font{u"Helvetica", 18, true}}});
  in.append(u"> first line\n> second <line>\n", helvetica());
  ServiceResult r;
  std::optional<AttributedText> out = runAndRead("doReformatService", in, &r);
  EXPECT_EQ(r.types, rtfOnly());
  ASSERT_TRUE(out);
  // The break after the title stays, the one between the two quoted lines becomes a blank, and the
  // last line loses its feed. The brackets around "line" go together with the leading marks.
  EXPECT_EQ(out->string(), u"Title\nfirst line second line");
  const Font* title = out->attributesAtIndex(0).get<Font>(NSFontAttributeName);
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(fontHasTraits(*title, NSBoldFontMask));
  EXPECT_EQ(title->pointSize, 18);
}

TEST_F(CleanupServices, RemoveAttachmentsTurnsRTFDIntoRTF) {
  const Attachment one{"one.png", std::make_shared<const std::string>("first")};
  const Attachment two{"two.png", std::make_shared<const std::string>("second")};
  AttributedText in;
  in.append(u"look ", helvetica());
  in.append(u"\uFFFC", withAttribute(helvetica(), NSAttachmentAttributeName, one));
  in.append(u" and ", helvetica());
  in.append(u"\uFFFC", withAttribute(helvetica(), NSAttachmentAttributeName, two));
  in.append(u" here", helvetica(14));
  ServiceResult r;
  std::optional<AttributedText> out = runAndRead("doRemoveAttachmentsService", in, &r);
  EXPECT_EQ(r.types, rtfOnly());
  ASSERT_TRUE(out);
  // Only the attachment characters go. The blanks on both sides of each one stay, which leaves two
  // in a row.
  EXPECT_EQ(out->string(), u"look  and  here");
  // Index 11 is the h of "here": "look " and " and " take 0 to 9, and the 14 point run begins with
  // the blank at 10.
  EXPECT_EQ(out->attributesAtIndex(11).get<Font>(NSFontAttributeName)->pointSize, 14);
}

TEST_F(CleanupServices, RemoveLinksTakesUnderlineAndColourOfTheLink) {
  Attributes link = withAttribute(helvetica(), NSLinkAttributeName, Link{u"https://example.org/"});
  link.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  link.set(NSForegroundColorAttributeName, Color{0, 0, 1, 1});
  AttributedText in;
  in.append(u"click ", helvetica());
  in.append(u"here", link);
  // This underline has no link under it, so it must outlive the removal that takes the link's own
  // underline.
  in.append(u" now", withAttribute(helvetica(), NSUnderlineStyleAttributeName, NSUnderlineStyleSingle));
  ServiceResult r;
  std::optional<AttributedText> out = runAndRead("doRemoveLinksService", in, &r);
  EXPECT_EQ(r.types, rtfOnly());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->string(), u"click here now");
  // "click " fills 0 to 5, so the former link text "here" is at 6 to 9.
  for (std::size_t i = 6; i < 10; ++i) {
    SCOPED_TRACE(i);
    const Attributes& a = out->attributesAtIndex(i);
    EXPECT_FALSE(a.contains(NSLinkAttributeName));
    EXPECT_FALSE(a.contains(NSUnderlineStyleAttributeName));
    EXPECT_FALSE(a.contains(NSForegroundColorAttributeName));
  }
  // Index 11 is the n of "now", in the run that was underlined without being a link.
  EXPECT_TRUE(out->attributesAtIndex(11).contains(NSUnderlineStyleAttributeName));
}

TEST_F(CleanupServices, CollapsingAndQuoteRemovalKeepStyles) {
  const Attributes big = helvetica(20);
  AttributedText in;
  in.append(u">> a  ", helvetica());
  in.append(u"big\n\n\n<b>", big);
  const struct {
    const char* handler;
    std::u16string_view want;
  } cases[] = {
      {"doRemoveMultipleSpacesService", u">> a big\n\n\n<b>"},
      {"doRemoveMultipleFeedsService", u">> a  big\n<b>"},
      {"doRemoveQuotesService", u" a  big\n\n\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    std::optional<AttributedText> out = runAndRead(c.handler, in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->string(), c.want);
    // The place of "big" depends on what was removed before it: 5 after collapsing blanks, 6 after
    // collapsing feeds and 4 after removing quotes.
    const std::size_t bigAt = out->string().find(u"big");
    EXPECT_EQ(out->attributesAtIndex(bigAt).get<Font>(NSFontAttributeName)->pointSize, 20);
    // Index 1 falls in the 12 point run in all three results: the second ">" in the first two and
    // the a in the last.
    EXPECT_EQ(out->attributesAtIndex(1).get<Font>(NSFontAttributeName)->pointSize, 12);
  }
}

// Missing text is an error with a message of the service's own. An empty string is different:
// doRemoveQuotesService answers it with an empty result in the plain cases above.
TEST_F(CleanupServices, NothingToReadFailsWithTheMessage) {
  struct Case {
    const char* handler;
    std::u16string_view message;
  } cases[] = {
      {"doReformatService", u"Error: Couldn't reformat string."},
      {"doRemoveAttachmentsService", u"Error: Couldn't remove attachments of string."},
      {"doRemoveLinksService", u"Error: Couldn't remove links of string."},
      {"doRemoveMultipleSpacesService", u"Error: Couldn't remove multiple spaces of string."},
      {"doRemoveMultipleFeedsService", u"Error: Couldn't remove multiple feeds of string."},
      {"doRemoveQuotesService", u"Error: Couldn't remove quotes of string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    expectFailureWithoutText(c.handler, c.message);
  }
}

TEST_F(CleanupServices, UserDataChangesNothing) {
  for (const char* handler : {"doReformatService", "doRemoveMultipleSpacesService", "doRemoveQuotesService"}) {
    SCOPED_TRACE(handler);
    std::optional<std::u16string> results[2];
    const std::u16string_view userData[2] = {u"", u"doRemoveLinksService --anything"};
    for (int k = 0; k < 2; ++k) {
      Pasteboard board("service");
      board.declareTypes({std::string(NSStringPboardType)});
      // The text has a quote mark, a double blank, an empty line and brackets, so each of the
      // three handlers has something to change. The second user data names another service, which
      // must not be picked up from there.
      board.setString(u"> a  b\n\n<c>", NSStringPboardType);
      Quillora::Error error;
      ASSERT_TRUE(provider.performService(handler, board, userData[k], error));
      EXPECT_FALSE(error);
      results[k] = board.stringForType(NSStringPboardType);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

}  // namespace
}  // namespace quillora
