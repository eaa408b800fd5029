// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_files.h"

#include "quillora/platform/text/encoding_detection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Tests here read and write real files in a scratch folder that belongs to the fixture. GoogleTest
// builds a new fixture for each test, so files do not carry over from one to the next. Inputs are
// laid down as raw bytes through file(), results are read back raw through contents(), and
// entries() shows whether a write left anything extra behind. In between, the functions under test
// decode, detect or encode, and many of them report the encoding through a pointer.
class TextFiles : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is returned. Using a name again replaces the earlier content.
  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // A file that cannot be opened reads as an empty string here, so compare with non-empty text to
  // prove that it exists.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  quillora::testing::ScratchFolder scratch_{"quillora-text-files"};
  // This refers to the path held by scratch_, so it must stay declared after it: members are
  // initialized in the order of declaration.
  const fs::path& dir_ = scratch_.path();
};

TEST_F(TextFiles, GivenEncoding) {
  StringEncoding used = 0;
  EXPECT_EQ(stringWithContentsOfFile(file("a", "caf\xE9"), NSWindowsCP1252StringEncoding, &used), u"caf\u00E9");
  EXPECT_EQ(used, NSWindowsCP1252StringEncoding);
  // Strict: a byte Windows-1252 leaves undefined, or invalid UTF-8, gives none.
  EXPECT_EQ(stringWithContentsOfFile(file("b", "x\x81"), NSWindowsCP1252StringEncoding), std::nullopt);
  // The encoding tried is stored even when decoding fails. In UTF-8, E9 opens a sequence of three
  // bytes, and the file ends right after it.
  EXPECT_EQ(stringWithContentsOfFile(file("c", "caf\xE9"), NSUTF8StringEncoding, &used), std::nullopt);
  EXPECT_EQ(used, NSUTF8StringEncoding);
  // An empty file is an empty string, not none.
  EXPECT_EQ(stringWithContentsOfFile(file("d", ""), NSUTF8StringEncoding), u"");
  EXPECT_EQ(initWithContentsOfFile(file("e", "\x82\xA0"), NSShiftJISStringEncoding), u"\u3042");
}

TEST_F(TextFiles, DetectedEncoding) {
  std::string german;
  // Ten lines give the detector enough text to judge by. The literals are split wherever the next
  // letter is a hex digit, as in "\xFC" "ber", which would otherwise be read as one long escape.
  for (int i = 0; i < 10; ++i) german += "Stra\xDF" "e \xFC" "ber alles, sch\xF6ne Gr\xFC\xDF" "e aus M\xFCnchen.\n";
  struct Case {
    const char* name;
    std::string bytes;
    StringEncoding asked;
    std::optional<std::u16string> want;
    StringEncoding used;
  };
  // 0 and 0xFFFFFFFF both ask for detection. The UTF-32 mark FF FE 00 00 begins with the UTF-16
  // mark FF FE, so the longer one has to be recognized first, or the text would come out as UTF-16
  // with NULs. Marks are not part of the text returned.
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9\n", 0xFFFFFFFF, u"caf\u00E9\n", NSUTF8StringEncoding},
      {"ASCII only", "plain text\n", 0xFFFFFFFF, u"plain text\n", NSASCIIStringEncoding},
      {"0 is no particular encoding either", "caf\xC3\xA9", 0, u"caf\u00E9", NSUTF8StringEncoding},
      {"UTF-8 mark", "\xEF\xBB\xBFok", 0xFFFFFFFF, u"ok", NSUTF8StringEncoding},
      {"UTF-16 mark, little-endian", std::string("\xFF\xFEo\0k\0", 6), 0xFFFFFFFF, u"ok", NSUnicodeStringEncoding},
      {"UTF-16 mark, big-endian", std::string("\xFE\xFF\0o\0k", 6), 0xFFFFFFFF, u"ok", NSUnicodeStringEncoding},
      {"UTF-32 mark", std::string("\xFF\xFE\0\0o\0\0\0", 8), 0xFFFFFFFF, u"o", NSUTF32StringEncoding},
      {"Latin 1 by the detector", german, 0xFFFFFFFF, std::nullopt, NSISOLatin1StringEncoding},
      {"empty", "", 0xFFFFFFFF, u"", NSASCIIStringEncoding},
      // Not ASCII with NUL units nor escape codes in the text.
      {"UTF-16LE without a mark", std::string("H\0e\0l\0l\0o\0", 10), 0xFFFFFFFF, u"Hello",
       NSUTF16LittleEndianStringEncoding},
      {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B", 0xFFFFFFFF, u"\u3053\u3093\u306B\u3061\u306F",
       NSISO2022JPStringEncoding},
      // Noise: no guess is confident, and ASCII, the last resort, fails.
      {"noise", "\xFF\xFE\xFD\xFC\x80\x81\x82", 0xFFFFFFFF, std::nullopt, NSASCIIStringEncoding},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects 12345, so a call that leaves the variable alone is noticed.
    StringEncoding used = 12345;
    const std::optional<std::u16string> got =
        stringWithContentsOfFile(file("f" + std::to_string(n++), c.bytes), c.asked, &used);
    EXPECT_EQ(used, c.used);
    // A case without a wanted text means one of two things: for Latin 1 the text is long and its
    // first six units are enough, otherwise decoding has to fail.
    if (c.want) {
      EXPECT_EQ(got, c.want);
    } else if (c.used == NSISOLatin1StringEncoding) {
      ASSERT_TRUE(got);
      EXPECT_EQ(got->substr(0, 6), u"Stra\u00DFe");
    } else {
      EXPECT_EQ(got, std::nullopt);
    }
  }
}

