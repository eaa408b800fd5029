// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/utf8.h"

#include <gtest/gtest.h>

#include <random>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// The UTF-16 sort is the reference: the same names are sorted in both forms and must agree at each
// position, for all three orders. The list includes duplicates, an empty name, digits and umlauts,
// where a comparison of raw bytes would go wrong.
TEST(FilesUtf8, SortsAsTheUtf16Form) {
  std::vector<std::string> names = {"b10", "B2", "a", "file9.txt", "file10.txt", "Ärger", "arg", "", "b10", "Zeta"};
  std::mt19937 rng(7);
  for (int n = 0; n < 50; ++n) names.push_back("x" + std::to_string(rng() % 1000) + (rng() % 2 ? "é" : ""));
  for (NaturalOrder order : {NaturalOrder::Exact, NaturalOrder::CaseInsensitive,
                             NaturalOrder::NonUmlautedCaseInsensitive}) {
    std::vector<std::string> sorted = names;
    sortByLastPathComponent(sorted, order);
    std::vector<std::u16string> sorted16;
    for (const std::string& n : names) sorted16.push_back(utf16FromUtf8(n));
    sortByLastPathComponent(sorted16, order);
    ASSERT_EQ(sorted.size(), sorted16.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], utf8FromUtf16(sorted16[i])) << i;
  }
  // Digit runs compare as numbers, 9 before 10, though as characters "1" comes before "9".
  EXPECT_LT(compareNaturally("file9.txt", "file10.txt"), 0);
  EXPECT_GT(compareNaturally("file10.txt", "File9.txt", NaturalOrder::CaseInsensitive), 0);
}

TEST(FilesUtf8, InvalidNameThrowsAndLeavesTheList) {
  // 0xC3 opens a two-byte sequence and "(" cannot continue it. The bad name is last, and the list
  // must still be in its old order after the throw.
  std::vector<std::string> names = {"b", "a", "\xC3("};
  const std::vector<std::string> before = names;
  EXPECT_THROW(sortByLastPathComponent(names), InvalidUtf8);
  EXPECT_EQ(names, before);
}

}  // namespace
}  // namespace quillora
