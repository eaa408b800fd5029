// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "quillora/services/line_ending_services.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// One table of texts before and after conversion drives both replaceLineEndings directly and the
// four services through the pasteboard, so the function and its services are held to the same
// results. The handler name in a row picks the substitute in the direct test and the service in
// the other. Styled input has no table of its own: its expected text is computed with
// replaceLineEndings from the characters that survive the codec. The remaining tests cover an
// attachment and a pasteboard without text.
constexpr std::string_view kRemove = "doRemoveLineEndingsService";
constexpr std::string_view kMac = "doMacintoshLineEndingsService";
constexpr std::string_view kUnix = "doUnixLineEndingsService";
constexpr std::string_view kWindows = "doWindowsLineEndingsService";

struct EndingCase {
  const char* what;
  std::string_view handler;
  std::u16string_view in, want;
};

// CR LF is matched as a pair before CR or LF alone. In the last row, LF CR LF CR reads as LF, CR
// LF, CR: three terminators and so three pairs. The same rule makes LF CR two terminators, and
// keeps converting to Windows endings from doubling the CR of a text that has them already.
const EndingCase kEndingCases[] = {
    {"unix of CR LF and CR", kUnix, u"a\r\nb\rc", u"a\nb\nc"},
    {"windows of LF", kWindows, u"a\nb", u"a\r\nb"},
    {"windows keeps a CR LF pair one pair", kWindows, u"a\r\nb", u"a\r\nb"},
    {"windows of LF CR is two pairs", kWindows, u"a\n\rb", u"a\r\n\r\nb"},
    {"mac keeps empty lines", kMac, u"a\n\nb", u"a\r\rb"},
    {"remove: every terminator one space", kRemove, u"a\r\nb\n", u"a b "},
    {"no feed: unchanged", kWindows, u"abc \t", u"abc \t"},
    {"leading BOM is a line of its own", kUnix, u"\uFEFFab", u"\nab"},
    {"every feed character", kUnix, u"1\u00032\f3\u20284\u20295\uFFFC6", u"1\n2\n3\n4\n5\n6"},
    {"VT and NEL are content", kRemove, u"a\vb\u0085c", u"a\vb\u0085c"},
    {"empty", kMac, u"", u""},
    {"only terminators", kWindows, u"\n\r\n\r", u"\r\n\r\n\r\n"},
};

TEST(ReplaceLineEndings, EveryTerminatorBecomesOneSubstitute) {
  const std::pair<std::string_view, std::u16string_view> substitutes[] = {
      {kRemove, u" "}, {kMac, u"\r"}, {kUnix, u"\n"}, {kWindows, u"\r\n"}};
  for (const EndingCase& c : kEndingCases) {
    SCOPED_TRACE(c.what);
    // A copy, since the replacement works in place and the table row is const.
    std::u16string text(c.in);
    for (auto& [handler, substitute] : substitutes) {
      if (handler == c.handler) replaceLineEndings(text, substitute);
    }
    EXPECT_EQ(text, c.want);
  }
}

TEST_F(ServiceFixture, LineEndingServicesWritePlainText) {
  for (const EndingCase& c : kEndingCases) {
    SCOPED_TRACE(c.what);
    testing::ServiceResult r = runPlain(c.handler, c.in);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, testing::plainOnly());
    // An absent result does not equal an empty string, so the row with empty input also demands
    // that the service writes one.
    EXPECT_EQ(r.plain, c.want);
  }
}

TEST_F(ServiceFixture, LineEndingServicesTakeStyledTextAsItsCharacters) {
  const std::u16string_view texts[] = {u"one two\nthree four\nfive", u"a\n\nb c\n", u"x"};
  for (std::string_view handler : {kRemove, kMac, kUnix, kWindows}) {
    for (std::u16string_view chars : texts) {
      SCOPED_TRACE(std::string(handler));
      const AttributedText styled = testing::styledText(chars);
      std::u16string want = charactersAfterCodec(styled);
      ASSERT_EQ(want, chars);  // the codec keeps these characters
      testing::ServiceResult r = runStyled(handler, styled);
      EXPECT_FALSE(r.error);
      EXPECT_EQ(r.types, testing::plainOnly());
      // The last branch stands for kWindows; a fifth handler in the loop would need a branch of
      // its own.
      const std::u16string_view substitute = handler == kRemove ? u" " : handler == kMac ? u"\r"
                                             : handler == kUnix ? u"\n" : u"\r\n";
      // want turns from the input characters into the expected output here, which is why it is
      // built anew for each handler and text.
      replaceLineEndings(want, substitute);
      EXPECT_EQ(r.plain, want);
    }
  }
}

TEST_F(ServiceFixture, AnAttachmentEndsItsLineAndIsReplaced) {
  testing::ServiceResult r = runStyled(kUnix, testing::textWithAttachment(u"see ", u" here"));
  EXPECT_EQ(r.types, testing::plainOnly());
  // The attachment is held in the text as U+FFFC, which counts as a terminator, so one LF takes
  // its place and the spaces on both sides remain.
  EXPECT_EQ(r.plain, u"see \n here");
}

TEST_F(ServiceFixture, LineEndingServicesFailWithoutText) {
  for (std::string_view handler : {kRemove, kMac, kUnix, kWindows}) {
    SCOPED_TRACE(std::string(handler));
    testing::ServiceResult r = runWithoutText(handler);
    EXPECT_EQ(r.error, u"Error: Couldn't convert line endings of string.");
    // The type list is still public.png alone, so the failing service declared no text type.
    EXPECT_EQ(r.types, std::vector<std::string>{"public.png"});
  }
}

}  // namespace
}  // namespace quillora
