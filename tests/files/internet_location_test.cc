// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/internet_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "quillora/files/resource_fork.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/property_list.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

using testing::readFile;
using testing::ScratchFolder;

// Tests reading and writing files that hold one internet address: property lists with a resource
// fork beside them, shortcut text, and freedesktop link entries. Some tests write a file with
// createInternetLocation or createURL and read it back; others lay down bytes by hand, so that the
// reader is also tried on forms the writers do not produce. What resolveInternetLocation answers
// depends on the extension, the type code and the content together, and it gives no value when
// they yield no address. Limits on size, encoding and variable expansion are tested with inputs on
// or past them.
URL url(std::u16string_view text) { return *URL::URLWithString(text); }

TEST(InternetLocation, EveryListedNameMarksALocation) {
  for (const std::u16string& name : InternetLocationTypes()) {
    // The list mixes two kinds of names. One that starts with a quote is a type code and goes in
    // the second argument; the others are extensions and go in the first.
    const bool quoted = name.front() == u'\'';
    EXPECT_TRUE(quoted ? isInternetLocationExtension(std::nullopt, name) : isInternetLocationExtension(name, std::nullopt))
        << std::string(name.begin(), name.end());
  }
  // The fixed count makes an entry added or lost show up, which the loop alone would not notice.
  EXPECT_EQ(InternetLocationTypes().size(), 20u);
}

TEST(InternetLocation, ExtensionsIgnoreCaseTypesCountWhateverTheName) {
  struct Case {
    // Either argument may be absent, and one match is enough: txt with 'ilvn' is a location by its
    // type. Codes count only in quotes, so a bare ilht does not match, and '' is the text of a
    // file without a type.
    std::optional<std::u16string_view> extension, type;
    bool want;
  } cases[] = {
      {u"WEBLOC", std::nullopt, true}, {u"Url", std::nullopt, true},    {u"txt", u"'ilvn'", true},
      {std::nullopt, u"'LINK'", true}, {u"txt", u"'TEXT'", false},      {std::nullopt, std::nullopt, false},
      {u"txt", u"''", false},          {u"desktop", std::nullopt, false}, {u"webloc2", u"ilht", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension ? std::string(c.extension->begin(), c.extension->end()) : "none");
    EXPECT_EQ(isInternetLocationExtension(c.extension, c.type), c.want);
  }
}

TEST(InternetLocation, ExtensionAndTypeCodeForAnAddress) {
  // The scheme decides both values, whatever its case. Extension and code are chosen separately:
  // vnc has an extension of its own, vncloc, but shares the code ilge with schemes that are not
  // known and with relative addresses.
  struct UrlCase {
    std::u16string_view address, extension;
    FourCharCode code;
  } urls[] = {
      {u"HTTPS://example.org/", u"webloc", fourCharCode("ilht")},
      {u"vnc://screen.example.org", u"vncloc", fourCharCode("ilge")},
      {u"file:///home/ann/a.txt", u"fileloc", fourCharCode("ilfi")},
      {u"sftp://h/x", u"ftploc", fourCharCode("ilft")},
      {u"mailto:ann@example.org", u"mailloc", fourCharCode("ilma")},
      {u"nntp://news.example.org/comp.lang.c", u"newsloc", fourCharCode("ilnw")},
      {u"gopher://h", u"inetloc", fourCharCode("ilge")},
      {u"relative/path", u"inetloc", fourCharCode("ilge")},
  };
  for (const UrlCase& c : urls) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    EXPECT_EQ(pathExtensionForInternetLocation(url(c.address)), c.extension);
    EXPECT_EQ(internetLocationTypeCode(url(c.address)), c.code);
  }
  // The same choice for an address given as plain text. Text without a known scheme falls back to
  // inetloc; only empty text gives no extension.
  struct TextCase {
    std::u16string_view address;
    std::optional<std::u16string_view> extension;
  } texts[] = {
      {u"file:///x", u"fileloc"},      {u"http://example.org", u"webloc"}, {u"ftp://ftp.example.org", u"ftploc"},
      {u"news:comp.lang.c", u"newsloc"}, {u"mailto:a@example.org", u"mailloc"}, {u"VNC://host", u"vncloc"},
      {u"", std::nullopt},              {u"just words", u"inetloc"},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    EXPECT_EQ(pathExtensionForInternetLocation(c.address), c.extension);
  }
}

