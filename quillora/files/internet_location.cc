// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/internet_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "quillora/platform/base/environment.h"
#include "quillora/files/resource_fork.h"
#include "quillora/platform/system/big_endian.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/line_model.h"
#include "quillora/text/trimming.h"

namespace quillora {

namespace {

constexpr std::size_t kLocationFileLimit = std::size_t{1} << 20;

constexpr FourCharCode kWeb = fourCharCode("ilht");
constexpr FourCharCode kFtp = fourCharCode("ilft");
constexpr FourCharCode kFile = fourCharCode("ilfi");
constexpr FourCharCode kMail = fourCharCode("ilma");
constexpr FourCharCode kNews = fourCharCode("ilnw");
constexpr FourCharCode kGeneric = fourCharCode("ilge");
constexpr FourCharCode kShortcut = fourCharCode("LINK");
constexpr FourCharCode kLocationCodes[] = {fourCharCode("LINK"), fourCharCode("ilaf"), fourCharCode("ilat"),
                                           kFile, kFtp, kGeneric, kWeb, kMail, fourCharCode("ilns"), kNews,
                                           fourCharCode("ilvn")};
constexpr std::u16string_view kLocationExtensions[] = {u"webloc", u"mailloc", u"ftploc", u"inetloc",
                                                       u"newsloc", u"fileloc", u"vncloc", u"url"};

constexpr FourCharCode kUrlResource = fourCharCode("url ");
constexpr FourCharCode kTextResource = fourCharCode("TEXT");
constexpr FourCharCode kDragResource = fourCharCode("drag");

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The extension of the last component: after its last '.', none for a name
// without one or one that only starts with a dot.
std::optional<std::u16string_view> extensionOf(std::u16string_view path) {
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  const std::size_t slash = path.rfind(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// The data of a location file; none for anything that is not a small
// regular file.
std::optional<Data> readSmallFile(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  return contentsOfSmallFile(utf8FromUtf16(path), kLocationFileLimit, true);
}

std::optional<std::u16string> utf8Text(std::string_view bytes) {
  std::u16string text;
  if (decodeUtf8(bytes, text).status != Utf8Status::Ok) return std::nullopt;
  return text;
}

// The locale names a localised key may carry, best first, as the desktop
// entry format looks them up for LC_MESSAGES "lang_COUNTRY.ENCODING@MODIFIER":
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang (the encoding is
// never part of the match). Empty for C and POSIX or when nothing is set.
std::vector<std::u16string> messageLocaleNames() {
  const std::string value(localeVariable("LC_MESSAGES").value_or(""));
  std::vector<std::u16string> names;
  const std::size_t at = value.find('@');
  const std::string modifier = at == std::string::npos ? std::string() : value.substr(at);
  std::string base = value.substr(0, std::min(at, value.find('.')));
  if (base.empty() || base == "C" || base == "POSIX") return names;
  const std::string lang = base.substr(0, base.find('_'));
  auto add = [&](const std::string& n) {
    std::u16string u = utf16FromUtf8(n);
    if (std::find(names.begin(), names.end(), u) == names.end()) names.push_back(std::move(u));
  };
  if (!modifier.empty()) add(base + modifier);
  add(base);
  if (!modifier.empty()) add(lang + modifier);
  add(lang);
  return names;
}

// A key as desktop entries spell it: "URL", "URL[de]", and with the flags
// of KDE's configuration files, "URL[$e]" or "URL[de][$e]".
struct EntryKey {
  std::u16string_view name, locale;
  bool expand = false;  // the $e flag
  bool valid = true;
};

EntryKey parseEntryKey(std::u16string_view key) {
  EntryKey k;
  const std::size_t open = key.find(u'[');
  k.name = trimmedWhiteSpaces(key.substr(0, open));
  for (std::size_t i = open; i != std::u16string_view::npos && i < key.size();) {
    const std::size_t close = key.find(u']', i);
    if (key[i] != u'[' || close == std::u16string_view::npos) {
      k.valid = false;
      break;
    }
    const std::u16string_view group = key.substr(i + 1, close - i - 1);
    if (group.starts_with(u'$')) {
      k.expand = k.expand || group.find(u'e') != std::u16string_view::npos;
    } else if (k.locale.empty() && !group.empty()) {
      k.locale = group;
    } else {
      k.valid = false;
    }
    i = close + 1;
    while (i < key.size() && (key[i] == u' ' || key[i] == u'\t')) ++i;
  }
  return k;
}

// The $e expansion of KDE's configuration files, without a shell: $VAR and
// ${VAR} become the variable's value (nothing when unset), "$$" a '$', and a
// leading '~' (alone or before '/') the home folder. None for what only a
// shell could answer ("$(...)") or a "${" that is never closed.
std::optional<std::u16string> expandEntryValue(std::u16string_view value) {
  auto variable = [](std::u16string_view name) -> std::u16string {
    const std::string n = utf8FromUtf16(name);
    const char* v = std::getenv(n.c_str());
    return v ? utf16FromUtf8(v) : std::u16string();
  };
  std::u16string out;
  std::size_t i = 0;
  if (value.starts_with(u'~') && (value.size() == 1 || value[1] == u'/')) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    out = utf16FromUtf8(home);
    i = 1;
  }
  for (; i < value.size(); ++i) {
    // Variables repeated could make a small file stand for gigabytes.
    if (out.size() > kLocationFileLimit) return std::nullopt;
    if (value[i] != u'$' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char16_t next = value[i + 1];
    if (next == u'$') {
      out += u'$';
      ++i;
    } else if (next == u'(') {
      return std::nullopt;
    } else if (next == u'{') {
      const std::size_t close = value.find(u'}', i + 2);
      if (close == std::u16string_view::npos) return std::nullopt;
      out += variable(value.substr(i + 2, close - i - 2));
      i = close;
    } else {
      std::size_t end = i + 1;
      while (end < value.size() && (value[end] == u'_' || (value[end] >= u'0' && value[end] <= u'9') ||
                                    (value[end] >= u'a' && value[end] <= u'z') ||
                                    (value[end] >= u'A' && value[end] <= u'Z')))
        ++end;
      if (end == i + 1) {
        out += u'$';
        continue;
      }
      out += variable(value.substr(i + 1, end - i - 1));
      i = end - 1;
    }
  }
  if (out.size() > kLocationFileLimit) return std::nullopt;
  return out;
}

// The URL of a freedesktop desktop entry of Type=Link; none for any other
// entry. Values unescape \s, \n, \t, \r and \\. Of the URL keys the one
// for the user's messages locale wins, in the format's order of lookup, and
// the unlocalised key stands in for every other; a value marked [$e] is
// expanded as KDE's configuration files are (expandEntryValue).
std::optional<std::u16string> desktopLinkURL(std::string_view bytes) {
  std::optional<std::u16string> text = utf8Text(bytes);
  if (!text) return std::nullopt;
  const std::vector<std::u16string> locales = messageLocaleNames();
  bool inEntry = false, isLink = false, expand = false;
  std::optional<std::u16string> url;
  std::size_t urlRank = std::numeric_limits<std::size_t>::max();  // 0 best; locales.size() unlocalised
  std::u16string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, nl);
    rest = nl == std::u16string_view::npos ? std::u16string_view() : rest.substr(nl + 1);
    line = trimmedWhiteSpaces(line);
    if (line.empty() || line.front() == u'#') continue;
    if (line.front() == u'[') {
      if (inEntry) break;  // the main group ended
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    const EntryKey key = parseEntryKey(line.substr(0, eq));
    const std::u16string_view value = trimmedWhiteSpaces(line.substr(eq + 1));
    if (!key.valid) continue;
    if (key.name == u"Type" && key.locale.empty()) {
      isLink = value == u"Link";
    } else if (key.name == u"URL") {
      const auto found = std::find(locales.begin(), locales.end(), key.locale);
      const std::size_t rank = key.locale.empty() ? locales.size()
                               : found == locales.end() ? std::numeric_limits<std::size_t>::max()
                                                        : static_cast<std::size_t>(found - locales.begin());
      if (rank == std::numeric_limits<std::size_t>::max() || rank > urlRank) continue;
      std::u16string v;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
          const char16_t e = value[++i];
          v += e == u's' ? u' ' : e == u'n' ? u'\n' : e == u't' ? u'\t' : e == u'r' ? u'\r' : e;
        } else {
          v += value[i];
        }
      }
      url = std::move(v);
      expand = key.expand;
      urlRank = rank;
    }
  }
  // Only the value that won is expanded: once, and bounded.
  if (url && expand) url = expandEntryValue(*url);
  if (!isLink || !url || url->empty()) return std::nullopt;
  return url;
}

bool isDesktopLink(std::u16string_view path) {
  std::optional<std::u16string_view> ext = extensionOf(path);
  if (!ext || !equalsIgnoringCase(*ext, u"desktop")) return false;
  std::optional<Data> bytes = readSmallFile(path);
  return bytes && desktopLinkURL(*bytes);
}

// The shortcut-text form: the first line starting "URL=", or a file of one
// line that is the address alone (only under the "url" extension).
std::optional<std::u16string> shortcutAddress(std::u16string_view path, bool urlExtension) {
  std::optional<Data> bytes = readSmallFile(path);
  if (!bytes) return std::nullopt;
  std::optional<std::u16string> text = utf8Text(*bytes);
  if (!text) return std::nullopt;
  std::vector<std::u16string> all = lines(*text);
  for (const std::u16string& line : all)
    if (startsWithIgnoringCase(line, u"URL=")) return stringByTrimmingWhiteSpaces(std::u16string_view(line).substr(4));
  if (all.size() == 1 && urlExtension) {
    std::u16string only = stringByTrimmingWhiteSpaces(all.front());
    // A section header ("[InternetShortcut]" with nothing below it) names
    // no address.
    const bool header = only.size() >= 2 && only.front() == u'[' && only.back() == u']';
    if (!only.empty() && !header) return only;
  }
  return std::nullopt;
}

std::optional<std::u16string> forkAddress(std::u16string_view path, const std::optional<Data>& bytes) {
  if (!bytes) return std::nullopt;
  std::optional<ResourceFork> fork = ResourceFork::forkForReadingFromData(path, *bytes);
  if (!fork) return std::nullopt;
  std::optional<Data> address = fork->dataForTypeAtIndex(kUrlResource);
  if (!address) address = fork->dataForTypeAtIndex(kTextResource);
  if (!address || address->empty()) return std::nullopt;
  // Bytes that are not UTF-8 give no address; 'TEXT' is not tried then.
  return utf8Text(*address);
}

std::optional<std::u16string> propertyListAddress(std::u16string_view path) {
  std::optional<Data> bytes = readSmallFile(path);
  if (!bytes) return std::nullopt;
  const PropertyList entry = propertyListWithData(*bytes).objectForKey(u"URL");
  if (const std::u16string* url = entry.asText()) return *url;
  return std::nullopt;
}

// The 'drag' resource: a header (version 1, reserved, the count last) and an
// entry per resource (type, reserved, ID, reserved), 16 bytes each,
// big-endian as the desktop's own files hold it.
constexpr std::size_t kDragRecord = 16;

Data dragResource() {
  Data d;
  big_endian::append32(d, 1);
  d.append(10, '\0');
  big_endian::append16(d, 2);
  for (FourCharCode type : {kTextResource, kUrlResource}) {
    big_endian::append32(d, type);
    big_endian::append16(d, 0);
    big_endian::append16(d, 256);
    d.append(8, '\0');
  }
  return d;
}

}  // namespace

std::optional<std::vector<DragEntry>> dragResourceEntries(std::string_view bytes) {
  if (bytes.size() < kDragRecord || bytes.size() % kDragRecord != 0) return std::nullopt;
  const std::size_t records = bytes.size() / kDragRecord - 1;
  auto read = [&](std::size_t at, std::size_t width, bool big) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < width; ++k)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * (big ? width - 1 - k : k));
    return v;
  };
  // The order in which the count agrees with the size, and the version reads
  // 1 where both agree (a count of 0 or 257 reads the same either way).
  auto plausible = [&](bool big) { return read(14, 2, big) == records; };
  bool big = true;
  if (plausible(true) && plausible(false)) {
    big = read(0, 4, true) == 1 || read(0, 4, false) != 1;
  } else if (plausible(false)) {
    big = false;
  } else if (!plausible(true)) {
    return std::nullopt;
  }
  std::vector<DragEntry> entries;
  for (std::size_t i = 1; i <= records; ++i) {
    const std::size_t at = i * kDragRecord;
    entries.push_back({read(at, 4, big), static_cast<std::int16_t>(read(at + 6, 2, big))});
  }
  return entries;
}

