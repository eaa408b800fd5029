// SPDX-License-Identifier: Apache-2.0
// Helpers of the HTML reader's tests.
//
//   AttributedText t = testing::loadHTML("<ul><li>a</ul>");   // fails the test unless it reads
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora::testing {

// The page read as styled text; a failure of the test, and empty text, when it does not read.
inline AttributedText loadHTML(std::string_view html, const HTMLImportOptions& options = {}) {
  std::optional<AttributedText> t = initWithHTML(html, options);
  EXPECT_TRUE(t) << html;
  return t.value_or(AttributedText());
}

}  // namespace quillora::testing
