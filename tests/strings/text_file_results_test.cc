// SPDX-License-Identifier: Apache-2.0
// The reasons readTextFile and writeTextFile give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quillora/strings/text_files.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

// Failures of the file and failures of the decoding get different codes. latin1.txt shows this:
// the same bytes are ok, undecodable or unknownEncoding depending on the encoding asked for.
TEST(TextFileResults, ReadingSaysWhy) {
  testing::ScratchFolder dir;
  // The literal is split because a hex escape takes in all hex digits that follow, and 'e' is one.
  dir.put("latin1.txt", "Gr\xFC\xDF" "e");
  // The size 6 is needed because the text contains NULs: two bytes of little-endian mark, then two
  // for each letter.
  dir.put("utf16.txt", std::string("\xFF\xFEh\0i\0", 6));
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    StringEncoding encoding;
    StatusCode want;
  } cases[] = {
      {"latin1.txt", NSISOLatin1StringEncoding, StatusCode::ok},
      {"utf16.txt", 0, StatusCode::ok},
      {"missing.txt", 0, StatusCode::notFound},
      {"folder", 0, StatusCode::notAFile},
      {"latin1.txt", NSUTF8StringEncoding, StatusCode::undecodable},
      {"latin1.txt", 0x7777, StatusCode::unknownEncoding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::u16string> r = readTextFile(dir.path() / c.name, c.encoding);
    EXPECT_EQ(r.status().code(), c.want) << r.status().message();
    // The form that returns an optional must succeed and fail in the same cases as the one that
    // gives reasons.
    EXPECT_EQ(r.ok(), stringWithContentsOfFile(dir.path() / c.name, c.encoding).has_value());
  }
  EXPECT_EQ(*readTextFile(dir.path() / "utf16.txt"), u"hi");
  EXPECT_EQ(readTextFile(dir.path() / "missing.txt").status().errorCode(), std::errc::no_such_file_or_directory);
}

TEST(TextFileResults, UnreadableFileIsPermissionDenied) {
  // Permission bits do not stop root, so the read would succeed there.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testing::ScratchFolder dir;
  const auto path = dir.put("secret.txt", "x");
  ::chmod(path.c_str(), 0);
  EXPECT_EQ(readTextFile(path).status().code(), StatusCode::permissionDenied);
}

TEST(TextFileResults, WritingSaysWhyAndLeavesTheFile) {
  testing::ScratchFolder dir;
  const auto path = dir.put("out.txt", "before");
  EXPECT_EQ(writeTextFile(u"caf\u00E9 \u20AC", path, NSISOLatin1StringEncoding).code(), StatusCode::unencodable);
  EXPECT_EQ(testing::ScratchFolder::get(path), "before");
  EXPECT_EQ(writeTextFile(u"x", dir.path() / "no" / "such" / "folder.txt", NSUTF8StringEncoding).code(),
            StatusCode::notFound);
  EXPECT_TRUE(writeTextFile(u"caf\u00E9", path, NSWindowsCP1252StringEncoding));
  EXPECT_EQ(testing::ScratchFolder::get(path), "caf\xE9");
}

}  // namespace
}  // namespace quillora
