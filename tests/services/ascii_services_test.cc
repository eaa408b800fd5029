// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/ascii_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/streamed_services.h"
#include "quillora/text/character_classes.h"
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

// Sequences beyond ASCII that no byte form edits: two, three and four
// bytes, a combining mark, letters whose case changes, and three-byte
// sequences with the leads of white characters (U+2019, U+20AC, U+3042,
// U+FEFE) that are not white themselves.
const std::vector<std::string> kBeyond = {"\u00E9", "\u00DC", "\u00EF", "\u0301", "\u00C2", "\u2019", "\u20AC",
                                          "\u3042", "\uFEFE", "\u1681", "\U0001F600", "\U00010348", "\u0416"};

// Random text of the kind the forms take beyond ASCII: the ASCII above with
// kBeyond sequences between.
std::string randomBeyond(std::mt19937& rng, std::size_t size) {
  std::string s;
  while (s.size() < size) s += rng() % 6 == 0 ? kBeyond[rng() % kBeyond.size()] : randomAscii(rng, 1 + rng() % 8);
  return s;
}

struct AsciiForms : ServiceFixture {
  // What the handler makes of `text` through UTF-16.
  std::string throughUtf16(std::string_view handler, const std::string& text) {
    return utf8FromUtf16(runPlain(handler, utf16FromUtf8(text)).plain.value_or(u"?"));
  }
};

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

// Detab counts its TABs 16 lanes at a time, summing the lanes every 255
// blocks: texts of TABs around those sums get all the room they need, and
// no more than the slack beyond it.
TEST_F(AsciiForms, DetabRoomCountsEveryTab) {
  for (const std::size_t tabs : {4079, 4080, 4081, 8160, 8161, 20000}) {
    for (const std::string& text : {std::string(tabs, '\t'), std::string(tabs, '\t') + "ab\n"}) {
      const std::size_t room = asciiDetabRoom(text.data(), text.size(), 4);
      std::string out(room, '\0');
      const std::size_t n = asciiDetab(text.data(), text.size(), 4, out.data());
      EXPECT_EQ(n, 4 * tabs + text.size() - tabs) << tabs;
      EXPECT_LE(room, n + 64) << tabs;
    }
  }
}

// Entab drops the blanks before a stop back to the stop before, across the
// 64-byte blocks and into the result of the block before: runs of spaces
// (and a TAB ending some) of every length from every offset, a byte beyond
// ASCII before some, at widths that divide the block and that do not.
TEST_F(AsciiForms, EntabRunsAcrossBlockEdges) {
  struct RestoreWidth {
    ~RestoreWidth() { Quillora::overrideTabs(4); }
  } restore;
  for (const int width : {1, 2, 3, 4, 8, 13, 64}) {
    Quillora::overrideTabs(width);
    const StreamedService* s = streamedService("doEntabService");
    ASSERT_TRUE(s && s->asciiInto);
    for (std::size_t at = 0; at <= 70; ++at) {
      for (std::size_t run = 1; run <= 140; run += run < 10 ? 1 : 7) {
        std::string text = std::string(at, 'a') + std::string(run, ' ') + (run % 3 == 0 ? "\tb" : "b") + "\n";
        if (at % 5 == 1) text.replace(0, 1, "\u00E9");
        ASSERT_EQ(applyForm(*s, text), throughUtf16("doEntabService", text))
            << "width " << width << " on " << ::testing::PrintToString(text);
      }
    }
  }
}

// The forms that edit ASCII alone take UTF-8 beyond ASCII as tr does; the
// sequences must pass whole, and the tab forms must count their columns in
// UTF-16 units, four-byte ones as two.
TEST_F(AsciiForms, FormsOfAsciiEditsGiveTheServicesResultBeyondAscii) {
  struct RestoreWidth {
    ~RestoreWidth() { Quillora::overrideTabs(4); }
  } restore;
  std::mt19937 rng(28);
  for (const int width : {4, 3, 8, 65}) {
    Quillora::overrideTabs(width);
    for (const StreamedService& s : streamedServices()) {
      if ((!s.ascii && !s.asciiInto) || s.asciiOnly) continue;
      for (int round = 0; round < 150; ++round) {
        const std::string text = randomBeyond(rng, round % 3 == 0 ? rng() % 20 : rng() % 500);
        ASSERT_NE(classifyPiece(text), PieceBytes::WhiteBeyondAscii) << ::testing::PrintToString(text);
        ASSERT_EQ(applyForm(s, text), throughUtf16(s.handler, text))
            << s.handler << " width " << width << " on " << ::testing::PrintToString(text);
      }
    }
  }
}