namespace {

bool writeLocation(std::u16string_view text, FourCharCode code, std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  const std::string utf8 = utf8FromUtf16(text);
  if (utf8.empty()) return false;
  PropertyList plist = PropertyList::dictionary();
  plist.setObjectForKey(PropertyList::text(std::u16string(text)), u"URL");
  std::optional<Data> xml = dataWithPropertyList(plist, PropertyListFormat::xml);
  if (!xml || writeFileAtomically(utf8FromUtf16(path), *xml)) return false;
  std::optional<ResourceFork> fork = ResourceFork::initForWritingAtPath(path);
  if (!fork) return false;
  // As on the desktop, failures of the additions do not change the answer.
  fork->addData(utf8, kTextResource, 256);
  fork->addData(utf8, kUrlResource, 256);
  fork->addData(dragResource(), kDragResource, 128);
  return setFileHFSTypeCode(code, path);
}

bool writeShortcut(std::u16string_view text, std::u16string_view path) {
  if (path.empty() || text.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  if (text.find_first_of(u"\r\n") != std::u16string_view::npos) return false;
  std::string bytes = "[InternetShortCut]\nURL=";
  appendUtf8(text, bytes);
  bytes += '\n';
  return !writeFileAtomically(utf8FromUtf16(path), bytes);
}

}  // namespace

const std::vector<std::u16string>& InternetLocationTypes() {
  static const std::vector<std::u16string> types = {
      u"'ilht'", u"'ilft'", u"'ilfi'", u"'ilma'", u"'ilnw'",  u"'ilaf'",  u"'ilat'",  u"'ilns'", u"'ilge'", u"'ilvn'",
      u"webloc", u"mailloc", u"newsloc", u"fileloc", u"ftploc", u"inetloc", u"vncloc", u"url",    u"URL",    u"'LINK'"};
  return types;
}

namespace {

bool isLocationCode(FourCharCode code) {
  return std::find(std::begin(kLocationCodes), std::end(kLocationCodes), code) != std::end(kLocationCodes);
}

bool isLocationExtension(std::optional<std::u16string_view> extension) {
  if (!extension) return false;
  return std::any_of(std::begin(kLocationExtensions), std::end(kLocationExtensions),
                     [&](std::u16string_view e) { return equalsIgnoringCase(*extension, e); });
}

}  // namespace

bool isInternetLocationExtension(std::optional<std::u16string_view> extension,
                                 std::optional<std::u16string_view> type) {
  if (type)
    if (std::optional<FourCharCode> code = hfsTypeCodeFromFileType(*type); code && isLocationCode(*code)) return true;
  return isLocationExtension(extension);
}

bool isInternetLocationFile(std::u16string_view path) {
  std::optional<std::u16string> type = fileHFSTypeCodeAtPath(path);
  if (isInternetLocationExtension(extensionOf(path), type)) return true;
  return isDesktopLink(path);
}

std::optional<std::u16string> resolveInternetLocation(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::u16string_view> ext = extensionOf(path);
  if (ext && equalsIgnoringCase(*ext, u"desktop")) {
    std::optional<Data> bytes = readSmallFile(path);
    return bytes ? desktopLinkURL(*bytes) : std::nullopt;
  }
  // One open file for the type code and the fork: resolving is mostly
  // system calls (bench/compression_bench.cc).
  const FinderInfoAndFork metadata = finderInfoAndForkAtPath(path);
  if (!metadata.exists) return std::nullopt;
  // The code itself, not its quoted text: the same test as
  // isInternetLocationExtension without the round trip through text.
  const FourCharCode type = metadata.finderInfo ? metadata.finderInfo->type() : 0;
  if (!isLocationCode(type) && !isLocationExtension(ext)) return std::nullopt;

  const bool urlExtension = ext && equalsIgnoringCase(*ext, u"url");
  if (urlExtension || type == kShortcut) return shortcutAddress(path, urlExtension);
  if (std::optional<std::u16string> address = forkAddress(path, metadata.resourceFork)) return address;
  return propertyListAddress(path);
}

std::u16string pathExtensionForInternetLocation(const URL& address) {
  if (address.isFileURL()) return u"fileloc";
  const std::optional<std::u16string> scheme = address.scheme();
  if (!scheme) return u"inetloc";
  auto is = [&](std::u16string_view s) { return equalsIgnoringCase(*scheme, s); };
  if (is(u"http") || is(u"https")) return u"webloc";
  if (is(u"ftp") || is(u"sftp") || is(u"ftps")) return u"ftploc";
  if (is(u"mailto")) return u"mailloc";
  if (is(u"news") || is(u"nntp")) return u"newsloc";
  if (is(u"vnc")) return u"vncloc";
  return u"inetloc";
}

std::optional<std::u16string> pathExtensionForInternetLocation(std::u16string_view address) {
  if (isFileStringURL(address)) return u"fileloc";
  if (isHTTPStringURL(address)) return u"webloc";
  if (isFTPStringURL(address)) return u"ftploc";
  if (isNewsStringURL(address)) return u"newsloc";
  if (isMailStringURL(address)) return u"mailloc";
  if (startsWithIgnoringCase(address, u"vnc://")) return u"vncloc";
  if (address.empty()) return std::nullopt;
  return u"inetloc";
}

FourCharCode internetLocationTypeCode(const URL& address) {
  if (address.isFileURL()) return kFile;
  const std::optional<std::u16string> scheme = address.scheme();
  if (!scheme) return kGeneric;
  auto is = [&](std::u16string_view s) { return equalsIgnoringCase(*scheme, s); };
  if (is(u"http") || is(u"https")) return kWeb;
  if (is(u"ftp") || is(u"sftp") || is(u"ftps")) return kFtp;
  if (is(u"news") || is(u"nntp")) return kNews;
  if (is(u"mailto")) return kMail;
  return kGeneric;
}

FourCharCode internetLocationTypeCode(std::u16string_view address) {
  if (isFileStringURL(address)) return kFile;
  if (isHTTPStringURL(address)) return kWeb;
  if (isFTPStringURL(address)) return kFtp;
  if (isNewsStringURL(address)) return kNews;
  if (isMailStringURL(address)) return kMail;
  return kGeneric;
}

bool createInternetLocation(const URL& address, std::u16string_view path) {
  return writeLocation(address.absoluteString(), internetLocationTypeCode(address), path);
}

bool createInternetLocation(std::u16string_view address, std::u16string_view path) {
  return writeLocation(address, internetLocationTypeCode(address), path);
}

bool createURL(const URL& address, std::u16string_view path) { return writeShortcut(address.absoluteString(), path); }

bool createURL(std::u16string_view address, std::u16string_view path) { return writeShortcut(address, path); }

std::optional<std::u16string> fileHFSTypeCodeAtPath(std::u16string_view path) {
  FSRef ref;
  if (path.empty() || !getFSRef(&ref, path)) return std::nullopt;
  return fileTypeForHFSTypeCode(typeCodeAtPath(path));
}

bool setFileHFSTypeCode(FourCharCode code, std::u16string_view path) {
  if (path.empty()) return false;
  return setTypeCodeAtPath(code, path);
}

}  // namespace quillora
