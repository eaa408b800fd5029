// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/attributed_documents.h"

#include <gtest/gtest.h>

#include "quillora/documents/named_colors.h"
#include "quillora/files/internet_location.h"
#include "quillora/files/resource_fork.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::ScratchFolder;

// Tests building and loading styled text: inserting and appending with attributes, links and
// attachments, then reading documents from raw bytes, resource forks, text clippings and HTML. The
// loading tests write small files into a scratch folder and check both the text and the document
// type reported through an out-parameter. What a failed load does to that parameter depends on the
// loader: reading a handle leaves it alone, while the fork and clipping loaders set it to none.
const Attributes kBold{{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}};
const Color kYellow{1, 1, 0, 1};

// The words go in unescaped, so they must hold no braces or backslashes. The \b makes them bold,
// which lets a test tell parsed RTF from plain text.
Data rtf(std::string_view words) { return "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\b " + std::string(words) + "}"; }

TEST(AttributedDocuments, InsertsAndSets) {
  AttributedText t(u"ab", kBold);
  insertString(t, u"x", 1);  // inherits the bold of the a before it
  EXPECT_EQ(t, AttributedText(u"axb", kBold));
  insertString(t, AttributedText(u"y"), 0);  // keeps its own (none)
  EXPECT_TRUE(t.attributesAtIndex(0).empty());
  // Index 99 lies past the four units of yaxb and is taken as the end.
  insertString(t, 42, 99);  // a number as its description, at the end
  EXPECT_EQ(t.string(), u"yaxb42");
  insertString(t, u"!", 1, kBold);
  EXPECT_EQ(t.string(), u"y!axb42");
  EXPECT_EQ(t.attributesAtIndex(1), kBold);

  setString(t, u"new");  // takes the attributes of the first unit it replaces
  EXPECT_EQ(t.string(), u"new");
  setString(t, 1.5);
  EXPECT_EQ(t.string(), u"1.5");
  setString(t, AttributedText(u"styled", kBold));
  EXPECT_EQ(t, AttributedText(u"styled", kBold));
  // Attributes given explicitly replace the old ones even when empty; without that argument the
  // new text would keep the bold.
  setString(t, u"plain", Attributes{});
  EXPECT_EQ(t, AttributedText(u"plain"));

  appendString(t, std::nullopt, kBold);
  EXPECT_EQ(t.string(), u"plain");
  appendString(t, u"!", kBold);
  EXPECT_EQ(t.attributesAtIndex(5), kBold);

  appendFormat(t, kBold, u"%@", {u""});  // formats to nothing: nothing appended
  appendFormat(t, kBold, std::nullopt);
  EXPECT_EQ(t.string(), u"plain!");
  appendFormat(t, kBold, u" %d lines", {3});
  EXPECT_EQ(t.string(), u"plain! 3 lines");
  // plain! fills 0 to 5 and the added text starts at 6, so 8 is the space after the formatted 3.
  EXPECT_EQ(t.attributesAtIndex(8), kBold);

  EXPECT_TRUE(containsSubstring(t, u"3 lines"));
  // An empty or absent text counts as not contained, unlike the usual find, which meets an empty
  // one at 0.
  EXPECT_FALSE(containsSubstring(t, u""));
  EXPECT_FALSE(containsSubstring(t, std::nullopt));
}

