// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_lists.h"

#include <climits>
#include <cstdlib>

namespace quillora::html_internal {

// Names each list type's marker format and tracks the lists open at a point of the walk. enterList
// pushes a level; enterItem numbers an item from the innermost one and returns the chain of lists
// it belongs to. That chain is built at a list's first item and shared by the later ones.
std::u16string markerFormatOf(ListType type) {
  switch (type) {
    case ListType::None: return u"{none}";
    case ListType::Disc: return u"{disc}";
    case ListType::Circle: return u"{circle}";
    case ListType::Square: return u"{square}";
    case ListType::Decimal: return u"{decimal}.";
    case ListType::LowerAlpha: return u"{lower-alpha}.";
    case ListType::UpperAlpha: return u"{upper-alpha}.";
    case ListType::LowerRoman: return u"{lower-roman}.";
    case ListType::UpperRoman: return u"{upper-roman}.";
  }
  return u"{disc}";
}

void ListTracker::enterList(ListType type, const char* start) {
  const long first = start ? std::strtol(start, nullptr, 10) : 1;
  std::optional<TextList> list;
  if (open_.size() < kHTMLMaxListNesting) list = newList(type, first);
  open_.push_back(Open{first, std::move(list), nullptr});
}

ListTracker::Item ListTracker::enterItem(const char* value, const TextLists& enclosing) {
  const std::optional<long> given = value ? std::optional<long>(std::strtol(value, nullptr, 10)) : std::nullopt;
  if (open_.empty()) {
    auto own = std::make_shared<std::vector<TextList>>();
    own->push_back(newList(ListType::Disc, given.value_or(1)));
    return Item{given.value_or(1), std::move(own)};
  }
  Open& o = open_.back();
  const long number = given.value_or(o.next);
  // Stays at LONG_MAX, as adding one there would overflow a signed long.
  o.next = number == LONG_MAX ? number : number + 1;
  if (!o.list) return Item{number, enclosing};
  if (!o.levels) {
    // A value on the first item becomes the list's start, so it is set before the copies below are
    // taken; later values change just the number.
    if (given) o.list->startingItemNumber = number;
    auto levels = std::make_shared<std::vector<TextList>>();
    for (const Open& around : open_)
      if (around.list) levels->push_back(*around.list);
    o.levels = std::move(levels);
  }
  return Item{number, o.levels};
}

}  // namespace quillora::html_internal
