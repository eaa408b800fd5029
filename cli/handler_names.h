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

}  // namespace quillora::cli
