// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/text_file_types.h"

#include <magic.h>

#include <array>
#include <span>

#include "quillora/files/internet_location.h"
#include "quillora/files/path_text.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

using Names = std::span<const std::u16string_view>;

// The plain-text extensions (tab is there twice, as it always was).
constexpr std::array<std::u16string_view, 116> kTextExtensions = {
    u"tex",      u"bibtex",  u"f",          u"for",       u"f77",         u"f90",      u"fpp",     u"x",
    u"v",        u"c",       u"cpp",        u"hpp",       u"cp",          u"m",        u"mm",      u"swift",
    u"h",        u"java",    u"applescript", u"pl",       u"py",          u"js",       u"lisp",    u"tcl",
    u"text",     u"txt",     u"org",        u"csv",       u"tsv",         u"tdf",      u"tab",     u"vcf",
    u"css",      u"seq",     u"log",        u"strings",   u"scriptsuite", u"scriptterminology", u"sdef", u"sh",
    u"rc",       u"hlp",     u"bib",        u"cls",       u"ml",          u"mli",      u"mly",     u"sty",
    u"mll",      u"sql",     u"sqc",        u"cmd",       u"lst",         u"con",      u"tab",     u"bat",
    u"err",      u"pp",      u"p",          u"pas",       u"inc",         u"command",  u"pir",     u"sw",
    u"swiss",    u"gb",      u"genbank",    u"em",        u"embl",        u"fasta",    u"gff",     u"aln",
    u"msf",      u"xchatlog", u"conf",      u"cfg",       u"config",      u"template", u"lpd",     u"wrl",
    u"hs",       u"lhs",     u"ss",         u"scm",       u"mis",         u"xd",       u"ans",     u"rb",
    u"ads",      u"adb",     u"erl",        u"hrl",       u"crash",       u"textile",  u"markdown", u"mdtext",
    u"mdown",    u"mark",    u"mkdown",     u"mmd",       u"mdwn",        u"md",       u"json",    u"dot",
    u"nb",       u"haml",    u"sass",       u"taskpaper", u"ft",          u"xqy",      u"xq",      u"pgn",
    u"entitlements", u"lua", u"srt",        u"mediawiki"};

// Type codes are held with their quotes, six units in all, and compare exactly, unlike extensions,
// which ignore case.
constexpr std::u16string_view kTextTypeCodes[] = {u"'TEXT'", u"'ttro'", u"'sEXT'", u"'TERO'"};

constexpr std::u16string_view kOpenOfficeExtensions[] = {u"odt", u"ott", u"stw", u"sxw"};
// "dot" is among the plain-text extensions too, so such a file is both text and Word by these
// tests; a caller that needs one answer must choose the order in which it asks.
constexpr std::u16string_view kWordExtensions[] = {u"doc", u"dot", u"docx", u"dotx", u"docm", u"dotm"};
constexpr std::u16string_view kWordTypes[] = {u"'W8TN'", u"'W8BN'"};
constexpr std::u16string_view kRTFExtensions[] = {u"rtf", u"rtfd"};
// 'ttro' and 'sEXT' are also in kTextTypeCodes, so a file with one of them can pass the text test
// and the RTF test.
constexpr std::u16string_view kRTFTypes[] = {u"'RTF '", u"'ttro'", u"'sEXT'"};
// Each of these is in kTextExtensions as well, so a Markdown file is also a text file.
constexpr std::u16string_view kMarkDownExtensions[] = {u"md",     u"mmd",    u"mdwn",    u"mark",    u"mdown",
                                                       u"mdtext", u"mkdown", u"textile", u"markdown"};
constexpr std::u16string_view kClippingExtensions[] = {u"textClipping", u"clipping"};
constexpr std::u16string_view kClippingTypes[] = {u"'clpt'"};
// What the library loads as styled text: the RTF and RTFD readers and the
// HTML import of host/platform/rich.
constexpr std::u16string_view kAttributedTypes[] = {u"rtf", u"rtfd", u"html", u"htm", u"'RTF '"};

