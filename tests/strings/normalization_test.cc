// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/normalization.h"

#include <gtest/gtest.h>
#include <unicode/unorm2.h>

#include <random>
#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/support/styled_pieces.h"

namespace quillora {
namespace {

using namespace std::literals;

// Checks the normalization functions, and the case, umlaut, ligature and ASCII conversions that go
// with them, with ICU as the judge. A form is mapped to ICU's normalizer here, and icuNormalized
// applies that to a whole text, which gives the expected result for random and very long input.
// The remaining tests use short literal tables, many of them run through expectAll. Where a text
// should be left alone, the tests compare data pointers, since equal contents alone would not show
// that the storage was kept.
const UNormalizer2* icu(NormalizationForm form) {
  UErrorCode status = U_ZERO_ERROR;
  switch (form) {
    case NormalizationForm::D: return unorm2_getNFDInstance(&status);
    case NormalizationForm::KD: return unorm2_getNFKDInstance(&status);
    case NormalizationForm::C: return unorm2_getNFCInstance(&status);
    case NormalizationForm::KC: return unorm2_getNFKCInstance(&status);
  }
  return nullptr;
}

// ICU on the whole text at once: what every form must come to.
std::u16string icuNormalized(std::u16string_view text, NormalizationForm form) {
  // The room is a guess at the longest result. One that did not fit would make ICU set an overflow
  // status, which the check below reports as a failure.
  std::u16string out(text.size() * 4 + 16, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = unorm2_normalize(icu(form), text.data(), static_cast<int32_t>(text.size()), out.data(),
                                     static_cast<int32_t>(out.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  // ICU returns the real length, so the unused NULs behind it are cut off before the text is
  // compared.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

constexpr NormalizationForm kForms[] = {NormalizationForm::D, NormalizationForm::KD, NormalizationForm::C,
                                        NormalizationForm::KC};

// The shortcut skips units below a per-form bound without asking ICU; each
// of them must be in the form and start a segment of its own.
TEST(Normalization, UnitsBelowTheBoundNeedNoNormalisation) {
  const struct {
    NormalizationForm form;
    char16_t bound;
  } bounds[] = {{NormalizationForm::C, 0x0300},
                {NormalizationForm::D, 0x00C0},
                {NormalizationForm::KC, 0x00A0},
                {NormalizationForm::KD, 0x00A0}};
  for (const auto& b : bounds) {
    SCOPED_TRACE(static_cast<int>(b.form));
    for (char16_t c = 0; c < b.bound; ++c) {
      UErrorCode status = U_ZERO_ERROR;
      // Both properties are needed. U+0301 by itself is in form C, yet it can compose with the
      // unit before it, so a shortcut that looked only at the form would split a segment.
      ASSERT_TRUE(unorm2_isNormalized(icu(b.form), &c, 1, &status)) << int(c);
      ASSERT_TRUE(unorm2_hasBoundaryBefore(icu(b.form), c)) << int(c);
    }
    // and the bound is tight
    const char16_t at = b.bound;
    UErrorCode status = U_ZERO_ERROR;
    // At the bound at least one property has to fail. U+0300 is in form C but has no boundary
    // before it, while U+00C0 is not in form D because it decomposes.
    EXPECT_FALSE(unorm2_isNormalized(icu(b.form), &at, 1, &status) && unorm2_hasBoundaryBefore(icu(b.form), at));
  }
}

TEST(Normalization, EveryFormAgreesWithIcuOnRandomText) {
  // Letters, precomposed and decomposed marks, Hangul, compatibility
  // characters, a supplementary character with a decomposition, unpaired
  // surrogates, Greek (U+1F71 is a singleton that form C replaces), CJK,
  // Cyrillic with a mark to compose, and plenty of ASCII between them.
  const std::u16string_view pieces[] = {u"a",      u"e",      u" ",     u"\u0301", u"\u0327", u"\u00E9",
                                        u"\u00C5", u"\u212B", u"\u1100", u"\u1161", u"\uAC00", u"\uFB01",
                                        u"\u00A0", u"\u2460", u"\U0001D15E", u"\xD800", u"\xDC00", u"\u0344",
                                        u"\u0F73", u"abcdefgh", u"\u03AC", u"\u0391", u"\u1F71",
                                        u"\u4E2D\u6587", u"\u0410\u0306"};
  // The fixed seed gives the same texts on each run, so a failing one can be reproduced.
  std::mt19937 rng(9);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (std::size_t i = rng() % 30; i > 0; --i) text += pieces[rng() % std::size(pieces)];
    for (NormalizationForm form : kForms) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(form) << ": " << utf8FromUtf16(text));
      const std::u16string want = icuNormalized(text, form);
      ASSERT_EQ(normalizedString(text, form), want);
      // A text is in a form exactly when normalizing it changes nothing, so ICU's result also
      // decides the expected answer here.
      ASSERT_EQ(isNormalizedString(text, form), want == text);
      // The in-place function gets a copy because the same text is used again for the next form.
      std::u16string inPlace = text;
      normalizeString(inPlace, form);
      ASSERT_EQ(inPlace, want);
    }
  }
}

// Long texts go to ICU in pieces cut at boundaries; a run of marks longer
// than a piece must stay one segment.
TEST(Normalization, LongTextsAcrossPieces) {
  std::u16string text;
  // Each step adds three units. Every seventh, starting with the first, has the acute before the
  // cedilla, which is not canonical order, so all four forms have to reorder it; the others hold a
  // precomposed letter that only the decomposing forms change.
  for (int i = 0; i < 40000; ++i) text += i % 7 ? u"ab\u00E9" : u"e\u0301\u0327";
  // The o and its 100000 acutes form one segment. Form C composes only the first acute with the o
  // and keeps the rest, so a cut inside the run could compose or order marks wrongly. The x with
  // its diaeresis shows that work goes on correctly behind it.
  text += u"o" + std::u16string(100000, u'\u0301') + u"x\u0308";
  for (NormalizationForm form : kForms) {
    SCOPED_TRACE(static_cast<int>(form));
    EXPECT_EQ(normalizedString(text, form), icuNormalized(text, form));
  }
}

TEST(Normalization, AlreadyNormalisedTextIsLeftAlone) {
  std::u16string text = u"caf\u00E9 \u4E2D\u6587 \U0001F600";
  // Taken before the call, so that a result written to a new buffer shows up as a different
  // address.
  const char16_t* storage = text.data();
  // Without a form argument the composed form applies: the precomposed letter stays, and the same
  // text is later reported as not being in form D.
  normalizeString(text);
  EXPECT_EQ(text.data(), storage);  // not rewritten
  EXPECT_TRUE(isNormalizedString(text));
  EXPECT_FALSE(isNormalizedString(text, NormalizationForm::D));
  EXPECT_EQ(normalizedString(u""), u"");

  // A text handed over comes back in the same storage when it is in the form.
  std::u16string owned = u"already composed \u00E9, long enough for the heap";
  // The text has to be too long for the string's internal buffer. A short one lives inside the
  // object, and even a plain move would then change its address.
  const char16_t* buffer = owned.data();
  const std::u16string back = normalizedString(std::move(owned));
  EXPECT_EQ(back.data(), buffer);
  EXPECT_EQ(normalizedString(std::u16string(u"e\u0301")), u"\u00E9");
  const std::u16string kept = u"e\u0301";
  EXPECT_EQ(normalizedString(kept), u"\u00E9");  // an lvalue is copied, not taken
  EXPECT_EQ(kept, u"e\u0301");
}

TEST(Normalization, StyledTextKeepsTheAttributesOfWhatDoesNotChange) {
  using testing::bold;
  using testing::red;
  // The acute is red while its base letter is bold, so composing them joins units with different
  // attributes and one side has to win.
  AttributedText text = testing::pieces({{u"ab", {}}, {u"e", bold()}, {u"\u0301cd", red()}, {u"\u00C5", {}}});
  normalizeString(text);
  EXPECT_EQ(text.string(), u"ab\u00E9cd\u00C5");
  // The composed letter takes the attributes of its first unit, 'e'.
  const AttributedText want = testing::pieces({{u"ab", {}}, {u"\u00E9", bold()}, {u"cd", red()}, {u"\u00C5", {}}});
  EXPECT_TRUE(text == want);

  AttributedText decomposed = testing::pieces({{u"x", red()}, {u"\u00C5", bold()}});
  // In the other direction one bold unit becomes two, and both the letter and its ring have to be
  // bold.
  normalizeString(decomposed, NormalizationForm::D);
  EXPECT_TRUE(decomposed == testing::pieces({{u"x", red()}, {u"A\u030A", bold()}}));

  AttributedText untouched = testing::pieces({{u"plain", bold()}});
  normalizeString(untouched);
  EXPECT_TRUE(untouched == testing::pieces({{u"plain", bold()}}));
}

struct Case {
  const char* name;
  std::u16string_view in, want;
};

// Takes a plain function pointer, so a function with a second parameter or several overloads has
// to be wrapped first.
void expectAll(std::u16string (*f)(std::u16string_view), std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f(c.in), c.want);
  }
}

TEST(Normalization, CopyingForms) {
  // The lambda leaves the form at its default, and the unary plus turns it into the function
  // pointer that expectAll expects.
  expectAll(+[](std::u16string_view t) { return normalizedString(t); },
            {{"composes", u"e\u0301", u"\u00E9"}, {"empty", u"", u""}});
  // The sv suffix keeps the length of a literal with a NUL in it; as a plain pointer it would end
  // there. Replacement works by unit, so a surrogate pair gives two spaces, and within the private
  // use area U+F3FF stays while U+F400 goes.
  expectAll(fixedAndNormalizedString,
            {
                {"NUL", u"a\u0000b"sv, u"a b"},
                {"a valid pair", u"x\U0001F600y", u"x  y"},
                {"upper private use", u"\uF8FF\uF400", u"  "},
                {"lower private use stays", u"\uE000\uF3FF", u"\uE000\uF3FF"},
                {"then form C", u"\u0000e\u0301"sv, u" \u00E9"},
            });
  // Full case mapping can lengthen the text: U+0130 is one unit and its lowercase form is two.
  expectAll(normalizedLowercaseString, {{"composed, then lower", u"E\u0301T\u00C9", u"\u00E9t\u00E9"},
                                        {"full mapping", u"\u0130", u"i\u0307"}});
  expectAll(normalizedUppercaseString, {{"composed, then upper", u"e\u0301t\u00E9", u"\u00C9T\u00C9"},
                                        {"full mapping", u"stra\u00DFe", u"STRASSE"}});
  // Only a precomposed letter loses its mark here. A separate U+0301 survives, which is why the
  // next function composes first and then gives a plain e for the same input.
  expectAll(nonUmlautedString, {{"precomposed", u"\u00E9", u"e"}, {"separate mark stays", u"e\u0301", u"e\u0301"}});
  expectAll(nonUmlautedNormalizedString, {{"composed first", u"e\u0301", u"e"}, {"empty", u"", u""}});
  expectAll(lowercaseNonUmlautedString, {{"", u"\u00C9", u"e"}});
  expectAll(uppercaseNonUmlautedString, {{"", u"\u00E9", u"E"}});
  expectAll(lowercaseNonUmlautedNormalizedString, {{"", u"E\u0301", u"e"}});
  expectAll(uppercaseNonUmlautedNormalizedString, {{"", u"e\u0301x", u"EX"}});
  // A character without an ASCII form becomes a space and is not dropped, so the words on either
  // side of it stay apart.
  expectAll(asciiString, {{"sharp s has no ASCII form", u"\u00DF", u" "},
                          {"diacritic removed", u"\u00E9", u"e"},
                          {"CJK", u"\u4E2Da", u" a"}});
  expectAll(uppercaseAsciiString, {{"", u"\u00E9a", u"EA"}});
  expectAll(lowercaseAsciiString, {{"", u"\u00C9A\u00DF", u"ea "}});
}

TEST(Normalization, Ligatures) {
  struct LigatureCase {
    std::u16string_view in, want;
  } cases[] = {
      {u"\uFB01rst", u"first"},       {u"\uFB05", u"ft"},   {u"\u0132sselmeer \u0133", u"IJsselmeer ij"},
      {u"o\uFB03ce \uFB04", u"office ffl"}, {u"\uFB00\uFB02\uFB06", u"ffflst"}, {u"plain", u"plain"},
      {u"", u""},
  };
  for (const LigatureCase& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    std::u16string text(c.in);
    // The text can grow in place: U+FB03 is one unit and becomes the three letters ffi.
    convertLigaturesToCharacters(text);
    EXPECT_EQ(text, c.want);
  }
  std::u16string plain = u"no ligatures here";
  const char16_t* storage = plain.data();
  convertLigaturesToCharacters(plain);
  // Without a ligature the text must not be rewritten, so the address stays the same.
  EXPECT_EQ(plain.data(), storage);
}

TEST(Normalization, InPlaceCaseForms) {
  std::u16string lower = u"A\u0301B";
  normalizeLowercaseString(lower);
  EXPECT_EQ(lower, u"\u00E1b");
  // Composing shortens this text by one unit and the sharp s lengthens it by one, so an equal
  // length says nothing about whether work was done.
  std::u16string upper = u"a\u0301\u00DF";
  normalizeUppercaseString(upper);
  EXPECT_EQ(upper, u"\u00C1SS");
}

TEST(Normalization, BufferAndSmallHelpers) {
  std::u16string buffer = u"old";
  // The old content is replaced, not appended to, and the count is that of the result: three units
  // in, two out.
  EXPECT_EQ(getCharactersOfNormalizedString(u"e\u0301e", buffer), 2u);
  EXPECT_EQ(buffer, u"\u00E9e");
  EXPECT_EQ(getCharactersOfNormalizedString(u"", buffer), 0u);
  // An empty text gives 0, which a caller cannot tell from a text that starts with NUL.
  EXPECT_EQ(firstCharacter(u""), 0);
  EXPECT_EQ(firstCharacter(u"xy"), u'x');
  EXPECT_EQ(optimizedString(u"abc"), u"abc");
}

// The UTF-8 form is read a run of lines at a time: marks just after a line
// feed, lines longer than a run and runs cut anywhere must all come out as
// asciiString of the whole text does.
TEST(Normalization, AsciiOfUtf8IsAsciiOfTheText) {
  std::mt19937 random(11);
  const std::u16string_view pieces[] = {u"e", u"\u0301", u"\u0323\u0302", u"\u00E9", u"\u00DF", u"\u4E2D", u"\U0001F600",
                                        u"\uFB01", u" ", u"\n", u"\r\n", u"\u212B", u"\u1E9B\u0323"};
  // The sizes run from the empty text to several hundred thousand units, so that both a single run
  // and many runs are covered.
  for (std::size_t units : {0u, 1u, 1000u, 70000u, 300000u}) {
    for (std::size_t feedEvery : {0u, 40u, 100000u}) {
      std::u16string text;
      while (text.size() < units) {
        text += pieces[random() % std::size(pieces)];
        // The test for 0 comes first because the remainder by zero is undefined. The added feed is
        // followed at once by a mark, which must not be joined with anything across the line's
        // start.
        if (feedEvery != 0 && random() % feedEvery == 0) text += u"\n\u0301";
      }
      SCOPED_TRACE(std::to_string(units) + " units, a feed every " + std::to_string(feedEvery));
      EXPECT_EQ(asciiStringOfUtf8(utf8FromUtf16(text)), utf8FromUtf16(asciiString(text)));
    }
  }
  EXPECT_EQ(asciiStringOfUtf8("caf\xC3\xA9\n"), "cafe\n");
  // A stray byte, a sequence cut short and an encoded surrogate each give no result at all, not a
  // partly converted one.
  for (std::string_view bad : {"ab\xFF"sv, "a\xE2\x82"sv, "\xED\xA0\x80"sv}) EXPECT_EQ(asciiStringOfUtf8(bad), std::nullopt);
  // Everything before the bad bytes is valid, so text may already have been converted when they
  // are met; it must not be returned.
  std::string late(200000, 'a');
  late += "\xC0\xAF";  // an invalid sequence in a later run
  EXPECT_EQ(asciiStringOfUtf8(late), std::nullopt);
}

}  // namespace
}  // namespace quillora
