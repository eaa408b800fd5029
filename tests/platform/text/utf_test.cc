// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf.h"

#include "quillora/platform/text/detail/utf.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <random>
#include <vector>

namespace quillora {
namespace {

TEST(DecodeUtf8, InvalidSequencesReportTheirOffset) {
  struct Case {
    const char* name;
    std::string_view in;
    std::size_t offset;
  };
  const Case cases[] = {
      {"lone continuation", "ab\x80", 2},
      {"overlong two-byte", "\xC0\xAF", 0},
      {"overlong three-byte", "x\xE0\x80\xAF", 1},
      {"surrogate", "abcdefgh\xED\xA0\x80", 8},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"truncated at end", "hello\xE2\x82", 5},
      {"bad second byte", "\xE2(\xA1", 0},
      {"invalid lead F5", "0123456789\xF5", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out;
    Utf8Result r = decodeUtf8(c.in, out);
    EXPECT_EQ(r.status, Utf8Status::Invalid);
    EXPECT_EQ(r.position, c.offset);
  }
}

TEST(DecodeUtf8, KeepsByteOrderMarkAndSplitsAcrossChunks) {
  std::u16string out;
  EXPECT_EQ(decodeUtf8("\xEF\xBB\xBFx", out).status, Utf8Status::Ok);
  EXPECT_EQ(out, u"\uFEFFx");

  out.clear();
  std::string_view emoji = "a\xF0\x9F\x98\x80";
  Utf8Result r = decodeUtf8(emoji.substr(0, 3), out, /*final=*/false);
  EXPECT_EQ(r.status, Utf8Status::Incomplete);
  EXPECT_EQ(r.position, 1u);
  EXPECT_EQ(decodeUtf8(emoji.substr(1), out).status, Utf8Status::Ok);
  EXPECT_EQ(out, u"a\U0001F600");
}

TEST(Utf8, RoundTripsRandomTextLikeIcu) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    int n = std::uniform_int_distribution<int>(0, 80)(rng);
    for (int i = 0; i < n; ++i) {
      switch (kind(rng)) {
        case 0: text += u'\u00E9'; break;
        case 1: text += u'\u4E00'; break;
        case 2: text += u"\U0001F600"; break;
        case 3: text += u'\uFFFF'; break;
        default: text += static_cast<char16_t>(u'a' + i % 26);
      }
    }
    std::string utf8 = utf8FromUtf16(text);
    // ICU agrees on the bytes.
    std::string want(utf8.size() + 4, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(want.data(), static_cast<int32_t>(want.size()), &len, text.data(), static_cast<int32_t>(text.size()), &err);
    ASSERT_TRUE(U_SUCCESS(err));
    want.resize(static_cast<std::size_t>(len));
    ASSERT_EQ(utf8, want);
    std::u16string back;
    ASSERT_EQ(decodeUtf8(utf8, back).status, Utf8Status::Ok);
    ASSERT_EQ(back, text);
  }
}

TEST(Utf8, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(utf8FromUtf16(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}


// The vector paths against the scalar reference: same units, status and
// offset for every input.
class FastMatchesScalar : public ::testing::Test {
 protected:
  // Every vector kernel this processor runs.
  static std::vector<utf_internal::Kernel> kernels() {
    std::vector<utf_internal::Kernel> out;
    for (auto k : {utf_internal::Kernel::Sse41, utf_internal::Kernel::Avx2})
      if (utf_internal::kernelSupported(k)) out.push_back(k);
    return out;
  }

  // The input sits in a heap block of its exact size, so that the sanitizer
  // build catches any load past its end; the output room is the exact
  // minimum the contracts promise.
  static void checkDecode(std::string_view text) {
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    const std::string_view in(exact.get(), text.size());
    for (utf_internal::Kernel kernel : kernels()) {
      const int k = static_cast<int>(kernel);
      for (bool final : {true, false}) {
        std::vector<char16_t> want(in.size()), got(in.size());
        char16_t* w = want.data();
        char16_t* g = got.data();
        Utf8Result rw = utf_internal::decodeUtf8Scalar(in, w, final);
        Utf8Result rg = utf_internal::decodeUtf8With(kernel, in, g, final);
        ASSERT_EQ(rg.status, rw.status) << hex(in) << " final=" << final << " kernel " << k;
        ASSERT_EQ(rg.position, rw.position) << hex(in) << " final=" << final << " kernel " << k;
        ASSERT_EQ(std::u16string_view(got.data(), static_cast<std::size_t>(g - got.data())),
                  std::u16string_view(want.data(), static_cast<std::size_t>(w - want.data())))
            << hex(in) << " kernel " << k;
      }
      Utf8Result vw = utf_internal::validateUtf8Scalar(in);
      Utf8Result vg = utf_internal::validateUtf8With(kernel, in);
      ASSERT_EQ(vg.status, vw.status) << hex(in) << " kernel " << k;
      ASSERT_EQ(vg.position, vw.position) << hex(in) << " kernel " << k;
    }
  }

  static void checkEncode(std::u16string_view text) {
    std::unique_ptr<char16_t[]> exact(new char16_t[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    const std::u16string_view in(exact.get(), text.size());
    std::string want(in.size() * 3, '\0');
    want.resize(static_cast<std::size_t>(utf_internal::encodeUtf8Scalar(in, want.data()) - want.data()));
    for (utf_internal::Kernel kernel : kernels()) {
      ASSERT_EQ(utf_internal::utf8LengthWith(kernel, in), want.size()) << "length, kernel " << static_cast<int>(kernel);
      std::unique_ptr<char[]> room(new char[in.size() * 3]);
      std::string got(room.get(), static_cast<std::size_t>(utf_internal::encodeUtf8With(kernel, in, room.get()) - room.get()));
      ASSERT_EQ(got, want) << "kernel " << static_cast<int>(kernel);
    }
  }

  static std::string hex(std::string_view in) {
    std::string s;
    char buf[4];
    for (unsigned char c : in.substr(0, 64)) {
      std::snprintf(buf, sizeof buf, "%02X ", c);
      s += buf;
    }
    return s;
  }
};

// Pieces: valid sequences of every length (at the edges of their ranges) and
// the faults: stray continuations, overlongs, surrogates, > U+10FFFF, bad
// leads, cut-off sequences.
const std::vector<std::string> kPieces = {
    "a", "Z", "\n", "\x7F", "\xC2\x80", "\xC3\xA9", "\xDF\xBF", "\xCE\xB1", "\xD0\x9F",
    "\xE0\xA0\x80", "\xE4\xBD\xA0", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xEF\xBB\xBF",
    "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF3\xBF\xBF\xBF", "\xF4\x8F\xBF\xBF",
    "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xC2", "\xE4\xBD", "\xF0\x9F\x98",
    "\xC2" "a", "\xE4" "a\x80"};

TEST_F(FastMatchesScalar, DecodeRandomMixes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    // Mostly valid text with a fault now and then, of lengths around the
    // block sizes and slice edges.
    const int faultEvery = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 1000000 : 40;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, round % 10 == 0 ? 400 : 70)(rng);
    std::string in;
    while (in.size() < length) {
      std::size_t pick = std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng);
      bool fault = pick >= 19;
      if (fault && std::uniform_int_distribution<int>(0, faultEvery)(rng) != 0) pick %= 19;
      in += kPieces[pick];
    }
    ASSERT_NO_FATAL_FAILURE(checkDecode(in));
    // Cut at every position: every kind of truncation, at every block offset.
    if (round % 50 == 0) {
      for (std::size_t cut = 0; cut < in.size(); ++cut) ASSERT_NO_FATAL_FAILURE(checkDecode(in.substr(0, cut)));
    }
  }
}

TEST_F(FastMatchesScalar, DecodeEveryShortSequenceAtEveryBlockEdge) {
  // Each one- and two-byte string, and each three- or four-byte start with a
  // third byte from every class, set at the first lanes and around the ends
  // of 16- and 32-byte blocks, in ASCII or Greek padding or at the end.
  std::vector<std::string> probes;
  for (int a = 0; a < 256; ++a) {
    probes.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      probes.push_back({static_cast<char>(a), static_cast<char>(b)});
      if (a < 0xE0) continue;
      for (int c : {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC0})
        probes.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), '\x80'});
    }
  }
  std::string greek;
  while (greek.size() < 40) greek += "\xCE\xB1\xCE\xBB";
  const std::string pads[] = {std::string(40, 'x'), greek};
  for (const std::string& probe : probes) {
    for (std::size_t at : {0, 1, 13, 14, 15, 16, 17, 29, 30, 31, 32, 33}) {
      for (const std::string& pad : pads) {
        // Whole Greek letters, then an ASCII byte for an odd offset.
        std::string in = pad.substr(0, at - at % 2) + std::string(at % 2, 'x') + probe;
        // And at the very end, where a cut-short sequence has nothing after it.
        ASSERT_NO_FATAL_FAILURE(checkDecode(in));
        ASSERT_NO_FATAL_FAILURE(checkDecode(in + pad));
      }
    }
  }
}