// Extensions: the same length, then equal ignoring case.
bool sameExtension(std::u16string_view a, std::u16string_view b) {
  // Equal lengths let the loop below index both texts with one i.
  if (a.size() != b.size()) return false;
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[a[i]] != upper[b[i]]) return false;
  return true;
}

bool anyExtension(std::optional<std::u16string_view> extension, Names names) {
  // An absent extension and an empty one are the same here: neither matches a name.
  if (!extension || extension->empty()) return false;
  for (std::u16string_view n : names)
    if (sameExtension(*extension, n)) return true;
  return false;
}

bool anyType(std::optional<std::u16string_view> type, Names types) {
  if (!type) return false;
  for (std::u16string_view t : types)
    if (*type == t) return true;
  return false;
}

std::u16string upperCase(std::u16string_view s) {
  std::u16string out(s);
  const char16_t* upper = upperCharsTable();
  // Maps unit by unit, so the length never changes.
  for (char16_t& c : out) c = upper[c];
  return out;
}

// Each name and its upper-case form, type codes as they are.
std::vector<std::u16string> withUpperCase(Names names) {
  std::vector<std::u16string> out;
  for (std::u16string_view n : names) {
    // Each name is followed at once by its upper-case form: "odt", "ODT", "ott", "OTT" and so on.
    out.emplace_back(n);
    out.push_back(upperCase(n));
  }
  return out;
}

std::vector<std::u16string> list(std::initializer_list<Names> parts) {
  std::vector<std::u16string> out;
  for (Names part : parts)
    for (std::u16string_view n : part) out.emplace_back(n);
  return out;
}

std::optional<std::u16string> typeCodeOf(std::u16string_view path) {
  std::optional<std::u16string> type = fileHFSTypeCodeAtPath(path);
  // A code in use has two quotes and four characters. Any other size becomes none, which lets
  // isTextFile go on to look at the contents.
  if (!type || type->size() != 6) return std::nullopt;  // "''": the file has none
  return type;
}

// The MIME type libmagic reads from the file's contents; none when it cannot.
std::optional<std::string> mimeTypeOfFile(std::u16string_view path) {
  // Opened and loaded once, at the first call, and kept for the life of the program. If that fails
  // the cookie stays null, and every later call answers none without trying again.
  static magic_t cookie = [] {
    // MAGIC_SYMLINK has links followed to their targets. MAGIC_ERROR makes a file that cannot be
    // opened a null result instead of a message that would pass for a type.
    magic_t m = magic_open(MAGIC_MIME_TYPE | MAGIC_SYMLINK | MAGIC_ERROR);
    if (m && magic_load(m, nullptr) != 0) {
      magic_close(m);
      m = nullptr;
    }
    return m;
  }();
  if (!cookie) return std::nullopt;
  const std::string file = utf8FromUtf16(path);
  const char* type = magic_file(cookie, file.c_str());
  if (!type) return std::nullopt;
  // The text belongs to the cookie and changes with the next magic_file, so it is copied.
  return std::string(type);
}

}  // namespace

const std::vector<std::u16string>& CustomTextFileTypes() {
  // The default is read once, at the first call; a change to it afterwards has no effect until the
  // program starts again. The vector is never deleted, so the reference answered stays valid even
  // while other statics are destroyed.
  static const auto* custom = [] {
    return new std::vector<std::u16string>(
        plainTextExtensionsOfDefault(standardUserDefaults().objectForKey("AdditionalPlainTextExtensions")));
  }();
  return *custom;
}

