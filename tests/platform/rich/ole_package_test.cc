// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/ole_package.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

TEST(OlePackage, RoundTripsNameAndBytes) {
  struct Case {
    std::string name, contents;
  } cases[] = {
      {"report.pdf", std::string("%PDF\0\xFF", 6)},
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", "hello"},  // the UTF-16 tail carries what ANSI cannot
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data ole = encodeOlePackage(c.name, c.contents);
    auto back = decodeOlePackage(ole);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, c.name);
    ASSERT_TRUE(back->contents);
    EXPECT_EQ(*back->contents, c.contents);
  }
}

TEST(OlePackage, LayoutIsTheOle1EmbeddedObject) {
  Data ole = encodeOlePackage("a.bin", "xyz");
  // Version 0x0501, embedded, the class "Package" with its NUL, no topic or item.
  EXPECT_EQ(ole.substr(0, 28), std::string("\x01\x05\0\0\x02\0\0\0\x08\0\0\0Package\0\0\0\0\0\0\0\0\0", 28));
  // The native data begins with the packager's header and the label.
  EXPECT_EQ(ole.substr(32, 8), std::string("\x02\0a.bin\0", 8));
  // A presentation header that says there is none closes it.
  EXPECT_EQ(ole.substr(ole.size() - 8), std::string("\x01\x05\0\0\0\0\0\0", 8));
}

TEST(OlePackage, AnythingElseIsNone) {
  const Data good = encodeOlePackage("a.bin", "xyz");
  Data otherClass = good;
  otherClass.replace(12, 7, "Paintbr");
  Data link = good;
  // The kind after the two paths: 1 is a link to a file, not the file.
  link[32 + 2 + 6 + 6 + 2] = '\x01';
  Data lyingLength = good;
  lyingLength[28] = '\xFF';  // the native size runs past the end
  struct Case {
    const char* name;
    std::string stream;
  } cases[] = {{"empty", ""},
               {"cut short", good.substr(0, good.size() / 2)},
               {"another class", otherClass},
               {"a link", link},
               {"a native size past the end", lyingLength},
               {"a linked object", std::string("\x01\x05\0\0\x01\0\0\0", 8) + good.substr(8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodeOlePackage(c.stream));
  }
}

}  // namespace
}  // namespace quillora
