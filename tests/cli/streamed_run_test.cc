// `quillora run` streams plain UTF-8 through the services of the streamed
// table: the result is the whole path's, byte for byte, on input of several
// pieces, and faults found late still leave files as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/streamed_services.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runQuillora;
using testing::ScratchFolder;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// About four pieces: the first mebibyte ends its lines with CR alone and has
// a CR LF astride the mebibyte mark, so no LF is in sight when the first
// piece is cut; then mixed lines with non-ASCII text, runs of feeds and
// blanks; then one line longer than a piece; then short lines again.
std::string multiPieceText() {
  std::string text;
  const std::string words[] = {"alpha ", "Beta\t", "  gamma", "d\xC3\xA9j\xC3\xA0 ", "\xCE\xA3\xCE\xB9 ",
                               "\xEF\xAC\x81n ", "x", "\t\t", "\xF0\x9F\x98\x80"};
  for (int i = 0; text.size() < kMiB - 40; ++i) text += std::string(words[i % 3]) + std::to_string(i) + " \r";
  text.resize(kMiB - 1, 'm');
  text += "\r\n";
  const std::string ends[] = {"\n", "\r\n", "\n\n\n", "\r", " \r\n\r\n", "\f"};
  for (int i = 0; text.size() < 2 * kMiB; ++i) {
    for (int w = 0; w < i % 7 + 1; ++w) text += words[(i + w) % 9];
    text += ends[i % 6];
  }
  for (int i = 0; i < 300000; ++i) text += words[i % 9];  // about 1.4 MB
  text += "\n";
  for (int i = 0; i < 20000; ++i) text += std::string(words[i % 9]) + "end  \n";
  return text;
}

class StreamedRun : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args, const std::string& in = {}) {
    return runQuillora(args, in, {"XDG_CONFIG_HOME=" + config_.path().string(), "LANGUAGE=en"});
  }
  ScratchFolder dir_{"quillora-streamed"}, config_{"quillora-streamed-config"};
};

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
    EXPECT_TRUE(file.out == whole.out) << handler << ": streamed from a file differs";
    const Outcome piped = run({"run", handler}, text);
    EXPECT_TRUE(piped.out == whole.out) << handler << ": streamed from standard input differs";
  }
}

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
  EXPECT_EQ(ScratchFolder::names(dir_.path()),
            (std::vector<std::string>{"again.txt", "again.txt.bak", "in.txt", "out.txt"}));
}

TEST_F(StreamedRun, InvalidUtf8InALaterPieceIsRefusedAsOnTheWholePath) {
  std::string text = multiPieceText();
  const std::size_t bad = 2 * kMiB + 12345;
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
  EXPECT_EQ(toOut.err, whole.err);
  EXPECT_EQ(ScratchFolder::get(out), "keep me");
  const Outcome inPlace = run({"run", "upper", "-i", target.string()});
  EXPECT_EQ(inPlace.status, whole.status);
  EXPECT_TRUE(ScratchFolder::get(target) == text);
  const Outcome piped = run({"run", "trim"}, text);
  EXPECT_EQ(piped.status, whole.status);
  EXPECT_NE(piped.err.find("standard input is not valid UTF-8 (byte offset " + std::to_string(bad)),
            std::string::npos)
      << piped.err;
  EXPECT_EQ(ScratchFolder::names(dir_.path()), (std::vector<std::string>{"in.txt", "out.txt", "target.txt"}));
}

TEST_F(StreamedRun, InputThatIsNotAPlainTextPieceTakesTheWholePath) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> streamed, whole;
  };
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 quiet text\\par}";
  const Case cases[] = {
      {"RTF on standard input", rtf, {"run", "upper"}, {"run", "upper", "--type", "rtf"}},
      {"RTF forced plain", rtf, {"run", "upper", "--type", "plain"},
       {"run", "upper", "--type", "plain", "--encoding", "UTF-8"}},
      {"empty input", "", {"run", "trim"}, {"run", "trim", "--encoding", "UTF-8"}},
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

}  // namespace
}  // namespace quillora
