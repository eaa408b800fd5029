// SPDX-License-Identifier: Apache-2.0
// `quillora run` streams plain UTF-8 through the services of the streamed
// table: the result is the whole path's, byte for byte, on input of several
// pieces, and faults found late still leave files as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/services/streamed_services.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runQuillora;
using testing::ScratchFolder;

// Compares runs of the built binary, in which the route an input takes must not change what the
// user sees. Generators build inputs whose awkward spots fall on or near piece edges; the fixture
// then runs the same service twice, once plainly and once with an option or an added sort that
// forces the whole path. Output, status and, for faults in a named file, the error text must
// agree. Folder listings at the end show that no helper file was left behind.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// About four pieces: the first mebibyte ends its lines with CR alone and has
// a CR LF astride the mebibyte mark, so no LF is in sight when the first
// piece is cut; then mixed lines with non-ASCII text, runs of feeds and
// blanks; then one line longer than a piece; then short lines again.
std::string multiPieceText() {
  // Later tests put faults at 2 MiB + 12345 and at 3 MiB, so the text must stay longer than that.
  // It comes to about 3.7 MB, and both places lie inside the one long line.
  std::string text;
  const std::string words[] = {"alpha ", "Beta\t", "  gamma", "d\xC3\xA9j\xC3\xA0 ", "\xCE\xA3\xCE\xB9 ",
                               "\xEF\xAC\x81n ", "x", "\t\t", "\xF0\x9F\x98\x80"};
  // A round adds at most 14 bytes, so stopping at 40 below the mebibyte leaves room: the resize
  // that follows pads with `m` and never cuts a line.
  for (int i = 0; text.size() < kMiB - 40; ++i) text += std::string(words[i % 3]) + std::to_string(i) + " \r";
  text.resize(kMiB - 1, 'm');
  // The CR becomes the last byte of the first mebibyte and the LF the first byte of the second. A
  // piece cut there must not take them for two line ends.
  text += "\r\n";
  const std::string ends[] = {"\n", "\r\n", "\n\n\n", "\r", " \r\n\r\n", "\f"};
  for (int i = 0; text.size() < 2 * kMiB; ++i) {
    // Lines hold one to seven words while the endings repeat every six lines. Seven and six share
    // no factor, so each line length meets each ending within 42 lines.
    for (int w = 0; w < i % 7 + 1; ++w) text += words[(i + w) % 9];
    text += ends[i % 6];
  }
  for (int i = 0; i < 300000; ++i) text += words[i % 9];  // about 1.4 MB
  text += "\n";
  // The two blanks before each line feed give trimming services something to remove in the last
  // piece too.
  for (int i = 0; i < 20000; ++i) text += std::string(words[i % 9]) + "end  \n";
  return text;
}

// Every run gets a configuration folder of its own, so the settings of whoever runs the tests
// cannot change a result. It lies outside `dir_`, because the tests compare the full list of names
// in `dir_`.
class StreamedRun : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args, const std::string& in = {}) {
    return runQuillora(args, in, {"XDG_CONFIG_HOME=" + config_.path().string(), "LANGUAGE=en"});
  }
  ScratchFolder dir_{"quillora-streamed"}, config_{"quillora-streamed-config"};
};

// The loop walks the service table itself, so a service added there without a byte stream is
// covered with no change here.
TEST_F(StreamedRun, EveryStreamedServiceGivesTheWholePathsResult) {
  const std::string text = multiPieceText();
  const fs::path in = dir_.put("in.txt", text);
  for (const StreamedService& s : streamedServices()) {
    if (s.stream) continue;  // byte streams have inputs of their own, below
    const std::string handler(s.handler);
    // Naming the encoding takes the whole path.
    const Outcome whole = run({"run", handler, "--encoding", "UTF-8", in.string()});
    ASSERT_EQ(whole.status, 0) << handler << whole.err;
    const Outcome file = run({"run", handler, in.string()});
    EXPECT_EQ(file.status, 0) << handler << file.err;
    // Texts of several megabytes are compared inside EXPECT_TRUE, since EXPECT_EQ would print both
    // of them on a failure.
    EXPECT_TRUE(file.out == whole.out) << handler << ": streamed from a file differs";
    const Outcome piped = run({"run", handler}, text);
    EXPECT_TRUE(piped.out == whole.out) << handler << ": streamed from standard input differs";
  }
}

