// SPDX-License-Identifier: Apache-2.0
// UTF-8 forms of natural-order comparison and sorting, for programs that
// hold UTF-8 names.
//
//   compareNaturally("file9.txt", "file10.txt", NaturalOrder::Exact);   // < 0
//   std::vector<std::string> names = {"b10", "B2", "a"};
//   sortByLastPathComponent(names, NaturalOrder::CaseInsensitive);     // {"a", "B2", "b10"}
//
// Each behaves as its UTF-16 form of the same name (natural_order.h); input
// that is not UTF-8 throws InvalidUtf8 (utf8_door.h), leaving `names` as it
// was. Sorting decodes every name once: O(total length) extra memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillora/files/natural_order.h"
#include "quillora/platform/base/export.h"
#include "quillora/platform/text/utf8_door.h"

namespace quillora {

// Natural order of two names (negative, 0, positive), as the UTF-16 form in natural_order.h compares them.
[[nodiscard]] QUILLORA_API int compareNaturally(std::string_view a, std::string_view b, NaturalOrder order = NaturalOrder::Exact);
// Sorts `names` in natural order of their last path components, as the UTF-16 form does.
QUILLORA_API void sortByLastPathComponent(std::vector<std::string>& names, NaturalOrder order = NaturalOrder::Exact);

}  // namespace quillora