TEST(AttributedDocuments, LinkSets) {
  // A URL and an empty description: its address, in the link colour,
  // underlined once and linked.
  const URL url = *URL::URLWithString(u"https://example.org/tides");
  auto link = attributedStringWithLink(LinkTarget(url), u"");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->string(), u"https://example.org/tides");
  const Attributes& a = link->attributesAtIndex(0);
  EXPECT_EQ(*a.get<Color>(NSForegroundColorAttributeName), kLinkColor);
  EXPECT_EQ(*a.get<std::int64_t>(NSUnderlineStyleAttributeName), 1);
  EXPECT_EQ(a.get<Link>(NSLinkAttributeName)->url, u"https://example.org/tides");
  EXPECT_EQ(attributedStringWithLink(LinkTarget(u"x-velmor-wiki://Page"), u"Page")->string(), u"Page");
  EXPECT_FALSE(attributedStringWithLink(std::nullopt, u"here"));

  // The options nest: the colour counts only with a font, the background only with a colour, and
  // without a link no attribute is set at all. want names the complete set of attributes expected.
  struct Case {
    const char* name;
    std::optional<LinkTarget> link;
    std::optional<Font> font;
    std::optional<Color> color;
    bool underlined;
    std::optional<Color> background;
    std::vector<std::string_view> want;
  } cases[] = {
      {"everything", LinkTarget(u"l"), Font{}, kYellow, true, kYellow,
       {NSLinkAttributeName, NSUnderlineStyleAttributeName, NSFontAttributeName, NSForegroundColorAttributeName,
        NSBackgroundColorAttributeName}},
      {"no font leaves the colours out", LinkTarget(u"l"), std::nullopt, kYellow, true, kYellow,
       {NSLinkAttributeName, NSUnderlineStyleAttributeName}},
      {"no colour leaves the background out", LinkTarget(u"l"), Font{}, std::nullopt, true, kYellow,
       {NSLinkAttributeName, NSUnderlineStyleAttributeName, NSFontAttributeName}},
      {"no link leaves nothing", std::nullopt, Font{}, kYellow, true, kYellow, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedText t;
    // The text starts out empty, so there is nothing to inherit and the attributes found are the
    // ones this call set.
    appendString(t, u"tide", c.link, c.font, c.color, c.underlined, c.background);
    const Attributes& got = t.attributesAtIndex(0);
    // The size rules out extra attributes, which the search by name below would miss.
    EXPECT_EQ(got.size(), c.want.size());
    for (std::string_view name : c.want) EXPECT_TRUE(got.contains(name)) << name;
  }
  // Not underlined is the value 0, not an absent underline.
  AttributedText plain;
  appendString(plain, u"tide", LinkTarget(u"l"), std::nullopt, std::nullopt, false, std::nullopt);
  EXPECT_EQ(*plain.attributesAtIndex(0).get<std::int64_t>(NSUnderlineStyleAttributeName), 0);

  AttributedText t(u"see ");
  // 4 is the length of "see ", so the link lands at the end and its first unit has index 4.
  insertStringAsLink(t, u"https://a.example/", 4);
  appendStringAsLink(t, u" b", kYellow);
  EXPECT_EQ(t.attributesAtIndex(4).get<Link>(NSLinkAttributeName)->url, u"https://a.example/");
  EXPECT_EQ(*t.attributesAtIndex(t.length() - 1).get<Color>(NSBackgroundColorAttributeName), kYellow);
  // The last argument is the index. Inserting at 0 shifts the earlier links along, so index 0 now
  // shows the new one.
  insertString(t, u"!", LinkTarget(url), Font{}, std::nullopt, true, std::nullopt, 0);
  EXPECT_EQ(t.attributesAtIndex(0).get<Link>(NSLinkAttributeName)->url, u"https://example.org/tides");
}

TEST(AttributedDocuments, Attachments) {
  ScratchFolder dir;
  const std::string png = dir.file("dot.png", "\x89PNG bytes");
  auto a = attributedStringWithAttachmentAtPath(utf16FromUtf8(png));
  ASSERT_TRUE(a);
  // The whole file is stood for by one object replacement character; name and bytes travel in its
  // attachment attribute.
  EXPECT_EQ(a->string(), u"\uFFFC");
  const Attachment* attachment = a->attributesAtIndex(0).get<Attachment>(NSAttachmentAttributeName);
  ASSERT_TRUE(attachment);
  EXPECT_EQ(attachment->fileName, "dot.png");
  EXPECT_EQ(*attachment->contents, "\x89PNG bytes");
  EXPECT_EQ(attributedStringWithImageAtPath(utf16FromUtf8(png)), a);

  EXPECT_FALSE(attributedStringWithAttachmentAtPath(u""));
  EXPECT_FALSE(attributedStringWithAttachmentAtPath(dir.u16("missing.png")));
  EXPECT_FALSE(attributedStringWithAttachmentAtPath(dir.u16()));  // a folder
  // Empty contents or an empty name make no attachment, just as an empty path, a missing file or a
  // folder does not.
  EXPECT_FALSE(attributedStringWithAttachmentContents("", u"x.png"));
  EXPECT_FALSE(attributedStringWithAttachmentContents("x", u""));
  auto made = attributedStringWithAttachmentContents("bytes", u"note.txt");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->attributesAtIndex(0).get<Attachment>(NSAttachmentAttributeName)->fileName, "note.txt");
}

TEST(AttributedDocuments, Handles) {
  std::optional<DocumentAttributes> info;
  // The literal is split because a is a hex digit and would otherwise be read into the \xFE
  // escape. The explicit length 6 keeps the zero bytes, at which a plain C string would end.
  auto le = initWithHandle(std::string("\xFF\xFE" "a\0b\0", 6), NSUTF16LittleEndianStringEncoding, &info);
  ASSERT_TRUE(le);
  EXPECT_EQ(le->string(), u"ab");
  EXPECT_EQ((*info)["DocumentType"], "NSPlainText");
  // The mark decides the order, whatever the caller said.
  EXPECT_EQ(initWithHandle(std::string("\xFE\xFF\0a", 4), NSUTF16LittleEndianStringEncoding)->string(), u"a");
  EXPECT_EQ(initWithHandle("caf\xE9", NSISOLatin1StringEncoding)->string(), u"caf\u00E9");
  // Bytes the encoding does not hold: none, and the out-parameter stays.
  info = DocumentAttributes{{"kept", "yes"}};
  // In UTF-8 the byte E9 opens a three-byte sequence; here the text ends right after it, so it
  // cannot be decoded.
  EXPECT_FALSE(initWithHandle("caf\xE9", NSUTF8StringEncoding, &info));
  EXPECT_EQ((*info)["kept"], "yes");
  EXPECT_EQ(initWithHandle("tide", kNoParticularEncoding)->string(), u"tide");
}

