// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/ascii_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "quillora/platform/text/utf.h"
#include "quillora/services/streamed_services.h"
#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

// Random ASCII weighted towards the bytes the forms treat specially: every
// control the feed, space and white sets hold, the letters' edges, and runs
// of blanks long enough to pass several tab stops.
std::string randomAscii(std::mt19937& rng, std::size_t size) {
  static const std::string kSpecial = std::string("\0\x03\t\n\v\f\r\r\n  \x1c\x1f@[`{azAZmnMN", 26);
  std::string s;
  while (s.size() < size) {
    if (rng() % 16 == 0) {
      s.append(rng() % (rng() % 4 ? 40 : 150), rng() % 4 ? ' ' : '\t');
    } else {
      s += rng() % 2 ? kSpecial[rng() % kSpecial.size()] : static_cast<char>(rng() % 128);
    }
  }
  return s;
}

// The byte form of `s`, in place or into a buffer of its own. The input is
// copied to a buffer of its exact size, so a read past it shows under ASan.
std::string applyForm(const StreamedService& s, const std::string& text) {
  std::unique_ptr<char[]> in(new char[text.size()]);
  std::memcpy(in.get(), text.data(), text.size());
  if (s.ascii) return std::string(in.get(), s.ascii(in.get(), text.size()));
  const std::size_t room = s.asciiRoom(in.get(), text.size());
  std::unique_ptr<char[]> out(new char[room]);
  return std::string(out.get(), s.asciiInto(in.get(), text.size(), out.get()));
}

using AsciiForms = ServiceFixture;

TEST_F(AsciiForms, EveryByteFormGivesItsServicesResult) {
  std::mt19937 rng(7);
  int forms = 0;
  for (const StreamedService& s : streamedServices()) {
    if (!s.ascii && !s.asciiInto) continue;
    ++forms;
    for (int round = 0; round < 300; ++round) {
      // Long enough for the block scans, and short texts for their tails.
      std::string text = randomAscii(rng, round % 3 == 0 ? rng() % 20 : rng() % 400);
      const std::u16string want = runPlain(s.handler, utf16FromUtf8(text)).plain.value_or(u"?");
      ASSERT_EQ(applyForm(s, text), utf8FromUtf16(want)) << s.handler << " on " << ::testing::PrintToString(text);
    }
  }
  EXPECT_GT(forms, 0);
}

// The tab forms take the width the services read, whether it came from the
// user's defaults (4 here) or from --tab-width: odd widths take the division,
// powers of two the mask, and widths past 64 the bytewise entab.
TEST_F(AsciiForms, TabFormsFollowTheTabWidth) {
  struct RestoreWidth {
    ~RestoreWidth() { Quillora::overrideTabs(4); }
  } restore;
  ASSERT_EQ(Quillora::tabs(), 4);
  std::mt19937 rng(11);
  for (const int width : {4, 2, 3, 7, 8, 16, 33, 64, 65, 99}) {
    Quillora::overrideTabs(width);
    for (const char* handler : {"doDetabService", "doEntabService"}) {
      const StreamedService* s = streamedService(handler);
      ASSERT_TRUE(s && (s->ascii || s->asciiInto)) << handler;
      for (int round = 0; round < 100; ++round) {
        std::string text = randomAscii(rng, rng() % 600);
        const std::u16string want = runPlain(handler, utf16FromUtf8(text)).plain.value_or(u"?");
        ASSERT_EQ(applyForm(*s, text), utf8FromUtf16(want))
            << handler << " width " << width << " on " << ::testing::PrintToString(text);
      }
    }
  }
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
