// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using RotateService = testing::ServiceFixture;
using testing::ServiceResult;

// Checks the rotate service through the pasteboard: letters move 13 places, the result is plain
// text even for a styled selection, and a pasteboard without text gives an error and is not
// written. The tests read the outcome from the ServiceResult the fixture fills.
TEST_F(RotateService, PlainResults) {
  struct Case {
    std::u16string_view in, want;
  };
  // H, the 8th letter, becomes U, the 21st, and z wraps round to m. Digits, punctuation and
  // accented letters stay.
  const Case cases[] = {
      {u"Hello", u"Uryyb"},
      {u"z Z 09 .,\u00E9\u00C5", u"m M 09 .,\u00E9\u00C5"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    ServiceResult r = runPlain("doRotateService", std::u16string(c.in));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSStringPboardType)});
    EXPECT_EQ(r.plain, c.want);
  }
}

// Two turns of 13 make 26, a whole alphabet, so the service undoes itself.
TEST_F(RotateService, RotatingTwiceRestoresTheText) {
  const std::u16string in = u"The Quick, brown FOX! \u00FC\u00DF 123";
  ServiceResult once = runPlain("doRotateService", in);
  ASSERT_TRUE(once.plain);
  EXPECT_EQ(runPlain("doRotateService", *once.plain).plain, in);
}

TEST_F(RotateService, StyledInputGivesPlainOutput) {
  AttributedText in(u"Hello", {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}});
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSRTFPboardType)});
  pb.setData(*RTFFromRange(in, {0, in.length()}), NSRTFPboardType);
  ServiceResult r = run("doRotateService", pb);
  EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSStringPboardType)});
  EXPECT_EQ(r.plain, u"Uryyb");
}

TEST_F(RotateService, NoTextFails) {
  ServiceResult r = runWithoutText("doRotateService");
  EXPECT_EQ(r.error, u"Error: Couldn't rotate string.");
  EXPECT_FALSE(r.written);
}

}  // namespace
}  // namespace quillora