std::vector<std::u16string> plainTextExtensionsOfDefault(const PropertyList& value) {
  std::vector<std::u16string> out;
  {
    std::vector<std::u16string> parts;
    // The value may be one text or an array of texts. Anything else leaves parts empty, and the
    // result is an empty list.
    if (const std::u16string* text = value.asText()) {
      // A text of extensions separated by ".".
      std::u16string_view rest = *text;
      while (true) {
        const std::size_t dot = rest.find(u'.');
        // Without a further dot, substr takes all that is left, so the last part is added before
        // the loop ends. "log.nfo" gives "log" and "nfo"; ".log" gives an empty part and "log".
        parts.emplace_back(rest.substr(0, dot));
        if (dot == std::u16string_view::npos) break;
        rest.remove_prefix(dot + 1);
      }
    } else if (value.asArray()) {
      // Elements that are not texts are passed over; the others keep their order.
      for (std::size_t i = 0; i < value.count(); ++i)
        if (const std::u16string* element = value.objectAtIndex(i).asText()) parts.push_back(*element);
    }
    // Parts of both forms pass the same check here. Duplicates are not removed.
    for (std::u16string& part : parts)
      if (isValidPathExtension(part)) out.push_back(std::move(part));
  }
  return out;
}

std::vector<std::u16string> AttributedFileTypes() { return list({kAttributedTypes}); }

std::vector<std::u16string> TextFileTypes() {
  std::vector<std::u16string> out = {u"'TERO'", u"'TEXT'", u"'ttro'", u"'sEXT'"};
  // With the four codes above, the 116 extensions in two forms make 236 entries before the custom
  // ones. "tab" and "TAB" come twice, so a caller that needs distinct names must remove the
  // repeats.
  for (auto& e : withUpperCase(kTextExtensions)) out.push_back(std::move(e));
  for (const std::u16string& e : CustomTextFileTypes()) {
    out.push_back(e);
    out.push_back(upperCase(e));
  }
  return out;
}

std::vector<std::u16string> OpenOfficeFileTypes() { return withUpperCase(kOpenOfficeExtensions); }

std::vector<std::u16string> WordFileTypes() {
  // The same six names as kWordExtensions in another order. A new extension must go into both
  // lists, or the list of types and isWordExtension disagree. The result has 6 * 2 + 2 = 14
  // entries.
  static constexpr std::u16string_view kOrder[] = {u"doc", u"docm", u"docx", u"dot", u"dotm", u"dotx"};
  std::vector<std::u16string> out = withUpperCase(kOrder);
  for (std::u16string_view t : kWordTypes) out.emplace_back(t);
  return out;
}

std::vector<std::u16string> RTFFileTypes() {
  // Written out by hand from the names of kRTFExtensions and kRTFTypes, so a change to those must
  // be made here too.
  return {u"'ttro'", u"'sEXT'", u"rtf", u"rtfd", u"RTF", u"RTFD", u"'RTF '"};
}

std::vector<std::u16string> MarkDownFileTypes() {
  // Holds the nine names of kMarkDownExtensions in the order answered; keep the two in step.
  static constexpr std::u16string_view kOrder[] = {u"markdown", u"mdtext", u"mkdown", u"mdown",  u"mark",
                                                   u"mdwn",     u"mmd",    u"md",     u"textile"};
  return withUpperCase(kOrder);
}

std::vector<std::u16string> TextClippingTypes() { return list({kClippingExtensions, kClippingTypes}); }

bool isTextExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view> type) {
  // An absent extension counts as length 0, which keeps the dereference in the loop below from
  // running without a value.
  const std::size_t length = extension ? extension->size() : 0;
  if (length >= 1) {
    // A known extension settles the answer before the type code is looked at, whatever that code
    // is.
    if (anyExtension(extension, kTextExtensions)) return true;
    for (const std::u16string& custom : CustomTextFileTypes())
      if (sameExtension(*extension, custom)) return true;
  }
  // From here the extension is missing or unknown, and only a text type code can still make the
  // file text.
  if (!type || type->size() != 6 || !anyType(type, kTextTypeCodes)) return false;
  // A text type code: only a few kinds of files mislabelled that way are not.
  if (length == 3) {
    // With the code 'TEXT', "svg" is refused while an unknown "xyz" is accepted. The list is asked
    // only for extensions of three units, so a name of another length added here would never
    // match.
    static constexpr std::u16string_view kNot[] = {u"svg", u"eps", u"hqx", u"bin", u"zip", u"skp"};
    return !anyExtension(extension, kNot);
  }
  if (length == 2) {
    static constexpr std::u16string_view kNot[] = {u"ps", u"ai"};
    return !anyExtension(extension, kNot);
  }
  // Reached with no extension, or with an unknown one of one unit or more than three: the type
  // code alone is enough.
  return true;
}

