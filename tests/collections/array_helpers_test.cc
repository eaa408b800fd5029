// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/array_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillora/collections/sort_comparisons.h"

namespace quillora {
namespace {

using Texts = std::vector<std::u16string>;
using Handles = std::vector<std::shared_ptr<std::u16string>>;

// Pins down the list helpers, binary search, sort and comparisons by their results on small lists,
// then stresses the sort with larger ones. Two element types carry most tests: texts, which are
// equal when their contents are, and shared handles, which are equal only when they are the same
// object. That difference decides which elements the set operations add, keep or remove. The sort
// is also given comparisons that contradict themselves or throw, and must still lose no element.
std::shared_ptr<std::u16string> handle(std::u16string_view s) { return std::make_shared<std::u16string>(s); }

// Gives -1, 0 or 1 without subtracting, so it cannot overflow for any pair of ints.
int compareInts(const int& a, const int& b) { return (a > b) - (a < b); }
// The context pointer must point to an int; a count above zero afterwards proves that the caller
// passed it through.
int compareIntsCounting(const int& a, const int& b, void* calls) {
  ++*static_cast<int*>(calls);
  return compareInts(a, b);
}

TEST(FirstObject, IsNoneForAnEmptyList) {
  EXPECT_EQ(firstObject(Texts{}), std::nullopt);
  EXPECT_EQ(firstObject(Texts{u"a", u"b"}), u"a");
}

// The answer is the count that results, not the one asked for: asking 3 elements for 5 answers 3
// and adds no filler.
TEST(SetCount, TruncatesButNeverLengthens) {
  Texts v{u"a", u"b", u"c"};
  EXPECT_EQ(setCount(v, 5), 3u);
  EXPECT_EQ(v, (Texts{u"a", u"b", u"c"}));
  EXPECT_EQ(setCount(v, 1), 1u);
  EXPECT_EQ(v, (Texts{u"a"}));
}

// Positions 0 and 1 both append at the end; callers must not expect an insertion in the middle.
TEST(InsertObjectsFromArray, AppendsWhateverThePosition) {
  Texts v{u"a", u"b"};
  insertObjectsFromArray(v, Texts{u"x", u"y"}, 0);
  EXPECT_EQ(v, (Texts{u"a", u"b", u"x", u"y"}));
  insertObjectsFromArray(v, v, 1);  // the list itself: read before it grows
  EXPECT_EQ(v, (Texts{u"a", u"b", u"x", u"y", u"a", u"b", u"x", u"y"}));
}

// `to` is read before the element is taken out: moving 0 to 2 puts a in front of c, so it ends at
// index 1. A `to` equal to the count is refused, so nothing can be moved behind the last element.
TEST(MoveObjectAtIndex, LandsInFrontOfTheElementThatStoodAtTo) {
  struct Case {
    std::size_t from, to;
    bool answer;
    Texts want;
  } cases[] = {
      {0, 2, true, {u"b", u"a", u"c"}},
      {2, 0, true, {u"c", u"a", u"b"}},
      {0, 1, true, {u"a", u"b", u"c"}},  // in front of b: where it was
      {1, 1, true, {u"a", u"b", u"c"}},
      {0, 3, false, {u"a", u"b", u"c"}},
      {3, 0, false, {u"a", u"b", u"c"}},
      {5, 5, true, {u"a", u"b", u"c"}},  // equal positions answer true before any bounds test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    Texts v{u"a", u"b", u"c"};
    EXPECT_EQ(moveObjectAtIndex(v, c.from, c.to), c.answer);
    EXPECT_EQ(v, c.want);
  }
}

TEST(SetOperations, ByEquality) {
  Texts v{u"a", u"b"};
  // c stands twice in the argument but is added once, so each candidate is also checked against
  // those just added.
  unionWithObjectsFromArray(v, Texts{u"b", u"c", u"c"});
  EXPECT_EQ(v, (Texts{u"a", u"b", u"c"}));

  Texts r{u"a", u"b", u"a", u"c"};
  removeObjectsFromArray(r, Texts{});
  EXPECT_EQ(r, (Texts{u"a", u"b", u"a", u"c"}));
  // Every equal element goes, not only the first, and an argument that is not in the list is
  // ignored.
  removeObjectsFromArray(r, Texts{u"a", u"z"});
  EXPECT_EQ(r, (Texts{u"b", u"c"}));

  Texts j{u"a", u"b", u"a", u"c"};
  joinWithObjectsFromArray(j, Texts{u"c", u"a"});
  EXPECT_EQ(j, (Texts{u"a", u"a", u"c"}));  // the receiver's order, repeats kept
  // An empty argument empties the list here, while for removal above it changes nothing.
  joinWithObjectsFromArray(j, Texts{});
  EXPECT_TRUE(j.empty());
}

// The argument is the very list being changed, so a helper that shrinks it while still reading
// from it would skip elements. Union adds nothing, but it does not clear out repeats already there
// either: both a's stay.
TEST(SetOperations, WithTheListItselfAsArgument) {
  Texts v{u"a", u"b", u"a"};
  unionWithObjectsFromArray(v, v);
  EXPECT_EQ(v, (Texts{u"a", u"b", u"a"}));
  joinWithObjectsFromArray(v, v);
  EXPECT_EQ(v, (Texts{u"a", u"b", u"a"}));
  removeObjectsFromArray(v, v);
  EXPECT_TRUE(v.empty());
}

TEST(SetOperations, ByIdentity) {
  const auto a = handle(u"a"), b = handle(u"b");
  const auto otherA = handle(u"a");  // equal text, another object
  Handles v{a, b};

  // `otherA` is added although its text equals that of `a`; `a` itself is already in the list and
  // is skipped.
  unionWithIdenticalObjects(v, otherA, a);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2], otherA);
  EXPECT_TRUE(containsObjectIdenticalTo(v, otherA));
  EXPECT_FALSE(containsObjectIdenticalTo(v, handle(u"b")));

