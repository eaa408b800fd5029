// SPDX-License-Identifier: Apache-2.0
// The summary service's setting, apart from the pasteboard.
//
//   summarySentenceCount(standardUserDefaults());   // 3 unless SummarySentences says otherwise
#pragma once

#include <cstddef>

#include "quillora/platform/base/export.h"

namespace quillora {

class UserDefaults;

// How many sentences a summary keeps: the user default SummarySentences,
// read on every request; 3 when it is absent, not a number or below 1.
[[nodiscard]] QUILLORA_API std::size_t summarySentenceCount(UserDefaults& defaults);

}  // namespace quillora