// The scans take 16, 32 and 64 bytes at a time: every length around those
// blocks, with a sequence beyond ASCII cut by each block edge, blanks and
// TABs on both sides of it, and a feed right after.
TEST_F(AsciiForms, SequencesCutAtBlockEdgesPassWhole) {
  for (const StreamedService& s : streamedServices()) {
    if ((!s.ascii && !s.asciiInto) || s.asciiOnly) continue;
    for (const std::string& beyond : {std::string("\u00E9"), std::string("\u20AC"), std::string("\U0001F600")}) {
      for (std::size_t length = 1; length <= 140; ++length) {
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, length / 2, length > 2 ? length - 2 : 0}) {
          std::string text(length, 'a');
          for (std::size_t k = 3; k < length; k += 5) text[k] = k % 2 ? ' ' : '\t';
          if (at + 1 < length) text[at + 1] = '\t';
          text.insert(std::min(at, text.size()), beyond);
          text += " \t\r\n";
          ASSERT_EQ(applyForm(s, text), throughUtf16(s.handler, text))
              << s.handler << " on " << ::testing::PrintToString(text);
        }
      }
    }
  }
}

// An edit may pass over whole blocks (a long run of leading blanks or of
// feeds) and end anywhere near the text's end, where the block stores
// must stop: runs of every length across a block, ending in each of the
// last 64 bytes.
TEST_F(AsciiForms, EditsThatPassOverBlocksNearTheEnd) {
  for (const StreamedService& s : streamedServices()) {
    if (!s.asciiInto) continue;
    for (std::size_t before = 0; before <= 66; ++before) {
      for (std::size_t run : {1, 31, 32, 33, 40, 63, 64, 65, 90}) {
        for (const char blank : {' ', '\n'}) {
          std::string text = std::string(before, 'a') + "\r\n" + std::string(run, blank);
          text += blank == ' ' ? "z\n" : "z";
          ASSERT_EQ(applyForm(s, text), throughUtf16(s.handler, text))
              << s.handler << " on " << ::testing::PrintToString(text);
        }
      }
    }
    // Nothing but line ends and TABs: the forms that grow need all the room
    // they count (a buffer of that room exactly, so ASan sees a write past it).
    for (const std::string& text : {std::string(1000, '\n'), std::string(1000, '\f'), std::string(999, '\t')}) {
      ASSERT_EQ(applyForm(s, text), throughUtf16(s.handler, text)) << s.handler;
    }
  }
}

// Capitalise words beyond ASCII, against the service through UTF-16.
struct CapitalizeUtf8 : AsciiForms {
  // The form's result, or none when it gives the piece up; the input sits
  // in a buffer of its exact size, so a read past it shows under ASan.
  static std::optional<std::string> form(const std::string& text) {
    std::unique_ptr<char[]> in(new char[text.size()]);
    std::memcpy(in.get(), text.data(), text.size());
    std::string out(capitalizeWordsUtf8Room(text.size()), '\0');
    const std::optional<std::size_t> n = capitalizeWordsUtf8({in.get(), text.size()}, out.data());
    if (!n) return std::nullopt;
    EXPECT_LE(*n, out.size());
    out.resize(*n);
    return out;
  }
};

// Every character of the plane at a word's start, inside, at its end, alone
// between delimiters and after a delimiter beyond ASCII: wherever the form
// answers, it answers what the UTF-16 path does.
TEST_F(CapitalizeUtf8, EveryCharacterOfThePlaneInEveryPlaceOfAWord) {
  std::size_t answered = 0;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::u16string one(1, static_cast<char16_t>(c));
    for (const std::u16string& text : {one + u"AbC", u"xY" + one + u"Z", u"qR" + one, u"a " + one + u"\tB",
                                       u"\u00A0" + one + u"b", one + one + u"\u2028" + one}) {
      const std::string bytes = utf8FromUtf16(text);
      if (const std::optional<std::string> got = form(bytes)) {
        ++answered;
        ASSERT_EQ(*got, utf8FromUtf16(capitalizedString(text))) << std::hex << static_cast<unsigned>(c);
      }
    }
  }
  // Most of the plane is answered: the give-ups are the few mappings that grow or need context.
  EXPECT_GT(answered, 6u * 60000u);
}

// Words of real text take the form, and the characters it must give up on do make it give up.
TEST_F(CapitalizeUtf8, RealWordsTakeTheFormAndGrowingCasesGiveUp) {
  for (const char* text : {"\u00DCber na\u00EFve caf\u00E9 r\u00E9sum\u00E9 fa\u00E7ade Z\u00FCrich co\u00F6perate",
                           "se\u00F1or \u2013 \u201Cquoted\u201D STRA\u00DFE \u00C9COLE \u0395\u039B\u039B\u0391\u0394\u0391",
                           "\u041F\u0420\u0418\u0412\u0415\u0422 \u0434\u0436\u0443\u043D\u0433\u043B\u0438 \u01C4 \u01C6x",
                           "a\u00A0b\u0085c\u3000d\u2009e \u4F60\u597D\u4E16\u754C \u20AC5", ""}) {
    const std::optional<std::string> got = form(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, throughUtf16("doCapitalizeWordsService", text));
  }
  for (const char* text : {"\u00DF", "a \u00DFb", "x\u0130", "\u03A3\u03A3", "ok \U0001F600", "\u0149", "\uFB01"})
    EXPECT_FALSE(form(text).has_value()) << text;
}

