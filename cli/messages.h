// SPDX-License-Identifier: Apache-2.0
// The command's own texts (help, errors, list titles), translated through the
// bundle's catalogues. The English text is the key, so a missing catalogue
// shows English.
//
//   std::string s = tr(u"cannot read %@: %@", {path, reason});
//   usageError(tr(u"unknown option '%@'", {arg}), "run");   // exit status 2
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "quillora/platform/text/format.h"

namespace quillora {
class Bundle;
}

namespace quillora::cli {

// The bundle of the running program (Bundle::defaultRoot), made once.
[[nodiscard]] const Bundle& programBundle();

// The translation of `key`, UTF-8; with arguments, `key` is a format whose
// %@, %d, ... take them (formatString).
[[nodiscard]] std::string tr(std::u16string_view key);
[[nodiscard]] std::string tr(std::u16string_view key, std::initializer_list<FormatArgument> args);

// `text` with what a terminal would act on made visible: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 become \xHH. For every text from
// outside (a file name, an address, a service's message) that a message
// shows; printError applies it to the whole message.
[[nodiscard]] std::string visibleText(std::string_view text);

// "quillora: MESSAGE" on standard error, MESSAGE made visible (visibleText):
// one line, however it was put together.
void printError(std::string_view message);
// The error and the hint "Try 'quillora [COMMAND] --help'"; answers kExitUsage.
int usageError(std::string_view message, std::string_view command = {});

}  // namespace quillora::cli