TEST_F(TextFiles, UnreadableFilesGiveNone) {
  StringEncoding used = 0;
  EXPECT_EQ(stringWithContentsOfFile(dir_ / "missing", NSUTF8StringEncoding, &used), std::nullopt);
  EXPECT_EQ(stringWithContentsOfFile(dir_ / "missing", 0, &used), std::nullopt);
  // Detection on a missing file reports ASCII, the same last resort as for noise.
  EXPECT_EQ(used, NSASCIIStringEncoding);
  EXPECT_EQ(stringWithContentsOfFile(dir_, NSUTF8StringEncoding), std::nullopt) << "a folder";
  // /dev/zero delivers bytes without end, so a reader that waited for the end of the file would
  // not return.
  EXPECT_EQ(stringWithContentsOfFile("/dev/zero", NSUTF8StringEncoding), std::nullopt) << "a device";
  if (::geteuid() != 0) {
    const fs::path locked = file("locked", "x");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(stringWithContentsOfFile(locked, NSUTF8StringEncoding), std::nullopt);
  }
}

// Pieces of a megabyte: a character cut by the piece's edge comes out whole,
// and an invalid byte late in the file still gives none.
TEST_F(TextFiles, LongerThanOnePiece) {
  std::string bytes(1 << 20, 'a');
  // One byte short of a megabyte, so the E2 of the euro sign is the last byte of the first piece
  // and 82 AC open the second.
  bytes.resize(bytes.size() - 1);
  bytes += "\xE2\x82\xAC" "b";  // the euro sign across the edge
  // The expected text has 2^20 - 1 letters, the euro sign and 'b', which is two units fewer than
  // the file has bytes.
  std::u16string want(1 << 20, u'a');
  want.resize(want.size() - 1);
  want += u"\u20ACb";
  StringEncoding used = 0;
  EXPECT_EQ(stringWithContentsOfFile(file("long", bytes), 0, &used), want);
  EXPECT_EQ(used, NSUTF8StringEncoding);
  // C0 cannot occur in valid UTF-8, so this one byte at the very end has to undo a megabyte that
  // decoded well.
  bytes += "\xC0";
  EXPECT_EQ(stringWithContentsOfFile(file("bad", bytes), NSUTF8StringEncoding), std::nullopt);
}

