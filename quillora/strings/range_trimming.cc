// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/range_trimming.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "quillora/text/character_classes.h"

namespace quillora {

// Narrows two indices over the part of the range that lies inside the text and answers positions,
// not characters. The scan is written once for both sets: the white form fixes `feeds` to true,
// and the view form cuts the text with the range it gets back.
Range trimSpacesInRange(std::u16string_view text, Range range, bool feeds) {
  const std::uint8_t* set = feeds ? whiteCharacterSetRep() : spaceCharacterSetRep();
  const std::size_t end = range.length > std::numeric_limits<std::size_t>::max() - range.location
                              ? std::numeric_limits<std::size_t>::max()
                              : range.location + range.length;
  // Past the text every unit reads as U+0000, a member of both sets: only
  // [location, min(end, size)) can hold what stays.
  const std::size_t limit = std::min(end, text.size());
  std::size_t start = range.location;
  while (start < limit && isMember(set, text[start])) ++start;
  // Also taken when location lies past the text: for 4 units and {6, 2}, limit is 4 and start 6,
  // which gives {8, 0}.
  if (start >= limit) return {end, 0};
  // start < limit here, so limit - 1 cannot wrap.
  std::size_t last = limit - 1;
  while (last > start && isMember(set, text[last])) --last;
  return {start, last + 1 - start};
}

Range trimWhiteSpacesInRange(std::u16string_view text, Range range) { return trimSpacesInRange(text, range, true); }

std::u16string_view stringByTrimmingSpacesInRange(std::u16string_view text, Range range, bool feeds) {
  const Range r = trimSpacesInRange(text, range, feeds);
  // An empty range may lie past the text, where substr would throw.
  return r.length == 0 ? std::u16string_view() : text.substr(r.location, r.length);
}

}  // namespace quillora
