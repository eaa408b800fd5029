// SPDX-License-Identifier: Apache-2.0
// Ranges of UTF-16 code units, and the not-found marker.
//
//   Range r{2, 3};            // units 2, 3 and 4
//   if (r.location == kNotFound) ...
//
// Every index, length and location in Quillora counts UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "quillora/platform/base/export.h"

namespace quillora {

// A position or range location equal to this means "no position".
inline constexpr std::size_t kNotFound =
    static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

// A run of units: `length` of them from `location`; location kNotFound means none.
struct QUILLORA_API Range {
  // The first unit, and the number of units.
  std::size_t location = 0;
  std::size_t length = 0;

  // One past the last unit, and whether unit `i` lies inside (never for an empty range).
  [[nodiscard]] constexpr std::size_t end() const { return location + length; }
  [[nodiscard]] constexpr bool contains(std::size_t i) const {
    return i >= location && i < end();
  }
  // Same location and length.
  friend constexpr bool operator==(Range, Range) = default;
};

}  // namespace quillora