TEST_F(FastMatchesScalar, DecodeAcrossSlices) {
  // Larger than the slice decodeUtf8 works through, with four-byte forms
  // straddling slice edges and an error far in.
  std::string in;
  while (in.size() < 100000) in += "Caf\xC3\xA9 \xCE\x9A\xCE\xB1 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 ok\n";
  for (std::size_t shift = 0; shift < 5; ++shift) {
    std::string text = std::string(shift, 'a') + in;
    std::vector<char16_t> want(text.size());
    char16_t* w = want.data();
    ASSERT_EQ(utf_internal::decodeUtf8Scalar(text, w, true).status, Utf8Status::Ok);
    std::u16string out;
    Utf8Result r = decodeUtf8(text, out);
    ASSERT_EQ(r.status, Utf8Status::Ok);
    ASSERT_EQ(out, std::u16string_view(want.data(), static_cast<std::size_t>(w - want.data())));
    ASSERT_EQ(validateUtf8(text).status, Utf8Status::Ok);
    ASSERT_EQ(utf8FromUtf16(out), text);

    std::string bad = text;
    bad[70001] = '\xFF';
    ASSERT_NO_FATAL_FAILURE(checkDecode(bad));
    out.clear();
    EXPECT_EQ(decodeUtf8(bad, out).position, validateUtf8(bad).position);
  }
}

