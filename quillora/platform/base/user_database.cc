// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/user_database.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillora {

namespace {

// Calls `lookup(entry, buffer, size, result)` with a buffer of the size the
// system suggests, doubled on ERANGE up to 1 MiB (NSS sources with large
// groups need more than the suggestion), and gives the entry found to
// `copy`, which takes its strings out while the buffer lives.
template <class Entry, class Lookup, class Copy>
auto lookUp(int sizeName, Lookup lookup, Copy copy) -> std::optional<decltype(copy(std::declval<const Entry&>()))> {
  const long suggested = ::sysconf(sizeName);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  for (;;) {
    Entry entry{};
    Entry* result = nullptr;
    const int rc = lookup(&entry, buffer.data(), buffer.size(), &result);
    if (rc == 0 && result) return copy(*result);
    if (rc != ERANGE || buffer.size() >= (std::size_t{1} << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

UserEntry copyUser(const passwd& p) {
  return UserEntry{p.pw_uid, p.pw_gid, p.pw_name ? p.pw_name : "", p.pw_dir ? p.pw_dir : ""};
}

GroupEntry copyGroup(const group& g) { return GroupEntry{g.gr_gid, g.gr_name ? g.gr_name : ""}; }

}  // namespace

std::optional<UserEntry> userWithId(uid_t uid) {
  return lookUp<passwd>(
      _SC_GETPW_R_SIZE_MAX,
      [uid](passwd* e, char* b, std::size_t n, passwd** r) { return ::getpwuid_r(uid, e, b, n, r); }, copyUser);
}

std::optional<UserEntry> userNamed(const std::string& name) {
  return lookUp<passwd>(
      _SC_GETPW_R_SIZE_MAX,
      [&name](passwd* e, char* b, std::size_t n, passwd** r) { return ::getpwnam_r(name.c_str(), e, b, n, r); },
      copyUser);
}

std::optional<GroupEntry> groupWithId(gid_t gid) {
  return lookUp<group>(
      _SC_GETGR_R_SIZE_MAX,
      [gid](group* e, char* b, std::size_t n, group** r) { return ::getgrgid_r(gid, e, b, n, r); }, copyGroup);
}

std::optional<GroupEntry> groupNamed(const std::string& name) {
  return lookUp<group>(
      _SC_GETGR_R_SIZE_MAX,
      [&name](group* e, char* b, std::size_t n, group** r) { return ::getgrnam_r(name.c_str(), e, b, n, r); },
      copyGroup);
}

}  // namespace quillora
