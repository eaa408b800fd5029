// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/pasteboard_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quillora/documents/pasteboard_urls.h"
#include "quillora/backends/bus/system_clipboard.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/desktop_session.h"
#include "tests/support/real_readers.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Writes URLs, plain and styled text and images to a Pasteboard, then checks which types were
// declared, in which order, and what reading them gives back. The helpers shorten the way between
// text, URL and property list. Several tests also compare the change count to show that a call
// with nothing to write leaves the pasteboard as it was. The last test sends a pasteboard through
// a real desktop clipboard and reads it with another client. The url helper dereferences the parse
// result unchecked, so it may be given only text that parses.
URL url(std::u16string_view text) { return *URL::URLWithString(text); }

// An entry that is not text becomes a fixed placeholder instead of being skipped, so the count and
// positions still match the list and the comparison fails in the right place.
std::vector<std::u16string> textsOf(const PropertyList& list) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < list.count(); ++i)
    out.push_back(list.objectAtIndex(i).asText() ? *list.objectAtIndex(i).asText() : u"(not text)");
  return out;
}

// A missing type gives an empty property list, so a test that expects content fails on the
// comparison and does not dereference an absent value.
PropertyList plistOf(const Pasteboard& pb, std::string_view type) {
  std::optional<Data> d = pb.dataForType(type);
  return d ? propertyListWithData(*d) : PropertyList();
}

// The result is dereferenced unchecked, so this is for lists that can be written as XML.
Data plist(const PropertyList& p) { return *dataWithPropertyList(p, PropertyListFormat::xml); }

