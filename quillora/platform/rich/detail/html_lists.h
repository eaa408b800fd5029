// SPDX-License-Identifier: Apache-2.0
// The HTML import's lists as styled text's lists (attributes.h, "Lists").
//
// Each <ul>, <ol>, <menu> and <dir> is a TextList of its own, numbered 1,
// 2, 3, ... in the order the lists begin: its marker format from its
// list-style-type (the type attribute of <ol> and <ul>, CSS
// list-style-type, else disc, circle, then square by depth for bullets and
// decimal for <ol>), its start from start=N. The paragraphs of an item carry
// every list open around it, outermost first. An item's value=N numbers it
// and those after it (their markers, in the characters, show it); on the
// first item it is the list's start. An item outside any list is a list of
// one item of its own.
//
// Bounds: lists nested deeper than kHTMLMaxListNesting keep their markers
// but are no lists of their own: their items are paragraphs of the item
// they sit in, so that a style holds at most that many lists. Time and
// memory are constant per list and per item (the lists an item carries are
// made once per list and shared by its items), at most kHTMLMaxListNesting
// lists of some 60 bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/rich/detail/html_list_markers.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::html_internal {

inline constexpr std::size_t kHTMLMaxListNesting = 16;

// The lists a character is in, outermost first; shared by the items of a list.
using TextLists = std::shared_ptr<const std::vector<TextList>>;

// The marker format of a list of that type: "{disc}", "{decimal}.", ...
[[nodiscard]] std::u16string markerFormatOf(ListType type);

// The lists open around the walk.
class ListTracker {
 public:
  // The bullet a <ul> draws unless told: disc, circle within one list, then square.
  [[nodiscard]] ListType defaultBullet() const {
    return open_.empty() ? ListType::Disc : open_.size() == 1 ? ListType::Circle : ListType::Square;
  }
  // A list of that type begins (`start`: its start attribute, or null), or ends.
  void enterList(ListType type, const char* start);
  void leaveList() { open_.pop_back(); }

  // An item: its number, and the lists its paragraphs carry.
  struct Item {
    long number;
    TextLists lists;
  };
  // An item begins (`value`: its value attribute, or null); `enclosing`, the
  // lists around it, serves an item of a list nested too deep.
  [[nodiscard]] Item enterItem(const char* value, const TextLists& enclosing);
  // Whether a list is open around the walk.
  [[nodiscard]] bool inList() const { return !open_.empty(); }

 private:
  struct Open {
    long next;                    // the number of the next item
    std::optional<TextList> list; // none: nested too deep
    TextLists levels;             // made at its first item
  };
  [[nodiscard]] TextList newList(ListType type, long start) {
    return TextList{markerFormatOf(type), start, false, ++lists_};
  }
  std::vector<Open> open_;
  std::int64_t lists_ = 0;
};

}  // namespace quillora::html_internal
