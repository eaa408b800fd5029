// SPDX-License-Identifier: Apache-2.0
// Internet-location files: small files that stand for an address (a web
// page, an FTP server, a mail address, a news group, a screen-sharing host, a
// local file). Recognising them, reading the address out of every form they
// come in, choosing the extension that suits an address, and making them.
//
//   createInternetLocation(*URL::URLWithString(u"https://example.org/"), u"/home/ann/Example.webloc");
//   resolveInternetLocation(u"/home/ann/Example.webloc");      // u"https://example.org/"
//   pathExtensionForInternetLocation(u"mailto:ann@example.org"); // u"mailloc"
//
// Forms read: the property list of a `.webloc` and its kin (a dictionary
// with one "URL" text, XML or binary), the 'url ' or 'TEXT' resource of the
// resource fork, the shortcut text of a `.url` file ("[InternetShortcut]",
// "URL=..."), and the freedesktop link of a `.desktop` file ("Type=Link",
// "URL=..."), as Linux file managers and browsers save links (KDE's
// "URL[$e]=" with its variables expanded, and localised keys). A location
// file is small: one over 1 MiB is none of these forms, nor is an address
// that expands past 1 MiB. Reading is linear in the file's size.
//
// Type codes are the four-character codes of file_metadata.h, here in their
// quoted text form ("'ilht'").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/four_char_code.h"
#include "quillora/platform/system/url.h"

namespace quillora {

// Every name that marks an internet location, type codes quoted: "'ilht'",
// "'ilft'", "'ilfi'", "'ilma'", "'ilnw'", "'ilaf'", "'ilat'", "'ilns'",
// "'ilge'", "'ilvn'", "webloc", "mailloc", "newsloc", "fileloc", "ftploc",
// "inetloc", "vncloc", "url", "URL", "'LINK'". Built once.
[[nodiscard]] QUILLORA_API const std::vector<std::u16string>& InternetLocationTypes();

// True when `type` (quoted) is one of the type codes above, else when the
// extension is one of "webloc", "mailloc", "ftploc", "inetloc", "newsloc",
// "fileloc", "vncloc", "url" in any letter case. False when neither is given.
[[nodiscard]] QUILLORA_API bool isInternetLocationExtension(std::optional<std::u16string_view> extension,
                                               std::optional<std::u16string_view> type);

// isInternetLocationExtension of the path's extension and the file's type
// code; also true for a `.desktop` file of Type=Link.
[[nodiscard]] QUILLORA_API bool isInternetLocationFile(std::u16string_view path);

// The address the file stands for, or none: not a location file, nothing
// there, no form holds an address, or the one found is not text (a "URL"
// entry that is data, a resource that is not UTF-8).
[[nodiscard]] QUILLORA_API std::optional<std::u16string> resolveInternetLocation(std::u16string_view path);

// The extension for a new location file: "fileloc" for a file URL, "webloc"
// for http(s), "ftploc" for ftp, sftp and ftps, "mailloc" for mailto,
// "newsloc" for news and nntp, "vncloc" for vnc, "inetloc" for any other
// scheme or none. Plain text is classified by the address predicates of
// url.h in that order ("vnc://" by its prefix); empty text gives none.
[[nodiscard]] QUILLORA_API std::u16string pathExtensionForInternetLocation(const URL& address);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> pathExtensionForInternetLocation(std::u16string_view address);

// The type code createInternetLocation gives an address: 'ilfi', 'ilht',
// 'ilft', 'ilnw', 'ilma', else 'ilge'.
[[nodiscard]] QUILLORA_API FourCharCode internetLocationTypeCode(const URL& address);
[[nodiscard]] QUILLORA_API FourCharCode internetLocationTypeCode(std::u16string_view address);

// Writes the location file at path: the property list {"URL": address} as
// the data (XML), the address's UTF-8 as the 'TEXT' and 'url ' resources
// (ID 256) with the 'drag' resource (ID 128) that lists them (big-endian, as
// the desktop's own files hold it and as resource data is everywhere else;
// the files of earlier versions hold it in the processor's order), and the type
// code. False for an empty path or address, when the file cannot be written
// (an existing link, folder or special file there is left alone) or its fork
// cannot be opened (the property list then stays), and when the type code
// cannot be set. The data is replaced whole: a reader sees the old file or
// the new one.
QUILLORA_API bool createInternetLocation(const URL& address, std::u16string_view path);
QUILLORA_API bool createInternetLocation(std::u16string_view address, std::u16string_view path);

// One resource a 'drag' resource lists.
struct QUILLORA_API DragEntry {
  // The resource's type and ID.
  FourCharCode type = 0;
  std::int16_t id = 0;
  friend bool operator==(const DragEntry&, const DragEntry&) = default;
// Same type and ID.
};

// The resources a 'drag' resource lists: a 16-byte header whose last two
// bytes count the 16-byte entries that follow. Read in either byte order:
// the one in which the count agrees with the size, and where both do, the
// one in which the version reads 1. None when neither order fits.
[[nodiscard]] QUILLORA_API std::optional<std::vector<DragEntry>> dragResourceEntries(std::string_view bytes);

// Writes the shortcut text "[InternetShortCut]\nURL=address\n" at path, whole,
// in UTF-8; no type code. False for an empty path or address, for text
// holding a line break (it would add lines of its own to the file), and when
// the file cannot be written.
QUILLORA_API bool createURL(const URL& address, std::u16string_view path);
QUILLORA_API bool createURL(std::u16string_view address, std::u16string_view path);

// The file's type code in its quoted form ("'ilht'", "''" for none); none
// for an empty path or nothing there.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> fileHFSTypeCodeAtPath(std::u16string_view path);
// Sets the type code; false for an empty path, nothing there, or when the
// attribute could not be written.
QUILLORA_API bool setFileHFSTypeCode(FourCharCode code, std::u16string_view path);

}  // namespace quillora