  removeIdenticalObjectsFromArray(v, Handles{otherA});
  EXPECT_EQ(v, (Handles{a, b}));
  // The fresh handle matches nothing despite its text, so only b is kept.
  joinWithIdenticalObjectsFromArray(v, Handles{b, handle(u"a")});
  EXPECT_EQ(v, (Handles{b}));

  Handles u{a};
  // The repeated b is added once, and the null handle is not stored.
  unionWithIdenticalObjectsFromArray(u, Handles{b, b, otherA, nullptr});
  EXPECT_EQ(u, (Handles{a, b, otherA}));
}

TEST(SetOperations, EqualityOfHandlesIsTheirOwnEquality) {
  // shared_ptr's == is identity; raw pointers alike.
  const auto a = handle(u"a");
  Handles v{a, handle(u"a")};
  // The new handle has the same text as both elements but is neither of them, so the list grows to
  // three.
  unionWithObjects(v, handle(u"a"));
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(arrayByRemovingObject(v, a).size(), 2u);
}

TEST(ArgumentLists, ANullHandleEndsThem) {
  const auto a = handle(u"a"), b = handle(u"b"), c = handle(u"c");
  Handles v;
  // c stands behind the null handle and is never reached.
  appendObjects(v, a, b, std::shared_ptr<std::u16string>(), c);
  EXPECT_EQ(v, (Handles{a, b}));
  addObjects(v, {c, nullptr, a});
  EXPECT_EQ(v, (Handles{a, b, c}));
  unionWithObjects(v, c, std::shared_ptr<std::u16string>(), handle(u"z"));
  EXPECT_EQ(v, (Handles{a, b, c}));

  // Texts have no null value, so their argument lists run to the end.
  Texts t{u"a"};
  appendObjects(t, u"b", std::u16string(u"c"));
  unionWithObjects(t, std::u16string(u"c"), std::u16string(u"d"), std::u16string(u"d"));
  EXPECT_EQ(t, (Texts{u"a", u"b", u"c", u"d"}));
}

