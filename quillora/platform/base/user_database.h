// SPDX-License-Identifier: Apache-2.0
// The user and group databases (passwd, group, and whatever NSS adds), read
// through the reentrant calls with a buffer that grows until the entry fits.
//
//   if (auto me = userWithId(::getuid())) use(me->home);
//   groupNamed("staff")->gid
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace quillora {

struct UserEntry {
  uid_t uid;
  gid_t gid;
  std::string name;
  std::string home;  // may be empty
};

struct GroupEntry {
  gid_t gid;
  std::string name;
};

// None when the database has no such entry or cannot be read.
[[nodiscard]] std::optional<UserEntry> userWithId(uid_t uid);
[[nodiscard]] std::optional<UserEntry> userNamed(const std::string& name);
[[nodiscard]] std::optional<GroupEntry> groupWithId(gid_t gid);
[[nodiscard]] std::optional<GroupEntry> groupNamed(const std::string& name);

}  // namespace quillora
