// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/standard_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "quillora/platform/base/environment.h"
#include "quillora/platform/base/user_database.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace standard_folders_internal {

namespace {

// Empty counts as unset, as the C library and the XDG rules read them.
std::optional<std::string> variable(const char* name) {
  // Copied into a string of its own, so the value no longer depends on the environment's storage.
  const std::optional<std::string_view> v = environmentValue(name);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

// Looks up the real user ID, not the effective one.
std::optional<std::string> passwordDatabaseHome() {
  const std::optional<UserEntry> entry = userWithId(getuid());
  if (!entry || entry->home.empty()) return std::nullopt;
  return entry->home;
}

// Callers treat a relative path like an unset variable and move on to their next source. The order
// of the tests keeps front() off an empty string.
bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

std::u16string text(const std::string& bytes) { return utf16FromUtf8(bytes); }

// "/home/ann//" becomes "/home/ann", while "/" stays, since the last character is never removed.
// Comparisons with the home folder rely on this form.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The XDG base folder in `variable`, or home + fallback.
std::u16string baseFolder(const FolderEnvironment& env, const std::optional<std::string>& variable,
                          std::u16string_view fallback) {
  if (isAbsolute(variable)) return text(withoutTrailingSlashes(*variable));
  return stringByAppendingPathComponent(homeFolder(env), fallback);
}

// A user-dirs.dirs file is small; anything larger is not one.
constexpr std::size_t kMaximumUserDirsSize = 64 * 1024;

// The value of a `KEY="..."` line as the shell would read it: quotes
// removed, backslash escapes undone. None when it is not quoted as
// xdg-user-dirs writes it.
std::optional<std::string> unquote(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.remove_suffix(1);
  // The size test stops a lone quote from counting as both the opening and the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The character after a backslash is taken as it is, so an escaped quote passes here and never
    // reaches the test below.
    if (value[i] == '\\' && i + 1 < value.size()) {
      out += value[++i];
      continue;
    }
    // A bare quote inside means the quoted part ended early, as in "a"b", so the whole value is
    // refused.
    if (value[i] == '"') return std::nullopt;
    out += value[i];
  }
  return out;
}

}  // namespace

// Takes a snapshot that the folder functions work from, so they depend on their argument and not
// directly on the process environment. HOME must be read first: the user database is asked only
// when HOME is not an absolute path.
FolderEnvironment FolderEnvironment::current() {
  FolderEnvironment env;
  env.home = variable("HOME");
  if (!isAbsolute(env.home)) env.passwordHome = passwordDatabaseHome();
  env.xdgConfigHome = variable("XDG_CONFIG_HOME");
  env.xdgDataHome = variable("XDG_DATA_HOME");
  env.xdgCacheHome = variable("XDG_CACHE_HOME");
  env.snap = variable("SNAP");
  env.snapName = variable("SNAP_NAME");
  env.snapInstanceName = variable("SNAP_INSTANCE_NAME");
  env.snapRealHome = variable("SNAP_REAL_HOME");
  return env;
}

// The answer is always absolute and never empty, and has no trailing slash unless it is "/"
// itself. Code that appends to it tests for that one case.
std::u16string homeFolder(const FolderEnvironment& env) {
  if (isAbsolute(env.home)) return text(withoutTrailingSlashes(*env.home));
  if (isAbsolute(env.passwordHome)) return text(withoutTrailingSlashes(*env.passwordHome));
  return u"/";
}