TEST_F(FastMatchesScalar, EncodeRandomMixes) {
  const char16_t units[] = {u'a', u'~', 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x3B1, 0x4E00, 0xD7FF, 0xE000, 0xFFFD,
                            0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00};
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    std::u16string in;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, round % 10 == 0 ? 300 : 60)(rng);
    const bool asciiHeavy = round % 3 == 0;
    while (in.size() < length) {
      std::size_t pick = std::uniform_int_distribution<std::size_t>(0, std::size(units) - 1)(rng);
      if (asciiHeavy && pick > 2 && std::uniform_int_distribution<int>(0, 4)(rng)) pick = 0;
      in += units[pick];
    }
    ASSERT_NO_FATAL_FAILURE(checkEncode(in)) << round;
  }
}

TEST_F(FastMatchesScalar, EncodeEveryUnitAtEveryBlockOffset) {
  for (std::uint32_t c = 0; c < 0x10000; ++c) {
    for (std::size_t at : {0, 5, 7, 8, 15, 16, 17}) {
      std::u16string in(40, u'\u00E9');
      in[at] = static_cast<char16_t>(c);
      ASSERT_NO_FATAL_FAILURE(checkEncode(in)) << c << " at " << at;
      if (c >= 0xD800 && c <= 0xDBFF) {
        in[at + 1] = 0xDC00;  // a pair split by the block edge
        ASSERT_NO_FATAL_FAILURE(checkEncode(in)) << c << " at " << at;
      }
    }
  }
}

