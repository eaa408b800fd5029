// SPDX-License-Identifier: Apache-2.0
// The document a styled selection belongs to (its page set-up and `\info`
// texts) goes back out with every styled result, and never onto another
// request's result.
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace quillora::testing {
namespace {

// A4 with margins, a title, an author and a company, and text every styled
// service changes or keeps: a link, quote marks, runs of blanks and feeds,
// a ligature, an accent.
constexpr std::string_view kDocument =
    R"({\rtf1\ansi\paperw11906\paperh16838\margl1134\margr1247\margt1417\margb851)"
    R"({\info{\title Tide tables}{\author Harbour office}{\company Port}})"
    R"(\f0\fs24 > see  "www.example.org"\tab caf\u233?\'e9 \u64257?\'3f\par\par\par end\par})";

DocumentAttributes documentOf(std::string_view rtf) {
  DocumentAttributes doc;
  EXPECT_TRUE(initWithRTF(rtf, &doc));
  return doc;
}

// The document of what `pb` holds now, as RTF or RTFD; empty without either.
DocumentAttributes documentOnPasteboard(const Pasteboard& pb) {
  DocumentAttributes doc;
  if (auto rtfd = pb.dataForType(NSRTFDPboardType)) {
    EXPECT_TRUE(initWithRTFD(*rtfd, &doc));
  } else if (auto rtf = pb.dataForType(NSRTFPboardType)) {
    EXPECT_TRUE(initWithRTF(*rtf, &doc));
  }
  return doc;
}

using DocumentServices = ServiceFixture;

// Every service that gives styled text back.
constexpr std::string_view kStyledServices[] = {
    "doUpperService",           "doLowerService",          "doCapitalizeWordsService",
    "doEntabService",           "doDetabService",          "doReformatService",
    "doRemoveAttachmentsService", "doRemoveLinksService",  "doRemoveMultipleSpacesService",
    "doRemoveMultipleFeedsService", "doRemoveQuotesService", "doStraightQuotesService",
    "doSmartQuotesService",     "doRemoveDiacriticsService", "doNormalizeNFCService",
    "doNormalizeNFDService",    "doExpandLigaturesService", "doMakeLinksClickableService",
};

TEST_F(DocumentServices, StyledResultsKeepThePageSetUpAndInfo) {
  const DocumentAttributes want = documentOf(kDocument);
  ASSERT_EQ(want.at("PaperWidth"), "595.3");
  ASSERT_EQ(want.at("Title"), "Tide tables");
  for (std::string_view handler : kStyledServices) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(Data(kDocument), NSRTFPboardType);
    const ServiceResult r = run(handler, pb);
    EXPECT_FALSE(r.error) << handler;
    ASSERT_TRUE(pb.hasType(NSRTFPboardType)) << handler;
    EXPECT_EQ(documentOnPasteboard(pb), want) << handler;
  }
}

TEST_F(DocumentServices, RTFDResultsKeepThePageSetUpAndInfo) {
  DocumentAttributes doc = documentOf(kDocument);
  AttributedText text = textWithAttachment(u"see www.example.org ", u" and more");
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFDPboardType)});
  pb.setData(RTFDFromRange(text, {0, text.length()}, &doc).value(), NSRTFDPboardType);
  const DocumentAttributes want = documentOnPasteboard(pb);
  ASSERT_EQ(want.at("DocumentType"), "NSRTFD");
  ASSERT_EQ(want.at("Author"), "Harbour office");
  for (std::string_view handler : {"doUpperService", "doMakeLinksClickableService", "doDetabService"}) {
    Pasteboard again("service");
    again.declareTypes({std::string(NSRTFDPboardType)});
    again.setData(*pb.dataForType(NSRTFDPboardType), NSRTFDPboardType);
    EXPECT_FALSE(run(handler, again).error) << handler;
    ASSERT_TRUE(again.hasType(NSRTFDPboardType)) << handler;
    EXPECT_EQ(documentOnPasteboard(again), want) << handler;
  }
}

// Trimming, sorting and rotating answer plain characters by their return
// types: there is no styled result to carry a document.
TEST_F(DocumentServices, PlainResultsHaveNoDocument) {
  for (std::string_view handler : {"doTrimService", "doSortAscendingService", "doRotateService"}) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(Data(kDocument), NSRTFPboardType);
    const ServiceResult r = run(handler, pb);
    EXPECT_FALSE(r.error) << handler;
    EXPECT_EQ(r.types, plainOnly()) << handler;
  }
}

// Mail gets the result on the general pasteboard too: the same document.
TEST(DocumentServicesForMail, TheGeneralPasteboardsCopyKeepsItToo) {
  LocalDesktop::Options options;
  options.systemLog = false;
  options.activeApplicationName = u"Mail";
  LocalDesktop desktop(Bundle(Bundle::defaultRoot()), options);
  Quillora provider(desktop);
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  pb.setData(Data(kDocument), NSRTFPboardType);
  Quillora::Error error;
  ASSERT_TRUE(provider.performService("doUpperService", pb, u"", error));
  EXPECT_FALSE(error);
  EXPECT_EQ(documentOnPasteboard(pb), documentOf(kDocument));
  EXPECT_EQ(documentOnPasteboard(desktop.generalPasteboard()), documentOf(kDocument));
}

// The document belongs to the selection read for this request, from this
// pasteboard, as it was then.
TEST_F(DocumentServices, NoResultGetsAnotherSelectionsDocument) {
  const AttributedText styled(u"x", boldHelvetica());
  auto freshSelection = [] {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(Data(kDocument), NSRTFPboardType);
    return pb;
  };
  {  // Written to another pasteboard.
    Pasteboard from = freshSelection();
    Pasteboard to("other");
    (void)provider.getStringOfPboard(from, true);
    ASSERT_NE(provider.selectionDocumentAttributes(from), nullptr);
    provider.writeString(styled, to);
    EXPECT_EQ(documentOnPasteboard(to), (DocumentAttributes{{"DocumentType", "NSRTF"}}));
  }
  {  // The pasteboard was written after the read.
    Pasteboard pb = freshSelection();
    (void)provider.getStringOfPboard(pb, true);
    pb.declareTypes({std::string(NSStringPboardType)});
    EXPECT_EQ(provider.selectionDocumentAttributes(pb), nullptr);
  }
  {  // Plain text was read since.
    Pasteboard pb = freshSelection();
    (void)provider.getStringOfPboard(pb, true);
    Pasteboard plain("plain");
    plain.declareTypes({std::string(NSStringPboardType)});
    plain.setString(u"x", NSStringPboardType);
    PasteboardText holder;
    (void)provider.readStringOfPboard(plain, holder);
    EXPECT_EQ(provider.selectionDocumentAttributes(pb), nullptr);
  }
  {  // A result was written: the next write of the same provider has none.
    Pasteboard pb = freshSelection();
    (void)provider.getStringOfPboard(pb, true);
    provider.writeString(styled, pb);
    EXPECT_EQ(documentOnPasteboard(pb), documentOf(kDocument));
    EXPECT_EQ(provider.selectionDocumentAttributes(pb), nullptr);
  }
}

}  // namespace
}  // namespace quillora::testing