TEST(PasteboardSupport, FileTypes) {
  // Both sides are optional because the function takes an absent type and answers absent for it.
  // The match is exact: other letter case or a trailing blank is enough for no answer.
  struct Case {
    std::optional<std::string_view> type;
    std::optional<std::string_view> want;
  } cases[] = {
      {"public.jpeg", "jpeg"},   {"public.jpeg-2000", "jp2"},       {NSTIFFPboardType, "tiff"},
      {"public.png", "png"},     {ApplePNGPasteboardType, "png"},   {NSRTFDPboardType, "rtfd"},
      {NSStringPboardType, "txt"}, {NSTabularTextPboardType, "csv"}, {"public.url", "url"},
      {CorePasteboardFlavorTypeURL, "url"}, {AppleWebArchivePasteboardType, "webarchive"},
      {"PUBLIC.URL", std::nullopt}, {"public.jpeg ", std::nullopt}, {"no such type", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // An absent type cannot be printed, so the trace puts a label in its place.
    SCOPED_TRACE(std::string(c.type.value_or("(none)")));
    EXPECT_EQ(fileTypeForPboardType(c.type), c.want);
  }
}

TEST(PasteboardSupport, AURLWithATitle) {
  Pasteboard pb("p");
  const PropertyList bookmark = PropertyList::array({PropertyList::text(u"bookmarked")});
  copyToPasteboard(url(u"https://example.org/tide%20table?x=1"), pb, u"~/Tide Table.", bookmark);
  // The vectors are compared element by element, so the order in which the types are declared is
  // part of what is checked, not just their presence.
  const std::vector<std::string> want = {std::string(NSStringPboardType), std::string(NSURLPboardType),
                                         std::string(CorePasteboardFlavorTypeURL),
                                         std::string(CorePasteboardFlavorTypeURLName),
                                         std::string(WebURLsWithTitlesPboardType), std::string(BookmarksPboardType)};
  EXPECT_EQ(pb.types(), want);
  EXPECT_EQ(pb.stringForType(NSStringPboardType), u"https://example.org/tide%20table?x=1");
  EXPECT_EQ(pb.stringForType(CorePasteboardFlavorTypeURL), u"https://example.org/tide%20table?x=1");
  EXPECT_EQ(URLString(pb), u"https://example.org/tide%20table?x=1");
  EXPECT_EQ(URLName(pb), u"Tide Table");  // trimmed for a file name
  // The value is a pair of lists, addresses first and titles second. Entries at the same place in
  // both belong together.
  const PropertyList withTitles = plistOf(pb, WebURLsWithTitlesPboardType);
  EXPECT_EQ(textsOf(withTitles.objectAtIndex(0)), std::vector<std::u16string>{u"https://example.org/tide%20table?x=1"});
  EXPECT_EQ(textsOf(withTitles.objectAtIndex(1)), std::vector<std::u16string>{u"~/Tide Table."});  // untrimmed
  EXPECT_EQ(plistOf(pb, BookmarksPboardType), bookmark);
  EXPECT_EQ(URLFromPasteboard(pb), url(u"https://example.org/tide%20table?x=1"));

  // No title: the display text names it; no bookmark: no bookmark type.
  Pasteboard bare("bare");
  copyToPasteboard(url(u"https://example.org/caf%C3%A9"), bare, u"", std::nullopt);
  // These are the six types of the first case without the bookmark type.
  EXPECT_EQ(bare.types().size(), 5u);
  EXPECT_EQ(URLName(bare), u"https://example.org/caf\u00E9");

  // The short form: the URL and its path as text.
  Pasteboard file("file");
  copyToPasteboard(url(u"file:///tmp/tide%20table.txt"), file);
  EXPECT_EQ(file.types(), (std::vector<std::string>{std::string(NSURLPboardType), std::string(NSStringPboardType)}));
  // For a file URL the text is its path with the escapes decoded, so "%20" turns into a blank,
  // while the URL type keeps the escaped form.
  EXPECT_EQ(file.stringForType(NSStringPboardType), u"/tmp/tide table.txt");
  EXPECT_EQ(file.stringForType(NSURLPboardType), u"file:///tmp/tide%20table.txt");
}

TEST(PasteboardSupport, SeveralURLs) {
  const std::vector<URL> urls = {url(u"https://example.org/a/Tides.pdf"), url(u"file:///tmp/b%20c")};
  Pasteboard pb("p");
  copyURLsToPasteboard(urls, pb);
  EXPECT_EQ(pb.types(), (std::vector<std::string>{std::string(WebURLsWithTitlesPboardType),
                                                  std::string(NSStringPboardType)}));
  const PropertyList lists = plistOf(pb, WebURLsWithTitlesPboardType);
  ASSERT_EQ(lists.count(), 2u);
  EXPECT_EQ(textsOf(lists.objectAtIndex(0)),
            (std::vector<std::u16string>{u"https://example.org/a/Tides.pdf", u"file:///tmp/b%20c"}));
  // Without given titles each URL is named by the last part of its path, decoded: "b%20c" gives "b
  // c".
  EXPECT_EQ(textsOf(lists.objectAtIndex(1)), (std::vector<std::u16string>{u"Tides.pdf", u"b c"}));
  // One line for each URL, the last one ended too. The web address is written in full and the file
  // URL as its path.
  EXPECT_EQ(pb.stringForType(NSStringPboardType), u"https://example.org/a/Tides.pdf\n/tmp/b c\n");

  // Given titles are used as they are, however many.
  const std::vector<std::u16string> one = {u"only"};
  copyURLsToPasteboard(urls, pb, std::span<const std::u16string>(one));
  // Two URLs with one title leave a list of titles shorter than the list of addresses. It is not
  // filled up, so a reader cannot count on equal lengths.
  EXPECT_EQ(textsOf(plistOf(pb, WebURLsWithTitlesPboardType).objectAtIndex(1)), one);

  // One URL goes as copyToPasteboard with the first title.
  copyURLsToPasteboard(std::span(urls).first(1), pb, std::span<const std::u16string>(one));
  EXPECT_EQ(pb.types().size(), 5u);
  // The single URL takes the other route, where the title goes into the name type instead of just
  // the titles list.
  EXPECT_EQ(URLName(pb), u"only");
  // None: nothing changes.
  const int changes = pb.changeCount();
  copyURLsToPasteboard({}, pb);
  EXPECT_EQ(pb.changeCount(), changes);
}

TEST(PasteboardSupport, ContainsAndReadsURLs) {
  testing::ScratchFolder dir;
  const fs::path webloc = dir.path() / "Tides.webloc";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // is complete on disk before a pasteboard refers to it.
  std::ofstream(webloc, std::ios::binary)
      << plist([] {
           PropertyList d = PropertyList::dictionary();
           // The location file is a dictionary that holds its address under this key.
           d.setObjectForKey(PropertyList::text(u"https://example.org/tides"), u"URL");
           return d;
         }());
  const fs::path note = dir.path() / "note.txt";
  std::ofstream(note) << "not a location";
  auto filenames = [&](std::vector<fs::path> paths) {
    Pasteboard pb("files");
    // The type is declared before its data is set, and nothing else is declared, so the functions
    // below can find URLs only through the files named.
    pb.declareTypes({std::string(NSFilenamesPboardType)});
    PropertyList list = PropertyList::array();
    for (const fs::path& p : paths) list.addObject(PropertyList::text(utf16FromUtf8(p.string())));
    pb.setData(plist(list), NSFilenamesPboardType);
    return pb;
  };
  auto plain = [](std::u16string_view text) {
    Pasteboard pb("text");
    copyToPasteboard(text, pb);
    return pb;
  };

  EXPECT_FALSE(containsURLs(filenames({note})));
  // One location file among the names is enough, even when a file that is none comes first.
  EXPECT_TRUE(containsURLs(filenames({note, webloc})));
  // White space around the address and a missing scheme do not matter, but ordinary words on the
  // next line do not count as an address.
  EXPECT_TRUE(containsURLs(plain(u"  www.example.org\n")));
  EXPECT_FALSE(containsURLs(plain(u"a few words")));
  Pasteboard titles("titles");
  titles.declareTypes({std::string(WebURLsWithTitlesPboardType)});
  // The data is no list of titles at all and the answer is still true, so for this type being
  // present is what counts.
  titles.setData("anything at all", WebURLsWithTitlesPboardType);
  EXPECT_TRUE(containsURLs(titles));
  EXPECT_FALSE(containsURLs(Pasteboard("empty")));

  // The file-names list: the addresses of the location files, in order; an
  // empty list when none resolves.
  auto urls = URLsFromPasteboard(filenames({note, webloc}), NSFilenamesPboardType);
  // Asserted because the next line dereferences the result. An empty list and an absent result
  // mean different things here: the names list was read but held no address, or there was nothing
  // to answer for the type.
  ASSERT_TRUE(urls);
  EXPECT_EQ(*urls, std::vector<URL>{url(u"https://example.org/tides")});
  auto none = URLsFromPasteboard(filenames({note}), NSFilenamesPboardType);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // The text as a whole has to be an address. With a word in front the result is absent; the bare
  // mail address below is accepted and gets its scheme added.
  EXPECT_EQ(URLsFromPasteboard(plain(u"mail ann@example.org"), NSStringPboardType), std::nullopt);
  EXPECT_EQ(URLsFromPasteboard(plain(u"ann@example.org"), NSStringPboardType),
            std::vector<URL>{url(u"mailto:ann@example.org")});
  // The pasteboard holds text, not the type asked for, so the result is absent. So it is on the
  // next line, where no type is named.
  EXPECT_EQ(URLsFromPasteboard(plain(u"x"), NSTIFFPboardType), std::nullopt);
  EXPECT_EQ(URLsFromPasteboard(plain(u"x"), std::nullopt), std::nullopt);
  Pasteboard link("link");
  copyToPasteboard(url(u"https://example.org/"), link);
  EXPECT_EQ(URLsFromPasteboard(link, NSURLPboardType), std::vector<URL>{url(u"https://example.org/")});
  EXPECT_TRUE(containsURL(link));
  // The short form of copyToPasteboard declares the URL and its text but no name type.
  EXPECT_FALSE(containsURLName(link));
  EXPECT_TRUE(availableType(link, NSURLPboardType));
  EXPECT_FALSE(availableType(link, std::nullopt));
}

TEST(PasteboardSupport, TextStyledTextAndImages) {
  Pasteboard pb("p");
  // The readers take a pointer and answer absent for null, the same as for a pasteboard that holds
  // nothing.
  EXPECT_EQ(stringFromPasteboard(nullptr), std::nullopt);
  EXPECT_EQ(attributedStringFromPasteboard(nullptr), std::nullopt);
  EXPECT_EQ(stringFromPasteboard(&pb), std::nullopt);

  pb.declareTypes({std::string(NSHTMLPboardType), std::string(NSTabularTextPboardType)});
  pb.setString(u"<b>x</b>", NSHTMLPboardType);
  pb.setString(u"a\tb", NSTabularTextPboardType);
  // HTML was declared first and has data, yet the answer is the tabular text, not the markup.
  EXPECT_EQ(stringFromPasteboard(&pb), u"a\tb");

  // Styled text goes as RTF, or as RTFD with an attachment; RTFD is read first.
  AttributedText styled(u"tide", Attributes{{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}});
  copyToPasteboard(styled, pb);
  EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSRTFPboardType)});
  AttributedText withImage = styled;
  // The attachment hangs on one object replacement character, so the text grows from 4 units to 5.
  // That one unit also makes the copy go out as RTFD instead of RTF.
  withImage.append(u"\uFFFC", {{std::string(NSAttachmentAttributeName),
                                Attachment{"dot.png", std::make_shared<const std::string>("png bytes")}}});
  Pasteboard both("both");
  copyToPasteboard(withImage, both);
  EXPECT_EQ(both.types(), std::vector<std::string>{std::string(NSRTFDPboardType)});
  // RTF is declared first on purpose: if the order of declaration decided, the text read back
  // would lack the attachment character.
  both.declareTypes({std::string(NSRTFPboardType), std::string(NSRTFDPboardType)});
  both.setData(*RTFFromRange(styled, {0, 4}), NSRTFPboardType);
  both.setData(*RTFDFromRange(withImage, {0, 5}), NSRTFDPboardType);
  auto read = attributedStringFromPasteboard(&both);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->string(), u"tide\uFFFC");
  both.setData("{\\rtf1 broken", NSRTFDPboardType);
  // The RTF data set above is still there and readable, but it is not used as a fallback. Once the
  // RTFD data fails to parse, the result is absent.
  EXPECT_EQ(attributedStringFromPasteboard(&both), std::nullopt);

  // The document goes with the text both ways, in RTF and in RTFD.
  const DocumentAttributes page{{"PaperWidth", "595.3"}, {"Title", "Tide tables"}};
  // The two texts take different routes, the plain styled one as RTF and the one with the
  // attachment as RTFD, so the document attributes are checked in both formats.
  for (const AttributedText* text : {&styled, &withImage}) {
    Pasteboard document("document");
    copyToPasteboard(*text, document, &page);
    DocumentAttributes back;
    // The second argument is filled with the document attributes that were read. The lookups below
    // use at, which throws when a name did not come through.
    ASSERT_TRUE(attributedStringFromPasteboard(&document, &back));
    EXPECT_EQ(back.at("PaperWidth"), "595.3");
    EXPECT_EQ(back.at("Title"), "Tide tables");
  }

  // Text the writer cannot express leaves the pasteboard alone.
  AttributedText bad(u"x", Attributes{{std::string(NSFontAttributeName), Color{}}});
  const int changes = pb.changeCount();
  copyToPasteboard(bad, pb);
  EXPECT_EQ(pb.changeCount(), changes);

  auto image = Image::imageWithPixels(1, 1, {1, 2, 3, 255});
  copyToPasteboard(*image, pb);
  EXPECT_EQ(pb.types(), std::vector<std::string>{std::string(NSTIFFPboardType)});
  // Compares the whole image, so the pixel has to come back from TIFF unchanged.
  EXPECT_EQ(Image::imageWithData(*pb.dataForType(NSTIFFPboardType)), image);
}

