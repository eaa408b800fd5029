// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/text_file_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "quillora/files/internet_location.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The custom extensions are read once per process: the defaults they come
// from are in place before the first test.
class CustomExtensions : public ::testing::Environment {
 public:
  // The order matters: the file is written, then the variable is set, and only then is the list
  // read. Read any earlier, the cached list would lack nfo and diz for the rest of the process.
  void SetUp() override {
    folder_ = std::make_unique<testing::ScratchFolder>();
    const fs::path config = fs::path(folder_->path()) / "config";
    fs::create_directories(config / "quillora");
    // nfo and diz are taken; an 18-letter part and one with a hyphen are not.
    std::ofstream(config / "quillora" / "defaults")
        << "AdditionalPlainTextExtensions = nfo.diz.abcdefghijklmnopqr.x-y\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Read now: tests that run later may point the defaults elsewhere.
    (void)CustomTextFileTypes();
  }
  // Lets go of the folder once the last test has run; the list is cached by then and has no more
  // need of the file.
  void TearDown() override { folder_.reset(); }

 private:
  // Held by pointer because the environment object is built before main, while the folder is
  // wanted only from SetUp to TearDown.
  std::unique_ptr<testing::ScratchFolder> folder_;
};
// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here may delete it; the variable exists only to make the call happen.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CustomExtensions);

using TypeTest = bool (*)(std::optional<std::u16string_view>, std::optional<std::u16string_view>);

