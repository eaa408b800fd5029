// SPDX-License-Identifier: Apache-2.0
// Plain UTF-8 reaches the services decoded block by block, from a file or a
// pipe, and the text goes from service to service without copies: the
// bytes that come out, and the errors, are those of reading it whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_quillora.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::Outcome;
using testing::runQuillora;
using testing::ScratchFolder;

const std::vector<std::string> kLocale = {"LANGUAGE=", "LC_ALL=C.UTF-8"};

// Sizes a reader might cut its blocks at; the reader's own is among them.
constexpr std::size_t kEdges[] = {std::size_t{1} << 16, std::size_t{1} << 20};

// Runs `args` on `in` once from standard input and once from a file.
std::vector<Outcome> fromPipeAndFile(const ScratchFolder& dir, std::vector<std::string> args, const std::string& in) {
  std::vector<Outcome> both{runQuillora(args, in, kLocale)};
  args.push_back(dir.put("in.txt", in).string());
  both.push_back(runQuillora(args, {}, kLocale));
  return both;
}

std::size_t firstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(RunInputBlocks, SequencesCutByABlockEdgeComeOutWhole) {
  ScratchFolder dir;
  const std::string sequences[] = {"\xC3\x89", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (std::size_t edge : kEdges) {
    for (const std::string& seq : sequences) {
      // The sequence starts at every byte from just before the edge to on it.
      for (std::size_t back = 0; back <= seq.size(); ++back) {
        SCOPED_TRACE(std::to_string(edge) + " " + std::to_string(seq.size()) + " " + std::to_string(back));
        // Nothing here has a lower case: it must come back byte for byte,
        // the byte-order mark included.
        const std::string in = "\xEF\xBB\xBF" + std::string(edge - back - 3, 'X') + seq + " TAIL\r\n";
        for (const Outcome& r : fromPipeAndFile(dir, {"run", "upper"}, in)) {
          ASSERT_EQ(r.status, 0) << r.err;
          ASSERT_TRUE(r.out == in) << "first difference at byte " << firstDifference(r.out, in);
        }
      }
    }
  }
}

TEST(RunInputBlocks, InvalidBytesAtABlockEdgeAreRefusedWithTheirOffset) {
  ScratchFolder dir;
  const std::size_t edge = kEdges[1];
  struct Case {
    const char* what;
    std::string in;
    std::size_t offset;
  } cases[] = {
      {"cut sequence across the edge, then ASCII", std::string(edge - 1, 'a') + "\xE2\x82" "A", edge - 1},
      {"bad continuation just past the edge", std::string(edge - 2, 'a') + "\xE2\x82(", edge - 2},
      {"lone continuation on the edge", std::string(edge, 'a') + "\x80", edge},
      {"input ends inside a sequence", std::string(edge + 5, 'a') + "\xF0\x9F\x98", edge + 5},
      {"fault well after the first block", std::string(3 * edge + 7, 'a') + "\xFF" "more", 3 * edge + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string offset = "(byte offset " + std::to_string(c.offset) + ")";
    for (const Outcome& r : fromPipeAndFile(dir, {"run", "upper"}, c.in)) {
      EXPECT_EQ(r.status, 4);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(offset), std::string::npos) << r.err;
    }
  }
}

TEST(RunInputBlocks, EmptyInputAndUnchangedInputPassThrough) {
  ScratchFolder dir;
  for (const Outcome& r : fromPipeAndFile(dir, {"run", "upper"}, "")) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A service that writes nothing passes the selection on exactly as read.
  const std::string in = "\xEF\xBB\xBF" + std::string(kEdges[1] - 1, '-') + "\xE2\x82\xAC\n";
  for (const Outcome& r : fromPipeAndFile(dir, {"run", "summarize"}, in)) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == in) << "first difference at byte " << firstDifference(r.out, in);
  }
}

// Each service takes the text the one before it wrote; statistics, which
// writes nothing, still counts what the chain handed it.
TEST(RunInputBlocks, ChainsHandTheTextOn) {
  struct Case {
    const char* chain;
    std::string in, want;
  } cases[] = {
      {"upper,lower,capitalize-words", "hello wORLD\n", "Hello World\n"},
      {"trim,sort-ascending,windows-line-endings", "  pear \n apple\n", "apple\r\npear\r\n"},
      {"detab,entab,reformat", "\tone\n\ttwo\n\nthree", "one two\n\nthree"},
      {"remove-duplicate-lines,sort-descending", "b\na\nb\n", "b\na\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    Outcome r = runQuillora({"run", c.chain}, c.in, kLocale);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
  Outcome r = runQuillora({"run", "upper,trim,statistics", "--json"}, " a b\n c \n", kLocale);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"characters\": 3, \"spaces\": 3, \"total\": 6, \"words\": 3, \"lines\": 2}\n");
}

}  // namespace
}  // namespace quillora