// A URL with a title copied through the library pastes into other X clients
// as browsers write it.
TEST(PasteboardSupport, OnTheDesktopClipboard) {
  using testing::DesktopSession;
  // Needs a display server, a message bus and a clipboard client on the machine. Where one is
  // missing the test is skipped, not failed.
  if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon", "xclip"})) GTEST_SKIP() << *m << " is not installed";
  // Has to be up before the clipboard is opened below. A session that did not start reports its
  // reason as text, and an empty text means it is ready.
  DesktopSession session;
  ASSERT_EQ(session.problem(), "");
  Pasteboard pb("clipboard");
  copyToPasteboard(url(u"https://example.org/tides?day=fri"), pb, u"Tides \u2013 Friday", std::nullopt);
  auto clipboard = bus::SystemClipboard::open();
  ASSERT_TRUE(clipboard);
  // An absent result means that the store succeeded; otherwise it would hold the problem.
  ASSERT_EQ(clipboard->store(bus::SelectionKind::Clipboard, pb), std::nullopt);

  // TARGETS asks the owner of the selection which formats it offers, so the checks below see what
  // another client would see.
  const std::optional<std::string> targets = session.selection("clipboard", "TARGETS");
  ASSERT_TRUE(targets);
  EXPECT_NE(targets->find("text/x-moz-url"), std::string::npos) << *targets;
  EXPECT_NE(targets->find("text/uri-list"), std::string::npos) << *targets;
  std::string moz;
  for (char16_t c : std::u16string_view(u"https://example.org/tides?day=fri\nTides \u2013 Friday")) {
    // This format is UTF-16 with the low byte first and no byte order mark. The dash U+2013 is
    // written as 0x13 and then 0x20, and a plain letter as its code followed by a zero byte.
    moz.push_back(static_cast<char>(c & 0xFF));
    moz.push_back(static_cast<char>(c >> 8));
  }
  EXPECT_EQ(session.selection("clipboard", "text/x-moz-url"), moz);
  // A URI list ends its line with CR and LF. The plain string on the next line has no line end and
  // does not carry the title.
  EXPECT_EQ(session.selection("clipboard", "text/uri-list"), "https://example.org/tides?day=fri\r\n");
  EXPECT_EQ(session.selection("clipboard", "UTF8_STRING"), "https://example.org/tides?day=fri");

  // Read back through the clipboard, the pasteboard gives the URL again.
  Pasteboard back("back");
  // Loads into a second pasteboard, so the URL and title found there can only have come through
  // the clipboard.
  ASSERT_TRUE(clipboard->loadAll(bus::SelectionKind::Clipboard, back));
  EXPECT_EQ(URLsFromPasteboard(back, NSURLPboardType), std::vector<URL>{url(u"https://example.org/tides?day=fri")});
  EXPECT_EQ(URLName(back), u"Tides \u2013 Friday");
}

}  // namespace
}  // namespace quillora