// Each row hands an extension and a type code to one of the predicates. Extensions match in either
// letter case, but type codes must match exactly and include their quotes, six units in all. A
// text type code can rescue an extension such as png, gz or backup, yet it doesn't override zip or
// ai. For styled text, ttro and sEXT count together with txt or text, while rtf typed TEXT is
// refused.
TEST(TextFileTypes, ByExtensionAndTypeCode) {
  constexpr std::nullopt_t none = std::nullopt;
  const TypeTest word = isWordExtension;
  struct Case {
    const char* name;
    TypeTest test;
    std::optional<std::u16string_view> extension, type;
    bool want;
  } cases[] = {
      {"text: TXT", isTextExtension, u"TXT", none, true},
      {"text: a png typed TEXT", isTextExtension, u"png", u"'TEXT'", true},
      {"text: a png", isTextExtension, u"png", none, false},
      {"text: a zip typed TEXT", isTextExtension, u"zip", u"'TEXT'", false},
      {"text: an ai typed TEXT", isTextExtension, u"AI", u"'TEXT'", false},
      {"text: a gz typed TEXT", isTextExtension, u"gz", u"'TEXT'", true},
      {"text: a long extension typed TEXT", isTextExtension, u"backup", u"'sEXT'", true},
      {"text: no extension typed ttro", isTextExtension, none, u"'ttro'", true},
      {"text: an empty extension typed TERO", isTextExtension, u"", u"'TERO'", true},
      {"text: a type code of five units", isTextExtension, u"png", u"'TEXT", false},
      {"text: a type code in the other case", isTextExtension, u"png", u"'text'", false},
      {"text: the custom NFO", isTextExtension, u"NFO", none, true},
      {"text: the custom diz", isTextExtension, u"diz", none, true},
      {"text: an 18-letter custom part is not taken", isTextExtension, u"abcdefghijklmnopqr", none, false},
      {"text: a custom part with a hyphen is not taken", isTextExtension, u"x-y", none, false},
      {"text: a prefix of an entry", isTextExtension, u"tx", none, false},
      {"styled: txt with ttro", isAttributedExtension, u"txt", u"'ttro'", true},
      {"styled: TEXT with sEXT", isAttributedExtension, u"TEXT", u"'sEXT'", true},
      {"styled: txt alone", isAttributedExtension, u"txt", none, false},
      {"styled: rtf typed TEXT", isAttributedExtension, u"rtf", u"'TEXT'", false},
      {"styled: HTM", isAttributedExtension, u"HTM", none, true},
      {"styled: rtfd", isAttributedExtension, u"rtfd", none, true},
      {"styled: the RTF type code", isAttributedExtension, none, u"'RTF '", true},
      {"styled: doc is not read here", isAttributedExtension, u"doc", none, false},
      {"RTF: rtfd", isRTFExtension, u"rtfd", none, true},
      {"RTF: rtx", isRTFExtension, u"rtx", none, false},
      {"RTF: its type code", isRTFExtension, none, u"'RTF '", true},
      {"RTF: the type code without its space", isRTFExtension, none, u"'RTF'", false},
      {"Word: DOCX", word, u"DOCX", none, true},
      {"Word: docs", word, u"docs", none, false},
      {"Word: W8BN", word, u"x", u"'W8BN'", true},
      {"Markdown: MarkDown", isMarkDownExtension, u"MarkDown", none, true},
      {"Markdown: mdx", isMarkDownExtension, u"mdx", none, false},
      {"clipping: TEXTCLIPPING", isTextClippingExtension, u"TEXTCLIPPING", none, true},
      {"clipping: clpt", isTextClippingExtension, none, u"'clpt'", true},
      {"clipping: CLPT", isTextClippingExtension, none, u"'CLPT'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(c.extension, c.type), c.want);
  }
  // These calls leave out the type code, so the extension alone decides.
  EXPECT_TRUE(isOpenOfficeExtension(u"ODT"));
  EXPECT_FALSE(isOpenOfficeExtension(u"odf"));
  // Neither an extension nor a type code is a plain no, not an error.
  EXPECT_FALSE(isWordExtension(std::nullopt));
}

// Pins the contents and the order of the lists, so adding or moving an entry means changing the
// numbers and vectors here as well.
TEST(TextFileTypes, TheLists) {
  const std::vector<std::u16string> text = TextFileTypes();
  // Four type codes, 232 built-in entries, and the two custom extensions in two spellings each: 4
  // + 232 + 4 = 240.
  EXPECT_EQ(text.size(), 4u + 232u + 2u * 2u);
  // A duplicate is kept, in both spellings, and is part of the 232; removing repeats from the list
  // would break the size above.
  EXPECT_EQ(std::count(text.begin(), text.end(), u"tab"), 2);
  EXPECT_EQ(std::count(text.begin(), text.end(), u"TAB"), 2);
  // Type codes come first, then each extension in lower case followed directly by its upper-case
  // twin.
  EXPECT_EQ(std::vector<std::u16string>(text.begin(), text.begin() + 6),
            (std::vector<std::u16string>{u"'TERO'", u"'TEXT'", u"'ttro'", u"'sEXT'", u"tex", u"TEX"}));
  // Custom extensions follow the built-in ones, in the order of the default. They come from the
  // file written by CustomExtensions::SetUp.
  EXPECT_EQ(std::vector<std::u16string>(text.end() - 4, text.end()),
            (std::vector<std::u16string>{u"nfo", u"NFO", u"diz", u"DIZ"}));
  // This list holds the extensions only as written, without the upper-case twins that
  // TextFileTypes adds.
  EXPECT_EQ(CustomTextFileTypes(), (std::vector<std::u16string>{u"nfo", u"diz"}));
  // Equal addresses show that both calls answer with one and the same object, not a list built
  // anew. This is why the environment has to set the default up first.
  EXPECT_EQ(&CustomTextFileTypes(), &CustomTextFileTypes());

  EXPECT_EQ(WordFileTypes(), (std::vector<std::u16string>{u"doc", u"DOC", u"docm", u"DOCM", u"docx", u"DOCX", u"dot",
                                                          u"DOT", u"dotm", u"DOTM", u"dotx", u"DOTX", u"'W8TN'",
                                                          u"'W8BN'"}));
  // The two styled-text codes appear here but not in AttributedFileTypes below, which has only the
  // RTF code.
  EXPECT_EQ(RTFFileTypes(),
            (std::vector<std::u16string>{u"'ttro'", u"'sEXT'", u"rtf", u"rtfd", u"RTF", u"RTFD", u"'RTF '"}));
  EXPECT_EQ(MarkDownFileTypes().size(), 18u);
  EXPECT_EQ(OpenOfficeFileTypes().size(), 8u);
  EXPECT_EQ(TextClippingTypes(), (std::vector<std::u16string>{u"textClipping", u"clipping", u"'clpt'"}));
  // Only what the library can load is listed.
  EXPECT_EQ(AttributedFileTypes(), (std::vector<std::u16string>{u"rtf", u"rtfd", u"html", u"htm", u"'RTF '"}));
}

// The default may be one text or an array, and the two are read differently: a text is split at
// its full stops, an array item is taken whole or not at all.
TEST(TextFileTypes, TheDefaultAsTextOrList) {
  using V = std::vector<std::u16string>;
  // The parts are nfo, diz, an empty one between the two stops, x-y and one of 18 letters; only
  // the first two remain.
  EXPECT_EQ(plainTextExtensionsOfDefault(PropertyList::text(u"nfo.diz..x-y.abcdefghijklmnopqr")), (V{u"nfo", u"diz"}));
  // The number is skipped, and a.b is refused for its full stop instead of being split. Seventeen
  // letters are still accepted, one fewer than the part refused above, and letters outside ASCII
  // are fine.
  EXPECT_EQ(plainTextExtensionsOfDefault(PropertyList::array(
                {PropertyList::text(u"md"), PropertyList::integer(3), PropertyList::text(u"a.b"),
                 PropertyList::text(u"abcdefghijklmnopq"), PropertyList::text(u"\u00E9t\u00E9")})),
            (V{u"md", u"abcdefghijklmnopq", u"\u00E9t\u00E9"}));
  // An empty property list or one of another kind yields no extensions.
  EXPECT_TRUE(plainTextExtensionsOfDefault(PropertyList()).empty());
  EXPECT_TRUE(plainTextExtensionsOfDefault(PropertyList::integer(7)).empty());
}

// Runs the predicates on real files, where the extension, the stored type code and the content can
// each decide.
TEST(TextFileTypes, Files) {
  testing::ScratchFolder dir;
  const std::u16string readme = utf16FromUtf8(dir.file("README", "Tide tables for the week.\nMonday 05:12\n"));
  // The literal is split so that the E of ELF isn't read as another hex digit of \x7F. The length
  // 12 is given because the string would otherwise end at its first zero, after 7 bytes.
  const std::u16string blob = utf16FromUtf8(dir.file("blob", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12)));
  const std::u16string picture = utf16FromUtf8(dir.file("notes.png", "plain words"));
  const std::u16string clipping = utf16FromUtf8(dir.file("Snippet", "x"));
  const std::u16string letter = utf16FromUtf8(dir.file("Letter.RTF", "{\\rtf1 x}"));

  EXPECT_TRUE(isTextFile(readme));       // libmagic: text/plain
  EXPECT_FALSE(isTextFile(blob));        // libmagic: an executable
  EXPECT_FALSE(isTextFile(picture));     // the extension decides; libmagic is not asked
  // Has to come after the check above: the same file is refused without the type code and accepted
  // with it.
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("TEXT"), picture));
  EXPECT_TRUE(isTextFile(picture));      // the type code says text
  // Snippet has no extension, so only the type code can make it a clipping.
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("clpt"), clipping));
  EXPECT_TRUE(isTextClippingFile(clipping));
  EXPECT_TRUE(isRTFFile(letter));
  EXPECT_TRUE(isAttributedFile(letter));
  // With no extension to go by and no file to look into, the answer is false.
  EXPECT_FALSE(isTextFile(dir.u16("missing")));
  // Nothing exists at these three paths; the extension is enough.
  EXPECT_TRUE(isMarkDownFile(u"/nowhere/Notes.md"));
  EXPECT_TRUE(isWordFile(u"/nowhere/Report.docx"));
  EXPECT_TRUE(isOpenOfficeFile(u"/nowhere/Report.odt"));
}

}  // namespace
}  // namespace quillora
