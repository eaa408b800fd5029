// SPDX-License-Identifier: Apache-2.0
// The encoding of an HTML document's bytes, found as browsers find it (a
// byte-order mark, the caller's label, a <meta> charset in the first 1024
// bytes, valid UTF-8, else windows-1252), and the bytes as UTF-8 for gumbo.
// Time and memory linear in the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/status.h"

namespace quillora::html_internal {

struct Decoded {
  std::string utf8;  // what gumbo reads
  std::string encoding;
};

// None only when the caller named an encoding that does not exist; `why`
// then says so. `owned`, when given, holds `data` and may be taken: UTF-8 is
// then read where it lies instead of copied.
[[nodiscard]] std::optional<Decoded> decode(std::string_view data, const std::optional<std::string>& callerLabel,
                                            std::string* owned, Status& why);

}  // namespace quillora::html_internal
