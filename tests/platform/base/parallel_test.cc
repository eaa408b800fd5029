// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quillora {
namespace {

// Both groupings must give buckets that follow one another in order and
// hold, between them, every record once; in place or not, the same buckets.
TEST(GroupBySamples, InPlaceMakesTheSameBucketsAsTheCopy) {
  struct Case {
    const char* what;
    std::size_t n;
    unsigned parts;
    int distinct;  // values drawn from [0, distinct)
  } cases[] = {
      {"many values", 50'000, 4, 1'000'000},
      {"few values, many ties", 40'000, 8, 3},
      {"one value", 10'000, 5, 1},
      {"more parts than the sample tells apart", 2'000, 16, 40},
  };
  std::mt19937 rng(21);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> records(c.n);
    for (int& r : records) r = std::uniform_int_distribution<int>(0, c.distinct - 1)(rng);
    const auto lessFor = [](unsigned) { return std::less<int>(); };
    std::vector<int> copied(c.n);
    const std::vector<std::size_t> want = groupBySamples(records.data(), c.n, copied.data(), c.parts, lessFor);
    std::vector<int> inPlace = records;
    const std::vector<std::size_t> got = groupBySamplesInPlace(inPlace.data(), c.n, c.parts, lessFor);
    ASSERT_EQ(got, want);
    for (unsigned b = 0; b < c.parts; ++b) {
      std::vector<int> x(copied.begin() + want[b], copied.begin() + want[b + 1]);
      std::vector<int> y(inPlace.begin() + got[b], inPlace.begin() + got[b + 1]);
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      ASSERT_EQ(y, x) << "bucket " << b;
      if (b > 0 && !y.empty() && got[b] > 0) {
        EXPECT_LE(*std::max_element(inPlace.begin(), inPlace.begin() + got[b]), y.front());
      }
    }
  }
}

}  // namespace
}  // namespace quillora
