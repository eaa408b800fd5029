// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/user_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quillora {
namespace {

// Whoever runs the tests is in the database both ways round; a name no
// database holds is none, not an empty entry.
TEST(UserDatabase, FindsTheRunningUserByIdAndByName) {
  const std::optional<UserEntry> me = userWithId(::getuid());
  ASSERT_TRUE(me);
  EXPECT_EQ(me->uid, ::getuid());
  ASSERT_FALSE(me->name.empty());
  const std::optional<UserEntry> again = userNamed(me->name);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->uid, me->uid);
  EXPECT_EQ(again->home, me->home);

  const std::optional<GroupEntry> group = groupWithId(me->gid);
  ASSERT_TRUE(group);
  EXPECT_EQ(groupNamed(group->name)->gid, me->gid);

  EXPECT_EQ(userNamed("no-such-user-quillora"), std::nullopt);
  EXPECT_EQ(groupNamed("no-such-group-quillora"), std::nullopt);
}

}  // namespace
}  // namespace quillora
