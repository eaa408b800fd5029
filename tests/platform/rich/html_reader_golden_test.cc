// SPDX-License-Identifier: Apache-2.0
// The HTML import gives the text it gave before its parts were moved apart:
// every HTML fixture, imported and written as RTF (with the names and sizes
// of its attachments), must equal its file under tests/fixtures/html/golden/,
// and every input of the HTML fuzz corpus, imported with the options its
// first byte picks (as the fuzz target does), must give the RTF whose FNV-1a
// hash corpus.hashes records.
//
// QUILLORA_WRITE_GOLDEN=1 writes the files anew instead of comparing; do it
// only with an import whose output is known to be right.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"
#include "tests/support/golden_files.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::fnv1a;
using testing::readBytes;
using testing::readGoldenHashes;
using testing::rewritingGolden;
using testing::writeGolden;
using testing::writeGoldenHashes;

fs::path goldenFolder() { return fs::path(QUILLORA_TEST_FIXTURES) / "html" / "golden"; }

// The import written as RTF, its document attributes and attachments after it.
std::string imported(std::string_view html, const HTMLImportOptions& options) {
  DocumentAttributes info;
  auto text = initWithHTML(html, options, &info);
  if (!text) return "(no text)";
  std::vector<RTFDFile> attachments;
  std::string written = writeRTF(*text, {0, text->length()}, &attachments, &info);
  for (const auto& [key, value] : info) written += "\n[info] " + key + " = " + value;
  for (const RTFDFile& f : attachments)
    written += "\n[file] " + f.name + " " + std::to_string(f.contents ? f.contents->size() : 0) + " bytes";
  return written;
}

TEST(HTMLReaderGolden, FixturesAreReadAsBefore) {
  std::size_t checked = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_TEST_FIXTURES) / "html")) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || p.extension() != ".html") continue;
    HTMLImportOptions options;
    options.baseURL = "https://harbour.example.org/mail/";
    const std::string written = imported(readBytes(p), options);
    const fs::path golden = goldenFolder() / (p.filename().string() + ".rtf");
    ++checked;
    if (rewritingGolden()) {
      writeGolden(golden, written);
      continue;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(written, readBytes(golden)) << p.filename();
  }
  EXPECT_GE(checked, 3u);
}

TEST(HTMLReaderGolden, CorpusIsReadAsBefore) {
  std::map<std::string, std::uint64_t> now;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_FUZZ_CORPUS) / "html_import")) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = readBytes(entry.path());
    if (bytes.empty()) continue;
    const auto choice = static_cast<unsigned char>(bytes[0]);
    HTMLImportOptions options;
    if (choice & 1) options.baseURL = "https://example.org/a/b/page.html";
    static constexpr const char* kEncodings[] = {"windows-1251", "shift_jis", "utf-16be", "latin1"};
    if (choice & 2) options.textEncodingName = kEncodings[(choice >> 2) & 3];
    now[entry.path().filename().string()] = fnv1a(imported(std::string_view(bytes).substr(1), options));
  }
  const fs::path hashes = goldenFolder() / "corpus.hashes";
  if (rewritingGolden()) {
    writeGoldenHashes(hashes, now);
    return;
  }
  std::size_t compared = 0;
  for (const auto& [name, hash] : readGoldenHashes(hashes)) {
    auto it = now.find(name);
    ASSERT_NE(it, now.end()) << name;
    EXPECT_EQ(it->second, hash) << name;
    ++compared;
  }
  EXPECT_EQ(compared, now.size());
}

}  // namespace
}  // namespace quillora