// The key is the middle of the variable's name: "DESKTOP" looks for XDG_DESKTOP_DIR. None stands
// for a missing file, a missing key, an unusable value and a folder turned off alike, and the
// callers below then use their own default.
std::optional<std::u16string> userDirectory(const FolderEnvironment& env, std::string_view key) {
  const std::string home = utf8FromUtf16(homeFolder(env));
  // A home of "/" is dropped before appending, which gives "/.config" and not "//.config".
  const std::string config = isAbsolute(env.xdgConfigHome) ? withoutTrailingSlashes(*env.xdgConfigHome)
                                                            : (home == "/" ? "" : home) + "/.config";
  const std::optional<std::string> file = contentsOfSmallFile(config + "/user-dirs.dirs", kMaximumUserDirsSize, true);
  if (!file) return std::nullopt;
  const std::string wanted = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::string> found;
  std::size_t at = 0;
  while (at < file->size()) {
    std::size_t end = file->find('\n', at);
    // A last line without a newline still counts; at then lands beyond the size and ends the loop.
    if (end == std::string::npos) end = file->size();
    std::string_view line(file->data() + at, end - at);
    // Moved on before the tests below, because each continue would otherwise read the same line
    // again for ever.
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    // The name must match right up to "=", so a line with a space before the "=" is passed over.
    if (equals == std::string_view::npos || line.substr(0, equals) != wanted) continue;
    // The assignment also happens when unquote gives none, so a malformed later line cancels an
    // earlier good one.
    found = unquote(line.substr(equals + 1));  // the last line for a key wins, as in the shell
  }
  if (!found) return std::nullopt;
  std::string path = *found;
  // substr(5) drops "$HOME": with home "/home/ann", "$HOME/Desk" becomes "/home/ann/Desk".
  // "$HOMEX" is not expanded and fails the next test for want of a leading slash.
  if (path == "$HOME" || path.starts_with("$HOME/")) path = (home == "/" ? "" : home) + path.substr(5);
  if (path.empty() || path.front() != '/') return std::nullopt;
  path = withoutTrailingSlashes(path);
  // Works because both sides have lost their trailing slashes: "$HOME/" became "/home/ann/" and
  // then "/home/ann".
  if (path == home) return std::nullopt;  // "$HOME/" turns the folder off
  return text(path);
}

// Reads user-dirs.dirs on each call; desktopDirectory keeps the result. A folder turned off in
// that file also ends up at the fallback.
std::u16string desktopFolder(const FolderEnvironment& env) {
  if (std::optional<std::u16string> dir = userDirectory(env, "DESKTOP")) return *dir;
  return stringByAppendingPathComponent(homeFolder(env), u"Desktop");
}

std::u16string downloadsFolder(const FolderEnvironment& env) {
  if (std::optional<std::u16string> dir = userDirectory(env, "DOWNLOAD")) return *dir;
  return stringByAppendingPathComponent(homeFolder(env), u"Downloads");
}

std::u16string libraryFolder(const FolderEnvironment& env) { return baseFolder(env, env.xdgDataHome, u".local/share"); }

std::u16string cachesFolder(const FolderEnvironment& env) { return baseFolder(env, env.xdgCacheHome, u".cache"); }

// Inside a snap HOME usually points into the snap's own folder below the user's home.
// SNAP_REAL_HOME is preferred; failing that, the snap part is cut off the path.
std::u16string realHomeFolder(const FolderEnvironment& env) {
  const std::u16string home = homeFolder(env);
  if (!env.snap) return home;
  if (isAbsolute(env.snapRealHome)) return text(withoutTrailingSlashes(*env.snapRealHome));
  // With parallel installs the instance name, such as "quill_2", differs from the snap name and is
  // the one used in the folder, so it goes first.
  const std::optional<std::string>& name = env.snapInstanceName && !env.snapInstanceName->empty()
                                               ? env.snapInstanceName
                                               : env.snapName;
  // With the name "quill", "/home/ann/snap/quill/12" is cut at index 9, leaving "/home/ann".
  // Including the name avoids stopping at some other folder called "snap".
  const std::u16string marker = name && !name->empty() ? u"/snap/" + text(*name) + u"/" : u"/snap/";
  // The added slash lets a home that ends in the name itself, "/home/ann/snap/quill", match too.
  const std::size_t cut = (home + u"/").find(marker);
  // A match at 0 would leave an empty path, so the home is kept as it is.
  if (cut == std::u16string::npos || cut == 0) return home;
  return home.substr(0, cut);
}

