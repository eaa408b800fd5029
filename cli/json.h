// SPDX-License-Identifier: Apache-2.0
// JSON text for the command's --json output.
//
//   out += "{\"title\": " + jsonString(title) + "}";
#pragma once

#include <string>
#include <string_view>

namespace quillora::cli {

// `utf8` as a JSON string, quotes included: '"', '\\' and the control
// characters escaped, everything else as it is (the output is UTF-8).
[[nodiscard]] std::string jsonString(std::string_view utf8);

}  // namespace quillora::cli
