// SPDX-License-Identifier: Apache-2.0
// The writer's bytes for documents without notes, shapes, nested tables or lists
// stay what they were: every RTF fixture (and the RTFD album's TXT.rtf) read
// and written again must equal its file under tests/fixtures/rtf/golden/,
// and every input of the RTF fuzz corpus must give the output whose FNV-1a
// hash corpus.hashes records. Inputs that use what the reader learnt later
// (the control words in kNewFeatures) are left out of the corpus check.
//
// QUILLORA_WRITE_GOLDEN=1 writes the files anew instead of comparing; do it
// only with a writer whose output is known to be right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/rich/rtf_reader.h"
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

fs::path goldenFolder() { return fs::path(QUILLORA_TEST_FIXTURES) / "rtf" / "golden"; }

// Read and written again, as a service does with the document's attributes.
std::string rewritten(std::string_view rtf, const AttachmentFiles* files = nullptr,
                      std::vector<RTFDFile>* attachments = nullptr) {
  DocumentAttributes document;
  auto text = readRTF(rtf, files, &document);
  if (!text) return "(unreadable)";
  return writeRTF(*text, {0, text->length()}, attachments, &document);
}

// The control words whose reading changed after the golden files were made.
constexpr std::string_view kNewFeatures[] = {
    "footnote", "chftn", "ftnalt", "shp", "shpinst", "shptxt", "nonesttables", "nesttableprops",
    "nestcell", "nestrow", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
    "annotation", "chatn", "atnid", "atnauthor", "atndate", "atnref",
    // lists
    "listtable", "listoverridetable", "ls", "ilvl", "pn", "listtext", "pntext",
};

// Whether `rtf` holds one of them as a whole control word.
bool usesNewFeatures(std::string_view rtf) {
  for (std::size_t at = rtf.find('\\'); at != std::string_view::npos; at = rtf.find('\\', at + 1)) {
    std::size_t end = at + 1;
    while (end < rtf.size() && ((rtf[end] >= 'a' && rtf[end] <= 'z') || (rtf[end] >= 'A' && rtf[end] <= 'Z'))) ++end;
    std::string_view word = rtf.substr(at + 1, end - at - 1);
    if (std::find(std::begin(kNewFeatures), std::end(kNewFeatures), word) != std::end(kNewFeatures)) return true;
  }
  return false;
}

void checkGolden(const std::string& name, const std::string& written) {
  const fs::path golden = goldenFolder() / (name + ".golden");
  if (rewritingGolden()) {
    writeGolden(golden, written);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(written, readBytes(golden)) << name;
}

TEST(RTFWriterGolden, FixturesAreWrittenAsBefore) {
  std::size_t checked = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_TEST_FIXTURES) / "rtf")) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || p.extension() != ".rtf") continue;
    const std::string rtf = readBytes(p);
    if (usesNewFeatures(rtf)) continue;  // the fixtures made for notes, shapes, nested tables and lists
    checkGolden(p.filename().string(), rewritten(rtf));
    ++checked;
  }
  EXPECT_GE(checked, 5u);
}

TEST(RTFWriterGolden, RTFDAlbumIsWrittenAsBefore) {
  auto data = readRTFDFolder(testing::rtfFixture("desktop-album.rtfd"));
  ASSERT_TRUE(data);
  auto package = decodeRTFD(*data);
  ASSERT_TRUE(package);
  AttachmentFiles files;
  for (const RTFDFile& f : package->files) files.emplace(f.name, f.contents);
  std::vector<RTFDFile> attachments;
  std::string written = rewritten(package->rtf, &files, &attachments);
  for (const RTFDFile& f : attachments) written += "\n[file] " + f.name;
  checkGolden("desktop-album.rtfd", written);
}

TEST(RTFWriterGolden, CorpusIsWrittenAsBefore) {
  const fs::path hashes = goldenFolder() / "corpus.hashes";
  std::map<std::string, std::uint64_t> now;
  std::map<std::string, std::string> rtfs;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_FUZZ_CORPUS) / "rtf")) {
    if (!entry.is_regular_file()) continue;
    std::string rtf = readBytes(entry.path());
    now[entry.path().filename().string()] = fnv1a(rewritten(rtf));
    rtfs[entry.path().filename().string()] = std::move(rtf);
  }
  if (rewritingGolden()) {
    writeGoldenHashes(hashes, now);
    return;
  }
  std::size_t compared = 0;
  for (const auto& [name, hash] : readGoldenHashes(hashes)) {
    auto it = now.find(name);
    if (it == now.end() || usesNewFeatures(rtfs[name])) continue;
    EXPECT_EQ(it->second, hash) << name;
    ++compared;
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace quillora
