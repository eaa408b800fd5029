#include "services/ascii_services.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/platform/text/utf.h"
#include "services/streamed_services.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Random ASCII weighted towards the bytes the forms treat specially: every
// control the feed, space and white sets hold, and the letters' edges.
std::string randomAscii(std::mt19937& rng, std::size_t size) {
  static const std::string kSpecial = std::string("\0\x03\t\n\v\f\r\r\n  \x1c\x1f@[`{azAZmnMN", 26);
  std::string s;
  for (std::size_t i = 0; i < size; ++i) {
    s += rng() % 2 ? kSpecial[rng() % kSpecial.size()] : static_cast<char>(rng() % 128);
  }
  return s;
}

using AsciiForms = ServiceFixture;

TEST_F(AsciiForms, EveryByteFormGivesItsServicesResult) {
  std::mt19937 rng(7);
  int forms = 0;
  for (const StreamedService& s : streamedServices()) {
    if (!s.ascii) continue;
    ++forms;
    for (int round = 0; round < 300; ++round) {
      // Long enough for the sixteen-byte scans, and short texts for their tails.
      std::string text = randomAscii(rng, round % 3 == 0 ? rng() % 20 : rng() % 400);
      const std::u16string want = runPlain(s.handler, utf16FromUtf8(text)).plain.value_or(u"?");
      std::string got = text;
      got.resize(s.ascii(got.data(), got.size()));
      ASSERT_EQ(got, utf8FromUtf16(want)) << s.handler << " on " << ::testing::PrintToString(text);
    }
  }
  EXPECT_GT(forms, 0);
}

TEST(AsciiText, AnyByteFromTheHighHalfAnywhereIsNotAscii) {
  for (std::size_t size = 1; size <= 40; ++size) {
    std::string s(size, 'a');
    EXPECT_TRUE(isAsciiText(s));
    for (std::size_t at = 0; at < size; ++at) {
      std::string t = s;
      t[at] = static_cast<char>(0x80);
      EXPECT_FALSE(isAsciiText(t)) << size << " " << at;
    }
  }
  EXPECT_TRUE(isAsciiText(""));
}

}  // namespace
}  // namespace quillora
