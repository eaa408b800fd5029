// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/percent_decoding.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(PercentDecoded, DecodesEscapesOnceAndKeepsTheRest) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"", ""},
      {"a%20b", "a b"},
      {"%3c%3E", "<>"},
      {"%2541", "%41"},        // once, not twice
      {"%zz%4", "%zz%4"},      // not two hex digits: kept
      {"100%", "100%"},
      {"%41", "A"},            // an escape that ends the text
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(percentDecoded(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace quillora
