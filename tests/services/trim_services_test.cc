// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "quillora/services/trim_services.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using namespace std::string_view_literals;

// Checks trimming of blanks line by line, through trimLines and then through the three trim
// services, which must agree with it. One table feeds both tests, so a new row covers the function
// and the handlers together. The fixture's run methods call a handler by name and give back its
// error, the resulting types and the plain text. Styled text, an attachment and a missing text
// have inputs of their own.
struct TrimCase {
  const char* what;
  // Rows that contain NUL need the sv suffix, because a view built from a bare literal ends at the
  // first NUL.
  std::u16string_view in, left, right, both;
};

// Each text with what trim left, trim right and trim (both sides) give.
const TrimCase kTrimCases[] = {
    {"blanks after the content stay on the left", u" \ta \n  b", u"a \nb", u" \ta\n  b", u"a\nb"},
    {"CR LF stays one pair", u" a \t\r\nb ", u"a \t\r\nb ", u" a\r\nb", u"a\r\nb"},
    {"both sides", u" a \n\tb\t", u"a \nb\t", u" a\n\tb", u"a\nb"},
    {"line of blanks keeps its line end", u"  \t\n", u"\n", u"\n", u"\n"},
    {"last line of blanks leaves nothing", u"a\n \t ", u"a\n", u"a\n", u"a\n"},
    {"NBSP at either end", u"\u00A0a\u00A0\n", u"a\u00A0\n", u"\u00A0a\n", u"a\n"},
    {"empty line stays", u"\n", u"\n", u"\n", u"\n"},
    {"line end U+0003 after a space", u"a \u0003b", u"a \u0003b", u"a\u0003b", u"a\u0003b"},
    {"space before U+0003 at the start", u" \u0003", u"\u0003", u"\u0003", u"\u0003"},
    // The platform trimmer takes U+FEFF and U+FFFC for content; trimming the
    // content apart from its terminator keeps exactly one terminator.
    {"line end U+FEFF", u" a \uFEFFb", u"a \uFEFFb", u" a\uFEFFb", u"a\uFEFFb"},
    {"line end U+FFFC", u"a \uFFFC b ", u"a \uFFFCb ", u"a\uFFFC b", u"a\uFFFCb"},
    {"NUL is a space left and white right, but content for both", u"\0a\0"sv, u"a\0"sv, u"\0a"sv, u"\0a\0"sv},
    {"VT and NEL before a line end", u"a\v\u0085\n", u"a\v\u0085\n", u"a\n", u"a\n"},
    {"ideographic space", u"\u3000a\u3000", u"a\u3000", u"\u3000a", u"a"},
    {"empty", u"", u"", u"", u""},
};

TEST(TrimLines, LeftRightAndBothSides) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    // trimLines changes its argument in place, so each call gets a fresh copy.
    std::u16string left(c.in), right(c.in), both(c.in);
    trimLines(left, true, false);
    trimLines(right, false, true);
    // Both sides at once is not left followed by right: for NUL, a, NUL the single sides each drop
    // one NUL, while this call leaves all three units.
    trimLines(both, true, true);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(both, c.both);
  }
}

TEST_F(ServiceFixture, TrimServicesWritePlainText) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    // The three wants of the first row all differ, so a handler that trims the wrong side fails at
    // once.
    const std::pair<std::string_view, std::u16string_view> runs[] = {
        {"doTrimLeftService", c.left}, {"doTrimRightService", c.right}, {"doTrimService", c.both}};
    for (auto& [handler, want] : runs) {
      testing::ServiceResult r = runPlain(handler, c.in);
      EXPECT_FALSE(r.error);
      EXPECT_EQ(r.types, testing::plainOnly());
      EXPECT_EQ(r.plain, want) << handler;
    }
  }
}

TEST_F(ServiceFixture, TrimServicesTakeStyledTextAsItsCharacters) {
  const AttributedText styled = testing::styledText(u"  one two \n three  \n\n four");
  const std::u16string chars = charactersAfterCodec(styled);
  // The expected texts below count on the codec keeping the characters unchanged, so a difference
  // here stops the test before a handler runs.
  ASSERT_EQ(chars, styled.string());
  const std::pair<std::string_view, std::u16string_view> runs[] = {
      {"doTrimLeftService", u"one two \nthree  \n\nfour"},
      {"doTrimRightService", u"  one two\n three\n\n four"},
      {"doTrimService", u"one two\nthree\n\nfour"}};
  for (auto& [handler, want] : runs) {
    SCOPED_TRACE(std::string(handler));
    testing::ServiceResult r = runStyled(handler, styled);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, testing::plainOnly());
    EXPECT_EQ(r.plain, want);
  }
  // An attachment ends its line; trimming keeps it as that line's end.
  testing::ServiceResult r = runStyled("doTrimService", testing::textWithAttachment(u" see ", u" here "));
  EXPECT_EQ(r.plain, u"see\uFFFChere");
}

TEST_F(ServiceFixture, TrimServicesFailWithoutText) {
  for (std::string_view handler : {"doTrimLeftService", "doTrimRightService", "doTrimService"}) {
    SCOPED_TRACE(std::string(handler));
    testing::ServiceResult r = runWithoutText(handler);
    EXPECT_EQ(r.error, u"Error: Couldn't trim string.");
    // A failed run leaves the types at public.png alone, with no plain text added.
    EXPECT_EQ(r.types, std::vector<std::string>{"public.png"});
  }
}

}  // namespace
}  // namespace quillora
