/*
 * Checks how a pasteboard's types become clipboard targets that other desktop programs understand,
 * first in memory and then through a real X server. A sample link with text, a name, HTML and a
 * TIFF goes through mappedTargets, and the results are compared byte for byte or, for converted
 * images, after decoding. The last test stores the same link on a system clipboard and reads it
 * back as a separate client would, so both levels expect the same contents.
 */
#include "host/platform/desktop/bus/clipboard_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "host/platform/desktop/bus/system_clipboard.h"
#include "host/platform/rich/image.h"
#include "host/platform/text/utf.h"
#include "tests/support/desktop_session.h"

namespace quillora::bus {
namespace {

using testing::DesktopSession;

// Writes the low byte of each unit first and adds no byte order mark, whatever the byte order of
// the machine.
std::string utf16LE(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Allows lookup by target name; the order of the targets is lost. Indexing the map with a missing
// name yields empty data, so a missing target fails its comparison instead of crashing.
std::map<std::string, Data> asMap(const std::vector<std::pair<std::string, Data>>& targets) {
  return {targets.begin(), targets.end()};
}

// Opened as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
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
  // The URL and its title are joined by a single newline, in UTF-16, while the URI list below is
  // plain bytes and ends its line with CR LF.
  EXPECT_EQ(targets["text/x-moz-url"], utf16LE(u"https://example.org/t?a=1\nTide Table \u2013 Pier"));
  EXPECT_EQ(targets["text/uri-list"], "https://example.org/t?a=1\r\n");
  EXPECT_EQ(targets["text/html"], "<b>tide</b>");
  EXPECT_EQ(targets["image/tiff"], fixtureImage("squares.tif"));
  auto png = Image::imageWithData(targets["image/png"]);
  ASSERT_TRUE(png);
  // The PNG is converted from the TIFF, so the decoded pictures are compared; the encoded bytes of
  // the two formats differ.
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

  Pasteboard text("text");
  text.declareTypes({std::string(NSStringPboardType), std::string(NSTIFFPboardType)});
  text.setString(u"x", NSStringPboardType);
  // Data that does not decode as an image produces neither a TIFF nor a PNG target.
  text.setData("not an image", NSTIFFPboardType);
  EXPECT_TRUE(mappedTargets(text).empty());

  // One type only (Wayland): the plain text of a link wins.
  auto single = selectionContents(linkPasteboard(), false);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].first, "text/plain;charset=utf-8");
}

TEST(ClipboardMapping, FileURLs) {
  // Escaping works on UTF-8 bytes, so the two-byte letter becomes "%C3%A9". "#" has to be escaped
  // or the rest would be read as a fragment; slashes stay. A path that is not absolute has no file
  // URL.
  EXPECT_EQ(fileURLOfPath("/tmp/a b/caf\xC3\xA9#1.txt"), "file:///tmp/a%20b/caf%C3%A9%231.txt");
  EXPECT_EQ(fileURLOfPath("relative/x"), std::nullopt);
  EXPECT_EQ(fileURLOfPath(""), std::nullopt);
}

// Another X client sees what we put on the clipboard.
TEST(ClipboardMapping, OtherClientsPasteTheLink) {
  if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon", "xclip"})) GTEST_SKIP() << *m << " is not installed";
  DesktopSession session;
  ASSERT_EQ(session.problem(), "");
  // Opened after the session, so it is also destroyed before it. It has to stay alive during the
  // reads below, since an X selection is served by its owner on request.
  auto clipboard = SystemClipboard::open();
  ASSERT_TRUE(clipboard);
  ASSERT_EQ(clipboard->store(SelectionKind::Clipboard, linkPasteboard()), std::nullopt);

  const std::optional<std::string> targets = session.selection("clipboard", "TARGETS");
  ASSERT_TRUE(targets);
  // UTF8_STRING and plain text are offered here although mappedTargets leaves them out, so storing
  // adds them to the mapped ones.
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
}

}  // namespace
}  // namespace quillora::bus
