// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using EncodingServices = testing::ServiceFixture;
using testing::ServiceResult;

// Two services reread a text's bytes in another encoding: the characters are encoded in one of
// Windows-1252 and Mac OS Roman, and the same bytes are decoded in the other. The tests cover
// characters that the first encoding can't hold, bytes that the second leaves undefined, styled
// selections and a pasteboard without text. In the undefined case nothing is written and no error
// is given, which differs from both a result and a failure.
TEST_F(EncodingServices, PlainResults) {
  struct Case {
    std::string_view handler;
    std::u16string_view in, want;
  };
  // For U+00E9, doMac2WindowsService takes the Windows-1252 byte 0xE9, which is U+00C8 in Mac OS
  // Roman. doWindows2MacService takes the Mac OS Roman byte 0x8E, which is U+017D in Windows-1252.
  // ASCII has the same bytes in both and passes unchanged. A surrogate pair counts as one
  // character, so it gives one '?'.
  const Case cases[] = {
      {"doMac2WindowsService", u"\u00E9", u"\u00C8"},
      {"doWindows2MacService", u"\u00E9", u"\u017D"},
      {"doMac2WindowsService", u"plain ASCII\r\n~", u"plain ASCII\r\n~"},
      {"doWindows2MacService", u"plain ASCII\r\n~", u"plain ASCII\r\n~"},
      // Lossy in the first encoding: what it cannot hold becomes '?'.
      {"doMac2WindowsService", u"a\u4E00\U0001F600b", u"a??b"},
      {"doWindows2MacService", u"\u017D", u"?"},
      // Windows-1252's euro byte 0x80 is A-umlaut in Mac OS Roman.
      {"doMac2WindowsService", u"\u20AC", u"\u00C4"},
      {"doMac2WindowsService", u"", u""},
      {"doWindows2MacService", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + utf8FromUtf16(c.in));
    ServiceResult r = runPlain(c.handler, c.in);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSStringPboardType)});
    EXPECT_EQ(r.plain, c.want);
  }
}

TEST_F(EncodingServices, BytesUndefinedInWindows1252WriteNothing) {
  // U+00C5 is Mac OS Roman 0x81, which Windows-1252 leaves undefined; these
  // are the characters of all five such bytes.
  for (std::u16string_view in : {u"\u00C5", u"ok \u00E7", u"\u00E8", u"\u00EA", u"x\u00F9"}) {
    SCOPED_TRACE(utf8FromUtf16(in));
    ServiceResult r = runPlain("doWindows2MacService", std::u16string(in));
    EXPECT_FALSE(r.error);
    // One undefined byte holds back the whole result: "ok " could be converted, but is not written
    // on its own.
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.plain, in);  // the selection as it was
  }
}

TEST_F(EncodingServices, StyledInputGivesPlainOutput) {
  AttributedText in(u"Hello \u00E9", {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}});
  struct Case {
    std::string_view handler;
    std::u16string_view want;
  };
  // The bold font has no place in these results: the RTF selection is replaced by a plain string.
  const Case cases[] = {{"doMac2WindowsService", u"Hello \u00C8"}, {"doWindows2MacService", u"Hello \u017D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler));
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType)});
    pb.setData(*RTFFromRange(in, {0, in.length()}), NSRTFPboardType);
    ServiceResult r = run(c.handler, pb);
    EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSStringPboardType)});
    EXPECT_EQ(r.plain, c.want);
  }
}

TEST_F(EncodingServices, NoTextFails) {
  for (std::string_view handler : {"doMac2WindowsService", "doWindows2MacService"}) {
    SCOPED_TRACE(std::string(handler));
    ServiceResult r = runWithoutText(handler);
    EXPECT_EQ(r.error, u"Error: Couldn't convert encoding of string.");
    EXPECT_FALSE(r.written);
    // The type put there before the call is still the only one, so the failure left the pasteboard
    // as it was.
    EXPECT_EQ(r.types, std::vector<std::string>{"public.png"});
  }
}

}  // namespace
}  // namespace quillora
