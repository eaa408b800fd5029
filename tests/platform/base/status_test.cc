// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace quillora {
namespace {

// Checks how a failure travels as a Status and as a Result. A Status made from an errno value must
// keep that number, find a StatusCode for it and put the given name before its message. One made
// from a StatusCode reports through the library's own error category instead of the system's. A
// Result then gives either its value or the Status that says why there is none. The tests share no
// state.
TEST(Status, FromErrnoKeepsTheSystemErrorAndNamesACode) {
  struct Case {
    int error;
    StatusCode code;
  } cases[] = {{ENOENT, StatusCode::notFound},          {EISDIR, StatusCode::notAFile},
               {EACCES, StatusCode::permissionDenied},  {EEXIST, StatusCode::alreadyExists},
               {EFBIG, StatusCode::tooLarge},           {EIO, StatusCode::ioError}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Status s = Status::fromErrno(c.error, "notes.txt");
    EXPECT_FALSE(s);
    EXPECT_EQ(s.code(), c.code);
    EXPECT_EQ(s.systemError(), c.error);
    EXPECT_EQ(s.errorCode(), std::error_code(c.error, std::system_category()));
    // Searching from position 0 can match only at the start, so 0 means the message begins with
    // the prefix.
    EXPECT_EQ(s.message().rfind("notes.txt: ", 0), 0u) << s.message();
  }
}

TEST(Status, OwnFailuresHaveTheLibrarysCategory) {
  EXPECT_TRUE(Status());
  EXPECT_FALSE(Status().errorCode());
  Status s(StatusCode::unknownEncoding, "no encoding fits");
  EXPECT_EQ(s.errorCode().category().name(), std::string("quillora"));
  EXPECT_EQ(s.errorCode().message(), "unknownEncoding");
}

TEST(Result, HoldsAValueOrWhyNot) {
  Result<std::string> good = std::string("text");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, "text");
  EXPECT_EQ(good->size(), 4u);
  EXPECT_TRUE(good.status());

  Result<std::string> bad = Status(StatusCode::notFound, "missing");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.status().code(), StatusCode::notFound);
  EXPECT_THROW((void)bad.value(), std::logic_error);
  // An ok Status is no value: it cannot pose as one.
  Result<std::string> none = Status();
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace quillora