// Detection weighs a sample (kDetectionSample) and reading goes in pieces of
// a megabyte: files larger than both, with the sign in the sample, after
// it, or in a later piece.
TEST_F(TextFiles, DetectionBeyondTheSample) {
  const std::string russian1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? ";
  const std::u16string russian = u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043A\u0430\u043A \u0434\u0435\u043B\u0430? ";
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
    StringEncoding used;
  };
  std::vector<Case> cases;
  {
    // Bytes and expected text grow side by side until they pass 1.5 megabytes, so the second piece
    // holds Cyrillic as well. Each round adds 18 bytes and 18 units.
    Case c{"Windows-1251 throughout", "", u"", NSWindowsCP1251StringEncoding};
    while (c.bytes.size() < (3u << 19)) c.bytes += russian1251, c.text += russian;
    cases.push_back(c);
  }
  {
    Case c{"UTF-16LE without a mark", "", u"", NSUTF16LittleEndianStringEncoding};
    // The loop counts bytes, two for each unit. Every seventh unit is a space, giving "abcdef
    // hijklm " and so on, so the text looks like words.
    for (std::size_t i = 0; c.bytes.size() < 2 * kDetectionSample; ++i) {
      const char16_t unit = i % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + i % 26);
      // Low byte first, then zero, which is right for these units because all of them are ASCII.
      c.bytes += static_cast<char>(unit), c.bytes += '\0';
      c.text += unit;
    }
    cases.push_back(c);
  }
  {
    // The first byte outside ASCII is at offset kDetectionSample + 13. The sample alone suggests
    // ASCII, so the answer has to be corrected by what follows.
    Case c{"ASCII, then UTF-8 after the sample", std::string(kDetectionSample + 10, 'a'), u"", NSUTF8StringEncoding};
    c.text.assign(c.bytes.size(), u'a');
    c.bytes += "caf\xC3\xA9";
    c.text += u"caf\u00E9";
    cases.push_back(c);
  }
  {
    Case c{"ASCII, then Windows-1251 in a later piece", "", u"", NSWindowsCP1251StringEncoding};
    while (c.bytes.size() < (1u << 20) + 100) c.bytes += "plain words here\n", c.text += u"plain words here\n";
    // The lines before this fill the first megabyte and at least 100 bytes more with ASCII. These
    // 720 bytes are the sole evidence for Windows-1251.
    for (int i = 0; i < 40; ++i) c.bytes += russian1251, c.text += russian;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringEncoding used = 0;
    const std::optional<std::u16string> got = stringWithContentsOfFile(file("big", c.bytes), 0, &used);
    ASSERT_TRUE(got);
    // EXPECT_EQ would print both texts in full on a failure.
    EXPECT_TRUE(*got == c.text);
    EXPECT_EQ(used, c.used) << encodingName(used);
  }
}

TEST_F(TextFiles, WriteAndReadBack) {
  const fs::path p = dir_ / "out.txt";
  for (const EncodingInfo& e : knownEncodings()) {
    SCOPED_TRACE(e.name);
    // Plain ASCII, so that every known encoding can hold it and the round trip must be exact.
    const std::u16string text = u"Hello, world 42!";
    ASSERT_TRUE(writeToFile(text, p, true, e.encoding));
    EXPECT_EQ(stringWithContentsOfFile(p, e.encoding), text);
  }
  ASSERT_TRUE(writeToFile(u"caf\u00E9", p, false, NSWindowsCP1252StringEncoding));
  EXPECT_EQ(contents(p), "caf\xE9");
  // All the writes above went to one path, so a second entry could only be a leftover.
  EXPECT_EQ(entries(), 1u) << "no temporary file left";
}

