// SPDX-License-Identifier: Apache-2.0
// The platform exception: a name, a reason and the call stack where it was made.
//
//   throw PlatformException("NSInvalidArgumentException", u"font value is not a font");
//
// Only the service host catches it. Other failures use other exception types.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// The platform's exception: a name (NSInvalidArgumentException, NSRangeException, ...), a reason, and the call stack where it was made.
class QUILLORA_API PlatformException : public std::exception {
 public:
  // An exception named `name`, for `reason`; the call stack is taken here.
  PlatformException(std::string name, std::u16string reason);

  // The name, the reason, and the call stack's symbols, innermost first.
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::u16string& reason() const { return reason_; }
  [[nodiscard]] const std::vector<std::string>& callStackSymbols() const { return stack_; }
  // One text: the reason, as the log's "%@" shows it.
  [[nodiscard]] std::u16string description() const { return reason_; }
  [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string name_;
  std::u16string reason_;
  std::vector<std::string> stack_;
  std::string what_;
};

}  // namespace quillora