TEST(AttributedDocuments, ResourceForks) {
  ScratchFolder dir;
  // Writes a file with the given resources, all under the ID 128. Its data fork holds unrelated
  // words, so a loader that read the wrong fork would show it in the text.
  auto fileWith = [&](const char* name, std::initializer_list<std::pair<FourCharCode, Data>> resources) {
    const std::u16string path = utf16FromUtf8(dir.file(name, "data fork"));
    auto fork = ResourceFork::initForWritingAtPath(path);
    EXPECT_TRUE(fork);
    for (const auto& [type, data] : resources) EXPECT_TRUE(fork->addData(data, type, 128));
    return path;
  };
  std::optional<DocumentAttributes> info;

  // TEXT is added first and RTF still wins, so the choice goes by type and not by order.
  const std::u16string both = fileWith("both", {{fourCharCode("TEXT"), "plain"}, {fourCharCode("RTF "), rtf("styled")}});
  auto styled = initWithContentsOfResourceFork(both, NSUTF8StringEncoding, &info);
  ASSERT_TRUE(styled);
  EXPECT_EQ(styled->string(), u"styled");
  EXPECT_TRUE(styled->attributesAtIndex(0).get<Font>(NSFontAttributeName)->bold);
  EXPECT_EQ((*info)["DocumentType"], "NSRTF");

  // A TEXT resource is decoded with the caller's encoding: E9 is é in Latin-1.
  const std::u16string text = fileWith("text", {{fourCharCode("TEXT"), "caf\xE9"}});
  EXPECT_EQ(initWithContentsOfResourceFork(text, NSISOLatin1StringEncoding, &info)->string(), u"caf\u00E9");
  EXPECT_EQ((*info)["DocumentType"], "NSPlainText");
  const std::u16string ascii = fileWith("ascii", {{fourCharCode("TEXT"), "tide"}});
  EXPECT_EQ(initWithContentsOfResourceFork(ascii, kNoParticularEncoding)->string(), u"tide");

  // utxt is preferred to TEXT and read as UTF-16 whatever encoding the caller names. With no mark
  // in front, the bytes 16 04 are taken low byte first and give U+0416.
  const std::u16string utxt = fileWith("utxt", {{fourCharCode("TEXT"), "no"}, {fourCharCode("utxt"), std::string("\x16\x04", 2)}});
  EXPECT_EQ(initWithContentsOfResourceFork(utxt, NSUTF8StringEncoding)->string(), u"\u0416");

  // None of the types, no fork, a fork that lies about its lengths, no file.
  const std::u16string other = fileWith("other", {{fourCharCode("ICON"), "x"}});
  const std::u16string bare = utf16FromUtf8(dir.file("bare", "x"));
  const std::u16string broken = utf16FromUtf8(dir.file("broken", "x"));
  // A fork opens with four big-endian 32-bit numbers: data offset, map offset, data length, map
  // length. Setting the last byte of each gives 16, 255, 64 and 64, so the map would end at 319 in
  // a fork of 256 bytes.
  std::string lying(256, '\0');
  lying[3] = static_cast<char>(0x10);  // data at 16 ...
  lying[7] = static_cast<char>(0xFF);  // ... the map far past the end
  lying[11] = 0x40;
  lying[15] = 0x40;
  ASSERT_TRUE(setResourceForkAtPath(lying, broken));
  for (const std::u16string& p : {other, bare, broken, dir.u16("missing")}) {
    SCOPED_TRACE(utf8FromUtf16(p));
    // Starts out present but empty, so finding none afterwards proves that the loader cleared it.
    info = DocumentAttributes{};
    EXPECT_FALSE(initWithContentsOfResourceFork(p, NSUTF8StringEncoding, &info));
    EXPECT_FALSE(info);
  }
}