TEST(ArrayByRemoving, AnswersNewLists) {
  const Texts v{u"a", u"b", u"a"};
  EXPECT_EQ(arrayByRemovingObject(v, std::u16string(u"a")), (Texts{u"b"}));
  EXPECT_EQ(subarrayWithoutObjectAtIndex(v, 1), (Texts{u"a", u"a"}));
  // An index equal to the count removes nothing and answers an equal list, not an error.
  EXPECT_EQ(subarrayWithoutObjectAtIndex(v, 3), v);

  const auto a = handle(u"a");
  const Handles h{a, handle(u"a"), a};
  EXPECT_EQ(arrayByRemovingObjectIdenticalTo(h, a), (Handles{h[1]}));
  // A null handle matches no element here, so the list comes back complete. The spellings ending
  // in `To` and `TO` are two names, and both must keep compiling.
  EXPECT_EQ(arrayByRemovingObjectIdenticalTO(h, std::shared_ptr<std::u16string>()), h);
  EXPECT_EQ(arrayByRemovingObject(h, std::shared_ptr<std::u16string>()), h);
}

TEST(AppendFormat, AddsOneElementUnlessNothingComesOut) {
  Texts v;
  appendFormat(v, u"%d files in %@", {3, u"/tmp"});
  appendFormat(v, u"", {1});
  // The format is not empty but its result is, and it is the result that decides.
  appendFormat(v, u"%@", {u""});
  EXPECT_EQ(v, (Texts{u"3 files in /tmp"}));
}

// Among equal elements the first is answered: 3 gives index 1, not 2. An insertion point counts
// from the start of the list, not of the range: 6 in the range 1+2 gives 3.
TEST(BinarySearch, FindsAnEqualElementOrTheInsertionPoint) {
  const std::vector<int> v{1, 3, 3, 5};
  struct Case {
    int value;
    Range range;
    std::size_t want;
  } cases[] = {
      {0, {0, 4}, 0}, {1, {0, 4}, 0}, {2, {0, 4}, 1}, {3, {0, 4}, 1}, {5, {0, 4}, 3}, {6, {0, 4}, 4},
      {6, {1, 2}, 3},   // the end of the range
      {0, {2, 2}, 2},   // the start of the range
      {9, {2, 10}, 4},  // a range past the end is cut at the count
      {0, {10, 5}, 4},  // a range starting beyond it is empty, at the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.range.location << "+" << c.range.length);
    EXPECT_EQ(indexOfObjectUsingBinarySearch(v, c.value, c.range, compareInts), c.want);
  }
  int calls = 0;
  EXPECT_EQ(indexOfObjectUsingBinarySearch(v, 4, compareIntsCounting, &calls), 3u);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(indexOfObjectUsingBinarySearch(std::vector<int>{}, 1, compareInts), 0u);
  // The search also takes a plain callable without context. 4 is missing, so the answer is the
  // place of 5.
  EXPECT_EQ(indexOfObjectUsingBinarySearch(v, 4, [](int a, int b) { return a - b; }), 3u);
}

TEST(QuickSort, SortsTheRangeOrNothing) {
  int calls = 0;
  std::vector<int> v{5, 4, 3, 2, 1};
  // Only indexes 1 to 3 take part: 4, 3, 2 become 2, 3, 4, while the 5 before them and the 1 after
  // them stay.
  quickSortUsingFunction(v, compareIntsCounting, Range{1, 3}, &calls);
  EXPECT_EQ(v, (std::vector<int>{5, 2, 3, 4, 1}));
  EXPECT_GT(calls, 0);  // the context reaches the function

  // All three ranges start at or beyond the count of 3, and the list stays as it was.
  for (Range bad : {Range{3, 3}, Range{5, 0}, Range{6, 1}}) {
    std::vector<int> w{3, 2, 1};
    quickSortUsingFunction(w, compareInts, bad);
    EXPECT_EQ(w, (std::vector<int>{3, 2, 1}));
  }
  std::vector<int> one{1};
  // One element needs no comparison, so the null function is never called. The element type is
  // spelled out because nullptr gives the compiler nothing to deduce it from.
  quickSortUsingFunction<int>(one, nullptr, nullptr);
  EXPECT_EQ(one, std::vector<int>{1});
}