// The ASCII goes 16 bytes at a time: every length around the blocks, a
// character beyond ASCII (a letter, a delimiter, three bytes) cut by each
// block edge and followed by letters, delimiters before and after it.
TEST_F(CapitalizeUtf8, SequencesAtEveryBlockEdge) {
  for (const std::string& beyond : {std::string("\u00E9"), std::string("\u00A0"), std::string("\u0416"),
                                    std::string("\u2013"), std::string("\u1E9E"), std::string("\u3000")}) {
    for (std::size_t length = 1; length <= 70; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'q');
        for (std::size_t k = 5; k < length; k += 7) text[k] = k % 2 ? ' ' : '\t';
        if (at % 3 == 0 && at < length) text[at] = 'Z';
        text.insert(at, beyond);
        const std::optional<std::string> got = form(text);
        ASSERT_TRUE(got.has_value()) << ::testing::PrintToString(text);
        ASSERT_EQ(*got, throughUtf16("doCapitalizeWordsService", text)) << ::testing::PrintToString(text);
      }
    }
  }
  // Random text of every kind the form takes.
  std::mt19937 rng(41);
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomBeyond(rng, rng() % 300);
    if (const std::optional<std::string> got = form(text)) {
      ASSERT_EQ(*got, throughUtf16("doCapitalizeWordsService", text)) << ::testing::PrintToString(text);
    }
  }
}

// Which characters beyond ASCII send a piece through UTF-16: every white
// one, wherever it sits in the piece, and no other (the scan looks for the
// leads of white characters only, so this holds the leads to the set).
TEST(AsciiText, PiecesWithWhiteCharactersBeyondAsciiGoThroughUtf16) {
  const std::uint8_t* white = whiteCharacterSetRep();
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::string one = utf8FromUtf16(std::u16string(1, static_cast<char16_t>(c)));
    const PieceBytes want = isMember(white, static_cast<char16_t>(c)) ? PieceBytes::WhiteBeyondAscii
                                                                       : PieceBytes::NoWhiteBeyondAscii;
    ASSERT_EQ(classifyPiece(one), want) << std::hex << static_cast<unsigned>(c);
    if (want == PieceBytes::WhiteBeyondAscii) {
      for (std::size_t at = 0; at < 40; ++at) {
        std::string text = std::string(at, 'x') + "\u00E9" + one + std::string(40 - at, 'y');
        ASSERT_EQ(classifyPiece(text), want) << std::hex << static_cast<unsigned>(c) << " at " << at;
      }
    }
  }
  EXPECT_EQ(classifyPiece("\U0001F600 \u3042"), PieceBytes::NoWhiteBeyondAscii);
  EXPECT_EQ(classifyPiece(std::string(100, 'a')), PieceBytes::Ascii);
  EXPECT_EQ(classifyPiece(""), PieceBytes::Ascii);
}

// The scan skips 64 ASCII bytes a step, then 16: a white character, or one
// that is not, at every place of texts around those steps.
TEST(AsciiText, ClassifiesACharacterAtEveryPlaceAroundTheSteps) {
  for (const std::size_t size : {15, 16, 17, 63, 64, 65, 80, 127, 128, 129, 200}) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (const auto& [one, want] : {std::pair{"\u00A0", PieceBytes::WhiteBeyondAscii},
                                      std::pair{"\u3000", PieceBytes::WhiteBeyondAscii},
                                      std::pair{"\u00E9", PieceBytes::NoWhiteBeyondAscii}}) {
        std::string text(size, 'a');
        text.insert(at, one);
        ASSERT_EQ(classifyPiece(text), want) << size << " " << at << " " << one;
      }
    }
    EXPECT_EQ(classifyPiece(std::string(size, 'a')), PieceBytes::Ascii) << size;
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
      if (at + 1 < size) {
        t[at] = static_cast<char>(0xC3);
        t[at + 1] = static_cast<char>(0xA9);
        EXPECT_EQ(classifyPiece(t), PieceBytes::NoWhiteBeyondAscii) << size << " " << at;
      }
    }
  }
  EXPECT_TRUE(isAsciiText(""));
}

}  // namespace
}  // namespace quillora
