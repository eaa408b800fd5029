// SPDX-License-Identifier: Apache-2.0
#include "cli/open_location.h"

#include <cstdio>
#include <system_error>

#include "cli/help.h"
#include "cli/messages.h"
#include "quillora/files/internet_location.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

namespace {

namespace fs = std::filesystem;

// `extension` has no dot: "webloc" becomes the pattern "*.webloc". The three texts go into XML
// unescaped, so they must not hold characters such as & or <.
struct LocationKind {
  const char* extension;
  const char* type;
  const char* comment;
};

// The kinds the system's MIME database does not know (it has .url as
// application/x-mswinurl).
constexpr LocationKind kKinds[] = {
    {"webloc", "application/x-webloc", "Web internet location"},
    {"fileloc", "application/x-fileloc", "File internet location"},
    {"ftploc", "application/x-ftploc", "FTP internet location"},
    {"mailloc", "application/x-mailloc", "Mail internet location"},
    {"newsloc", "application/x-newsloc", "News internet location"},
    {"vncloc", "application/x-vncloc", "Screen sharing internet location"},
    {"inetloc", "application/x-inetloc", "Internet location"},
};

constexpr const char* kTypesFile = "org.quillora.InternetLocations.xml";

// Files update-mime-database makes from the type files.
constexpr const char* kGenerated[] = {"XMLnamespaces", "aliases", "generic-icons", "globs", "globs2", "icons",
                                      "magic", "mime.cache", "subclasses", "treemagic", "types", "version"};

int fail(const std::string& message, int status) {
  printError(message);
  return status;
}

// What xdg-open must not be handed: an option, or control characters that
// could end a line of a desktop entry or a terminal's reading of it.
bool safeToOpen(const std::string& address) {
  if (address.empty() || address.front() == '-') return false;
  // Read as unsigned: the bytes of UTF-8 text from 0x80 up would be negative in a signed char and
  // be refused as below 0x20.
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

int openLocationCommand(const std::vector<std::string_view>& words) {
  if (asksForHelp(words)) return printHelp("open-location");
  // "--" ends the options, so that a file may be named "--help".
  const std::vector<std::string_view> args(words.begin() + (!words.empty() && words[0] == "--" ? 1 : 0), words.end());
  if (args.size() != 1 || args[0].empty()) return usageError(tr(u"open-location takes one FILE"), "open-location");
  const std::u16string path = utf16FromUtf8(args[0]);
  std::optional<std::u16string> address = resolveInternetLocation(path);
  if (!address) return fail(std::string(args[0]) + ": no internet location in this file", 1);
  const std::string bytes = utf8FromUtf16(*address);
  if (!safeToOpen(bytes)) return fail(std::string(args[0]) + ": refused to open the address '" + bytes + "'", 1);
  ProgramResult r = runProgram({"xdg-open", bytes});
  if (r.status != 0) return fail("xdg-open could not open " + bytes, 1);
  return 0;
}

std::vector<LocationDesktopFile> locationDesktopFiles(const fs::path& dataHome, const std::string& exec) {
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Made by 'quillora install-desktop'; 'quillora uninstall-desktop' removes it. -->\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  std::string mimeTypes;
  // Each row feeds both files: for "webloc" a mime-type element with its glob, and
  // "application/x-webloc;" for the entry's MimeType list.
  for (const LocationKind& k : kKinds) {
    types += std::string("  <mime-type type=\"") + k.type + "\">\n    <comment>" + k.comment +
             "</comment>\n    <glob pattern=\"*." + k.extension + "\"/>\n  </mime-type>\n";
    mimeTypes += std::string(k.type) + ";";
  }
  types += "</mime-info>\n";
  // Added to the opener's list only; the type file does not define it, as the system already does.
  mimeTypes += "application/x-mswinurl;";
  // %f stands for a single file, which matches openLocationCommand: it accepts exactly one.
  std::string opener =
      "# Made by 'quillora install-desktop'; 'quillora uninstall-desktop' removes it.\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Internet Location\n"
      "Comment=Opens the address an internet-location file stands for\n"
      "Exec=" + exec + " open-location %f\n"
      "Icon=text-html\n"
      "Terminal=false\n"
      "NoDisplay=true\n"
      "MimeType=" + mimeTypes + "\n";
  return {{dataHome / "mime" / "packages" / kTypesFile, std::move(types)},
          {dataHome / "applications" / "org.quillora.OpenLocation.desktop", std::move(opener)}};
}

void refreshMimeDatabase(const fs::path& dataHome) {
  const fs::path mime = dataHome / "mime";
  std::error_code ec;
  // Without a mime folder there is no database to rebuild or clear away.
  if (!fs::is_directory(mime, ec)) return;
  bool packages = false;
  // Any entry counts, including type files of other programs. A missing packages folder sets `ec`,
  // the loop does not run, and `packages` stays false.
  for (auto it = fs::directory_iterator(mime / "packages", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    packages = true;
  // Rebuilt also when ours was the last: that takes away the types' own files.
  if (programExists("update-mime-database"))
    runProgram({"update-mime-database", mime.string()}, ProgramOptions().silent());
  // The database still describes someone's types, so nothing of it may be removed.
  if (packages) return;
  // No type file left: what is there was generated from nothing.
  for (const char* name : kGenerated)
    if (fs::is_regular_file(fs::symlink_status(mime / name, ec))) fs::remove(mime / name, ec);
  // Takes away the type folders that are now empty. Folders with contents, links and the packages
  // folder itself stay.
  for (auto it = fs::directory_iterator(mime, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Kept apart from `ec`, which the loop tests: an error on one entry must not end the walk over
    // the others.
    std::error_code inner;
    if (it->is_directory(inner) && !it->is_symlink(inner) && it->path().filename() != "packages" &&
        fs::is_empty(it->path(), inner))
      fs::remove(it->path(), inner);
  }
}

}  // namespace quillora::cli
