// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/desktop/system_log.h"

#include <unistd.h>

#include <utility>

#include "quillora/platform/desktop/terminal.h"

namespace quillora {

namespace {

LogSinkScope::Sink& currentSink() {
  static LogSinkScope::Sink sink;  // empty: the system log
  return sink;
}

}  // namespace

void NSLog(std::u16string_view format, std::initializer_list<FormatArgument> args) {
  const std::u16string line = formatString(format, args);
  if (const LogSinkScope::Sink& sink = currentSink()) sink(line);
  else writeLogLine(line, true, isatty(STDERR_FILENO));
}

LogSinkScope::LogSinkScope(Sink sink) : previous_(std::exchange(currentSink(), std::move(sink))) {}

LogSinkScope::~LogSinkScope() { currentSink() = std::move(previous_); }

}  // namespace quillora
