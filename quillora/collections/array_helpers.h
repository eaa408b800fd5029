// SPDX-License-Identifier: Apache-2.0
// Helpers on ordered lists (std::vector): a first element that may be absent,
// set-like union, intersection and removal, binary search, sorting and
// applying with plain functions, and moving one element.
//
//   std::vector<std::u16string> v{u"a", u"b"};
//   unionWithObjectsFromArray(v, {u"b", u"c", u"c"});      // a, b, c
//   moveObjectAtIndex(v, 0, 2);                            // b, a, c
//   std::size_t at = indexOfObjectUsingBinarySearch(v, std::u16string(u"b"),
//       [](const auto& x, const auto& y) { return sortAscending(x, y); });
//
// Equality is the element type's ==. The "Identical" forms compare identity
// (the very same object) and exist only for handles: raw pointers,
// std::shared_ptr, and any type for which an identityOf(const T&) returning
// const void* is found by argument-dependent lookup (a property-list value
// that shares its storage, for instance). A null handle is the absent value:
// given as the object to look for it changes nothing, and in the
// argument-list forms it ends the list, as the platform's nil terminator did.
//
// Functions that take a list by const reference never change it and answer a
// new list; functions that take it by non-const reference edit it in place.
// A comparison answers negative, zero or positive; the plain-function forms
// pass the given context pointer through to every call. Sorting is a stable
// merge sort (merge_sort.h): a comparison that is not a consistent order may
// leave the range in any permutation of its elements, never out of bounds.
//
// The set-like operations compare every pair: O(n * m) calls of == for a list
// of n and one of m elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quillora/collections/merge_sort.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/format.h"

