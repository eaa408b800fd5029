// SPDX-License-Identifier: Apache-2.0
// Volumes as the desktop names them: the root file system and the removable
// or extra disks mounted in the usual places.
//
//   for (const MountedVolume& v : mountedVolumes())
//     std::printf("%s at %s\n", utf8FromUtf16(v.name).c_str(), utf8FromUtf16(v.mountPoint).c_str());
//   rootVolumeName()                 // u"debian-root", or u"File System" without a label
//   isMountPoint(u"/media/ann/USB")  // true while the stick is mounted
//
// A volume is a mount whose folder lies directly in one of the mount roots
// of Linux desktops: /media/USER/, /run/media/USER/ (USER being any folder
// name) and /mnt/. It is named by that folder's name. Everything else,
// separate /home or /boot partitions included, counts as part of the root
// volume. The mount table is read afresh on every call (/proc/self/mountinfo),
// so a stick plugged in later is seen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// A mounted volume: its name, and the folder it is mounted on.
struct QUILLORA_API MountedVolume {
  std::u16string name;        // the mount folder's name
  std::u16string mountPoint;  // absolute, no trailing "/"
};

// The name shown for the root file system when it has no label.
inline constexpr std::u16string_view kRootVolumeFallbackName = u"File System";

// The label of the file system mounted at "/" (as udev lists it under
// /dev/disk/by-label), or kRootVolumeFallbackName when it has none or it
// cannot be found. Looked up once per process.
[[nodiscard]] QUILLORA_API const std::u16string& rootVolumeName();

// The mounts under the mount roots above, in the order of the mount table;
// empty when the table cannot be read.
[[nodiscard]] QUILLORA_API std::vector<MountedVolume> mountedVolumes();

// Whether something is mounted exactly at path (links in path followed):
// statx's mount-root attribute where the kernel reports it, else the mount
// table. False for a path that does not exist.
[[nodiscard]] QUILLORA_API bool isMountPoint(std::u16string_view path);

// Whether `folder` (absolute, no trailing "/") is where a volume is mounted
// by the rule above: /media/USER/NAME, /run/media/USER/NAME or /mnt/NAME.
// Text only.
[[nodiscard]] QUILLORA_API bool isVolumeMountFolder(std::u16string_view folder);

}  // namespace quillora
