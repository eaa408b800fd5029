// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/status.h"

#include <cerrno>
#include <cstring>

namespace quillora {

// Turns failures into names, messages and standard error codes. An errno is mapped to one of the
// few codes but also kept, so the error code built later can carry the system's number. The
// category gets its messages from the same name table, which answers "unknown" for an integer that
// matches no code.
const char* statusCodeName(StatusCode code) noexcept {
  switch (code) {
    case StatusCode::ok: return "ok";
    case StatusCode::notFound: return "notFound";
    case StatusCode::notAFile: return "notAFile";
    case StatusCode::permissionDenied: return "permissionDenied";
    case StatusCode::alreadyExists: return "alreadyExists";
    case StatusCode::ioError: return "ioError";
    case StatusCode::tooLarge: return "tooLarge";
    case StatusCode::invalidData: return "invalidData";
    case StatusCode::unknownEncoding: return "unknownEncoding";
    case StatusCode::undecodable: return "undecodable";
    case StatusCode::unencodable: return "unencodable";
    case StatusCode::timedOut: return "timedOut";
    case StatusCode::unsupported: return "unsupported";
  }
  return "unknown";
}

Status Status::fromErrno(int error, const std::string& what) {
  // An errno without a case below stays ioError, and so does 0: the result is a failure for every
  // input.
  StatusCode code = StatusCode::ioError;
  switch (error) {
    case ENOENT:
    case ENOTDIR: code = StatusCode::notFound; break;
    case EISDIR: code = StatusCode::notAFile; break;
    case EACCES:
    case EPERM: code = StatusCode::permissionDenied; break;
    case EEXIST: code = StatusCode::alreadyExists; break;
    case EFBIG:
    case ENAMETOOLONG: code = StatusCode::tooLarge; break;
    case ETIMEDOUT: code = StatusCode::timedOut; break;
    case ENOTSUP: code = StatusCode::unsupported; break;
    default: break;
  }
  return Status(code, what + ": " + std::strerror(error), error);
}

namespace {

class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "quillora"; }
  std::string message(int value) const override { return statusCodeName(static_cast<StatusCode>(value)); }
};

}  // namespace

const std::error_category& statusCategory() noexcept {
  // std::error_category compares by address, so all codes must refer to this one object.
  static const Category category;
  return category;
}

std::error_code Status::errorCode() const noexcept {
  if (ok()) return {};
  // The errno wins over the library's code: ENOENT gives the system's own number, while a notFound
  // made without an errno gives 1 in statusCategory().
  if (systemError_ != 0) return {systemError_, std::system_category()};
  return {static_cast<int>(code_), statusCategory()};
}

}  // namespace quillora
