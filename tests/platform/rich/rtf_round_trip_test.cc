// SPDX-License-Identifier: Apache-2.0
// What the reader makes, the writer writes so that the reader makes it again:
// the same characters, runs and attributes, over every RTF and RTFD document
// among the fixtures and every input of the RTF fuzz corpus.
//
// Two things change on the way by the writer's contract, and the expected
// text says them first: CR LF and a lone CR end a paragraph and come back as
// LINE FEED (with the CR's attributes), and an attachment's file gets a safe
// name unique in the package.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::describeRuns;
using testing::readBytes;

struct Document {
  std::string label;
  std::string bytes;  // RTF, or an RTFD container
  bool rtfd = false;
};

// Every .rtf file and .rtfd folder under tests/fixtures.
std::vector<Document> fixtureDocuments() {
  std::vector<Document> out;
  for (auto it = fs::recursive_directory_iterator(QUILLORA_TEST_FIXTURES); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& p = it->path();
    if (p.extension() == ".rtfd" && it->is_directory()) {
      auto data = readRTFDFolder(p);
      EXPECT_TRUE(data) << p;
      if (data) out.push_back({p.string(), *data, true});
      it.disable_recursion_pending();
    } else if (p.extension() == ".rtf" && it->is_regular_file()) {
      out.push_back({p.string(), readBytes(p), false});
    }
  }
  return out;
}

std::vector<Document> corpusDocuments() {
  std::vector<Document> out;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLORA_FUZZ_CORPUS) / "rtf")) {
    if (entry.is_regular_file()) out.push_back({entry.path().string(), readBytes(entry.path()), false});
  }
  return out;
}

// `text` as the writer promises to give it back.
AttributedText asWritten(const AttributedText& text) {
  AttributedText out;
  AttachmentNamer namer;
  std::map<std::pair<std::string, const void*>, std::string> names;
  const std::u16string& s = text.string();
  for (std::size_t r = 0; r < text.runCount(); ++r) {
    AttributedText::Run run = text.run(r);
    Attributes a = *run.attributes;
    if (const Attachment* at = a.get<Attachment>(NSAttachmentAttributeName)) {
      Attachment renamed = *at;
      auto key = std::make_pair(at->fileName, static_cast<const void*>(at->contents.get()));
      auto found = names.find(key);
      if (found == names.end()) found = names.emplace(key, namer.uniqueName(at->fileName)).first;
      renamed.fileName = found->second;
      a.set(NSAttachmentAttributeName, std::move(renamed));
    }
    std::u16string chars;
    for (std::size_t i = run.range.location; i < run.range.end(); ++i) {
      if (i > 0 && s[i] == u'\n' && s[i - 1] == u'\r') continue;  // the CR's LINE FEED stands for both
      chars.push_back(s[i] == u'\r' ? u'\n' : s[i]);
    }
    out.append(chars, a);
  }
  return out;
}

void expectRoundTrip(const Document& d) {
  SCOPED_TRACE(d.label);
  DocumentAttributes firstAttributes;
  auto first = d.rtfd ? initWithRTFD(d.bytes, &firstAttributes) : initWithRTF(d.bytes, &firstAttributes);
  if (!first) return;  // not RTF: nothing to keep
  const AttributedText want = asWritten(*first);

  std::optional<Data> written = RTFDFromRange(*first, {0, first->length()});
  ASSERT_TRUE(written);
  auto second = initWithRTFD(*written);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, want) << "read:\n" << describeRuns(want) << "after the trip:\n" << describeRuns(*second);

  // Without attachments the plain RTF says the same; document attributes
  // the writer is given come back too.
  if (!first->containsAttachments()) {
    DocumentAttributes secondAttributes;
    auto plain = readRTF(writeRTF(*first, {0, first->length()}, nullptr, &firstAttributes), nullptr,
                         &secondAttributes);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, want);
    firstAttributes.erase("DocumentType");  // says which reading function was used, not the document
    EXPECT_EQ(secondAttributes, firstAttributes);
  }
}

TEST(RTFRoundTrip, EveryFixture) {
  std::vector<Document> docs = fixtureDocuments();
  ASSERT_FALSE(docs.empty());
  for (const Document& d : docs) expectRoundTrip(d);
}

TEST(RTFRoundTrip, EveryFuzzCorpusInput) {
  std::vector<Document> docs = corpusDocuments();
  ASSERT_FALSE(docs.empty());
  for (const Document& d : docs) expectRoundTrip(d);
}

}  // namespace
}  // namespace quillora