// Always answering -1 claims that each element precedes every other. std::sort has undefined
// behaviour with such an order; this sort may give any order but must keep all 200 values.
TEST(QuickSort, AnInconsistentComparisonStillPermutes) {
  std::vector<int> v(200);
  std::iota(v.begin(), v.end(), 0);
  quickSortUsingFunction(v, [](int, int) { return -1; });
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> want(200);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_EQ(sorted, want);
}

// Sizes across the insertion runs and every merge width up to a few thousand.
std::vector<std::size_t> sortSizes() {
  // Every length up to 100, zero and one included, then mostly lengths just below, on and just
  // above a boundary, where a merge has a short or missing last run.
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 100; ++n) sizes.push_back(n);
  for (std::size_t n : {127u, 128u, 129u, 191u, 192u, 193u, 383u, 384u, 385u, 767u, 768u, 769u, 1000u, 1536u,
                        1537u, 3071u, 3072u, 3073u, 4000u})
    sizes.push_back(n);
  return sizes;
}

// Heap-held elements, so that a step outside the range or a lost or doubled
// element shows (under ASan at once, otherwise in the multiset check).
std::vector<std::u16string> numbered(std::size_t n) {
  std::vector<std::u16string> v;
  // The last character differs for every index, so a lost element cannot be hidden by a doubled
  // one. The letter repeats every 26 elements, so the list does not start out sorted.
  for (std::size_t i = 0; i < n; ++i) v.push_back(u"element number " + std::u16string(1, char16_t(u'a' + i % 26)) +
                                                  std::u16string(i % 7, u'x') + char16_t(0x100 + i));
  return v;
}

