// SPDX-License-Identifier: Apache-2.0
// Handler names as the command line takes them: the name itself
// (doTrimLeftService) or its short alias (trim-left).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora::cli {

// "doTrimLeftService" -> "trim-left".
[[nodiscard]] std::string aliasOf(std::string_view handler);

// The handler named by `name` or by its alias; none when there is no such handler.
[[nodiscard]] std::optional<std::string> resolveHandler(std::string_view name);

// For a name that is no handler: the handler name or alias closest to it
// (edit distance, ignoring letter case), when it is close enough to be a
// slip (at most a third of its letters off, and at least one); else none.
[[nodiscard]] std::optional<std::string> closestHandlerName(std::string_view name);

// The translated message for a name that is no service, with the closest
// name as a suggestion, else a pointer to `quillora list`.
[[nodiscard]] std::string unknownServiceMessage(std::string_view name);

}  // namespace quillora::cli
