// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/path_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/files/internet_location.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

// Turns UTF-16 text into UTF-8 so SCOPED_TRACE and failure messages can print it.
std::string narrow(std::u16string_view s) { return utf8FromUtf16(s); }

// The limit is 249 bytes of UTF-8, while the results are counted in UTF-16 units. 83 three-byte
// characters fill it exactly (83 * 3 = 249). 124 two-byte ones stop at 248, because one more would
// make 250. A surrogate pair takes four bytes: after 245 letters it just fits (249), after 247 it
// would reach 251, so both halves go and no lone surrogate is left behind.
TEST(FileSystemRepresentation, CutsWholeCharactersUntilTheBytesFit) {
  const std::u16string emoji = u"\U0001F600";
  struct Case {
    const char* what;
    std::u16string in;
    std::size_t wantUnits;
  } cases[] = {
      {"300 ASCII bytes keep 249", std::u16string(300, u'a'), 249},
      {"3-byte characters are cut sooner", std::u16string(100, u'\u65E5'), 83},
      {"2-byte characters", std::u16string(200, u'\u00E9'), 124},
      {"a pair at the limit goes whole", std::u16string(247, u'a') + emoji, 247},
      {"a pair that fits stays", std::u16string(245, u'a') + emoji, 247},
      {"a lone surrogate counts three bytes", std::u16string(247, u'a') + u'\xD800', 247},
      {"a fitting name is unchanged", u"Report.pdf", 10},
      {"empty stays empty", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string out = stringByCreatingFileSystemRepresentation(c.in);
    // The expected value is a prefix of the input, so the function may only cut from the end and
    // may not rewrite what it keeps.
    EXPECT_EQ(out, c.in.substr(0, c.wantUnits));
    EXPECT_LE(fileSystemRepresentationLength(out), 249u);
  }
}

// The check for an extension that is already there compares case exactly and needs the dot. An
// extension of up to 17 units is taken; a longer or empty one is dropped without an error, and the
// name is then only cut to the limit. Room for the dot and the extension is reserved in bytes
// before the name is cut: ".pdf" leaves 245 letters, while a dot and two three-byte characters
// take 7 bytes and leave 242.
TEST(FileSystemRepresentation, AppendsAnExtensionThatIsNotThereInThatCase) {
  const std::u16string longName(300, u'a');
  struct Case {
    const char* what;
    std::u16string in, extension, want;
  } cases[] = {
      {"already there", u"Report.pdf", u"pdf", u"Report.pdf"},
      {"other case is appended", u"Report.pdf", u"PDF", u"Report.pdf.PDF"},
      {"plain name", u"Report", u"txt", u"Report.txt"},
      {"bare ending without dot", u"Reportpdf", u"pdf", u"Reportpdf.pdf"},
      {"cut leaves room for the extension", longName, u"pdf", std::u16string(245, u'a') + u".pdf"},
      {"an 18-unit extension only fits the name", longName, std::u16string(18, u'x'), std::u16string(249, u'a')},
      {"no extension only fits the name", longName, u"", std::u16string(249, u'a')},
      {"17 units are taken", u"a", std::u16string(17, u'x'), u"a." + std::u16string(17, u'x')},
      {"the extension's bytes are held back", longName, u"\u65E5\u672C",
       std::u16string(242, u'a') + u".\u65E5\u672C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string out = stringByCreatingFileSystemRepresentationByAppendingExtension(c.in, c.extension);
    EXPECT_EQ(out, c.want);
    EXPECT_LE(fileSystemRepresentationLength(out), 249u);
  }
}

// Trimming takes dots, tildes, slashes and colons off both ends and leaves the inside alone.
// Making a filename trims too, then turns the inner colons and slashes into hyphens and composes
// the text, so "e" plus U+0301 becomes one U+00E9. Trimming alone must not compose, which the last
// row pins down. Input made only of trimmed characters ends up empty.
TEST(Filename, TrimsEndsAndReplacesSeparators) {
  struct Case {
    std::u16string_view in, trimmed, filename;
  } cases[] = {
      {u"..My:Report/2024~", u"My:Report/2024", u"My-Report-2024"},
      {u"./:~", u"", u""},
      {u"", u"", u""},
      {u"a.b", u"a.b", u"a.b"},
      {u"~/notes~", u"notes", u"notes"},
      {u"e\u0301t\u00E9", u"e\u0301t\u00E9", u"\u00E9t\u00E9"},  // composed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.in));
    EXPECT_EQ(stringByTrimmingInvalidFilenameCharacters(c.in), c.trimmed);
    // The in-place variant needs its own string, since the case holds just a view; it must agree
    // with the copying variant.
    std::u16string inPlace(c.in);
    trimInvalidFilenameCharacters(inPlace);
    EXPECT_EQ(inPlace, c.trimmed);
    EXPECT_EQ(stringByCreatingFilename(c.in), c.filename);
  }
}

// A match has to end at a component boundary, otherwise "/ab" would count as inside "/a". Slashes
// at the end of the folder are ignored, and a path is in itself. A folder that is empty, or
// nothing but slashes, contains no path, so "/" does not act as a parent of everything.
TEST(PathIsInDirectory, ByComponentPrefix) {
  struct Case {
    std::u16string_view path, folder;
    bool want;
  } cases[] = {
      {u"/a/b", u"/a", true},
      {u"/a", u"/a", true},
      {u"/a/b", u"/a/", true},
      {u"/a/b", u"/a//", true},
      {u"/ab", u"/a", false},
      {u"/a", u"/a/b", false},
      {u"/a/b", u"/", false},
      {u"/a/b", u"//", false},
      {u"/a/b", u"", false},
      {u"", u"/a", false},
      {u"/A/b", u"/a", false},  // exact comparison
      {u"a/b", u"a", true},     // relative paths by the same rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path) + " in " + narrow(c.folder));
    EXPECT_EQ(pathIsInDirectory(c.path, c.folder), c.want);
  }
}

// Both arguments view the same buffer here, so equality must hold for identical storage as well as
// for equal text.
TEST(PathIsInDirectory, OneStringIsInItself) {
  const std::u16string p = u"/a";
  EXPECT_TRUE(pathIsInDirectory(p, p));
}

TEST(PathIsInDirectories, AnyFolderOfTheList) {
  // "/" comes first to show that a folder which holds nothing neither matches nor ends the search;
  // "/a/" shows that the trailing slash is ignored for list entries too.
  const std::vector<std::u16string> folders = {u"/", u"/x", u"/a/"};
  EXPECT_TRUE(pathIsInDirectories(u"/a/b", folders));
  EXPECT_TRUE(pathIsInDirectories(u"/x", folders));
  EXPECT_FALSE(pathIsInDirectories(u"/y", folders));  // "/" holds nothing
  EXPECT_FALSE(pathIsInDirectories(u"/a", std::vector<std::u16string>{}));
}

// The components both paths share are dropped, each folder component left over becomes "../", and
// the rest of the path follows. From "/a/b/c" to "/a/x/y" only "/a" is shared, so b and c give
// "../../" and then "x/y". When there is nothing to climb the result starts with "./", so it is
// not empty even for equal paths.
TEST(RelativePath, FromFolderToPath) {
  struct Case {
    std::u16string_view path, folder, want;
  } cases[] = {
      {u"/a/b/c", u"/a", u"./b/c"},
      {u"/a/x/y", u"/a/b/c", u"../../x/y"},
      {u"/a", u"/a/b", u"../"},
      {u"/a/b", u"/a/b", u"./"},
      {u"/a/./b/", u"/a//c/..", u"./b"},  // both standardised first
      {u"/x", u"/", u"./x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path) + " from " + narrow(c.folder));
    EXPECT_EQ(relativePathToDirectory(c.path, c.folder), c.want);
  }
}

// The leading "/" is a component of its own, and ".." removes whichever component came last, or
// nothing when none is left. In "/a/./b//c/../d" the dot and the empty piece are skipped and ".."
// removes c. The string form of "/" is empty, just like that of "", so only the component list
// tells the two apart.
TEST(StandardizedPath, OneWalkOverTheComponents) {
  struct Case {
    std::u16string_view in, want;
    std::vector<std::u16string> components;
  } cases[] = {
      {u"/a/./b//c/../d", u"/a/b/d", {u"/", u"a", u"b", u"d"}},
      {u"/", u"", {u"/"}},
      {u"/../a", u"a", {u"a"}},  // ".." takes the leading "/" with it
      {u"../../a", u"a", {u"a"}},
      {u"a/b/../../..", u"", {}},
      {u"a/", u"a", {u"a"}},
      {u"", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.in));
    EXPECT_EQ(standardizedPath(c.in), c.want);
    EXPECT_EQ(standardizedPathComponents(c.in), c.components);
  }
}

// One call removes the last component or a single trailing slash, not both: "/a/b/" gives "/a/b",
// and a second call would give "/a". The root's slash survives when a name is taken from below it
// ("/a" gives "/"), but "/" itself becomes empty.
TEST(DeletingFileComponent, AFolderPathLosesOnlyItsSlash) {
  struct Case {
    std::u16string_view in, want;
  } cases[] = {
      {u"", u""}, {u"/", u""}, {u"/a/b", u"/a"}, {u"/a/b/", u"/a/b"}, {u"/a", u"/"}, {u"a", u""}, {u"a//", u"a/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.in));
    EXPECT_EQ(stringByDeletingFileComponent(c.in), c.want);
  }
}

// Appending accepts an extension that differs in case and keeps the path as it is, unlike the
// filename function above, which would add a second one. Replacing does rewrite the case, so
// ".TXT" becomes ".txt". With no extension given, both return the path unchanged.
TEST(PathExtension, AppendReplaceAndMatch) {
  EXPECT_EQ(stringByAppendingPathExtensionIfNecessary(u"/a/b.TXT", u"txt"), u"/a/b.TXT");
  EXPECT_EQ(stringByAppendingPathExtensionIfNecessary(u"/a/b", u"txt"), u"/a/b.txt");
  EXPECT_EQ(stringByAppendingPathExtensionIfNecessary(u"/a/b.rtf", std::nullopt), u"/a/b.rtf");
  EXPECT_EQ(stringByReplacingPathExtensionWith(u"/a/b.TXT", u"txt"), u"/a/b.txt");
  EXPECT_EQ(stringByReplacingPathExtensionWith(u"/a/b.txt", u"txt"), u"/a/b.txt");
  EXPECT_EQ(stringByReplacingPathExtensionWith(u"/a/b", u"rtf"), u"/a/b.rtf");
  EXPECT_EQ(stringByReplacingPathExtensionWith(u"/a/b.txt", std::nullopt), u"/a/b.txt");

  // The list mixes cases on purpose: case is ignored both in the path and in the list entries.
  const std::vector<std::u16string> list = {u"rtf", u"TXT"};
  EXPECT_TRUE(pathMatchingExtensions(u"/a/b.txt", list));
  EXPECT_TRUE(pathMatchingExtensions(u"/a/b.RTF", list));
  EXPECT_FALSE(pathMatchingExtensions(u"/a/b.pdf", list));
  EXPECT_FALSE(pathMatchingExtensions(u"/a/b.txt", std::vector<std::u16string>{}));
}

TEST(PathExtension, MatchingTypesTakesTheFilesTypeCode) {
  testing::ScratchFolder dir;
  // Neither file name has an extension, so a match can only come from the type code, and only one
  // of the two files gets one.
  const std::u16string typed = utf16FromUtf8(dir.file("notes"));
  const std::u16string plain = utf16FromUtf8(dir.file("other"));
  // Fatal on failure, because without a stored type code the checks below would say nothing about
  // matching.
  ASSERT_TRUE(setFileHFSTypeCode(fourCharCode("TEXT"), typed));
  // An entry in single quotes is a type code, one without quotes an extension. Type codes compare
  // exactly, extensions without regard to case.
  const std::vector<std::u16string> list = {u"rtf", u"'TEXT'"};
  EXPECT_TRUE(pathMatchingExtensionsOrTypes(typed, list));
  EXPECT_FALSE(pathMatchingExtensionsOrTypes(plain, list));
  EXPECT_TRUE(pathMatchingExtensionsOrTypes(plain + u".RTF", list));  // by extension, nothing read
  EXPECT_FALSE(pathMatchingExtensionsOrTypes(typed, std::vector<std::u16string>{u"'text'"}));  // exact
  EXPECT_FALSE(pathMatchingExtensionsOrTypes(typed, std::vector<std::u16string>{}));
  EXPECT_FALSE(pathMatchingExtensionsOrTypes(u"", list));
}

// The extension ends at "?" or "#", so the query of a web address is not part of it. One character
// that is neither letter nor digit rejects all of it: "tar-gz" gives nothing, not "tar". The limit
// is 17 units, the same as for appending to a filename: a to q passes, a to r does not.
TEST(PathExtension, ValidOnesAreShortAndAlphanumeric) {
  struct Case {
    std::u16string_view path, valid;
  } cases[] = {
      {u"/x/page.php?id=3", u"php"},
      {u"/x/a.tar-gz", u""},
      {u"/x/a.txt", u"txt"},
      {u"/x/a.\u00E9t\u00E9", u"\u00E9t\u00E9"},  // letters of any script
      {u"/x/a.", u""},
      {u"/x/a", u""},
      {u"/x/a.abcdefghijklmnopq", u"abcdefghijklmnopq"},
      {u"/x/a.abcdefghijklmnopqr", u""},
      {u"/x/a.html#top", u"html"},
      {u"/x/a.#x", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(validPathExtension(c.path), c.valid);
  }
}

// Volumes a test can name without mounting anything.
const std::vector<MountedVolume> kVolumes = {
    {u"USB", u"/media/ann/USB"},
    {u"Backup:2024", u"/mnt/Backup:2024"},
    {u"Twin", u"/media/ann/Twin"},
    {u"Twin", u"/mnt/Twin"},
    {u"Root", u"/run/media/bob/Root"},  // shares the root's name
};

// Colons and slashes swap roles, so a name holding ":" shows "/" in the HFS form. A path strictly
// below a mount point starts with that volume's name; others start with the root's. The root is
// also used when a volume name is shared with another volume or with the root, since the way back
// could not tell which one was meant.
TEST(HFSForm, VolumeNameFirstAndColonsBetween) {
  using path_text_internal::hfsFromAbsolute;
  struct Case {
    std::u16string_view posix, hfs;
  } cases[] = {
      {u"/", u"Root:"},
      {u"/home/ann/a:b", u"Root:home:ann:a/b"},
      {u"/home/ann/", u"Root:home:ann:"},
      {u"/media/ann/USB/Docs/x", u"USB:Docs:x"},
      {u"/media/ann/USB/", u"USB:"},
      {u"/media/ann/USB", u"Root:media:ann:USB"},  // the mount folder itself
      {u"/media/ann/USBX/a", u"Root:media:ann:USBX:a"},
      {u"/mnt/Backup:2024/a", u"Backup/2024:a"},
      {u"/mnt/Twin/a", u"Root:mnt:Twin:a"},  // two volumes share the name
      {u"/run/media/bob/Root/a", u"Root:run:media:bob:Root:a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.posix));
    EXPECT_EQ(hfsFromAbsolute(c.posix, u"Root", kVolumes), std::u16string(c.hfs));
  }
}

TEST(HFSForm, RoundTripsEveryAbsolutePath) {
  using path_text_internal::hfsFromAbsolute;
  using path_text_internal::posixFromHfs;
  // The pieces are joined without separators, so they yield doubled slashes, names that merely
  // begin like a volume, and real mount paths such as "/mnt/Twin". Each of these must survive the
  // trip there and back.
  const std::u16string_view pieces[] = {u"/",         u"a",   u":",     u"media", u"ann", u"USB",
                                        u"mnt",       u"Twin", u"Root", u"..",    u".",   u"\u00E9",
                                        u"Backup:2024", u"run", u"bob"};
  // The fixed seed gives the same paths on each run, so a failure can be repeated.
  std::mt19937 random(14);
  for (int n = 0; n < 3000; ++n) {
    std::u16string p = u"/";
    // Zero to seven pieces; zero leaves the bare "/".
    const int count = static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k) p += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(narrow(p));
    // The three root names cover one that a mounted volume also has, one that no volume has, and
    // one with a colon, which must be swapped in both directions.
    for (std::u16string_view root : {u"Root", u"File System", u"a:b"}) {
      const std::optional<std::u16string> hfs = hfsFromAbsolute(p, root, kVolumes);
      ASSERT_TRUE(hfs);
      EXPECT_EQ(posixFromHfs(*hfs, root, kVolumes), p) << narrow(*hfs);
    }
  }
}

TEST(HFSForm, TextWithoutSlashIsKeptAndRelativePathsStartAtTheCurrentFolder) {
  // Without a slash the text is taken to be in HFS form already, or a plain name, and is not
  // resolved against the current folder.
  EXPECT_EQ(HFSPath(u"plain"), u"plain");
  EXPECT_EQ(HFSPath(u""), u"");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::u16string here = utf16FromUtf8(cwd);
  // If the current folder is "/", appending "/a/b" to it would give two slashes, hence the empty
  // prefix.
  EXPECT_EQ(POSIXPath(HFSPath(u"a/b")), (here == u"/" ? u"" : here) + u"/a/b");
  // On this machine, whatever is mounted where.
  for (std::u16string_view p : {u"/", u"/tmp/x:y", u"/media/", u"/home//a/"}) {
    SCOPED_TRACE(narrow(p));
    EXPECT_EQ(POSIXPath(HFSPath(p)), p);
  }
}

// Text that starts with "/" is POSIX already and keeps its colons. Otherwise the part before the
// first colon is looked up as a volume, and if that fails the whole text is placed below "/".
// Relative text is therefore put under the root, not under the current folder as HFSPath does.
TEST(POSIXForm, HFSTextOrAPathBelowTheRoot) {
  testing::ScopedEnvironment env;
  env.set("HOME", "/home/ann");
  using path_text_internal::posixFromHfs;
  EXPECT_EQ(POSIXPath(u""), u"");
  EXPECT_EQ(POSIXPath(u"Users/x"), u"/Users/x");
  EXPECT_EQ(POSIXPath(u"~/x"), u"/home/ann/x");
  EXPECT_EQ(POSIXPath(u"/a:b"), u"/a:b");
  EXPECT_EQ(POSIXPath(u"No Such Disk:Users:x"), u"/No Such Disk:Users:x");
  EXPECT_EQ(POSIXPath(rootVolumeName() + u":home:ann"), u"/home/ann");
  // After the volume name, colons separate folders and a slash is a colon within a name, so "b/c"
  // comes back as "b:c".
  EXPECT_EQ(posixFromHfs(u"USB:a:b/c", u"Root", kVolumes), u"/media/ann/USB/a/b:c");
  // Two volumes are called Twin, so the lookup gives no answer instead of picking one.
  EXPECT_EQ(posixFromHfs(u"Twin:a", u"Root", kVolumes), std::nullopt);
  EXPECT_EQ(posixFromHfs(u":a", u"Root", kVolumes), std::nullopt);
}

// "/tmp" is matched as a plain text prefix, so "/tmpfiles" counts, while "/var/tmp" and TMPDIR are
// matched by whole components. A mail attachment counts only below Library/Mail of the current
// HOME and inside a ".mimeattach" folder.
TEST(TemporaryPath, TmpVarTmpTmpdirAndMailAttachments) {
  testing::ScopedEnvironment env;
  // The trailing slash must not matter: the folder without it still counts as temporary.
  env.set("TMPDIR", "/home/ann/scratch/");
  env.set("HOME", "/home/ann");
  struct Case {
    std::u16string_view path;
    bool want;
  } cases[] = {
      {u"/tmp/x", true},
      {u"/tmpfiles", true},
      {u"/var/tmp/x", true},
      {u"/var/tmpx", false},
      {u"/home/ann/scratch", true},
      {u"/home/ann/scratch/a", true},
      {u"/home/ann/scratchpad", false},
      {u"/home/ann/Library/Mail/x.mimeattach/a.pdf", true},
      {u"/home/ann/Library/Mail/x/a.pdf", false},
      {u"/home/bob/Library/Mail/x.mimeattach/a.pdf", false},
      {u"/usr/share", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(isTemporaryPath(c.path), c.want);
  }
}

}  // namespace
}  // namespace quillora