TEST(AttributedDocuments, TextClippings) {
  ScratchFolder dir;
  std::optional<DocumentAttributes> info;

  // The older form: a fork, on a file typed or named as a clipping.
  const std::u16string old = utf16FromUtf8(dir.file("Old.textClipping"));
  // The writing fork is a temporary that is gone by the end of this statement, before the clipping
  // is read.
  ResourceFork::initForWritingAtPath(old)->addData(rtf("from the fork"), fourCharCode("RTF "), 256);
  EXPECT_EQ(initWithContentsOfTextClipping(old, NSUTF8StringEncoding, &info)->string(), u"from the fork");

  // The newer form: a property list in the file.
  auto plistClipping = [&](const char* name, std::initializer_list<std::pair<std::u16string_view, PropertyList>> forms) {
    // The forms go into an inner dictionary keyed by type, which sits under UTI-Data in the root;
    // the file holds that root as a binary property list.
    PropertyList data = PropertyList::dictionary();
    for (const auto& [key, value] : forms) data.setObjectForKey(value, key);
    PropertyList root = PropertyList::dictionary();
    root.setObjectForKey(data, u"UTI-Data");
    return utf16FromUtf8(dir.file(name, *dataWithPropertyList(root, PropertyListFormat::binary)));
  };
  // Plain text is listed first, yet the RTF form is the one used, as with the fork.
  const std::u16string styled = plistClipping(
      "Styled.textClipping",
      {{u"public.utf8-plain-text", PropertyList::data("plain")}, {u"public.rtf", PropertyList::data(rtf("styled"))}});
  auto s = initWithContentsOfTextClipping(styled, NSUTF8StringEncoding, &info);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->string(), u"styled");
  EXPECT_EQ((*info)["DocumentType"], "NSRTF");
  // The bytes are the mark FF FE and then 16 04, low byte first, for U+0416. The name also shows
  // that .clipping is accepted as an extension.
  const std::u16string utf16 = plistClipping(
      "Wide.clipping", {{u"public.utf16-plain-text", PropertyList::data(std::string("\xFF\xFE\x16\x04", 4))}});
  EXPECT_EQ(initWithContentsOfTextClipping(utf16, NSUTF8StringEncoding, &info)->string(), u"\u0416");
  const std::u16string utf8 =
      plistClipping("Plain.textClipping", {{u"public.utf8-plain-text", PropertyList::data("caf\xC3\xA9")}});
  EXPECT_EQ(initWithContentsOfTextClipping(utf8, NSUTF8StringEncoding, &info)->string(), u"caf\u00E9");
  EXPECT_EQ((*info)["DocumentType"], "NSPlainText");
  // The RTF sits behind eight leading bytes and ahead of trailing ones, and must be found between
  // them. Both pieces hold zero bytes, hence the explicit lengths 8 and 9.
  const std::u16string flat = plistClipping(
      "Flat.textClipping", {{u"com.apple.flat-rtfd", PropertyList::data(std::string("rtfd\0\0\0\0", 8) + rtf("flat") + std::string("\0trailing", 9))}});
  EXPECT_EQ(initWithContentsOfTextClipping(flat, NSUTF8StringEncoding, &info)->string(), u"flat");

  // Not a clipping, or a clipping holding nothing readable: none, out none.
  const std::u16string named = utf16FromUtf8(dir.file("Notes.txt", "plain"));
  // A proper clipping whose one form is an image, so it has no text to offer.
  const std::u16string empty = plistClipping("Empty.textClipping", {{u"public.png", PropertyList::data("x")}});
  // Begins like a binary property list but does not parse as one, and there is no fork to turn to.
  const std::u16string junk = utf16FromUtf8(dir.file("Junk.textClipping", "bplist00 not really"));
  for (const std::u16string& p : {named, empty, junk}) {
    SCOPED_TRACE(utf8FromUtf16(p));
    info = DocumentAttributes{};
    EXPECT_FALSE(initWithContentsOfTextClipping(p, NSUTF8StringEncoding, &info));
    EXPECT_FALSE(info);
  }
  // A file typed 'clpt' is a clipping whatever its name.
  const std::u16string typed = utf16FromUtf8(dir.file("Snippet", "x"));
  // The name has no clipping extension, so the type code set next is what makes this a clipping.
  // The ID is 256 where the fork test used 128; the loaders find both.
  ResourceFork::initForWritingAtPath(typed)->addData("typed", fourCharCode("TEXT"), 256);
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("clpt"), typed));
  EXPECT_EQ(initWithContentsOfTextClipping(typed, NSUTF8StringEncoding)->string(), u"typed");
}

TEST(AttributedDocuments, HTML) {
  std::optional<DocumentAttributes> info;
  auto t = initWithHTML("<p>see <a href='tides'>the tides</a></p>", URL::URLWithString(u"https://example.org/a/"),
                        nullptr, &info);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->string(), u"see the tides");
  // The relative address is resolved against the base, whose closing slash keeps a/ in the path.
  // "see " takes indexes 0 to 3, so 5 lies inside the link.
  EXPECT_EQ(t->attributesAtIndex(5).get<Link>(NSLinkAttributeName)->url, u"https://example.org/a/tides");
  EXPECT_EQ((*info)["DocumentType"], "NSHTML");
}

}  // namespace
}  // namespace quillora
