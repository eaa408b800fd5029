// SPDX-License-Identifier: Apache-2.0
// `quillora install-desktop` and `quillora uninstall-desktop`: the files that
// make Quillora part of the user's desktop, in the XDG folders.
//
//   $XDG_DATA_HOME/dbus-1/services/org.quillora.Quillora.service
//        bus activation: starts `quillora --bus` on the first request
//   $XDG_DATA_HOME/applications/org.quillora.Quillora.desktop
//        the application entry, with one action per service
//   $XDG_CONFIG_HOME/quillora/shortcuts.xbindkeys
//        example shortcuts (`xbindkeys -f` it, or copy the commands into the
//        desktop's keyboard settings)
//   $XDG_DATA_HOME/quillora/installed
//        the manifest: every file and folder the install made
//
// Uninstall removes what the manifest lists, and only files still as the
// install left them (a file edited since is kept and named). Install never
// replaces a file it did not make.
#pragma once

#include <string_view>
#include <vector>

namespace quillora::cli {

int installDesktopCommand(const std::vector<std::string_view>& args);
int uninstallDesktopCommand(const std::vector<std::string_view>& args);

}  // namespace quillora::cli