TEST(InternetLocation, CreatedFileHasEveryFormAndResolves) {
  ScratchFolder dir;
  const std::u16string path = dir.u16("Example.webloc");
  ASSERT_TRUE(createInternetLocation(url(u"https://example.org/a?b=c"), path));
  // Read back by the same library first; the checks that follow look at each stored form by
  // itself, since this one could succeed with just one of them present.
  EXPECT_EQ(resolveInternetLocation(path), u"https://example.org/a?b=c");
  EXPECT_EQ(fileHFSTypeCodeAtPath(path), u"'ilht'");
  EXPECT_TRUE(isInternetLocationFile(path));

  // The data is the property list another program reads.
  ProgramResult xml = runProgram({"plistutil", "-i", dir / "Example.webloc", "-f", "xml"}, ProgramOptions().capture());
  // The output is of use only if the outside program understood the file, so a failure stops the
  // test here.
  ASSERT_EQ(xml.status, 0);
  EXPECT_NE(xml.out.find("<key>URL</key>"), std::string::npos);
  EXPECT_NE(xml.out.find("<string>https://example.org/a?b=c</string>"), std::string::npos);
  // The attributes show to the attribute tools.
  ProgramResult attrs = runProgram({"getfattr", "-d", "-m", "-", dir / "Example.webloc"}, ProgramOptions().capture().quiet());
  EXPECT_NE(attrs.out.find("user.com.apple.FinderInfo"), std::string::npos);
  EXPECT_NE(attrs.out.find("user.com.apple.ResourceFork"), std::string::npos);

  // The address is in the fork twice, as TEXT and as url, both with ID 256. The drag resource, ID
  // 128, is the index that names these two.
  std::optional<ResourceFork> fork = ResourceFork::initForReadingAtPath(path);
  ASSERT_TRUE(fork);
  EXPECT_EQ(fork->dataForType(fourCharCode("TEXT"), 256), "https://example.org/a?b=c");
  EXPECT_EQ(fork->dataForType(fourCharCode("url "), 256), "https://example.org/a?b=c");
  std::optional<Data> drag = fork->dataForType(fourCharCode("drag"), 128);
  ASSERT_TRUE(drag);
  // A header of 16 bytes and two records of 16 make 48.
  ASSERT_EQ(drag->size(), 48u);
  // Big-endian, as in the desktop's own files.
  const std::string header("\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\2", 16);
  // Explicit lengths keep the zero bytes in the strings. A record is the type in four bytes, two
  // zero bytes, the ID in two, and eight zero bytes: \1\0 is 0x0100, that is 256. The header ends
  // with the number of records, 2.
  const std::string text("TEXT\0\0\1\0\0\0\0\0\0\0\0\0", 16), address("url \0\0\1\0\0\0\0\0\0\0\0\0", 16);
  EXPECT_EQ(*drag, header + text + address);
  EXPECT_EQ(dragResourceEntries(*drag),
            (std::vector<DragEntry>{{fourCharCode("TEXT"), 256}, {fourCharCode("url "), 256}}));

  // Text addresses take their code from the predicates.
  ASSERT_TRUE(createInternetLocation(u"mailto:ann@example.org", dir.u16("m.mailloc")));
  EXPECT_EQ(fileHFSTypeCodeAtPath(dir.u16("m.mailloc")), u"'ilma'");
  EXPECT_EQ(resolveInternetLocation(dir.u16("m.mailloc")), u"mailto:ann@example.org");
}

TEST(InternetLocation, CreateRefusesWhatItCannotWriteSafely) {
  ScratchFolder dir;
  const std::string target = dir.file("target", "keep");
  // The link points at a file that exists, so writing through it would have replaced keep.
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link.webloc").c_str()), 0);
  EXPECT_FALSE(createInternetLocation(url(u"http://example.org"), dir.u16("link.webloc")));
  EXPECT_EQ(readFile(target), "keep");
  EXPECT_FALSE(createInternetLocation(u"", dir.u16("empty.webloc")));
  EXPECT_FALSE(createInternetLocation(u"http://example.org", u""));
  // The parent folder is not made on the way, unlike in createPathAndWriteObject.
  EXPECT_FALSE(createInternetLocation(u"http://example.org", dir.u16("no/folder.webloc")));
  // A refused address must be found before the file is created, so no empty file is left behind.
  EXPECT_FALSE(::access((dir / "empty.webloc").c_str(), F_OK) == 0);
}