bool isAttributedExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view> type) {
  static constexpr std::u16string_view kPlain[] = {u"text", u"txt"};
  // For "txt" and "text" the type code alone decides, and only the two styled codes count; even
  // 'RTF ' gives false.
  if (anyExtension(extension, kPlain)) {
    static constexpr std::u16string_view kStyledTypes[] = {u"'ttro'", u"'sEXT'"};
    return anyType(type, kStyledTypes);
  }
  // 'TEXT' overrules a styled extension, so "html" with that code is not styled text. This must
  // come before the extension test below, which would accept it.
  if (type && *type == u"'TEXT'") return false;
  // kAttributedTypes mixes extensions and a type code, so one list serves both tests.
  return anyExtension(extension, kAttributedTypes) || anyType(type, kAttributedTypes);
}

bool isOpenOfficeExtension(std::optional<std::u16string_view> extension) {
  return anyExtension(extension, kOpenOfficeExtensions);
}

bool isWordExtension(std::optional<std::u16string_view> extension) { return anyExtension(extension, kWordExtensions); }

bool isWordExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view> type) {
  return isWordExtension(extension) || anyType(type, kWordTypes);
}

bool isRTFExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view> type) {
  // Either one is enough: "txt" with the code 'ttro' counts as RTF here.
  return anyExtension(extension, kRTFExtensions) || anyType(type, kRTFTypes);
}

bool isMarkDownExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view>) {
  // The extension alone decides; the type code is accepted but not used.
  return anyExtension(extension, kMarkDownExtensions);
}

bool isTextClippingExtension(std::optional<std::u16string_view> extension, std::optional<std::u16string_view> type) {
  return anyExtension(extension, kClippingExtensions) || anyType(type, kClippingTypes);
}

bool isTextFile(std::u16string_view path) {
  const std::u16string_view extension = pathExtension(path);
  const std::optional<std::u16string> type = typeCodeOf(path);
  if (isTextExtension(extension, type)) return true;
  // An unknown extension or any type code ends the search with no, so the contents are read only
  // for files that have neither. "notes.xyz" is refused unread, while a bare "README" goes on to
  // libmagic.
  if (!extension.empty() || type) return false;
  const std::optional<std::string> mime = mimeTypeOfFile(path);
  // When no MIME type can be read the answer is no.
  return mime && mime->starts_with("text/");
}

bool isAttributedFile(std::u16string_view path) { return isAttributedExtension(pathExtension(path), typeCodeOf(path)); }
// No type code is fetched here, since the rule for these files uses the extension only; the same
// holds for isMarkDownFile.
bool isOpenOfficeFile(std::u16string_view path) { return isOpenOfficeExtension(pathExtension(path)); }
bool isWordFile(std::u16string_view path) { return isWordExtension(pathExtension(path), typeCodeOf(path)); }
bool isRTFFile(std::u16string_view path) { return isRTFExtension(pathExtension(path), typeCodeOf(path)); }
bool isMarkDownFile(std::u16string_view path) { return isMarkDownExtension(pathExtension(path)); }
bool isTextClippingFile(std::u16string_view path) {
  return isTextClippingExtension(pathExtension(path), typeCodeOf(path));
}

}  // namespace quillora
