// SPDX-License-Identifier: Apache-2.0
// Percent-decoding (RFC 3986) of the bytes of a URI part.
//
//   percentDecoded("a%20b%zz")   // "a b%zz"
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// `text` with every "%" that two hex digits follow replaced by the byte they
// name; any other "%" stays as it is. Decodes once ("%2541" gives "%41").
// O(n) time, the result no longer than `text`.
[[nodiscard]] QUILLORA_API std::string percentDecoded(std::string_view text);

}  // namespace quillora
