// SPDX-License-Identifier: Apache-2.0
// The user's standard folders and paths inside them.
//
//   desktopDirectory()                        // u"/home/ann/Schreibtisch" (from user-dirs.dirs)
//   pathInCachesDirectory(u"quillora")        // u"/home/ann/.cache/quillora"
//   userHomeDirectory()                       // u"/home/ann", also inside a Snap
//
// Where each folder lies on Linux:
//   desktop, downloads     the XDG user directory (XDG_DESKTOP_DIR,
//                          XDG_DOWNLOAD_DIR in $XDG_CONFIG_HOME/user-dirs.dirs,
//                          "$HOME" expanded), else home + "Desktop" or
//                          home + "Downloads"
//   library                $XDG_DATA_HOME, else ~/.local/share
//   application support    the same: $XDG_DATA_HOME, else ~/.local/share
//   caches                 $XDG_CACHE_HOME, else ~/.cache
//   preferences            always library + "Preferences" (Linux programs keep
//                          their settings in $XDG_CONFIG_HOME, ~/.config)
//   home                   $HOME, else the password database, else "/"
// An XDG variable counts only when it holds an absolute path, as the XDG
// base-directory rules say. Each folder function looks its folder up once,
// on its first call, and answers the same path for the rest of the process;
// a later change of the environment or of user-dirs.dirs is not seen. Not
// locked: call them from one thread, or first from one thread. Nothing here
// creates a folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// "/tmp", whatever $TMPDIR says.
[[nodiscard]] QUILLORA_API std::u16string temporaryDirectory();

// The home folder, looked up on every call.
[[nodiscard]] QUILLORA_API std::u16string homeDirectory();
// homeDirectory + "/" + name.
[[nodiscard]] QUILLORA_API std::u16string pathInHomeDirectory(std::u16string_view name);

// The cached folders (above). The references stay valid for the process.
[[nodiscard]] QUILLORA_API const std::u16string& desktopDirectory();
[[nodiscard]] QUILLORA_API const std::u16string& downloadsDirectory();
[[nodiscard]] QUILLORA_API const std::u16string& libraryDirectory();
[[nodiscard]] QUILLORA_API const std::u16string& preferencesDirectory();
[[nodiscard]] QUILLORA_API const std::u16string& cachesDirectory();
[[nodiscard]] QUILLORA_API const std::u16string& applicationSupportDirectory();

// That folder + "/" + name.
[[nodiscard]] QUILLORA_API std::u16string pathInLibraryDirectory(std::u16string_view name);
[[nodiscard]] QUILLORA_API std::u16string pathInPreferencesDirectory(std::u16string_view name);
[[nodiscard]] QUILLORA_API std::u16string pathInCachesDirectory(std::u16string_view name);
[[nodiscard]] QUILLORA_API std::u16string pathInApplicationSupportDirectory(std::u16string_view name);

// The user's real home folder, cached. Inside a Snap, $HOME is the snap's
// own ~/snap/NAME/REVISION: the real one is $SNAP_REAL_HOME, or else the home
// path cut before "/snap/NAME/". Outside a Snap, homeDirectory.
[[nodiscard]] QUILLORA_API const std::u16string& userHomeDirectory();
// userHomeDirectory + "/" + name.
[[nodiscard]] QUILLORA_API std::u16string pathInUserHome(std::u16string_view name);
// The real home's library + "/" + name: libraryDirectory outside a Snap,
// userHomeDirectory + ".local/share" inside one (where $XDG_DATA_HOME is the
// snap's too).
[[nodiscard]] QUILLORA_API std::u16string pathInUserLibrary(std::u16string_view name);

namespace standard_folders_internal {

// What the folders are made from: the environment variables (none when not
// set) and the password database's home.
struct QUILLORA_API FolderEnvironment {
  std::optional<std::string> home, passwordHome;
  std::optional<std::string> xdgConfigHome, xdgDataHome, xdgCacheHome;
  std::optional<std::string> snap, snapName, snapInstanceName, snapRealHome;

  // This process's.
  [[nodiscard]] static FolderEnvironment current();
};

// The folders of an environment, not cached.
[[nodiscard]] QUILLORA_API std::u16string homeFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string desktopFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string downloadsFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string libraryFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string cachesFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string realHomeFolder(const FolderEnvironment& env);
[[nodiscard]] QUILLORA_API std::u16string realLibraryFolder(const FolderEnvironment& env);

// The XDG user directory `key` ("DESKTOP", "DOWNLOAD", ...) from the
// user-dirs.dirs of the environment; none when the file, the line or an
// absolute path is missing, or the entry names the home folder itself
// (which is how a user turns one off).
[[nodiscard]] QUILLORA_API std::optional<std::u16string> userDirectory(const FolderEnvironment& env, std::string_view key);

}  // namespace standard_folders_internal

}  // namespace quillora