// The chain has two services, so text held back by the first at a piece edge must still reach the
// second. `again.txt` is a separate copy because -i replaces its input, while `in.txt` serves the
// other two runs.
TEST_F(StreamedRun, InPlaceAndOutGetTheWholeResult) {
  const std::string text = multiPieceText();
  const fs::path in = dir_.put("in.txt", text);
  const fs::path again = dir_.put("again.txt", text);
  const Outcome whole = run({"run", "upper,trim", "--encoding", "UTF-8", in.string()});
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(run({"run", "upper,trim", in.string(), "--out", (dir_.path() / "out.txt").string()}).status, 0);
  EXPECT_TRUE(ScratchFolder::get(dir_.path() / "out.txt") == whole.out);
  EXPECT_EQ(run({"run", "upper,trim", "-i.bak", again.string()}).status, 0);
  EXPECT_TRUE(ScratchFolder::get(again) == whole.out);
  EXPECT_TRUE(ScratchFolder::get(dir_.path() / "again.txt.bak") == text);
  // An exact list of names: a temporary file left beside the results would fail here.
  EXPECT_EQ(ScratchFolder::names(dir_.path()),
            (std::vector<std::string>{"again.txt", "again.txt.bak", "in.txt", "out.txt"}));
}

TEST_F(StreamedRun, InvalidUtf8InALaterPieceIsRefusedAsOnTheWholePath) {
  std::string text = multiPieceText();
  const std::size_t bad = 2 * kMiB + 12345;
  // The byte 0xFF occurs nowhere in UTF-8, so the text is invalid whatever stands around it. By
  // then more than two mebibytes of good text have gone through the service.
  text[bad] = '\xFF';
  const fs::path in = dir_.put("in.txt", text);
  const fs::path out = dir_.put("out.txt", "keep me");
  const fs::path target = dir_.put("target.txt", text);
  // Sorting does not stream, so the chain takes the whole path.
  const Outcome whole = run({"run", "upper,doSortAscendingService", in.string()});
  ASSERT_EQ(whole.status, 4);
  ASSERT_NE(whole.err.find("byte offset " + std::to_string(bad)), std::string::npos) << whole.err;

  const Outcome toOut = run({"run", "upper", in.string(), "--out", out.string()});
  EXPECT_EQ(toOut.status, whole.status);
  // Both runs read the same path, so the messages can be compared in full, offset included. The
  // offset must therefore count from the start of the input, not from the start of a piece.
  EXPECT_EQ(toOut.err, whole.err);
  EXPECT_EQ(ScratchFolder::get(out), "keep me");
  const Outcome inPlace = run({"run", "upper", "-i", target.string()});
  EXPECT_EQ(inPlace.status, whole.status);
  EXPECT_TRUE(ScratchFolder::get(target) == text);
  const Outcome piped = run({"run", "trim"}, text);
  EXPECT_EQ(piped.status, whole.status);
  // For piped input the message speaks of standard input instead of a path, so it is searched for
  // its own wording and not compared with `whole.err`.
  EXPECT_NE(piped.err.find("standard input is not valid UTF-8 (byte offset " + std::to_string(bad)),
            std::string::npos)
      << piped.err;
  EXPECT_EQ(ScratchFolder::names(dir_.path()), (std::vector<std::string>{"in.txt", "out.txt", "target.txt"}));
}

// Base64 of a multi-piece text, wrapped at 76 columns with CR LF.
std::string wrappedBase64(const std::string& digits) {
  std::string wrapped;
  // `substr` stops at the end of the text, so the last line may be short, yet it gets its CR LF
  // too: 100 digits become lines of 76 and 24, 104 bytes in all.
  for (std::size_t i = 0; i < digits.size(); i += 76) wrapped += digits.substr(i, 76) + "\r\n";
  return wrapped;
}

TEST_F(StreamedRun, Base64GivesTheWholePathsResultOnLargeInput) {
  const std::string text = multiPieceText();
  const fs::path in = dir_.put("in.txt", text);
  const Outcome whole = run({"run", "encode-base64", "--encoding", "UTF-8", in.string()});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(run({"run", "encode-base64", in.string()}).out == whole.out);
  EXPECT_TRUE(run({"run", "encode-base64"}, text).out == whole.out);

  // The wrapping moves the cuts. In bare digits a cut at one mebibyte falls between groups of
  // four; with 78 bytes a line it falls 22 digits into a line, two digits into a group, so the
  // decoder must carry half a group over.
  for (const std::string& digits : {whole.out, wrappedBase64(whole.out)}) {
    const fs::path b64 = dir_.put("in.b64", digits);
    const Outcome back = run({"run", "decode-base64", b64.string()});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(back.out == text);
    EXPECT_TRUE(run({"run", "decode-base64"}, digits).out == text);
  }
}

