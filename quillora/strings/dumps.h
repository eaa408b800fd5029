// SPDX-License-Identifier: Apache-2.0
// Diagnostic dumps of a text's code units to the system log.
//
//   dump(u"hello");
//   // hello       : 0068 0065 006c 006c 006f
//   dumpAsArray(u"hi");
//   // hi:
//   // unichar string[] = {
//   //         0x0068, 0x0069
//   // };
//
// dump writes lines of twelve units: the units themselves, padded with
// spaces to twelve, ": ", and their codes as four lower-case hexadecimal
// digits each followed by a space; the dump of more than twelve units is
// logged between line ends. dumpAsArray writes a C array of the codes, eight
// a line. Both log one message, as the service host logs its lines
// (writeLogLine: the system log, and standard error when it is a terminal);
// an empty text logs nothing. The *Text forms answer the message instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Logs the units of `text` as lines of units and codes (dump) or as a C array (dumpAsArray); nothing for empty text.
QUILLORA_API void dump(std::u16string_view text);
QUILLORA_API void dumpAsArray(std::u16string_view text);

// What dump and dumpAsArray log; none for the empty text.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> dumpText(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::optional<std::u16string> dumpAsArrayText(std::u16string_view text);

}  // namespace quillora