TEST_F(TextFiles, FailedWritesAnswerFalseAndKeepTheFile) {
  const fs::path p = file("keep.txt", "old");
  EXPECT_FALSE(writeToFile(u"\u4E00", p, true, NSWindowsCP1252StringEncoding)) << "not encodable";
  // D800 is the first half of a surrogate pair without its second half, and UTF-8 has no valid
  // form for it.
  EXPECT_FALSE(writeToFile(u"a\xD800", p, true, NSUTF8StringEncoding)) << "a lone surrogate";
  EXPECT_FALSE(writeToFile(u"a", p, true, 99)) << "no converter";
  EXPECT_FALSE(writeToFile(u"a", dir_ / "no" / "such" / "folder", true, NSUTF8StringEncoding));
  EXPECT_FALSE(writeToFile(u"a", dir_, true, NSUTF8StringEncoding)) << "a folder";
  EXPECT_EQ(contents(p), "old");
  if (::geteuid() != 0) {
    // The folder loses its write permission while keep.txt itself stays writable. A write straight
    // into the existing file would succeed, so false shows that the folder's permission counts.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeToFile(u"new", p, true, NSUTF8StringEncoding)) << "a folder we may not write";
    // Without write permission on the folder its files could not be deleted afterwards.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(contents(p), "old");
  }
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFiles, WritesReplaceALinkInsteadOfFollowingIt) {
  const fs::path target = file("target.txt", "target");
  const fs::path link = dir_ / "link.txt";
  fs::create_symlink(target, link);
  ASSERT_TRUE(writeToFile(u"new", link, true, NSUTF8StringEncoding));
  // Reading through the link would give "new" in either case. The untouched target and the lost
  // symlink show that the link itself was replaced.
  EXPECT_EQ(contents(target), "target");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(contents(link), "new");
}

TEST_F(TextFiles, ReplacementKeepsThePermissions) {
  const fs::path p = file("mode.txt", "x");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(writeToFile(u"y", p, true, NSUTF8StringEncoding));
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // st_mode also carries the file type, which the mask removes. 0640 is owner read and write
  // (0600) plus group read (0040); a new file does not take over the old one's mode by itself.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFiles, DefaultFastestAndSmallest) {
  EXPECT_EQ(defaultEncoding(), NSUTF8StringEncoding);
  const fs::path p = dir_ / "x.txt";
  StringEncoding used = 0;
  ASSERT_TRUE(writeToFileUsingDefaultEncoding(u"\u00E9", p, true, &used));
  EXPECT_EQ(used, NSUTF8StringEncoding);
  EXPECT_EQ(contents(p), "\xC3\xA9");
  setDefaultEncoding(NSISOLatin1StringEncoding);
  ASSERT_TRUE(writeToFileUsingDefaultEncoding(u"\u00E9", p, true, &used));
  EXPECT_EQ(used, NSISOLatin1StringEncoding);
  EXPECT_EQ(contents(p), "\xE9");
  // The default encoding outlives the call that sets it, so it is put back before the checks below
  // and for other tests in the process.
  setDefaultEncoding(NSUTF8StringEncoding);
  // A failing write still stores the encoding it tried.
  used = 0;
  EXPECT_FALSE(writeToFileUsingDefaultEncoding(u"a\xD800", p, true, &used));
  EXPECT_EQ(used, NSUTF8StringEncoding);

  struct Case {
    std::u16string_view text;
    StringEncoding fastest, smallest;
  };
  const Case cases[] = {
      {u"abc", NSASCIIStringEncoding, NSASCIIStringEncoding},
      {u"caf\u00E9", NSUnicodeStringEncoding, NSISOLatin1StringEncoding},
      {u"10 \u20AC", NSUnicodeStringEncoding, NSWindowsCP1252StringEncoding},
      {u"\uF8FF", NSUnicodeStringEncoding, NSMacOSRomanStringEncoding},
      {u"a\u0416b", NSUnicodeStringEncoding, NSUTF8StringEncoding},
      {u"\u4E00\u4E8C\u4E09\u56DB", NSUnicodeStringEncoding, NSUnicodeStringEncoding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.smallest);
    EXPECT_EQ(fastestEncoding(c.text), c.fastest);
    EXPECT_EQ(smallestEncoding(c.text), c.smallest);
    ASSERT_TRUE(writeToFileUsingSmallestEncoding(c.text, p, true, &used));
    EXPECT_EQ(used, c.smallest);
    // Reading with the reported encoding proves that the report matches the bytes written.
    EXPECT_EQ(stringWithContentsOfFile(p, used), c.text);
    ASSERT_TRUE(writeToFileUsingFastestEncoding(c.text, p, true, &used));
    EXPECT_EQ(stringWithContentsOfFile(p, used), c.text);
  }
}

}  // namespace
}  // namespace quillora
