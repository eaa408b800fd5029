// SPDX-License-Identifier: Apache-2.0
// Reading files with detection over the labelled corpus: prose in each
// language, in each encoding that writes it, 60 bytes to 100 KB.
#include <gtest/gtest.h>

#include <map>

#include "quillora/strings/text_files.h"
#include "tests/support/encoding_corpus.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

// From this size on every case must read as its own text. Below it a few
// Latin samples are too short to tell apart (Spanish "río" in Mac OS Roman
// reads as "r’o" in Windows-1252, Polish in ISO 8859-13 as ISO 8859-2 with
// other accented letters, each as plausible), and those are the only wrong
// texts allowed.
constexpr std::size_t kMinimalSize = 200;

TEST(EncodingCorpus, DetectionGivesTheTextOfEveryCase) {
  const std::vector<testing::CorpusCase> corpus = testing::buildEncodingCorpus(QUILLORA_TEST_FIXTURES "/encodings");
  ASSERT_GT(corpus.size(), 1000u);
  testing::ScratchFolder dir;
  std::map<std::string, int> families;
  for (const testing::CorpusCase& c : corpus) {
    SCOPED_TRACE(c.language + " in " + c.encoding + ", " + std::to_string(c.bytes.size()) + " bytes");
    ++families[c.family];
    StringEncoding used = 0;
    const std::optional<std::u16string> got = stringWithContentsOfFile(dir.put("case", c.bytes), 0, &used);
    if (c.size >= kMinimalSize) {
      EXPECT_EQ(got, c.text) << "read as " << encodingName(used);
    } else if (got && *got != c.text) {
      EXPECT_TRUE(c.family == "Western" || c.family == "Central European")
          << "wrong text read as " << encodingName(used);
    }
  }
  // Every family of the table is in the corpus.
  for (const char* family : {"Unicode", "Western", "Central European", "Cyrillic", "Greek", "Turkish", "Hebrew",
                             "Arabic", "Thai", "Japanese", "Chinese", "Korean"})
    EXPECT_GT(families[family], 0) << family;
}

}  // namespace
}  // namespace quillora
