// SPDX-License-Identifier: Apache-2.0
// The user and group databases (passwd, group, and whatever NSS adds), read
// through the reentrant calls with a buffer that grows until the entry fits.
//
//   if (auto me = userWithId(::getuid())) use(me->home);
//   groupNamed("staff")->gid
#pragma once

#include <sys/types.h>

#include "quillora/platform/base/export.h"

#include <optional>
#include <string>

namespace quillora {

// An entry of the user database: ids, login name and home folder.
struct QUILLORA_API UserEntry {
  // The user's id, primary group id and login name.
  uid_t uid;
  gid_t gid;
  std::string name;
  std::string home;  // may be empty
};

// An entry of the group database: its id and name.
struct QUILLORA_API GroupEntry {
  // The group's id and name.
  gid_t gid;
  std::string name;
};

// None when the database has no such entry or cannot be read.
[[nodiscard]] QUILLORA_API std::optional<UserEntry> userWithId(uid_t uid);
[[nodiscard]] QUILLORA_API std::optional<UserEntry> userNamed(const std::string& name);
[[nodiscard]] QUILLORA_API std::optional<GroupEntry> groupWithId(gid_t gid);
[[nodiscard]] QUILLORA_API std::optional<GroupEntry> groupNamed(const std::string& name);

}  // namespace quillora
