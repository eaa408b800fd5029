// SPDX-License-Identifier: Apache-2.0
// JSON text for the command's --json output.
//
//   out += "{\"title\": " + jsonString(title) + "}";
#pragma once

#include <string>
#include <string_view>

namespace quillora::cli {

// `utf8` as a JSON string, quotes included: '"', '\\' and the control
// characters escaped, everything else as it is. The output is always valid
// UTF-8: each byte that is not part of a UTF-8 sequence (a file name may
// hold any bytes) becomes U+FFFD.
[[nodiscard]] std::string jsonString(std::string_view utf8);

// A file name as JSON members, without braces: "file": NAME, and, when the
// name is not valid UTF-8 (so NAME holds U+FFFD), "path_bytes": its bytes in
// Base64, from which the exact name can be had back.
[[nodiscard]] std::string jsonPathMembers(std::string_view path);

}  // namespace quillora::cli
