// SPDX-License-Identifier: Apache-2.0
#include "cli/messages.h"

#include <cstdio>

#include "cli/exit_status.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

const Bundle& programBundle() {
  // Never deleted, so the reference stays valid until the process ends, even while other static
  // objects are destroyed.
  static const Bundle* bundle = new Bundle(Bundle::defaultRoot());
  return *bundle;
}

std::string tr(std::u16string_view key) { return utf8FromUtf16(programBundle().localizedStringForKey(key)); }

std::string tr(std::u16string_view key, std::initializer_list<FormatArgument> args) {
  return utf8FromUtf16(formatString(programBundle().localizedStringForKey(key), args));
}

std::string visibleText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  };
  while (!text.empty()) {
    const Utf8Result r = validateUtf8(text);
    const std::size_t valid = r.status == Utf8Status::Ok ? text.size() : r.position;
    for (std::size_t i = 0; i < valid; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // U+0080 to U+009F: C2 80 to C2 9F.
      if (c == 0xC2 && i + 1 < valid && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        escape(c);
        escape(static_cast<unsigned char>(text[++i]));
      } else if (c < 0x20 || c == 0x7F) {
        escape(c);
      } else {
        out += static_cast<char>(c);
      }
    }
    if (valid == text.size()) break;
    escape(static_cast<unsigned char>(text[valid]));
    text.remove_prefix(valid + 1);
  }
  return out;
}

void printError(std::string_view message) {
  const std::string shown = visibleText(message);
  std::fprintf(stderr, "quillora: %s\n", shown.c_str());
}

int usageError(std::string_view message, std::string_view command) {
  printError(message);
  // "run" gives "quillora run --help"; no command gives "quillora --help".
  std::string what = command.empty() ? std::string("quillora --help") : "quillora " + std::string(command) + " --help";
  std::string hint = tr(u"Try '%@' for more information.", {what});
  std::fprintf(stderr, "%s\n", hint.c_str());
  return kExitUsage;
}

}  // namespace quillora::cli
