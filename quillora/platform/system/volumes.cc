// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/volumes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Answers three questions about mounts from the kernel's mount table and udev's label links: what
// the root volume is called, which volumes are mounted, and whether a path is a mount point.
// readMounts turns the lines of /proc/self/mountinfo into Mounts by way of parseMountLine;
// findRootLabel, mountedVolumes and the fallback in isMountPoint start from that list.
// volumeFolderName alone decides which folders count as volumes, so the listing and the text-only
// test agree. The root label is the one result kept between calls.
struct Mount {
  dev_t device;
  std::string mountPoint;
  std::string source;
};

// The mount table writes space, tab, newline and backslash as \ooo.
std::string unescapeOctal(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash. "\040" gives 0*64 + 4*8 + 0 = 32, a space. The
    // first digit stops at 3 so that the value fits a byte (\377 is 255); anything else is copied
    // as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// udev writes unsafe bytes of a label as \xHH.
std::string unescapeHex(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // "\x20" gives 2*16 + 0 = 32, a space. A backslash without an x and two hex digits after it
    // stays in the name.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      const int hi = hexDigitValue(name[i + 2]), lo = hexDigitValue(name[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

// Fields of one mountinfo line: "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw".
std::optional<Mount> parseMountLine(std::string_view line) {
  std::string_view fields[5];
  std::size_t at = 0;
  // Only the first five fields have fixed places. In the sample, fields[2] is "98:0" and
  // fields[4], the mount point, is "/mnt/parent". A line that ends sooner is rejected.
  for (std::string_view& f : fields) {
    if (at >= line.size()) return std::nullopt;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    f = line.substr(at, end - at);
    at = end + 1;
  }
  const std::size_t colon = fields[2].find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const unsigned major = static_cast<unsigned>(std::strtoul(std::string(fields[2].substr(0, colon)).c_str(), nullptr, 10));
  const unsigned minor = static_cast<unsigned>(std::strtoul(std::string(fields[2].substr(colon + 1)).c_str(), nullptr, 10));
  Mount m{makedev(major, minor), unescapeOctal(fields[4]), {}};
  // After the optional fields comes " - fstype source superoptions".
  const std::size_t dash = line.find(" - ", at > 0 ? at - 1 : 0);
  // In the sample, rest goes from "ext3 /dev/root rw" to "/dev/root rw", so the source is
  // "/dev/root". Without the separator the Mount is still returned, with an empty source.
  if (dash != std::string_view::npos) {
    std::string_view rest = line.substr(dash + 3);
    const std::size_t space = rest.find(' ');
    if (space != std::string_view::npos) {
      rest = rest.substr(space + 1);
      m.source = unescapeOctal(rest.substr(0, std::min(rest.find(' '), rest.size())));
    }
  }
  return m;
}

std::vector<Mount> readMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line))
    if (std::optional<Mount> m = parseMountLine(line)) mounts.push_back(std::move(*m));
  return mounts;
}

std::u16string textOf(const std::string& bytes) { return utf16FromUtf8(bytes); }

std::u16string findRootLabel() {
  std::optional<Mount> root;
  for (Mount& m : readMounts())
    if (m.mountPoint == "/") root = std::move(m);  // the last mount on "/" is the one seen
  if (!root) return std::u16string(kRootVolumeFallbackName);
  // Btrfs and some others report an anonymous device number; the source
  // device then tells which partition it is.
  std::optional<dev_t> sourceDevice;
  struct stat st {};
  // st_rdev is the device a node stands for; st_dev would be the file system that holds the node.
  if (root->source.starts_with("/dev/") && stat(root->source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
    sourceDevice = st.st_rdev;
  DIR* dir = opendir("/dev/disk/by-label");
  if (!dir) return std::u16string(kRootVolumeFallbackName);
  std::u16string label;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string link = std::string("/dev/disk/by-label/") + e->d_name;
    // stat follows the link to the block device node; the link itself would not pass S_ISBLK.
    if (stat(link.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
    if (st.st_rdev == root->device || (sourceDevice && st.st_rdev == *sourceDevice)) {
      label = textOf(unescapeHex(e->d_name));
      break;
    }
  }
  closedir(dir);
  return label.empty() ? std::u16string(kRootVolumeFallbackName) : label;
}

// The name of the volume mounted at folder by the mount-root rule, or empty.
std::string_view volumeFolderName(std::string_view folder) {
  // "ann/USB" gives "USB"; "ann", "/USB" and "ann/USB/x" give nothing. The result is a view into
  // the folder passed in, so that text must outlive it.
  auto underUser = [](std::string_view rest) -> std::string_view {
    // rest is "USER/NAME"
    const std::size_t slash = rest.find('/');
    if (slash == 0 || slash == std::string_view::npos) return {};
    const std::string_view name = rest.substr(slash + 1);
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    return name;
  };
  if (folder.starts_with("/media/")) return underUser(folder.substr(7));
  if (folder.starts_with("/run/media/")) return underUser(folder.substr(11));
  if (folder.starts_with("/mnt/")) {
    const std::string_view name = folder.substr(5);
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    return name;
  }
  return {};
}

}  // namespace

const std::u16string& rootVolumeName() {
  // Never deleted, so the reference handed out stays valid even while other statics are destroyed
  // at exit.
  static const std::u16string* name = new std::u16string(findRootLabel());
  return *name;
}

std::vector<MountedVolume> mountedVolumes() {
  std::vector<MountedVolume> out;
  for (const Mount& m : readMounts()) {
    const std::string_view name = volumeFolderName(m.mountPoint);
    if (name.empty()) continue;
    const std::u16string point = textOf(m.mountPoint);
    bool seen = false;  // a folder mounted over twice is one volume
    for (const MountedVolume& v : out) seen = seen || v.mountPoint == point;
    if (!seen) out.push_back({textOf(std::string(name)), point});
  }
  return out;
}

bool isVolumeMountFolder(std::u16string_view folder) {
  if (folder.find(u'\0') != std::u16string_view::npos) return false;
  return !volumeFolderName(utf8FromUtf16(folder)).empty();
}

bool isMountPoint(std::u16string_view path) {
  // A NUL would end the path early in c_str(), and a different, shorter path would be tested.
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  const std::string bytes = utf8FromUtf16(path);
  struct statx sx {};
  if (statx(AT_FDCWD, bytes.c_str(), 0, STATX_BASIC_STATS, &sx) != 0) return false;
  // The mask tells whether the attribute is reported at all; without it, a clear bit could not be
  // told from an unknown one.
  if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // Older kernels: look the resolved folder up in the mount table.
  char resolved[PATH_MAX];
  if (!realpath(bytes.c_str(), resolved)) return false;
  for (const Mount& m : readMounts())
    if (m.mountPoint == resolved) return true;
  return false;
}

}  // namespace quillora
