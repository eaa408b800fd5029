// SPDX-License-Identifier: Apache-2.0
#include "cli/messages.h"

#include <cstdio>

#include "cli/exit_status.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

const Bundle& programBundle() {
  static const Bundle* bundle = new Bundle(Bundle::defaultRoot());
  return *bundle;
}

std::string tr(std::u16string_view key) { return utf8FromUtf16(programBundle().localizedStringForKey(key)); }

std::string tr(std::u16string_view key, std::initializer_list<FormatArgument> args) {
  return utf8FromUtf16(formatString(programBundle().localizedStringForKey(key), args));
}

void printError(std::string_view message) {
  std::fprintf(stderr, "quillora: %.*s\n", static_cast<int>(message.size()), message.data());
}

int usageError(std::string_view message, std::string_view command) {
  printError(message);
  std::string what = command.empty() ? std::string("quillora --help") : "quillora " + std::string(command) + " --help";
  std::string hint = tr(u"Try '%@' for more information.", {what});
  std::fprintf(stderr, "%s\n", hint.c_str());
  return kExitUsage;
}

}  // namespace quillora::cli