TEST(InternetLocation, ReadsTheForkBeforeTheDataAndUrlBeforeText) {
  ScratchFolder dir;
  const std::u16string path = dir.u16("x.webloc");
  // The three sources carry different host names, so the address that comes back tells which one
  // was read.
  PropertyList plist = PropertyList::dictionary();
  plist.setObjectForKey(PropertyList::text(u"http://plist.example.org"), u"URL");
  dir.file("x.webloc", *dataWithPropertyList(plist, PropertyListFormat::binary));
  EXPECT_EQ(resolveInternetLocation(path), u"http://plist.example.org");  // binary form

  std::optional<ResourceFork> fork = ResourceFork::initForWritingAtPath(path);
  ASSERT_TRUE(fork);
  // As soon as the fork holds an address, it wins over the property list in the file's data.
  ASSERT_TRUE(fork->addData("http://text.example.org", fourCharCode("TEXT"), 256));
  EXPECT_EQ(resolveInternetLocation(path), u"http://text.example.org");
  // This url resource has ID 300 and is still preferred to TEXT with ID 256: the type decides, not
  // the number.
  ASSERT_TRUE(fork->addData("http://url.example.org", fourCharCode("url "), 300));  // any ID
  EXPECT_EQ(resolveInternetLocation(path), u"http://url.example.org");
  // A 'url ' that is not UTF-8 gives no address from the fork; 'TEXT' is not tried.
  ASSERT_TRUE(fork->addData("http://\xFF", fourCharCode("url "), 300));
  // The reader leaves the fork altogether and takes the address from the file's data.
  EXPECT_EQ(resolveInternetLocation(path), u"http://plist.example.org");
}

TEST(InternetLocation, DragResourcesReadInEitherByteOrder) {
  // Lowest byte first: le32(1) gives the bytes 1, 0, 0, 0. The strings are built byte by byte so
  // that the test does not depend on the processor it runs on.
  auto le32 = [](std::uint32_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
    return b;
  };
  auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  // As earlier versions wrote it on a little-endian processor.
  std::string little = le32(1) + std::string(10, '\0') + le16(2);
  for (FourCharCode type : {fourCharCode("TEXT"), fourCharCode("url ")})
    little += le32(type) + le16(0) + le16(256) + std::string(8, '\0');
  // The bytes above have a count of 02 00 and a length of 48. Read high byte first, that would be
  // 512 records; read low byte first, it is 2, which fits (48 - 16) / 16.
  const std::vector<DragEntry> both{{fourCharCode("TEXT"), 256}, {fourCharCode("url "), 256}};
  EXPECT_EQ(dragResourceEntries(little), both);

  // One record in the other order: the count 00 01 fits a length of 32, and the ID bytes 00 80 are
  // 128.
  std::string big("\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\1" "TEXT\0\0\0\x80\0\0\0\0\0\0\0\0", 32);
  EXPECT_EQ(dragResourceEntries(big), (std::vector<DragEntry>{{fourCharCode("TEXT"), 128}}));
  // Forty bytes are a header and one and a half records. In the last case the count is 5 in one
  // order and 1,280 in the other, while the 32 bytes have room for a single record.
  struct Case {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"not whole records", little.substr(0, 40)},
      {"count that fits neither order", std::string(14, '\0') + "\0\5" + std::string(16, '\0')},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dragResourceEntries(c.bytes), std::nullopt);
  }
  // A header alone lists nothing, in either order.
  EXPECT_EQ(dragResourceEntries(std::string(16, '\0')), std::vector<DragEntry>{});
}

