// SPDX-License-Identifier: Apache-2.0
// The UTF-8 forms answer what the UTF-16 forms answer, with byte offsets.
#include "quillora/strings/utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quillora/platform/text/utf.h"
#include "quillora/strings/insensitive_comparison.h"
#include "quillora/strings/replacing.h"
#include "quillora/strings/searching.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

// The UTF-16 functions serve as the reference here: each pair of text and target goes through both
// forms, and differing answers fail. Counts and bools are compared directly, while strings are
// converted back to UTF-8 first.
TEST(StringsUtf8, AgreesWithTheUtf16Forms) {
  // The texts include characters of two and four bytes and an accent stored as a separate
  // combining mark, where byte and unit offsets drift apart.
  const char* texts[] = {"", "Straße STRASSE", "naïve café, naïve", "Cafe\xCC\x81 \xF0\x9F\x98\x80 rose", "a-b-c"};
  const char* targets[] = {"", "ss", "naïve", "\xF0\x9F\x98\x80", "-", "CAFÉ"};
  for (const char* t : texts) {
    for (const char* target : targets) {
      SCOPED_TRACE(std::string(t) + " / " + target);
      const std::u16string t16 = utf16FromUtf8(t), target16 = utf16FromUtf8(target);
      for (bool cs : {true, false}) {
        EXPECT_EQ(countSubstring(t, target, cs), countSubstring(t16, target16, cs));
        EXPECT_EQ(containsSubstring(t, target, cs), containsSubstring(t16, target16, cs));
        EXPECT_EQ(stringByReplacingString(t, target, "+", cs),
                  utf8FromUtf16(stringByReplacingString(t16, target16, u"+", cs)));
      }
      EXPECT_EQ(isEqualToStringNoCase(t, target), isEqualToStringNoCase(t16, target16));
      EXPECT_EQ(hasPrefixNoCase(t, target), hasPrefixNoCase(t16, target16));
      EXPECT_EQ(hasSuffixNoCase(t, target), hasSuffixNoCase(t16, target16));
    }
    // The cast selects the UTF-16 overload. Its view points into a temporary string, which lives
    // until the whole comparison is done.
    EXPECT_EQ(normalizedString(t, NormalizationForm::D),
              utf8FromUtf16(normalizedString(std::u16string_view(utf16FromUtf8(t)), NormalizationForm::D)));
  }
}

TEST(StringsUtf8, RangesAreBytes) {
  // Ranges are {offset, length} in bytes. "naïve " takes 7 bytes because ï takes two, so "idea"
  // starts at 7 and not at 6 as in UTF-16. Two euro signs and a space also make 7, and the emoji
  // is 4 bytes long. An empty target is reported as not found.
  struct Case {
    std::string_view text, target;
    bool caseSensitive;
    Range want;
  } cases[] = {
      {"naïve idea", "idea", true, {7, 4}},
      {"€€ x", "x", true, {7, 1}},
      {"a \xF0\x9F\x98\x80 b", "\xF0\x9F\x98\x80", true, {2, 4}},
      {"Ärger ÄRGER", "ärger", false, {0, 6}},
      {"abc", "d", true, {kNotFound, 0}},
      {"abc", "", true, {kNotFound, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rangeOfString(c.text, c.target, c.caseSensitive), c.want);
  }
}

TEST(StringsUtf8, InvalidInputThrowsAndChangesNothing) {
  // The invalid byte is in turn in the target, the text and the replacement. It throws instead of
  // answering 0, which would look like a search without a match.
  EXPECT_THROW((void)countSubstring("ok", "\xFF"), InvalidUtf8);
  EXPECT_THROW((void)normalizedString("\xC3"), InvalidUtf8);
  EXPECT_THROW((void)stringByReplacingString("a", "a", "\x80"), InvalidUtf8);
}

TEST(StringsUtf8, FileTextComesAsUtf8) {
  testing::ScratchFolder dir;
  const std::filesystem::path path = dir.path() / "latin1.txt";
  std::ofstream(path, std::ios::binary) << "Gr\xFC\xDF" "e";
  StringEncoding used = 0;
  // The encoding describes the bytes in the file, not the returned string: ü is the single byte FC
  // on disk and two bytes in the result.
  EXPECT_EQ(utf8StringWithContentsOfFile(path, NSISOLatin1StringEncoding, &used), "Grüße");
  EXPECT_EQ(used, NSISOLatin1StringEncoding);
  EXPECT_FALSE(utf8StringWithContentsOfFile(dir.path() / "missing.txt"));
}

}  // namespace
}  // namespace quillora
