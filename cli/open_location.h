// SPDX-License-Identifier: Apache-2.0
// `quillora open-location FILE`: opens the address an internet-location file
// stands for, and the desktop files that make such files open on a Linux
// desktop (install-desktop writes them, uninstall-desktop takes them away).
//
//   quillora open-location ~/Example.webloc        # xdg-open https://example.org/
//
//   $XDG_DATA_HOME/mime/packages/org.quillora.InternetLocations.xml
//        shared-mime-info types for the kinds the system does not know:
//        .webloc .fileloc .ftploc .mailloc .newsloc .vncloc .inetloc
//   $XDG_DATA_HOME/applications/org.quillora.OpenLocation.desktop
//        the opener for those types (and for .url shortcuts)
//
// The address goes to xdg-open as one argument; no shell ever sees it. An
// address that xdg-open could take for an option (a leading '-') or that
// holds control characters is refused.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::cli {

int openLocationCommand(const std::vector<std::string_view>& args);

struct LocationDesktopFile {
  std::filesystem::path path;
  std::string contents;
};

// The files to install under the data folder; `exec` is the program as a
// word of a desktop entry's Exec key.
[[nodiscard]] std::vector<LocationDesktopFile> locationDesktopFiles(const std::filesystem::path& dataHome,
                                                                    const std::string& exec);

// After the type file was added or removed: rebuilds the user's MIME
// database (update-mime-database, when installed). When no type file of
// anyone's is left, the database generated from nothing is removed, so that
// uninstall leaves the folder as it found it.
void refreshMimeDatabase(const std::filesystem::path& dataHome);

}  // namespace quillora::cli
