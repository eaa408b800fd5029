// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/clipboard_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <fstream>
#include <iterator>
#include <map>

#include "quillora/backends/bus/system_clipboard.h"
#include "quillora/platform/rich/image.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/desktop_session.h"
#include "tests/support/styled_pieces.h"

namespace quillora::bus {
namespace {

using testing::DesktopSession;

// Checks the translation between pasteboard types and clipboard targets in both directions.
// mappedTargets and selectionContents turn a Pasteboard into pairs of target and bytes,
// mappedTypes goes the other way through a reader callback, and `asMap` lets the tests look either
// result up by name. All tests but one work without a desktop; that one stores to a real clipboard
// and lets xclip paste and copy. `linkPasteboard` feeds both the mapping test and the live one, so
// their expected bytes agree.
std::string utf16LE(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    // Low byte first and no byte order mark: U+2013 becomes 0x13 0x20. A surrogate pair passes
    // through as its two units.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The order of the targets is lost, and of two pairs with the same name the first stays. Looking
// up an absent target with [] gives empty data, so a missing target shows as a mismatch.
std::map<std::string, Data> asMap(const std::vector<std::pair<std::string, Data>>& targets) {
  return {targets.begin(), targets.end()};
}

// Binary mode keeps the image bytes as they are. A file that cannot be opened yields an empty
// string, not an error.
std::string fixtureImage(const char* name) {
  std::ifstream in(std::string(QUILLORA_TEST_FIXTURES) + "/images/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A named link as the pasteboard support writes it, with HTML and an image.
Pasteboard linkPasteboard() {
  Pasteboard pb("test");
  pb.declareTypes({std::string(NSStringPboardType), std::string(NSURLPboardType),
                   std::string(CorePasteboardFlavorTypeURLName), std::string(NSHTMLPboardType),
                   std::string(NSTIFFPboardType)});
  pb.setString(u"https://example.org/t?a=1", NSStringPboardType);
  pb.setString(u"https://example.org/t?a=1", NSURLPboardType);
  pb.setString(u"Tide Table \u2013 Pier", CorePasteboardFlavorTypeURLName);
  pb.setString(u"<b>tide</b>", NSHTMLPboardType);
  pb.setData(fixtureImage("squares.tif"), NSTIFFPboardType);
  return pb;
}

TEST(ClipboardMapping, LinksHTMLAndImages) {
  auto targets = asMap(mappedTargets(linkPasteboard()));
  // URL, line feed, title, all in UTF-16LE. The uri-list on the next line carries no title and
  // ends its entry with CR LF.
  EXPECT_EQ(targets["text/x-moz-url"], utf16LE(u"https://example.org/t?a=1\nTide Table \u2013 Pier"));
  EXPECT_EQ(targets["text/uri-list"], "https://example.org/t?a=1\r\n");
  EXPECT_EQ(targets["text/html"], "<b>tide</b>");
  EXPECT_EQ(targets["image/tiff"], fixtureImage("squares.tif"));
  // The PNG is made from the TIFF, so its exact bytes are up to the encoder; the decoded images
  // are compared instead. The TIFF itself must pass through byte for byte.
  auto png = Image::imageWithData(targets["image/png"]);
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, *Image::imageWithData(fixtureImage("squares.tif")));

  // Unnamed, the URL is its own title; a PNG gains a TIFF; a pasteboard of
  // text alone maps to nothing here.
  Pasteboard bare("bare");
  bare.declareTypes({std::string(NSURLPboardType), std::string(ApplePNGPasteboardType)});
  bare.setString(u"ftp://example.org/f", NSURLPboardType);
  bare.setData(fixtureImage("alpha.png"), ApplePNGPasteboardType);
  auto b = asMap(mappedTargets(bare));
  EXPECT_EQ(b["text/x-moz-url"], utf16LE(u"ftp://example.org/f\nftp://example.org/f"));
  EXPECT_EQ(b["image/png"], fixtureImage("alpha.png"));
  EXPECT_TRUE(Image::imageWithData(b["image/tiff"]));

  // Data that does not decode as an image is not offered under an image target, even though its
  // type was declared. The plain text does not count here either, since selectionContents is what
  // adds the text targets.
  Pasteboard text("text");
  text.declareTypes({std::string(NSStringPboardType), std::string(NSTIFFPboardType)});
  text.setString(u"x", NSStringPboardType);
  text.setData("not an image", NSTIFFPboardType);
  EXPECT_TRUE(mappedTargets(text).empty());

  // One type only (Wayland): the plain text of a link wins.
  auto single = selectionContents(linkPasteboard(), false);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].first, "text/plain;charset=utf-8");
}

// The result is dereferenced unchecked, so `p` must be something that the XML writer accepts.
Data plistOf(const PropertyList& p) { return *dataWithPropertyList(p, PropertyListFormat::xml); }

TEST(ClipboardMapping, SeveralLinksAndFileNames) {
  Pasteboard pb("several");
  pb.declareTypes({std::string(WebURLsWithTitlesPboardType), std::string(NSStringPboardType)});
  // Two parallel arrays, URLs first and titles second, matched by index. The second title is
  // empty, so that URL serves as its own title, as for an unnamed link.
  pb.setData(plistOf(PropertyList::array(
                 {PropertyList::array({PropertyList::text(u"https://a.example/"), PropertyList::text(u"ftp://b.example/f")}),
                  PropertyList::array({PropertyList::text(u"A"), PropertyList::text(u"")})})),
             WebURLsWithTitlesPboardType);
  auto links = asMap(mappedTargets(pb));
  EXPECT_EQ(links["text/x-moz-url"], utf16LE(u"https://a.example/\nA\nftp://b.example/f\nftp://b.example/f"));
  EXPECT_EQ(links["text/uri-list"], "https://a.example/\r\nftp://b.example/f\r\n");

  Pasteboard files("files");
  files.declareTypes({std::string(NSFilenamesPboardType)});
  // The entry "relative" is no absolute path and drops out of both targets below. In the others
  // the space becomes %20, and U+00E9 is escaped as its two UTF-8 bytes, %C3%A9.
  files.setData(plistOf(PropertyList::array({PropertyList::text(u"/tmp/a b.txt"), PropertyList::text(u"relative"),
                                             PropertyList::text(u"/home/\u00E9")})),
                NSFilenamesPboardType);
  auto f = asMap(mappedTargets(files));
  EXPECT_EQ(f["text/uri-list"], "file:///tmp/a%20b.txt\r\nfile:///home/%C3%A9\r\n");
  // This form starts with the verb on a line of its own and puts bare line feeds between the URLs
  // with none at the end, unlike the uri-list, where CR LF follows each entry.
  EXPECT_EQ(f["x-special/gnome-copied-files"], "copy\nfile:///tmp/a%20b.txt\nfile:///home/%C3%A9");

  // Property lists that are not what they should be map to nothing.
  Pasteboard bad("bad");
  bad.declareTypes({std::string(WebURLsWithTitlesPboardType), std::string(NSFilenamesPboardType)});
  bad.setData("not a plist", WebURLsWithTitlesPboardType);
  // A valid property list, but with a text at the top where an array of names is expected.
  bad.setData(plistOf(PropertyList::text(u"/tmp/x")), NSFilenamesPboardType);
  EXPECT_TRUE(mappedTargets(bad).empty());
}

// What a clipboard offers, read back into pasteboard types.
TEST(ClipboardMapping, TargetsReadBack) {
  // The uri-list row is split by scheme: the comment line is skipped, the file URL becomes the
  // path "/tmp/a b", and the https one becomes the URL. The copied-files row gives the path
  // whether or not the verb is `copy`. The UTF-16 row states its length of 8, because its zero
  // bytes would otherwise end the literal early.
  struct Case {
    const char* name;
    std::map<std::string, Data> offered;
    std::map<std::string, std::string> want;  // type -> bytes, or for property lists their first texts
  } cases[] = {
      {"a link with a title", {{"text/x-moz-url", utf16LE(u"https://x.example/\nX \u2013 title")}},
       {{std::string(NSURLPboardType), "https://x.example/"},
        {std::string(CorePasteboardFlavorTypeURLName), "X \u2013 title"}}},
      {"a uri-list of a file and a link",
       {{"text/uri-list", "# comment\r\nfile:///tmp/a%20b\r\nhttps://y.example/\r\n"}},
       {{std::string(NSURLPboardType), "https://y.example/"}, {std::string(NSFilenamesPboardType), "/tmp/a b"}}},
      {"copied files", {{"x-special/gnome-copied-files", "cut\nfile:///srv/f.txt"}},
       {{std::string(NSFilenamesPboardType), "/srv/f.txt"}}},
      {"HTML in UTF-16 with its mark", {{"text/html", std::string("\xFF\xFE<\0b\0>\0", 8)}}, {{std::string(NSHTMLPboardType), "<b>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> targets;
    for (const auto& [t, d] : c.offered) targets.push_back(t);
    // Plays the clipboard's part: bytes for an offered target, and nullopt, as for a refused read,
    // for one that is not.
    auto got = asMap(mappedTypes(targets, [&](const std::string& t) -> std::optional<Data> {
      auto it = c.offered.find(t);
      return it == c.offered.end() ? std::nullopt : std::optional<Data>(it->second);
    }));
    // Only the listed types are checked, so further types in the result do not fail a row.
    for (const auto& [type, want] : c.want) {
      // Asserted before the lookups below, since [] would quietly add a missing type.
      ASSERT_TRUE(got.count(type)) << type;
      if (type == NSFilenamesPboardType) {
        // File names arrive as a property list holding an array; its first entry is compared as
        // UTF-16 text.
        EXPECT_EQ(*propertyListWithData(got[type]).objectAtIndex(0).asText(), utf16FromUtf8(want));
      } else {
        EXPECT_EQ(got[type], want);
      }
    }
  }
  // An image comes as TIFF, a PNG as itself too; a refused read gives nothing.
  const std::string png = fixtureImage("alpha.png");
  auto image = asMap(mappedTypes({"image/png"}, [&](const std::string&) { return std::optional<Data>(png); }));
  EXPECT_EQ(image[std::string(ApplePNGPasteboardType)], png);
  EXPECT_EQ(*Image::imageWithData(image[std::string(NSTIFFPboardType)]), *Image::imageWithData(png));
  EXPECT_TRUE(mappedTypes({"image/png", "text/html"}, [](const std::string&) { return std::nullopt; }).empty());
}

// Escaping works on UTF-8 bytes and leaves the slashes alone. `#` has to become %23, or the rest
// of the path would read as a fragment. Relative and empty paths have no file URL.
TEST(ClipboardMapping, FileURLs) {
  EXPECT_EQ(fileURLOfPath("/tmp/a b/caf\xC3\xA9#1.txt"), "file:///tmp/a%20b/caf%C3%A9%231.txt");
  EXPECT_EQ(fileURLOfPath("relative/x"), std::nullopt);
  EXPECT_EQ(fileURLOfPath(""), std::nullopt);
}

// Another X client sees what we put on the clipboard.
TEST(ClipboardMapping, OtherClientsPasteTheLink) {
  if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon", "xclip"})) GTEST_SKIP() << *m << " is not installed";
  DesktopSession session;
  ASSERT_EQ(session.problem(), "");
  // The session has to be up before the clipboard is opened, and as the later local the clipboard
  // is destroyed first.
  auto clipboard = SystemClipboard::open();
  ASSERT_TRUE(clipboard);
  // An empty optional means that the store succeeded.
  ASSERT_EQ(clipboard->store(SelectionKind::Clipboard, linkPasteboard()), std::nullopt);

  // TARGETS is the X11 request for the list of formats the owner offers. Here the text targets
  // appear beside the mapped ones.
  const std::optional<std::string> targets = session.selection("clipboard", "TARGETS");
  ASSERT_TRUE(targets);
  for (const char* t : {"text/x-moz-url", "text/uri-list", "text/html", "image/png", "image/tiff", "UTF8_STRING",
                        "text/plain;charset=utf-8"})
    EXPECT_NE(targets->find(t), std::string::npos) << t << " missing from\n" << *targets;
  EXPECT_EQ(session.selection("clipboard", "text/x-moz-url"),
            utf16LE(u"https://example.org/t?a=1\nTide Table \u2013 Pier"));
  EXPECT_EQ(session.selection("clipboard", "text/uri-list"), "https://example.org/t?a=1\r\n");
  EXPECT_EQ(session.selection("clipboard", "UTF8_STRING"), "https://example.org/t?a=1");
  auto png = session.selection("clipboard", "image/png");
  ASSERT_TRUE(png);
  EXPECT_TRUE(Image::imageWithData(*png));

  // And what another client copies comes back as pasteboard types.
  ASSERT_TRUE(session.select("clipboard", "text/uri-list", "file:///tmp/tide%20table.txt\r\nhttps://z.example/\r\n"));
  // xclip takes the selection from a process of its own: wait until it has
  // (our owner offered x-moz-url, xclip does not).
  for (int i = 0; i < 300; ++i) {
    // Up to 300 tries 10 ms apart, about three seconds. If xclip has not taken over by then the
    // loop just ends, and the expectations below show it.
    const auto offered = clipboard->types(SelectionKind::Clipboard);
    if (std::find(offered.begin(), offered.end(), "text/x-moz-url") == offered.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Pasteboard back("back");
  EXPECT_TRUE(clipboard->loadAll(SelectionKind::Clipboard, back));
  // The file comes first in the list, yet the URL type gets the web link; the file goes to the
  // names below, with %20 turned back into a space.
  EXPECT_EQ(back.stringForType(NSURLPboardType), u"https://z.example/");
  ASSERT_TRUE(back.dataForType(NSFilenamesPboardType));
  EXPECT_EQ(*propertyListWithData(*back.dataForType(NSFilenamesPboardType)).objectAtIndex(0).asText(),
            u"/tmp/tide table.txt");
}

}  // namespace
}  // namespace quillora::bus

namespace quillora::bus {
namespace {

// A styled selection offered beside its RTF as plain text: a table's cells
// TAB-separated and its rows as lines, pictures left out; and RTFD offered
// as RTF keeps the page set-up and `\info` texts.
TEST(ClipboardMapping, PlainTextOfStyledSelections) {
  const AttributedText table = testing::tideTable();
  AttributedText withPicture = table;
  // U+FFFC is the placeholder character that carries the attachment. The expected plain text is
  // the same with and without it, so it must not reach the text targets.
  withPicture.append(u"\uFFFC", Attributes{{std::string(NSAttachmentAttributeName),
                                            Attachment{"dot.png", std::make_shared<const std::string>(
                                                                      fixtureImage("alpha.png"))}}});
  // Passed to the RTFD row alone, which is why the attributes are checked for that type only.
  const DocumentAttributes doc{{"PaperWidth", "595.3"}, {"Title", "Tide tables"}};
  struct Case {
    std::string_view type;
    std::optional<Data> data;
  };
  const Case cases[] = {
      {NSRTFPboardType, RTFFromRange(table, {0, table.length()})},
      {NSRTFPboardType, RTFFromRange(withPicture, {0, withPicture.length()})},  // a \pict picture
      {NSRTFDPboardType, RTFDFromRange(withPicture, {0, withPicture.length()}, &doc)},
  };
  for (const Case& c : cases) {
    // The writers return an optional, so a failed conversion stops here before it is dereferenced.
    ASSERT_TRUE(c.data);
    Pasteboard pb("styled");
    pb.declareTypes({std::string(c.type)});
    pb.setData(*c.data, c.type);
    // True asks for the full set of targets, where the link test above passes false to get a
    // single one.
    auto offered = asMap(selectionContents(pb, true));
    EXPECT_EQ(offered["UTF8_STRING"], "Port\tHigh\nKiel\t06:10\n") << c.type;
    EXPECT_EQ(offered["text/plain;charset=utf-8"], "Port\tHigh\nKiel\t06:10\n") << c.type;
    if (c.type == NSRTFDPboardType) {
      DocumentAttributes back;
      // Reads back the RTF derived from the RTFD, to see that the document attributes survive
      // dropping the package form.
      ASSERT_TRUE(initWithRTF(offered["text/rtf"], &back));
      EXPECT_EQ(back.at("Title"), "Tide tables");
      EXPECT_EQ(back.at("PaperWidth"), "595.3");
    }
  }
}

}  // namespace
}  // namespace quillora::bus
