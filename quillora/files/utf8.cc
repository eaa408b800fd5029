// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/utf8.h"

#include <unordered_map>
#include <utility>

#include "quillora/platform/text/utf.h"

namespace quillora {

int compareNaturally(std::string_view a, std::string_view b, NaturalOrder order) {
  const std::u16string x = utf16FromValidUtf8(a);
  const std::u16string y = utf16FromValidUtf8(b);
  return compareNaturally(std::u16string_view(x), std::optional<std::u16string_view>(y), order);
}

void sortByLastPathComponent(std::vector<std::string>& names, NaturalOrder order) {
  // The UTF-16 sort permutes views; each view's buffer tells which name it
  // was, so the UTF-8 names are moved into that order, never re-encoded.
  std::vector<std::u16string> decoded;
  decoded.reserve(names.size());
  for (const std::string& name : names) decoded.push_back(utf16FromValidUtf8(name));
  std::unordered_map<const char16_t*, std::size_t> place;
  place.reserve(names.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) place.emplace(decoded[i].data(), i);
  std::vector<std::u16string_view> views(decoded.begin(), decoded.end());
  sortByLastPathComponent(views, order);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::u16string_view v : views) sorted.push_back(std::move(names[place.at(v.data())]));
  names = std::move(sorted);
}

}  // namespace quillora