TEST(InternetLocation, PropertyListsThatHoldNoAddress) {
  ScratchFolder dir;
  // Here the key is right but the value is data and not text, so it gives no address although the
  // bytes would read as one.
  PropertyList data = PropertyList::dictionary();
  data.setObjectForKey(PropertyList::data("http://example.org"), u"URL");
  dir.file("data.webloc", *dataWithPropertyList(data, PropertyListFormat::xml));
  // Here the value is right but sits under another key.
  PropertyList other = PropertyList::dictionary();
  other.setObjectForKey(PropertyList::text(u"http://example.org"), u"Link");
  dir.file("other.webloc", *dataWithPropertyList(other, PropertyListFormat::xml));
  dir.file("broken.webloc", "<?xml version=\"1.0\"?><plist><dict><key>URL</key>");
  // The content is an address, but neither the extension nor a type code marks the file as a
  // location, so it is not read as one.
  dir.file("text.txt", "http://example.org");
  for (const char* name : {"data.webloc", "other.webloc", "broken.webloc", "missing.webloc", "text.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resolveInternetLocation(dir.u16(name)), std::nullopt);
  }
}

TEST(InternetLocation, ShortcutText) {
  ScratchFolder dir;
  // The key is matched in any case and blanks around the address are dropped. A file with a single
  // line may be the address itself, a line starting with a bracket included unless it is a section
  // header. Bytes that are not UTF-8, as the E9 in latin1.url, give no address.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::u16string> want;
  } cases[] = {
      {"a.url", "[InternetShortcut]\nurl=   http://example.org/x   \n", u"http://example.org/x"},
      {"crlf.URL", "[InternetShortcut]\r\nIconIndex=0\r\nURL=http://example.org/\r\n", u"http://example.org/"},
      {"one.url", "  http://example.org/one \n", u"http://example.org/one"},
      {"blank.url", "   \n", std::nullopt},
      {"two.url", "[InternetShortcut]\nnothing here\n", std::nullopt},
      // A section header is no address, though it is the file's one line.
      {"header.url", "[InternetShortcut]\n", std::nullopt},
      {"spaced header.url", "  [InternetShortcut]  \r\n", std::nullopt},
      {"bracketed address.url", "[http://example.org/]x\n", u"[http://example.org/]x"},
      {"latin1.url", "URL=http://example.org/caf\xE9\n", std::nullopt},
      {"empty.url", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.file(c.name, c.bytes);
    EXPECT_EQ(resolveInternetLocation(dir.u16(c.name)), c.want);
  }
  // A one-line file of type 'LINK' needs the "url" extension to count.
  dir.file("shortcut", "http://example.org/one\n");
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("LINK"), dir.u16("shortcut")));
  // Being a location file and having an address are two questions: the type code alone settles the
  // first, while the second also needs content that can be read.
  EXPECT_TRUE(isInternetLocationFile(dir.u16("shortcut")));
  EXPECT_EQ(resolveInternetLocation(dir.u16("shortcut")), std::nullopt);
  dir.file("shortcut2", "[InternetShortcut]\nURL=http://example.org/two\n");
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("LINK"), dir.u16("shortcut2")));
  // With a URL line in the file, the type code is enough and the extension no longer matters.
  EXPECT_EQ(resolveInternetLocation(dir.u16("shortcut2")), u"http://example.org/two");
}

TEST(InternetLocation, AHundredMegabyteShortcutIsNone) {
  ScratchFolder dir;
  // The first line is well formed and a small file with it would resolve, so it is what follows
  // that makes the answer none.
  const std::string big = dir.file("big.url", "URL=http://example.org\n");
  // Extends the file to 100 << 20 = 104,857,600 bytes; the added part reads as zeros and takes up
  // no room on disk.
  ASSERT_EQ(::truncate(big.c_str(), 100 << 20), 0);  // sparse: no 100 MB written
  EXPECT_EQ(resolveInternetLocation(dir.u16("big.url")), std::nullopt);
}