namespace quillora {

// Identity of the built-in handles.
template <class T>
[[nodiscard]] constexpr const void* identityOf(T* p) {
  return p;
}
template <class T>
[[nodiscard]] const void* identityOf(const std::shared_ptr<T>& p) {
  return p.get();
}

// A type whose values have an identity.
template <class T>
concept Handle = requires(const T& h) {
  { identityOf(h) } -> std::convertible_to<const void*>;
};

namespace array_helpers_internal {

template <Handle T>
[[nodiscard]] bool isNone(const T& h) {
  return identityOf(h) == nullptr;
}

template <class T>
[[nodiscard]] bool containsEqual(const std::vector<T>& a, const T& x) {
  return std::find(a.begin(), a.end(), x) != a.end();
}

template <Handle T>
[[nodiscard]] bool containsIdentical(const std::vector<T>& a, const T& x) {
  const void* id = identityOf(x);
  return std::any_of(a.begin(), a.end(), [id](const T& e) { return identityOf(e) == id; });
}

// Keeps the elements for which `inOther(e)` equals `keep`, in order.
template <class T, class In>
void filterByMembership(std::vector<T>& a, const std::vector<T>& other, bool keep, In inOther) {
  // The other list may be the receiver itself; read a copy then.
  if (&a == &other) {
    const std::vector<T> copy = other;
    filterByMembership(a, copy, keep, inOther);
    return;
  }
  a.erase(std::remove_if(a.begin(), a.end(), [&](const T& e) { return inOther(other, e) != keep; }), a.end());
}

// [start, end) of `range` inside a list of `count` elements.
[[nodiscard]] inline std::pair<std::size_t, std::size_t> clamp(Range range, std::size_t count) {
  const std::size_t start = std::min(range.location, count);
  const std::size_t length = std::min(range.length, count - start);
  return {start, start + length};
}

}  // namespace array_helpers_internal

// The element at position 0 (a copy), or none for an empty list.
template <class T>
[[nodiscard]] std::optional<T> firstObject(const std::vector<T>& a) {
  if (a.empty()) return std::nullopt;
  return a.front();
}

// Whether the very object is an element. False for a null handle.
template <Handle T>
[[nodiscard]] bool containsObjectIdenticalTo(const std::vector<T>& a, const T& object) {
  return !array_helpers_internal::isNone(object) && array_helpers_internal::containsIdentical(a, object);
}

// Binary search of `value` in the elements of `range` (clamped to the list),
// which must be sorted by `compare(element, value)`. Answers the position of
// an element that compares equal (the first of a run of equal ones), or else
// the position at which `value` would be inserted to keep the order: the
// clamped range's end when it sorts after every element, its start for an
// empty range. O(log n) calls of `compare`.
template <class T, class Compare>
[[nodiscard]] std::size_t indexOfObjectUsingBinarySearch(const std::vector<T>& a, const T& value, Range range,
                                                         Compare compare) {
  const auto [start, end] = array_helpers_internal::clamp(range, a.size());
  const auto it = std::lower_bound(a.begin() + static_cast<std::ptrdiff_t>(start),
                                   a.begin() + static_cast<std::ptrdiff_t>(end), value,
                                   [&](const T& e, const T& v) { return compare(e, v) < 0; });
  return static_cast<std::size_t>(it - a.begin());
}
// The same over the whole list.
template <class T, class Compare>
[[nodiscard]] std::size_t indexOfObjectUsingBinarySearch(const std::vector<T>& a, const T& value, Compare compare) {
  return indexOfObjectUsingBinarySearch(a, value, Range{0, a.size()}, compare);
}
// The plain-function forms.
template <class T>
[[nodiscard]] std::size_t indexOfObjectUsingBinarySearch(const std::vector<T>& a, const T& value, Range range,
                                                         int (*compare)(const T&, const T&, void*), void* context) {
  return indexOfObjectUsingBinarySearch(a, value, range,
                                        [&](const T& x, const T& y) { return compare(x, y, context); });
}
template <class T>
[[nodiscard]] std::size_t indexOfObjectUsingBinarySearch(const std::vector<T>& a, const T& value,
                                                         int (*compare)(const T&, const T&, void*), void* context) {
  return indexOfObjectUsingBinarySearch(a, value, Range{0, a.size()}, compare, context);
}

// Calls `f(element)` for the elements from the range's start to the smaller of
// its end and the count, in order; nothing when the start is not below the
// count.
template <class T, class F>
void applyFunction(const std::vector<T>& a, F f, Range range) {
  const auto [start, end] = array_helpers_internal::clamp(range, a.size());
  for (std::size_t i = start; i < end; ++i) f(a[i]);
}
// The same for every element.
template <class T, class F>
void applyFunction(const std::vector<T>& a, F f) {
  for (const T& e : a) f(e);
}
// The plain-function forms: nothing for no function.
template <class T>
void applyFunction(const std::vector<T>& a, void (*f)(const T&, void*), void* context, Range range) {
  if (f) applyFunction(a, [&](const T& e) { f(e, context); }, range);
}
template <class T>
void applyFunction(const std::vector<T>& a, void (*f)(const T&, void*), void* context) {
  if (f) applyFunction(a, [&](const T& e) { f(e, context); });
}

// A copy without the element at `index`; a copy of the whole list when
// `index` is not below the count.
template <class T>
[[nodiscard]] std::vector<T> subarrayWithoutObjectAtIndex(const std::vector<T>& a, std::size_t index) {
  std::vector<T> out = a;
  if (index < out.size()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

// A copy without every element equal to `object`. For a null handle, a copy
// of the whole list.
template <class T>
[[nodiscard]] std::vector<T> arrayByRemovingObject(const std::vector<T>& a, const T& object) {
  if constexpr (Handle<T>) {
    if (array_helpers_internal::isNone(object)) return a;
  }
  std::vector<T> out;
  out.reserve(a.size());
  for (const T& e : a)
    if (!(e == object)) out.push_back(e);
  return out;
}

// A copy without every occurrence of the very object; a copy of the whole
// list for a null handle.
template <Handle T>
[[nodiscard]] std::vector<T> arrayByRemovingObjectIdenticalTo(const std::vector<T>& a, const T& object) {
  if (array_helpers_internal::isNone(object)) return a;
  const void* id = identityOf(object);
  std::vector<T> out;
  out.reserve(a.size());
  for (const T& e : a)
    if (identityOf(e) != id) out.push_back(e);
  return out;
}
// The platform's spelling of the same operation.
template <Handle T>
[[nodiscard]] std::vector<T> arrayByRemovingObjectIdenticalTO(const std::vector<T>& a, const T& object) {
  return arrayByRemovingObjectIdenticalTo(a, object);
}

// Removes the elements from position `count` to the end; never lengthens the
// list. Answers the new count.
template <class T>
std::size_t setCount(std::vector<T>& a, std::size_t count) {
  if (count < a.size()) a.erase(a.begin() + static_cast<std::ptrdiff_t>(count), a.end());
  return a.size();
}

// Appends every element of `other` at the end, in order. `index` has no
// effect: callers of this operation have always had it append.
template <class T>
void insertObjectsFromArray(std::vector<T>& a, const std::vector<T>& other, [[maybe_unused]] std::size_t index) {
  if (&a == &other) {
    const std::size_t n = a.size();
    a.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) a.push_back(a[i]);
    return;
  }
  a.insert(a.end(), other.begin(), other.end());
}

// Keeps only the elements that `other` contains (equality); an empty `other`
// empties the list. The survivors keep their order.
template <class T>
void joinWithObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  array_helpers_internal::filterByMembership(a, other, true, array_helpers_internal::containsEqual<T>);
}
// The same by identity.
template <Handle T>
void joinWithIdenticalObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  array_helpers_internal::filterByMembership(a, other, true, array_helpers_internal::containsIdentical<T>);
}

// Removes every element that `other` contains (equality); nothing for an
// empty `other`.
template <class T>
void removeObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  if (other.empty()) return;
  array_helpers_internal::filterByMembership(a, other, false, array_helpers_internal::containsEqual<T>);
}
// The same by identity.
template <Handle T>
void removeIdenticalObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  if (other.empty()) return;
  array_helpers_internal::filterByMembership(a, other, false, array_helpers_internal::containsIdentical<T>);
}

