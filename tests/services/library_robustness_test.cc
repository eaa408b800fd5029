// SPDX-License-Identifier: Apache-2.0
// Every service of the second catalogue on empty, large and malformed
// selections: each answers, and a failure writes nothing.
#include <gtest/gtest.h>

#include "quillora/platform/text/utf.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// A piece of everything the services look at: marks, ligatures, pairs and
// lone surrogates, NUL and feeds of every kind, addresses, Base64 and HTML
// fragments, digit runs past 64 bits.
const std::u16string kMixture =
    std::u16string(u"Caf\u00E9 e\u0301 \uFB01\uFB03 \U0001F600 ") + u'\xD800' + u"x" + u'\xDC00' +
    std::u16string(1, u'\0') + u"\r\n\u2028\u2029\u000C\u0003\uFEFF\uFFFC\n" +
    u"www. http:// a@b.example <mailto:x@y.example> YQ== === " +
    u"<p><b>bold<i>and</p></b><img src=\"data:image/png;base64,AAAA\"><script>\n" +
    u"file 123456789012345678901234567890. Sentence one! Two? \"Three.\"\n\n> quoted\n- item\n";

std::u16string repeated(std::u16string_view piece, std::size_t units) {
  std::u16string out;
  out.reserve(units + piece.size());
  while (out.size() < units) out.append(piece);
  return out;
}

class LibraryRobustness : public ServiceFixture {
 protected:
  // The handler answered: a message and nothing written, or a result.
  void expectAnswer(std::string_view handler, const ServiceResult& r) {
    if (r.error) {
      EXPECT_TRUE(r.error->starts_with(u"Error: Couldn't") && r.error->ends_with(u"string.")) << handler;
      EXPECT_FALSE(r.written) << handler;
    }
  }
};

TEST_F(LibraryRobustness, EmptyLargeAndMalformedPlainText) {
  const struct {
    const char* what;
    std::u16string text;
  } inputs[] = {
      {"empty", u""},
      {"one unit", u"="},
      {"the mixture, 256K units", repeated(kMixture, 256 * 1024)},
      {"one line of 256K units", std::u16string(256 * 1024, u'a')},
      {"256K lone surrogates", std::u16string(256 * 1024, u'\xDBFF')},
      {"256K line ends", repeated(u"\r\n\n", 256 * 1024)},
      {"nested tags", repeated(u"<div><b>", 64 * 1024)},
      {"at signs and dots", repeated(u"a@.@..@", 128 * 1024)},
  };
  for (const auto& handler : Quillora::libraryHandlers()) {
    for (const auto& in : inputs) {
      SCOPED_TRACE(std::string(handler.name) + ", " + in.what);
      expectAnswer(handler.name, runPlain(handler.name, in.text));
    }
  }
}

TEST_F(LibraryRobustness, StyledAndUnreadableSelections) {
  AttributedText styled = testing::textWithAttachment(kMixture, kMixture);
  styled.addAttribute(NSLinkAttributeName, Link{u"https://example.org/"}, {3, 10});
  for (const auto& handler : Quillora::libraryHandlers()) {
    SCOPED_TRACE(std::string(handler.name));
    expectAnswer(handler.name, runStyled(handler.name, styled));

    // RTF that does not parse, beside a plain string: the string is read.
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSRTFPboardType), std::string(NSStringPboardType)});
    pb.setData("{\\rtf1 {\\b unclosed", NSRTFPboardType);
    pb.setString(u"fallback text", NSStringPboardType);
    ServiceResult r = run(handler.name, pb);
    expectAnswer(handler.name, r);
  }
}

}  // namespace
}  // namespace quillora
