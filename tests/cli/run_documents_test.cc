// SPDX-License-Identifier: Apache-2.0
// `quillora run` on styled documents: the page set-up and `\info` texts go
// through every service of a chain and every output form, and a table's
// plain text is its cells TAB-separated and its rows as lines.
#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/rich/rich_text.h"
#include "tests/cli/run_quillora.h"
#include "tests/support/rtf_test_support.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/styled_pieces.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::runQuillora;
using testing::ScratchFolder;

constexpr std::string_view kDocument =
    R"({\rtf1\ansi\paperw11906\paperh16838\margl1134\margr1247\margt1417\margb851)"
    R"({\info{\title Tide tables}{\author Harbour office}{\subject Ferries}})"
    R"(\f0\fs24   high\tab water  \par low water\par})";

DocumentAttributes documentOf(std::string_view bytes) {
  DocumentAttributes doc;
  const bool read = bytes.starts_with("{\\rtf") ? initWithRTF(bytes, &doc).has_value()
                                                : initWithRTFD(bytes, &doc).has_value();
  EXPECT_TRUE(read);
  doc.erase("DocumentType");  // the form, not the document
  return doc;
}

TEST(RunDocuments, ChainsAndOutputFormsKeepThePageSetUp) {
  ScratchFolder dir("run-documents");
  const fs::path in = dir.put("tide.rtf", std::string(kDocument));
  const DocumentAttributes want = documentOf(kDocument);
  ASSERT_EQ(want.at("Subject"), "Ferries");
  struct Case {
    std::string services, outType;
  };
  const Case cases[] = {
      {"upper", "rtf"},          {"upper,entab", "rtf"},     {"upper,reformat,smart-quotes", "rtf"},
      {"lower", "rtfd-data"},    {"capitalize-words,detab", "rtfd-data"},
  };
  for (const Case& c : cases) {
    const fs::path out = dir.path() / "out";
    testing::Outcome r = runQuillora({"run", c.services, "--in", in.string(), "--out", out.string(), "--out-type", c.outType});
    ASSERT_EQ(r.status, 0) << c.services << ": " << r.err;
    EXPECT_EQ(documentOf(readBytes(out)), want) << c.services << " as " << c.outType;
  }
  // RTFD in, RTF out: the conversion keeps the document; and back again.
  const fs::path data = dir.path() / "tide.rtfd-data";
  ASSERT_EQ(runQuillora({"run", "upper", "--in", in.string(), "--out", data.string(), "--out-type", "rtfd-data"}).status, 0);
  const fs::path rtf = dir.path() / "back.rtf";
  testing::Outcome r = runQuillora({"run", "lower", "--in", data.string(), "--out", rtf.string(), "--out-type", "rtf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(documentOf(readBytes(rtf)), want);
  // A file rewritten in place keeps its own.
  ASSERT_EQ(runQuillora({"run", "upper,remove-multiple-spaces", "-i", rtf.string()}).status, 0);
  EXPECT_EQ(documentOf(readBytes(rtf)), want);
}

// Trimming, sorting and rotating answer plain text; written as a styled
// document (asked for, or a file rewritten in place) it keeps the input's
// page set-up. To standard output it stays plain text.
TEST(RunDocuments, PlainResultsWrittenStyledKeepTheInputsPageSetUp) {
  ScratchFolder dir("run-plain-documents");
  const DocumentAttributes want = documentOf(kDocument);
  for (std::string services : {"trim", "upper,trim", "sort-ascending", "rotate"}) {
    const fs::path in = dir.put("tide.rtf", std::string(kDocument));
    testing::Outcome r = runQuillora({"run", services, "-i", in.string()});
    ASSERT_EQ(r.status, 0) << services << ": " << r.err;
    EXPECT_EQ(documentOf(readBytes(in)), want) << services;
    const fs::path data = dir.path() / "out.rtfd-data";
    r = runQuillora({"run", services, "--in", in.string(), "--out", data.string(), "--out-type", "rtfd-data"});
    ASSERT_EQ(r.status, 0) << services << ": " << r.err;
    EXPECT_EQ(documentOf(readBytes(data)), want) << services;
    r = runQuillora({"run", services, "--in", in.string()});
    ASSERT_EQ(r.status, 0) << services << ": " << r.err;
    EXPECT_FALSE(r.out.starts_with("{\\rtf")) << services << ": " << r.out;
  }
}

// A table as the model holds it, written as RTF.
std::string tableDocument() {
  AttributedText t = testing::tideTable();
  t.append(u"after", {});
  return RTFFromRange(t, {0, t.length()}).value();
}

TEST(RunDocuments, ATablesPlainTextIsItsCellsAndRows) {
  ScratchFolder dir("run-table");
  const fs::path in = dir.put("table.rtf", tableDocument());
  testing::Outcome plain = runQuillora({"run", "upper", "--in", in.string(), "--out-type", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "PORT\tHIGH\nKIEL\t06:10\nAFTER");
  // Statistics count the rows as lines and the cells' words as words.
  testing::Outcome counts = runQuillora({"run", "statistics", "--json", "--in", in.string()});
  ASSERT_EQ(counts.status, 0) << counts.err;
  EXPECT_NE(counts.out.find("\"words\": 5"), std::string::npos) << counts.out;
  EXPECT_NE(counts.out.find("\"lines\": 3"), std::string::npos) << counts.out;
}

}  // namespace
}  // namespace quillora