// Appends, in order, each element of `other` that the list does not contain
// at that moment (equality): an element twice in `other` is appended once.
template <class T>
void unionWithObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  if (&a == &other) return;  // every element is already there
  for (const T& e : other)
    if (!array_helpers_internal::containsEqual(a, e)) a.push_back(e);
}
// The same by identity; null handles are skipped.
template <Handle T>
void unionWithIdenticalObjectsFromArray(std::vector<T>& a, const std::vector<T>& other) {
  if (&a == &other) return;
  for (const T& e : other)
    if (!array_helpers_internal::isNone(e) && !array_helpers_internal::containsIdentical(a, e)) a.push_back(e);
}

// Appends the objects in order. For handles a null one ends the sequence and
// is not added.
template <class T>
void addObjects(std::vector<T>& a, std::span<const std::type_identity_t<T>> objects) {
  for (const T& e : objects) {
    if constexpr (Handle<T>) {
      if (array_helpers_internal::isNone(e)) return;
    }
    a.push_back(e);
  }
}
template <class T>
void addObjects(std::vector<T>& a, std::initializer_list<std::type_identity_t<T>> objects) {
  addObjects(a, std::span<const T>(objects.begin(), objects.size()));
}

// Appends the arguments in order, as addObjects.
template <class T, class... Objects>
void appendObjects(std::vector<T>& a, Objects&&... objects) {
  a.reserve(a.size() + sizeof...(objects));
  bool ended = false;
  auto one = [&](auto&& e) {
    if (ended) return;
    if constexpr (Handle<T>) {
      if (identityOf(static_cast<const T&>(e)) == nullptr) {
        ended = true;
        return;
      }
    }
    a.emplace_back(std::forward<decltype(e)>(e));
  };
  (one(std::forward<Objects>(objects)), ...);
}

// Appends, in order, each argument that the list does not contain at that
// moment (equality). For handles a null one ends the arguments.
template <class T, class... Objects>
void unionWithObjects(std::vector<T>& a, const Objects&... objects) {
  bool ended = false;
  auto one = [&](const T& e) {
    if constexpr (Handle<T>) {
      if (array_helpers_internal::isNone(e)) ended = true;
    }
    if (!ended && !array_helpers_internal::containsEqual(a, e)) a.push_back(e);
  };
  (one(objects), ...);
}
// The same by identity.
template <Handle T, class... Objects>
void unionWithIdenticalObjects(std::vector<T>& a, const Objects&... objects) {
  bool ended = false;
  auto one = [&](const T& e) {
    if (array_helpers_internal::isNone(e)) ended = true;
    if (!ended && !array_helpers_internal::containsIdentical(a, e)) a.push_back(e);
  };
  (one(objects), ...);
}

// Appends formatString(format, args) as one element (format.h); nothing for an
// empty format or when the result is empty.
inline void appendFormat(std::vector<std::u16string>& a, std::u16string_view format,
                         std::initializer_list<FormatArgument> args) {
  if (format.empty()) return;
  std::u16string s = formatString(format, args);
  if (!s.empty()) a.push_back(std::move(s));
}

// Sorts the elements of `range` in place by `compare` (negative: the first
// sorts first); nothing when the list has fewer than 2 elements, the range
// starts at or beyond the count, or it ends beyond the count.
template <class T, class Compare>
void quickSortUsingFunction(std::vector<T>& a, Compare compare, Range range) {
  if (a.size() < 2 || range.location >= a.size() || range.length > a.size() - range.location) return;
  const auto first = a.begin() + static_cast<std::ptrdiff_t>(range.location);
  mergeSort(first, first + static_cast<std::ptrdiff_t>(range.length),
            [&](const T& x, const T& y) { return compare(x, y) < 0; });
}
// The whole list.
template <class T, class Compare>
void quickSortUsingFunction(std::vector<T>& a, Compare compare) {
  quickSortUsingFunction(a, compare, Range{0, a.size()});
}
// The plain-function forms: nothing for no function.
template <class T>
void quickSortUsingFunction(std::vector<T>& a, int (*compare)(const T&, const T&, void*), Range range,
                            void* context) {
  if (compare) quickSortUsingFunction(a, [&](const T& x, const T& y) { return compare(x, y, context); }, range);
}
template <class T>
void quickSortUsingFunction(std::vector<T>& a, int (*compare)(const T&, const T&, void*), void* context) {
  quickSortUsingFunction(a, compare, Range{0, a.size()}, context);
}

// Moves the element at `from` in front of the element that stood at `to`:
// on a, b, c, 0 to 2 gives b, a, c and 2 to 0 gives c, a, b. True and no
// change when from equals to; false and no change when either is not below
// the count (so an element never moves behind the last one).
template <class T>
bool moveObjectAtIndex(std::vector<T>& a, std::size_t from, std::size_t to) {
  if (from == to) return true;
  if (from >= a.size() || to >= a.size()) return false;
  const auto f = a.begin() + static_cast<std::ptrdiff_t>(from);
  if (to < from) {
    std::rotate(a.begin() + static_cast<std::ptrdiff_t>(to), f, f + 1);
  } else {
    // Taken out first, it lands at to - 1: in front of the element that was at to.
    std::rotate(f, f + 1, a.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return true;
}

}  // namespace quillora
