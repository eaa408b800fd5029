// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/exception.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "quillora/platform/text/utf.h"

namespace quillora {

// Records at most 63 callers as text and builds the UTF-8 message up front, so what() only returns
// a pointer.
PlatformException::PlatformException(std::string name, std::u16string reason)
    : name_(std::move(name)), reason_(std::move(reason)) {
  void* frames[64];
  int n = backtrace(frames, 64);
  // One malloc'd block holds both pointers and strings, so a single free suffices; on null the
  // stack stays empty.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
  if (symbols) {
    for (int i = 1; i < n; ++i) stack_.emplace_back(symbols.get()[i]);  // frame 0 is this constructor
  }
  what_ = name_ + ": " + utf8FromUtf16(reason_);
}

}  // namespace quillora
