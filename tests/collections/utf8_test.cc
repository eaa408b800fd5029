// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/utf8.h"

#include <gtest/gtest.h>

#include "quillora/collections/summaries.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// Holds the UTF-8 summary functions to their UTF-16 counterparts: one article goes through both,
// and the UTF-16 answer, converted, must equal the UTF-8 one.
TEST(CollectionsUtf8, SummariesAsTheUtf16Forms) {
  const std::string article =
      "Die Straße am Hafen ist gesperrt. Die Gezeiten kommen früh. Die Straße öffnet morgen wieder.\n\n"
      "Ein zweiter Absatz über den Hafen. Er ist kurz.\n\nDer Hafen und die Straße bleiben naïve Themen.";
  // The article has three paragraphs, so 5 asks for more of them than there are.
  for (std::size_t n : {0, 1, 2, 5}) {
    SCOPED_TRACE(n);
    auto s16 = summarizeInSentences(std::u16string_view(utf16FromUtf8(article)), n);
    auto p16 = summarizeInParagraphs(std::u16string_view(utf16FromUtf8(article)), n);
    ASSERT_TRUE(s16 && p16);
    EXPECT_EQ(summarizeInSentences(article, n), utf8FromUtf16(*s16));
    EXPECT_EQ(summarizeInParagraphs(article, n), utf8FromUtf16(*p16));
  }
  // For empty text just the presence of an answer is compared, whichever way the UTF-16 form
  // decides.
  EXPECT_EQ(summarizeInSentences("", 1).has_value(), summarizeInSentences(std::u16string_view(), 1).has_value());
}

}  // namespace
}  // namespace quillora