TEST_F(StreamedRun, Base64FailingLateLeavesFilesAndFailsAsTheWholePath) {
  const std::string text = multiPieceText();
  std::string notText = text;
  notText[3 * kMiB] = '\xFF';
  const fs::path plain = dir_.put("plain.txt", text), spoilt = dir_.put("spoilt.txt", notText);
  const std::string digits = wrappedBase64(run({"run", "encode-base64", plain.string()}).out);
  // The digits come straight from the library, because the encode service refuses text that is not
  // UTF-8, as the last case below checks. Base64 is plain ASCII, so narrowing each unit to a byte
  // loses nothing.
  const std::u16string badUnits = *encodedBase64Data(notText);
  const std::string badDigits = wrappedBase64(std::string(badUnits.begin(), badUnits.end()));
  std::string earlyFaultLateBadByte = digits;
  // The streamed run meets the `$` at byte 10 long before the 0xFF at 3 MiB, yet it must report
  // the same fault as the whole run.
  earlyFaultLateBadByte[10] = '$';
  earlyFaultLateBadByte[3 * kMiB] = '\xFF';
  struct Case {
    const char* what;
    std::string service, input;
  };
  const Case cases[] = {
      {"a unit outside the alphabet late", "decode-base64", digits.substr(0, 3 * kMiB) + "$" + digits.substr(3 * kMiB)},
      {"padding before the end", "decode-base64", digits.substr(0, 3 * kMiB) + "==" + digits.substr(3 * kMiB)},
      {"one digit too many", "decode-base64", digits + "Q"},
      {"decoded bytes that are not UTF-8", "decode-base64", badDigits},
      {"input that is not UTF-8 after a Base64 fault", "decode-base64", earlyFaultLateBadByte},
      {"input that is not UTF-8", "encode-base64", notText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written anew for each case, so one case cannot pass or fail on what the case
    // before it left.
    const fs::path in = dir_.put("in.txt", c.input);
    // Sorting after the service keeps the chain whole; the first fault ends
    // the chain before the sort runs.
    const Outcome whole = run({"run", c.service + ",doSortAscendingService", in.string()});
    ASSERT_NE(whole.status, 0);
    const fs::path out = dir_.put("out.txt", "keep me");
    const Outcome toOut = run({"run", c.service, in.string(), "--out", out.string()});
    EXPECT_EQ(toOut.status, whole.status);
    EXPECT_EQ(toOut.err, whole.err);
    EXPECT_EQ(ScratchFolder::get(out), "keep me");
    const Outcome inPlace = run({"run", c.service, "-i", in.string()});
    EXPECT_EQ(inPlace.status, whole.status);
    EXPECT_TRUE(ScratchFolder::get(in) == c.input);
    // Standard input may have had earlier pieces written; the status is the same.
    EXPECT_EQ(run({"run", c.service}, c.input).status, whole.status);
    EXPECT_EQ(ScratchFolder::names(dir_.path()), (std::vector<std::string>{"in.txt", "out.txt", "plain.txt", "spoilt.txt"}));
  }
}

TEST_F(StreamedRun, InputThatIsNotAPlainTextPieceTakesTheWholePath) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> streamed, whole;
  };
  // Pure ASCII and therefore valid UTF-8 as well: only its opening characters tell it from plain
  // text.
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 quiet text\\par}";
  const Case cases[] = {
      {"RTF on standard input", rtf, {"run", "upper"}, {"run", "upper", "--type", "rtf"}},
      {"RTF forced plain", rtf, {"run", "upper", "--type", "plain"},
       {"run", "upper", "--type", "plain", "--encoding", "UTF-8"}},
      {"empty input", "", {"run", "trim"}, {"run", "trim", "--encoding", "UTF-8"}},
      {"empty input encoded", "", {"run", "encode-base64"}, {"run", "encode-base64", "--encoding", "UTF-8"}},
      {"blank input decoded", " \r\n", {"run", "decode-base64"}, {"run", "decode-base64", "--encoding", "UTF-8"}},
      {"one short line", "a  b \r", {"run", "doRemoveMultipleSpacesService"},
       {"run", "doRemoveMultipleSpacesService", "--encoding", "UTF-8"}},
  };
  for (const Case& c : cases) {
    const Outcome want = run(c.whole, c.input);
    const Outcome got = run(c.streamed, c.input);
    EXPECT_EQ(got.status, want.status) << c.what;
    EXPECT_EQ(got.out, want.out) << c.what;
  }
}