TEST(InternetLocation, CreateURLWritesTheShortcutText) {
  ScratchFolder dir;
  ASSERT_TRUE(createURL(url(u"https://example.org/a%20b"), dir.u16("a.url")));
  // The address is written as it stands, with %20 left encoded, and the reader accepts the header
  // in this spelling.
  EXPECT_EQ(readFile(dir / "a.url"), "[InternetShortCut]\nURL=https://example.org/a%20b\n");
  EXPECT_EQ(resolveInternetLocation(dir.u16("a.url")), u"https://example.org/a%20b");
  // Unlike createInternetLocation, createURL sets no type code, so the file is known by its
  // extension alone.
  EXPECT_EQ(fileHFSTypeCodeAtPath(dir.u16("a.url")), u"''");
  // A line break would write lines of its own into the file.
  EXPECT_FALSE(createURL(u"http://example.org\nIconFile=\\\\evil\\share", dir.u16("b.url")));
  // The refusal comes before the file is made, so nothing of the text reaches the disk.
  EXPECT_FALSE(::access((dir / "b.url").c_str(), F_OK) == 0);
  EXPECT_FALSE(createURL(u"", dir.u16("c.url")));
}

TEST(InternetLocation, FreedesktopLinks) {
  ScratchFolder dir;
  // In the file the address ends in a\sb, where \s is the format's escape for a blank, hence a b
  // below. Comment lines are skipped, and the URL of the second group does not count.
  dir.file("link.desktop", "[Desktop Entry]\n# saved by a browser\nEncoding=UTF-8\nName=Example\nType=Link\n"
                           "URL=https://example.org/a\\sb\nIcon=text-html\n\n[Desktop Action x]\nURL=http://other\n");
  // Both files have a URL that must be ignored: one entry is an application and not a link, the
  // other stands in a group that is not Desktop Entry.
  dir.file("app.desktop", "[Desktop Entry]\nType=Application\nExec=true\nURL=http://example.org\n");
  dir.file("late.desktop", "[Other Group]\nType=Link\nURL=http://example.org\n");
  EXPECT_EQ(resolveInternetLocation(dir.u16("link.desktop")), u"https://example.org/a b");
  EXPECT_TRUE(isInternetLocationFile(dir.u16("link.desktop")));
  for (const char* name : {"app.desktop", "late.desktop"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resolveInternetLocation(dir.u16(name)), std::nullopt);
    // For these files the content decides: the desktop extension alone does not make a file a
    // location.
    EXPECT_FALSE(isInternetLocationFile(dir.u16(name)));
  }
}

