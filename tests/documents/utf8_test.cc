// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/utf8.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Checks that HTML and RTF bytes come out as UTF-8 plain text: encoded characters are converted,
// paragraph breaks become newlines, images vanish, and input that isn't RTF gives none.
TEST(DocumentsUtf8, PlainTextOfHTMLAndRTF) {
  EXPECT_EQ(plainTextOfHTML("<p>Hello <b>wörld</b></p><p>two</p>"), "Hello wörld\ntwo");
  EXPECT_EQ(plainTextOfHTML("<meta charset=windows-1251><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>"), "Привет");
  EXPECT_EQ(plainTextOfHTML("<p>a<img src=\"data:image/png;base64,AAAA\">b</p>"), "ab");
  EXPECT_EQ(plainTextOfRTF("{\\rtf1\\ansi caf\\'e9\\par}"), "café\n");
  EXPECT_FALSE(plainTextOfRTF("not rtf"));
}

}  // namespace
}  // namespace quillora
