// SPDX-License-Identifier: Apache-2.0
// The library's log: one line per event in the system log, as the
// platform's NSLog writes it.
//
//   NSLog(u"Couldn't remove path %@", {path});
//
//   std::vector<std::u16string> lines;
//   LogSinkScope capture([&](std::u16string_view line) { lines.emplace_back(line); });
//
// Lines go to syslog (ident "quillora") and, when standard error is a
// terminal, to standard error as "quillora: LINE". A LogSinkScope sends them
// elsewhere until it ends (a desktop with a log of its own, a test); scopes
// nest and must end in the reverse order of their making. One thread, like
// the rest of the library: nothing here is locked.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/format.h"

namespace quillora {

// Formats with formatString (format.h) and logs the line.
QUILLORA_API void NSLog(std::u16string_view format, std::initializer_list<FormatArgument> args = {});

// Sends every logged line to `sink` instead of the system log while the scope lives, then back to what was there; for tests.
class QUILLORA_API LogSinkScope {
 public:
  // Receives each logged line.
  using Sink = std::function<void(std::u16string_view)>;
  explicit LogSinkScope(Sink sink);
  ~LogSinkScope();
  LogSinkScope(const LogSinkScope&) = delete;
  LogSinkScope& operator=(const LogSinkScope&) = delete;

 private:
  Sink previous_;
};

}  // namespace quillora