// Input of exactly `size` bytes of each kind: lines of text, RTF, and RTFD
// data whose attachment takes up the slack.
std::string plainOfSize(std::size_t size) {
  // Lines are added until `size` is reached, so the resize only ever shortens, and the final line
  // feed makes the length exact. `size` must be at least 2.
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "Line " + std::to_string(i) + "\tgr\xC3\xBC\xC3\x9F dich\n";
  text.resize(size - 1);
  text.back() = 'x';
  return text + "\n";
}

std::string rtfOfSize(std::size_t size) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 ";
  while (rtf.size() + 40 < size) rtf += "hello world\\par\n";
  // The loop stops 25 to 40 bytes short, so the padding lands in running text and never cuts a
  // control word. For 4096, 252 lines reach 4071 bytes, 24 letters reach 4095, and the brace
  // closes the group.
  rtf.resize(size - 1, 'z');
  return rtf + "}";
}

std::string rtfdOfSize(std::size_t size) {
  RTFDPackage p{rtfOfSize(4096), {{"pad.txt", std::make_shared<const std::string>()}}};
  // Encoding once with an empty attachment measures everything but its contents; the attachment
  // then fills the rest. `size` must not be below that overhead, or the unsigned subtraction wraps
  // around.
  const std::size_t overhead = encodeRTFD(p).size();
  p.files[0].contents = std::make_shared<const std::string>(size - overhead, 'p');
  return encodeRTFD(p);
}

TEST_F(StreamedRun, StyledInputIsHandedOverWholeAtEveryPieceSize) {
  // The pieces read before the kind is known, and the buffer doubling past them.
  constexpr std::size_t kBytePiece = std::size_t{128} << 10;
  std::vector<std::size_t> sizes;
  // One byte below, on and above each edge, for example 131071, 131072 and 131073: input that ends
  // exactly with a piece differs from input that has one byte more to read.
  for (std::size_t edge : {kBytePiece, kMiB, 2 * kMiB}) sizes.insert(sizes.end(), {edge - 1, edge, edge + 1});
  struct Kind {
    const char* what;
    std::string (*make)(std::size_t);
    std::vector<std::string> service, whole;  // the streamed run, the whole path's
  };
  const Kind kinds[] = {
      {"RTF", rtfOfSize, {"run", "upper"}, {"run", "upper", "--type", "rtf"}},
      {"RTFD data", rtfdOfSize, {"run", "upper"}, {"run", "upper", "--type", "rtfd"}},
      {"plain text", plainOfSize, {"run", "upper"}, {"run", "upper", "--encoding", "UTF-8"}},
      {"plain text as bytes", plainOfSize, {"run", "encode-base64"}, {"run", "encode-base64", "--encoding", "UTF-8"}},
  };
  for (const Kind& kind : kinds) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::string(kind.what) + " of " + std::to_string(size) + " bytes");
      const std::string input = kind.make(size);
      // A generator off by one would miss the edge without any other sign, so the length is
      // checked first.
      ASSERT_EQ(input.size(), size);
      // The name has no extension, so it gives no hint of the kind.
      const fs::path in = dir_.put("in", input);
      std::vector<std::string> whole = kind.whole, streamed = kind.service;
      whole.push_back(in.string());
      streamed.push_back(in.string());
      const Outcome want = run(whole);
      ASSERT_EQ(want.status, 0) << want.err;
      const Outcome got = run(streamed);
      EXPECT_EQ(got.status, 0) << got.err;
      EXPECT_TRUE(got.out == want.out);
      const Outcome piped = run(kind.service, input);
      EXPECT_EQ(piped.status, 0) << piped.err;
      EXPECT_TRUE(piped.out == want.out);
    }
  }
}

}  // namespace
}  // namespace quillora