TEST(QuickSort, ARandomComparisonLeavesAPermutationOfTheRangeOnly) {
  // The fixed seed makes a failure repeat on the next run.
  std::mt19937 random(24);
  for (const std::size_t n : sortSizes()) {
    SCOPED_TRACE(n);
    // Sentinels on both sides: the sort of the middle must not touch them.
    std::vector<std::u16string> v = numbered(n + 2);
    const std::vector<std::u16string> before = v;
    std::uniform_int_distribution<int> answer(-1, 1);
    // The same pair may get a different answer each time, so the sort cannot rely on any
    // comparison it made before, not even to stop a scan at a boundary.
    quickSortUsingFunction(v, [&](const std::u16string&, const std::u16string&) { return answer(random); },
                           Range{1, n});
    ASSERT_EQ(v.size(), n + 2);
    EXPECT_EQ(v.front(), before.front());
    EXPECT_EQ(v.back(), before.back());
    std::vector<std::u16string> got = v, want = before;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(QuickSort, IsStableForAConsistentComparison) {
  std::mt19937 random(7);
  for (const std::size_t n : sortSizes()) {
    SCOPED_TRACE(n);
    std::vector<std::pair<int, std::size_t>> v;
    // Only ten keys for up to 4000 elements make many ties. The second member records the starting
    // place, and since whole pairs are compared below, two tied elements that changed places fail
    // the test.
    for (std::size_t i = 0; i < n; ++i) v.emplace_back(static_cast<int>(random() % 10), i);
    std::vector<std::pair<int, std::size_t>> want = v;
    std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    quickSortUsingFunction(v, [](const auto& x, const auto& y) { return x.first - y.first; });
    EXPECT_EQ(v, want);
  }
}

TEST(QuickSort, AThrowingComparisonLeavesTheElementsAsTheyWere) {
  std::vector<std::u16string> v = numbered(500);
  const std::vector<std::u16string> before = v;
  int calls = 0;
  EXPECT_THROW(quickSortUsingFunction(v,
                                      [&](const std::u16string& x, const std::u16string& y) {
                                        // The 2000th call is far beyond the 499 needed to look
                                        // once at each neighbouring pair, so the throw comes with
                                        // the work under way. The caller must still find the
                                        // original order, not a half-merged one.
                                        if (++calls == 2000) throw std::runtime_error("stop");
                                        return x.compare(y);
                                      }),
               std::runtime_error);
  EXPECT_EQ(v, before);
}

TEST(ApplyFunction, VisitsTheRangeCutAtTheCount) {
  const std::vector<int> v{1, 2, 3, 4};
  struct Case {
    Range range;
    std::vector<int> want;
  } cases[] = {{{1, 2}, {2, 3}}, {{2, 10}, {3, 4}}, {{4, 1}, {}}, {{9, 1}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.location << "+" << c.range.length);
    std::vector<int> seen;
    // A lambda does not convert to a function pointer during deduction, so the element type is
    // named here.
    applyFunction<int>(v, [](const int& e, void* context) { static_cast<std::vector<int>*>(context)->push_back(e); },
                       &seen, c.range);
    EXPECT_EQ(seen, c.want);
  }
  int sum = 0;
  // Without a range the whole list is visited, and a capturing callable needs no context pointer.
  applyFunction(v, [&](int e) { sum += e; });
  EXPECT_EQ(sum, 10);
  applyFunction<int>(v, nullptr, nullptr);  // no function: nothing
}

TEST(SortComparisons, ResultsOfEachCriterion) {
  struct Case {
    const char* what;
    // The length comparisons fit this signature directly; the others go through small lambdas that
    // convert their result to this type.
    std::ptrdiff_t (*compare)(std::u16string_view, std::u16string_view);
    std::u16string_view a, b;
    std::ptrdiff_t want;
  } cases[] = {
      {"exact: capitals first", [](auto a, auto b) -> std::ptrdiff_t { return sortAscending(a, b); }, u"B", u"a", -1},
      {"exact: prefix first", [](auto a, auto b) -> std::ptrdiff_t { return sortAscending(a, b); }, u"ab", u"a", 1},
      {"exact descending", [](auto a, auto b) -> std::ptrdiff_t { return sortDescending(a, b); }, u"B", u"a", 1},
      {"no case", [](auto a, auto b) -> std::ptrdiff_t { return sortCaseInsensitiveAscending(a, b); }, u"B", u"a", 1},
      {"no case: equal", [](auto a, auto b) -> std::ptrdiff_t { return sortCaseInsensitiveAscending(a, b); },
       u"stra\u00DFE", u"STRA\u00DFe", 0},
      {"no case descending", [](auto a, auto b) -> std::ptrdiff_t { return sortCaseInsensitiveDescending(a, b); },
       u"B", u"a", -1},
      {"by length: a length difference", sortAscendingByLength, u"ab", u"xyz", -1},
      {"by length: the difference itself", sortAscendingByLength, u"abcd", u"x", 3},
      {"by length: then ignoring case", sortAscendingByLength, u"ab", u"AB", 0},
      {"by length: then alphabetically", sortAscendingByLength, u"ab", u"AC", -1},
      {"longer first", sortDescendingByLength, u"ab", u"a", -1},
      {"longer first, then alphabetically", sortDescendingByLength, u"ab", u"AC", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The value itself is checked, not just its sign: comparing by length answers the difference,
    // 4 - 1 = 3. Longer-first reverses only the lengths; ties still go alphabetically upwards.
    EXPECT_EQ(c.compare(c.a, c.b), c.want);
  }
}

TEST(SortComparisons, LocalizedIgnoresCase) {
  Texts v{u"Cherry", u"banana", u"Apple"};
  quickSortUsingFunction(v, sortLocalizedCaseInsensitiveAscending);
  EXPECT_EQ(v, (Texts{u"Apple", u"banana", u"Cherry"}));
  quickSortUsingFunction(v, sortLocalizedCaseInsensitiveDescending);
  EXPECT_EQ(v, (Texts{u"Cherry", u"banana", u"Apple"}));
  // Sorts the same list again, this time by exact value: capitals come before small letters, so
  // banana moves behind Cherry.
  quickSortUsingFunction(v, sortAscending);
  EXPECT_EQ(v, (Texts{u"Apple", u"Cherry", u"banana"}));
}

}  // namespace
}  // namespace quillora
