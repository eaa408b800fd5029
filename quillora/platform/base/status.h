// SPDX-License-Identifier: Apache-2.0
// Why an operation failed: one small result type for the whole library.
//
//   Result<std::u16string> text = readTextFile("notes.txt");
//   if (!text) {
//     std::fprintf(stderr, "%s\n", text.status().message().c_str());  // "notes.txt: No such file or directory"
//     if (text.status().code() == StatusCode::notFound) ...
//     std::error_code e = text.status().errorCode();                  // ENOENT, system_category
//   }
//   use(*text);
//
// A Status is a code, a message for a log line and, where the failure came
// from the system, its errno. The codes are few and stable; the message is
// for people and may change. Status and Result never throw, except
// Result::value() on a failure (std::logic_error: a caller's bug).
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "quillora/platform/base/export.h"

namespace quillora {

// Why an operation failed, in the library's own terms; ok for success.
enum class StatusCode {
  ok = 0,
  notFound,          // no such file, folder, key or entry
  notAFile,          // a folder, device or other thing where a file was wanted
  permissionDenied,
  alreadyExists,
  ioError,           // the system failed to read or write (errno says how)
  tooLarge,          // over a size or count limit of ours
  invalidData,       // malformed input: not this format, or broken
  unknownEncoding,   // no such encoding, or none could be detected
  undecodable,       // the bytes are not valid in the encoding
  unencodable,       // the text has characters the encoding cannot hold
  timedOut,
  unsupported,       // a valid request this build or system cannot serve
};

// The name of a code, for messages and tests: "notFound".
[[nodiscard]] QUILLORA_API const char* statusCodeName(StatusCode code) noexcept;

// The outcome of an operation: ok, or a code with a message for people and the errno it came with.
class QUILLORA_API Status {
 public:
  Status() noexcept = default;
  // The failure `code`, said by `message`, with its errno when it has one.
  Status(StatusCode code, std::string message, int systemError = 0)
      : code_(code), systemError_(systemError), message_(std::move(message)) {}
  // From an errno value: its code (ENOENT is notFound, EISDIR notAFile, ...)
  // and `what` followed by the system's text.
  [[nodiscard]] static Status fromErrno(int error, const std::string& what);

  // Whether it is ok (the bool form says the same); the code; the message, empty for ok.
  [[nodiscard]] bool ok() const noexcept { return code_ == StatusCode::ok; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] StatusCode code() const noexcept { return code_; }
  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  // The errno the failure came with, or 0.
  [[nodiscard]] int systemError() const noexcept { return systemError_; }
  // In std::system_category where an errno is known, else in the library's
  // own category (quillora::statusCategory()); empty for ok.
  [[nodiscard]] std::error_code errorCode() const noexcept;

 private:
  StatusCode code_ = StatusCode::ok;
  int systemError_ = 0;
  std::string message_;
};

// The library's error category: its codes are StatusCode values, named by statusCodeName.
[[nodiscard]] QUILLORA_API const std::error_category& statusCategory() noexcept;

// A value, or the Status that says why there is none.
template <typename T>
class Result {
 public:
  // A value; or a failure (an ok Status becomes invalidData "no value", as a result needs one or the other).
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit, as a return value
  Result(Status failure) : state_(std::move(failure)) {  // NOLINT
    if (std::get<Status>(state_).ok()) state_ = Status(StatusCode::invalidData, "no value");
  }

  // Whether there is a value (the bool form says the same).
  [[nodiscard]] bool ok() const noexcept { return std::holds_alternative<T>(state_); }
  explicit operator bool() const noexcept { return ok(); }
  // Ok for a value.
  [[nodiscard]] Status status() const {
    return ok() ? Status() : std::get<Status>(state_);
  }
  [[nodiscard]] T& value() & { return checked(); }
  [[nodiscard]] const T& value() const& { return const_cast<Result*>(this)->checked(); }
  [[nodiscard]] T&& value() && { return std::move(checked()); }
  [[nodiscard]] T& operator*() & { return checked(); }
  [[nodiscard]] const T& operator*() const& { return value(); }
  [[nodiscard]] T* operator->() { return &checked(); }
  [[nodiscard]] const T* operator->() const { return &value(); }

 private:
  T& checked() {
    if (!ok()) throw std::logic_error("Result has no value: " + std::get<Status>(state_).message());
    return std::get<T>(state_);
  }
  std::variant<T, Status> state_;
};

}  // namespace quillora