// KDE marks values to expand with [$e]; localised keys follow the desktop
// entry format's lookup order for the messages locale.
TEST(InternetLocation, FreedesktopLinksAsKdeAndLocalesWriteThem) {
  ScratchFolder dir;
  // LC_ALL is removed because it would outrank LC_MESSAGES. LANG ranks below both, so its en_US
  // must have no effect on the cases with localised keys. QUILLORA_UNSET is removed to make sure
  // that it has no value.
  testing::ScopedEnvironment env({{"HOME", "/home/ann"},
                          {"QUILLORA_SITE", "example.org"},
                          {"QUILLORA_UNSET", std::nullopt},
                          {"QUILLORA_LONG", std::string(64, 'v')},
                          {"LC_ALL", std::nullopt},
                          {"LC_MESSAGES", "de_AT.UTF-8@euro"},
                          {"LANG", "en_US.UTF-8"}});
  // With the [$e] flag, $NAME and ${NAME} are replaced, an unset variable by nothing; $$ gives one
  // dollar sign, and a dollar followed by a blank stays. A tilde counts only at the start of the
  // value. For locales, the rank of the key decides and not its place in the file, and the
  // character set in LC_MESSAGES is left out of the match.
  struct Case {
    const char* name;
    std::string entry;  // after "[Desktop Entry]\nType=Link\n"
    std::optional<std::u16string> want;
  } cases[] = {
      {"kde.desktop", "Icon=text-html\nURL[$e]=https://kde.org/\n", u"https://kde.org/"},
      {"home.desktop", "URL[$e]=file:$HOME/Documents/a.txt\n", u"file:/home/ann/Documents/a.txt"},
      {"braces.desktop", "URL[$e]=https://${QUILLORA_SITE}/x\n", u"https://example.org/x"},
      {"tilde.desktop", "URL[$e]=~/notes.txt\n", u"/home/ann/notes.txt"},
      {"unset.desktop", "URL[$e]=http://h/$QUILLORA_UNSET/p\n", u"http://h//p"},
      {"dollars.desktop", "URL[$e]=http://h/$$x and $ alone\n", u"http://h/$x and $ alone"},
      // Never a shell: what only a command could answer is no address.
      {"command.desktop", "URL[$e]=http://h/$(touch " + std::string("/tmp/quillora-never") + ")\n", std::nullopt},
      {"open brace.desktop", "URL[$e]=http://h/${HOME\n", std::nullopt},
      // Without the flag nothing is expanded.
      {"plain.desktop", "URL=file:$HOME/~x\n", u"file:$HOME/~x"},
      {"tilde inside.desktop", "URL[$e]=http://h/~ann\n", u"http://h/~ann"},
      // Locales: de_AT@euro, de_AT, de@euro, de, then the unlocalised key.
      {"locale first.desktop", "URL=http://any\nURL[fr]=http://fr\nURL[de]=http://de\nURL[de_AT]=http://at\n",
       u"http://at"},
      {"modifier.desktop", "URL[de_AT]=http://at\nURL[de_AT@euro]=http://euro\nURL=http://any\n", u"http://euro"},
      {"language only.desktop", "URL[de]=http://de\nURL=http://any\nURL[de_CH]=http://ch\n", u"http://de"},
      {"other locales.desktop", "URL[fr]=http://fr\nURL=http://any\nURL[en]=http://en\n", u"http://any"},
      {"only other locales.desktop", "URL[fr]=http://fr\n", std::nullopt},
      {"localised and expanded.desktop", "URL=http://any\nURL[de][$e]=file:$HOME/de\n", u"file:/home/ann/de"},
      // 100,000 references to a 64-byte variable: past 1 MiB, no address.
      {"bomb.desktop", "URL[$e]=http://h/" + [] {
         // 100,000 times 64 bytes would be 6,400,000, well past the limit of 1,048,576, although
         // the file itself is only some 1.4 MB long.
         std::string refs;
         for (int i = 0; i < 100000; ++i) refs += "$QUILLORA_LONG";
         return refs;
       }() + "\n",
       std::nullopt},
      {"just within.desktop", "URL[$e]=http://h/" + [] {
         std::string refs;
         for (int i = 0; i < 16000; ++i) refs += "$QUILLORA_LONG";
         return refs;
       }() + "\n",
       u"http://h/" + std::u16string(16000 * 64, u'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets the same two opening lines, so its entry has only the URL keys and what else
    // matters to it.
    dir.file(c.name, "[Desktop Entry]\nType=Link\n" + c.entry);
    EXPECT_EQ(resolveInternetLocation(dir.u16(c.name)), c.want);
  }
  // The file would exist if the $(touch ...) of command.desktop had been run by a shell; that the
  // address was refused does not prove this by itself.
  EXPECT_FALSE(::access("/tmp/quillora-never", F_OK) == 0);

  // Under C, only the unlocalised key counts.
  env.set({{"LC_MESSAGES", "C"}});
  dir.file("c.desktop", "[Desktop Entry]\nType=Link\nURL[de]=http://de\nURL=http://any\n");
  EXPECT_EQ(resolveInternetLocation(dir.u16("c.desktop")), u"http://any");
}

TEST(InternetLocation, TypeCodeText) {
  ScratchFolder dir;
  dir.file("f");
  // A file without a type code answers with two quotes and nothing between them. A path that leads
  // to no file, or an empty one, gives no value at all, so callers can tell the cases apart.
  EXPECT_EQ(fileHFSTypeCodeAtPath(dir.u16("f")), u"''");
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("ilvn"), dir.u16("f")));
  EXPECT_EQ(fileHFSTypeCodeAtPath(dir.u16("f")), u"'ilvn'");
  // Neither name nor content helps here: f has no extension, so the type code alone makes it a
  // location file.
  EXPECT_TRUE(isInternetLocationFile(dir.u16("f")));
  EXPECT_EQ(fileHFSTypeCodeAtPath(dir.u16("missing")), std::nullopt);
  EXPECT_EQ(fileHFSTypeCodeAtPath(u""), std::nullopt);
  // Setting a code needs a file that is there; the call does not create one.
  EXPECT_FALSE(setFileHFSTypeCode(1, u""));
  EXPECT_FALSE(setFileHFSTypeCode(1, dir.u16("missing")));
}

}  // namespace
}  // namespace quillora