// The buffer forms against the allocating ones on a text larger than the
// decoder's 1,024-byte pieces, into every room from none to more than
// enough: what fits is written whole (no pair or sequence cut), the rest is
// refused with the bytes taken, and nothing lands past the room.
TEST(Utf8Buffers, DecodeIntoEveryRoomSize) {
  std::string text;
  for (int i = 0; text.size() < 2600; ++i)
    text += i % 7 == 0 ? "na\xC3\xAFve \xF0\x9F\x98\x80\t" : i % 5 == 0 ? "\xC3\x9C" "ber \xE4\xBD\xA0\n" : "plain words ";
  std::u16string whole;
  ASSERT_EQ(decodeUtf8(text, whole).status, Utf8Status::Ok);
  std::vector<std::size_t> rooms = {0, 1, 2, whole.size() - 1, whole.size(), whole.size() + 1, text.size()};
  for (std::size_t r = 1000; r < 1100; ++r) rooms.push_back(r);
  for (std::size_t r = 2040; r < 2060; ++r) rooms.push_back(r);
  for (std::size_t room : rooms) {
    SCOPED_TRACE(room);
    std::unique_ptr<char16_t[]> out(new char16_t[room]);
    const Utf16Written w = decodeUtf8(text, std::span<char16_t>(out.get(), room));
    if (room >= whole.size()) {
      ASSERT_EQ(w.status, Utf8Status::Ok);
      ASSERT_EQ(w.position, text.size());
    } else {
      ASSERT_EQ(w.status, Utf8Status::OutputTooSmall);
      ASSERT_LE(w.written, room);
      ASSERT_GE(w.written + 1, room);  // at most the first half of a pair left out
    }
    ASSERT_EQ(std::u16string_view(out.get(), w.written), std::u16string_view(whole).substr(0, w.written));
    ASSERT_EQ(utf16FromUtf8(std::string_view(text).substr(0, w.position)), std::u16string_view(out.get(), w.written));
  }
}

TEST(Utf8Buffers, DecodeReportsInvalidAndCutSequencesAsTheAllocatingForm) {
  for (std::string_view in : {"ab\xC3(cd", "abc\xE4\xBD", "\xF0\x9F\x98\x80ok", ""}) {
    for (bool final : {true, false}) {
      std::u16string want;
      const Utf8Result r = decodeUtf8(in, want, final);
      std::vector<char16_t> out(in.size());
      const Utf16Written w = decodeUtf8(in, std::span<char16_t>(out), final);
      EXPECT_EQ(w.status, r.status) << in;
      EXPECT_EQ(w.position, r.position) << in;
      EXPECT_EQ(std::u16string_view(out.data(), w.written), want) << in;
    }
  }
}

TEST(Utf8Buffers, EncodeNeedsTheWholeLength) {
  const std::u16string text = u"\u00DCber na\u00EFve \U0001F600 \xD800 end, long enough for the vector blocks";
  const std::string want = utf8FromUtf16(text);
  for (std::size_t room : {want.size() - 1, want.size(), want.size() + 8}) {
    std::unique_ptr<char[]> out(new char[room]);
    std::fill(out.get(), out.get() + room, '#');
    const std::optional<std::size_t> n = encodeUtf8(text, std::span<char>(out.get(), room));
    if (room < want.size()) {
      EXPECT_EQ(n, std::nullopt);
      EXPECT_EQ(std::string(out.get(), room), std::string(room, '#'));  // nothing written
    } else {
      ASSERT_EQ(n, want.size());
      EXPECT_EQ(std::string_view(out.get(), *n), want);
    }
  }
}

}  // namespace
}  // namespace quillora
