// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_construction.h"

#include <cstring>

namespace quillora {

// Joins optional components with full stops, and turns bytes into text through initWithData, whose
// result is returned unchanged. The pointer forms settle null and length before that call.
std::optional<std::u16string> stringWithComponents(std::optional<std::u16string_view> first,
                                                   std::initializer_list<std::optional<std::u16string_view>> rest) {
  if (!first) return std::nullopt;
  std::u16string out(*first);
  for (const std::optional<std::u16string_view>& component : rest) {
    // A missing component ends the join, while an empty one still adds its full stop: u"a" with
    // {u"", none, u"c"} gives u"a.".
    if (!component) break;
    out += u'.';
    out += *component;
  }
  return out;
}

std::optional<std::u16string> stringWithData(std::string_view bytes, StringEncoding encoding) {
  return initWithData(bytes, encoding);
}

std::optional<std::u16string> stringWithCString(const char* bytes, std::size_t length, StringEncoding encoding) {
  if (!bytes) return std::nullopt;
  return initWithData(std::string_view(bytes, length), encoding);
}

std::optional<std::u16string> stringWithNullTerminatedCString(const char* bytes, StringEncoding encoding) {
  // Must come before strlen, which has no defined result for null.
  if (!bytes) return std::nullopt;
  return initWithData(std::string_view(bytes, std::strlen(bytes)), encoding);
}

}  // namespace quillora
