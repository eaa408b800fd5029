// SPDX-License-Identifier: Apache-2.0
#include "cli/desktop_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "cli/desktop_program.h"
#include "cli/handler_names.h"
#include "cli/messages.h"
#include "cli/open_location.h"
#include "cli/service_catalogue.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/backends/bus/bus_desktop.h"
#include "quillora/backends/bus/bus_protocol.h"
#include "quillora/backends/bus/services_client.h"
#include "quillora/platform/text/utf.h"
#include "quillora/host/provider_main.h"

namespace quillora::cli {

namespace {

namespace fs = std::filesystem;

// The base folders only; plan and manifestPath add the parts below them.
struct Folders {
  fs::path data, config;
};

// An XDG folder from its variable, else from $HOME; relative values do not
// count, as the XDG rules say.
std::optional<fs::path> xdgFolder(const char* variable, const char* fallback) {
  // An empty variable counts as unset, since its first character is no slash. With
  // XDG_DATA_HOME=share and HOME=/home/u the data folder is /home/u/.local/share.
  const char* value = std::getenv(variable);
  if (value && *value == '/') return fs::path(value);
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return fs::path(home) / fallback;
  return std::nullopt;
}

// Both folders are needed. One variable set without a usable $HOME for the other gives none, and
// the commands stop.
std::optional<Folders> xdgFolders() {
  auto data = xdgFolder("XDG_DATA_HOME", ".local/share");
  auto config = xdgFolder("XDG_CONFIG_HOME", ".config");
  if (!data || !config) return std::nullopt;
  return Folders{*data, *config};
}

// Install and uninstall find each other through this path alone, so both must run with the same
// data folder.
fs::path manifestPath(const Folders& f) { return f.data / "quillora" / "installed"; }

// One line per entry: "folder\tPATH" or "file\tSIZE\tMTIME\tPATH".
struct Entry {
  // For a folder only the path counts; size and mtime stay 0 and are not written to the manifest.
  bool folder = false;
  fs::path path;
  std::uintmax_t size = 0;
  long long mtime = 0;  // nanoseconds
};

// Size and time stand for the contents when uninstall asks whether a file was changed. lstat does
// not follow links, so a link put in place of the file gives false and not the values of its
// target.
bool fingerprint(const fs::path& p, std::uintmax_t& size, long long& mtime) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<std::uintmax_t>(st.st_size);
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The full precision is
  // kept so that an edit within the same second still shows.
  mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

// A manifest that does not exist gives an empty list, which is the normal case of a first install.
std::vector<Entry> readManifest(const fs::path& p) {
  std::vector<Entry> entries;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    Entry e;
    if (kind == "folder") {
      e.folder = true;
    } else if (kind == "file") {
      std::string size, mtime;
      std::getline(fields, size, '\t');
      std::getline(fields, mtime, '\t');
      char* end = nullptr;
      e.size = std::strtoull(size.c_str(), &end, 10);
      e.mtime = std::strtoll(mtime.c_str(), &end, 10);
    } else {
      // Lines of an unknown kind are passed over, and the rest of the manifest still counts.
      continue;
    }
    std::string path;
    // The path is the last field and runs to the end of the line.
    std::getline(fields, path);
    // A relative path would be taken from the current folder, and uninstall would remove files
    // there; such entries are dropped.
    if (path.empty() || path[0] != '/') continue;
    e.path = path;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Whole or not at all, never through a link: a reader (the bus, the menu)
// never sees half a file.
std::optional<std::string> writeFile(const fs::path& p, const std::string& contents) {
  // No value means success; otherwise the text says what went wrong.
  return writeFileAtomically(p, contents);
}

// Makes `folder` and its missing parents, noting each one made.
std::optional<std::string> makeFolders(const fs::path& folder, std::vector<fs::path>& made) {
  std::vector<fs::path> missing;
  // Walks up from the folder to the first parent that exists, so `missing` has the deepest folder
  // first. The loop below goes through it backwards, as a parent must exist before its child.
  for (fs::path p = folder; !p.empty() && p != p.root_path() && !fs::exists(p); p = p.parent_path())
    missing.push_back(p);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    std::error_code ec;
    // create_directory also answers false, without an error, when the folder is already there, so
    // only a set `ec` is a failure.
    if (!fs::create_directory(*it, ec) && ec) return "cannot create " + it->string() + ": " + ec.message();
    // Noted one at a time, so after a failure further down `made` still names the folders that
    // were created.
    made.push_back(*it);
  }
  return std::nullopt;
}

// Lists the characters that need no quoting in either Exec form. Anything else, such as a space,
// '%' or a byte outside ASCII, makes the callers quote the whole word.
bool safeForExec(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '-' || c == '+';
  });
}