// Inside a snap XDG_DATA_HOME is not consulted; the folder is built from the real home.
std::u16string realLibraryFolder(const FolderEnvironment& env) {
  if (!env.snap) return libraryFolder(env);
  return stringByAppendingPathComponent(realHomeFolder(env), u".local/share");
}

}  // namespace standard_folders_internal

namespace {

using standard_folders_internal::FolderEnvironment;

// A folder worked out once and kept for the process.
const std::u16string& cached(const std::u16string*& slot, std::u16string (*make)(const FolderEnvironment&)) {
  // The string is never deleted, so the returned reference stays good until the process ends.
  // Changes to the environment after the first call are not seen.
  if (!slot) slot = new std::u16string(make(FolderEnvironment::current()));
  return *slot;
}

// Plain null pointers need no constructor or destructor to run, so the folder functions also work
// while other static objects are being set up or torn down.
const std::u16string* desktopSlot = nullptr;
const std::u16string* downloadsSlot = nullptr;
const std::u16string* librarySlot = nullptr;
const std::u16string* preferencesSlot = nullptr;
const std::u16string* cachesSlot = nullptr;
const std::u16string* applicationSupportSlot = nullptr;
const std::u16string* userHomeSlot = nullptr;
const std::u16string* userLibrarySlot = nullptr;

}  // namespace

// Fixed; TMPDIR is not consulted.
std::u16string temporaryDirectory() { return u"/tmp"; }

// Not cached, unlike the folders below: each call reads the environment again, so a changed HOME
// shows here but not in a folder already worked out.
std::u16string homeDirectory() { return standard_folders_internal::homeFolder(FolderEnvironment::current()); }

std::u16string pathInHomeDirectory(std::u16string_view name) {
  return stringByAppendingPathComponent(homeDirectory(), name);
}

const std::u16string& desktopDirectory() { return cached(desktopSlot, standard_folders_internal::desktopFolder); }

const std::u16string& downloadsDirectory() {
  return cached(downloadsSlot, standard_folders_internal::downloadsFolder);
}

const std::u16string& libraryDirectory() { return cached(librarySlot, standard_folders_internal::libraryFolder); }

const std::u16string& preferencesDirectory() {
  // Built on libraryDirectory and not on a fresh environment, so it always lies in the library
  // folder this process already uses. The first call may fill librarySlot as well.
  if (!preferencesSlot) preferencesSlot = new std::u16string(stringByAppendingPathComponent(libraryDirectory(), u"Preferences"));
  return *preferencesSlot;
}

const std::u16string& cachesDirectory() { return cached(cachesSlot, standard_folders_internal::cachesFolder); }

// Made by the same function as libraryDirectory but kept in its own slot, so each is fixed at its
// own first use.
const std::u16string& applicationSupportDirectory() {
  return cached(applicationSupportSlot, standard_folders_internal::libraryFolder);
}

std::u16string pathInLibraryDirectory(std::u16string_view name) {
  return stringByAppendingPathComponent(libraryDirectory(), name);
}

std::u16string pathInPreferencesDirectory(std::u16string_view name) {
  return stringByAppendingPathComponent(preferencesDirectory(), name);
}

std::u16string pathInCachesDirectory(std::u16string_view name) {
  return stringByAppendingPathComponent(cachesDirectory(), name);
}

std::u16string pathInApplicationSupportDirectory(std::u16string_view name) {
  return stringByAppendingPathComponent(applicationSupportDirectory(), name);
}

// Outside a snap this is the ordinary home folder, fixed at the first call.
const std::u16string& userHomeDirectory() { return cached(userHomeSlot, standard_folders_internal::realHomeFolder); }

std::u16string pathInUserHome(std::u16string_view name) {
  return stringByAppendingPathComponent(userHomeDirectory(), name);
}

std::u16string pathInUserLibrary(std::u16string_view name) {
  // Differs from pathInLibraryDirectory only inside a snap, where that one follows the snap's own
  // environment and this one the user's real home.
  return stringByAppendingPathComponent(cached(userLibrarySlot, standard_folders_internal::realLibraryFolder), name);
}

}  // namespace quillora