// A word for the shell-like Exec line of a bus service file, and for sh.
std::string shellWord(const std::string& s) {
  if (safeForExec(s)) return s;
  // Inside single quotes only the quote itself is special: it closes the quoting, adds an escaped
  // quote and opens it again. it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A word for the Exec key of a desktop entry: the Exec quoting, then the
// escaping of string values (so a backslash ends up as four).
std::string desktopExecWord(const std::string& s) {
  std::string word;
  if (safeForExec(s)) {
    word = s;
  } else {
    // In the quoted form these four characters need a backslash. The second pass must come after
    // this one, because it doubles the backslashes added here too: a$b becomes "a\$b" and then
    // "a\\$b".
    word = "\"";
    for (char c : s) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') word += '\\';
      word += c;
    }
    word += "\"";
  }
  std::string value;
  // A percent sign starts a field code in an Exec key, so a literal one is written twice, whether
  // or not the word is quoted.
  for (char c : word) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

// Desktop entry values are one line.
std::string oneLine(std::string s) {
  // A line break in a translation would otherwise end the value and start a line of its own in the
  // entry.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// A file still to be written. Having the whole list first lets install check every target before
// it touches one.
struct Planned {
  fs::path path;
  std::string contents;
};

// Builds the contents in memory and writes nothing. The folders only decide the paths, not the
// contents of the application entry, which is why --print-entry can pass "/" for both.
std::vector<Planned> plan(const Folders& f, const std::string& program) {
  const std::string busName = *bus::busNameForPort(kPortName);
  std::vector<Planned> files;
  // The file's base name and its Name line are the same bus name; the bus starts the program by
  // this Exec line when someone calls that name.
  files.push_back({f.data / "dbus-1" / "services" / (busName + ".service"),
                   "# Made by 'quillora install-desktop'; 'quillora uninstall-desktop' removes it.\n"
                   "[D-BUS Service]\n"
                   "Name=" + busName + "\n"
                   "Exec=" + shellWord(program) + " --bus\n"});

  Bundle bundle(Bundle::defaultRoot());
  // Name= is the untranslated text; Name[de]= and the like come from every
  // catalogue of the bundle, so the entry speaks each user's language
  // whoever installed it.
  const std::vector<std::string> languages = bundle.localizations();
  // Gives the plain line and then one `key[language]=` line for each translation that differs.
  // `title` sends the text through shownTitle first, for menu titles.
  auto localized = [&](const std::string& key, std::u16string_view text, bool title) {
    auto shown = [&](std::u16string_view t) { return oneLine(utf8FromUtf16(title ? shownTitle(t) : std::u16string(t))); };
    std::string lines = key + "=" + shown(text) + "\n";
    for (const std::string& language : languages) {
      std::optional<std::u16string> translated = bundle.localizedStringForKeyInLanguage(text, language);
      // A translation equal to the text is left out, since a desktop falls back to the plain key
      // anyway.
      if (translated && *translated != text) lines += key + "[" + language + "]=" + shown(*translated) + "\n";
    }
    return lines;
  };
  // The menu's entries and shortcuts name the desktop program itself: a
  // key press then starts one program, not `quillora` and then this one.
  const std::string menuProgram = (fs::path(program).parent_path() / kDesktopProgramName).string();
  std::string actions, sections;
  for (const ServiceDefinition& d : bundle.allServiceDefinitions()) {
    // Services of other ports are not answered by this program, so they get no menu action.
    if (d.port != kPortName) continue;
    // Each id in Actions needs a "Desktop Action" group of the same id, so both are built in one
    // pass. Handlers a and b give "a;b;" and two groups.
    actions += d.handler + ";";
    sections += "\n[Desktop Action " + d.handler + "]\n" + localized("Name", d.menuTitle, true) +
                "Exec=" + desktopExecWord(menuProgram) + " menu " + d.handler + "\n";
  }
  // The action groups go last: a group runs until the next header, so any main key placed after
  // them would belong to the last action.
  files.push_back({f.data / "applications" / (busName + ".desktop"),
                   "# Made by 'quillora install-desktop'; 'quillora uninstall-desktop' removes it.\n"
                   "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Quillora\n" +
                   localized("GenericName", u"Text Services", false) +
                   localized("Comment", u"Transforms the selected text: case, lines, tabs, quotes, encodings and more",
                             false) +
                   "Exec=" + desktopExecWord(program) + " --bus\n"
                   "Icon=accessories-text-editor\n"
                   "Terminal=false\n"
                   "Categories=Utility;TextTools;\n"
                   "Keywords=text;case;services;clipboard;\n"
                   "Actions=" + actions + "\n" + sections});

  // These commands are shell lines, so they take the shell quoting and not that of a desktop
  // entry.
  std::string q = shellWord(menuProgram);
  files.push_back({f.config / "quillora" / "shortcuts.xbindkeys",
                   "# Example shortcuts for Quillora, made by 'quillora install-desktop'.\n"
                   "# Use them with 'xbindkeys -f THIS_FILE', or bind the same commands in\n"
                   "# your desktop's keyboard settings (GNOME: Settings > Keyboard > Custom\n"
                   "# Shortcuts; KDE: System Settings > Shortcuts > Custom Shortcuts).\n"
                   "# --paste replaces the selection with the result; without it the result\n"
                   "# waits on the clipboard.\n"
                   "\n"
                   "# Choose a service for the selection\n"
                   "\"" + q + " menu --paste\"\n  Mod4 + s\n\n"
                   "# Upper case\n"
                   "\"" + q + " menu --paste doUpperService\"\n  Mod4+Shift + u\n\n"
                   "# Lower case\n"
                   "\"" + q + " menu --paste doLowerService\"\n  Mod4+Shift + l\n\n"
                   "# Trim the lines\n"
                   "\"" + q + " menu --paste doTrimService\"\n  Mod4+Shift + t\n"});
  // These join the same list, so the check for foreign files, the manifest and the removal cover
  // them like the others.
  for (LocationDesktopFile& l : locationDesktopFiles(f.data, desktopExecWord(program)))
    files.push_back({std::move(l.path), std::move(l.contents)});
  return files;
}

// Call it after the service files have been written or removed. Only the lack of a bus is passed
// over; other exceptions go on to the caller.
void reloadBus() {
  try {
    bus::ServicesClient client;
    client.reloadServiceFiles();
  } catch (const bus::BusUnavailable&) {
    // No session right now: the bus reads the folder when it starts.
  }
}

int failWith(const std::string& message) {
  printError(message);
  return 1;
}

}  // namespace

// All checks come before the first write: arguments, folders, program, paths, then files that are
// not ours. After that each file is written and fingerprinted, and the manifest is saved before
// the desktop is told.
int installDesktopCommand(const std::vector<std::string_view>& args) {
  // For packages: the application entry of a program installed elsewhere,
  // printed instead of installed.
  if (args.size() == 2 && args[0] == "--print-entry") {
    const std::string entryName = *bus::busNameForPort(kPortName) + ".desktop";
    for (const Planned& f : plan(Folders{"/", "/"}, std::string(args[1]))) {
      if (f.path.filename() != entryName) continue;
      std::string text = f.contents;
      // The line about uninstall-desktop does not hold for an entry that a package installs, so it
      // is cut off with its line break.
      if (text.starts_with("# Made by")) text.erase(0, text.find('\n') + 1);
      std::fputs(text.c_str(), stdout);
      // Output is buffered, so a full disk or closed pipe may show only at the flush; a package
      // build then sees status 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return failWith(tr(u"no application entry to print"));
  }
  if (!args.empty()) return failWith(tr(u"install-desktop takes no arguments"));
  std::optional<Folders> folders = xdgFolders();
  if (!folders) return failWith(tr(u"neither $XDG_DATA_HOME nor $HOME names an absolute folder"));
  // The entries run `quillora`, which users type too; it hands the desktop
  // commands on to this program beside it.
  std::error_code ec;
  std::optional<fs::path> found = siblingProgram("quillora", ec);
  // For a folder of that name is_regular_file answers false without an error, so one is set by
  // hand to give the message below its reason. An error already present is kept.
  if (found && !fs::is_regular_file(*found, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!found || ec) return failWith(tr(u"cannot find the quillora program: %@", {ec.message()}));
  const fs::path program = *found;
  // Tabs and line breaks separate the fields and entries of the manifest, so a path with one could
  // not be read back by uninstall.
  for (const fs::path& p : {program, folders->data, folders->config})
    if (p.string().find_first_of("\n\r\t") != std::string::npos) return failWith(tr(u"a path with a line break: %@", {p.string()}));

  fs::path manifest = manifestPath(*folders);
  std::vector<Entry> previous = readManifest(manifest);
  // Only files listed by an earlier install may be written over; folder entries do not count.
  auto ours = [&](const fs::path& p) {
    return std::any_of(previous.begin(), previous.end(), [&](const Entry& e) { return !e.folder && e.path == p; });
  };
  std::vector<Planned> files = plan(*folders, program.string());
  // symlink_status looks at the link itself, so a dangling link counts as existing too and is not
  // replaced.
  for (const Planned& f : files)
    if (fs::exists(fs::symlink_status(f.path)) && !ours(f.path))
      return failWith(tr(u"%@ exists and was not made by install-desktop; move it away first", {f.path.string()}));

  // makeFolders notes only what it creates, and on a second install the folders are already there.
  // Without this they would drop out of the manifest and stay behind after uninstall. A folder
  // deleted in between and made again is listed twice, which the is_directory test in uninstall
  // passes over.
  std::vector<fs::path> made;
  for (const Entry& e : previous)
    if (e.folder) made.push_back(e.path);
  std::vector<Entry> entries;
  // Writes the manifest anew from `made` and `entries` as they are at the time of the call.
  auto record = [&] {
    std::string text;
    for (const fs::path& folder : made) text += "folder\t" + folder.string() + "\n";
    for (const Entry& e : entries)
      text += "file\t" + std::to_string(e.size) + "\t" + std::to_string(e.mtime) + "\t" + e.path.string() + "\n";
    return writeFile(manifest, text);
  };
  // The manifest's folder comes first, so that record can write even if the very first file fails.
  // It is noted like the others and goes again with uninstall.
  if (auto wrong = makeFolders(manifest.parent_path(), made)) return failWith(*wrong);
  for (const Planned& f : files) {
    std::optional<std::string> wrong = makeFolders(f.path.parent_path(), made);
    if (!wrong) wrong = writeFile(f.path, f.contents);
    Entry e;
    e.path = f.path;
    // Read back from the disk, as the modification time is known only once the file is in place.
    if (!wrong && !fingerprint(f.path, e.size, e.mtime)) wrong = "cannot read back " + f.path.string();
    if (wrong) {
      record();  // what was made so far stays removable
      return failWith(*wrong);
    }
    // Listed only once written and fingerprinted, so each new file entry in the manifest has real
    // values to compare.
    entries.push_back(e);
    std::printf("%s\n", tr(u"installed %@", {f.path.string()}).c_str());
  }
  // Files of an earlier install that this one no longer makes stay listed.
  for (const Entry& e : previous)
    if (!e.folder && std::none_of(entries.begin(), entries.end(), [&](const Entry& n) { return n.path == e.path; }))
      entries.push_back(e);
  // Saved before the refresh and the reload, so the files are already removable if one of those
  // steps fails.
  if (auto wrong = record()) return failWith(*wrong);
  refreshMimeDatabase(folders->data);
  reloadBus();
  return 0;
}

// Goes by the manifest alone and does not work out the plan again, so it also removes files that a
// newer plan no longer contains.
int uninstallDesktopCommand(const std::vector<std::string_view>& args) {
  if (!args.empty()) return failWith(tr(u"uninstall-desktop takes no arguments"));
  std::optional<Folders> folders = xdgFolders();
  if (!folders) return failWith(tr(u"neither $XDG_DATA_HOME nor $HOME names an absolute folder"));
  fs::path manifest = manifestPath(*folders);
  // Nothing installed is a success, so running the command twice does no harm.
  if (!fs::exists(manifest)) {
    std::printf("%s\n", tr(u"nothing to remove: %@ does not exist", {manifest.string()}).c_str());
    return 0;
  }
  // A file that is kept or cannot be removed sets this to 1, but the loop goes on with the rest.
  int status = 0;
  std::vector<fs::path> made;
  for (const Entry& e : readManifest(manifest)) {
    if (e.folder) {
      made.push_back(e.path);
      continue;
    }
    std::uintmax_t size = 0;
    long long mtime = 0;
    // A file that is already gone needs no message. A dangling link is still there by this test
    // and is then kept, since it has no fingerprint.
    if (!fs::exists(fs::symlink_status(e.path))) continue;
    // Any difference in size or time means someone has touched the file, and their work is not
    // deleted. Even a rewrite with the same contents counts, because the time moves.
    if (!fingerprint(e.path, size, mtime) || size != e.size || mtime != e.mtime) {
      printError(tr(u"kept %@: changed since install-desktop", {e.path.string()}));
      status = 1;
      continue;
    }
    std::error_code ec;
    if (fs::remove(e.path, ec)) {
      std::printf("%s\n", tr(u"removed %@", {e.path.string()}).c_str());
    } else {
      printError("cannot remove " + e.path.string() + ": " + ec.message());
      status = 1;
    }
  }
  std::error_code ec;
  // The manifest has to go before the folders, or its own folder would never be empty. A kept file
  // is then no longer listed, so a later install asks for it to be moved away first.
  fs::remove(manifest, ec);
  refreshMimeDatabase(folders->data);
  // Deepest first; a folder that holds anything else stays.
  std::sort(made.begin(), made.end(), [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
  // A parent's path is the start of its child's and sorts below it, so in descending order /a/b
  // comes before /a. Removing /a/b first is what lets /a be found empty.
  for (const fs::path& folder : made)
    if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
  // Comes last, when the service file is gone, so that the bus no longer offers to start the
  // program.
  reloadBus();
  return status;
}

}  // namespace quillora::cli
