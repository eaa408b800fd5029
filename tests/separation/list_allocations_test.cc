// SPDX-License-Identifier: Apache-2.0
// The list forms of the splitters allocate once for the list and once per
// piece that does not fit in the string itself, and nothing else. This file
// replaces the global operator new of separation_tests to count the calls.
#include <gtest/gtest.h>

// GCC takes the free() in the replaced operator delete for a mismatch with new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdlib>
#include <new>
#include <string>

#include "quillora/separation/word_separation.h"

namespace {
std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quillora {
namespace {

std::size_t piecesOnTheHeap(const std::vector<std::u16string>& pieces) {
  const std::size_t inlineCapacity = std::u16string().capacity();
  std::size_t n = 0;
  for (const std::u16string& p : pieces) n += p.size() > inlineCapacity;
  return n;
}

TEST(ListForms, OneAllocationForTheListAndOnePerLongPiece) {
  initSeparators();  // the sets are built once, outside the count
  std::u16string text;
  for (int i = 0; i < 500; ++i) text += i % 3 ? u"short, " : u"considerably-longer words. ";

  std::size_t before = allocations;
  const auto words = wordsUsingDefaultSeparation(text);
  std::size_t made = allocations - before;
  ASSERT_TRUE(words.has_value());
  EXPECT_EQ(made, 1 + piecesOnTheHeap(*words));

  before = allocations;
  const auto components = componentsUsingSeparators(text, nullptr);
  made = allocations - before;
  EXPECT_EQ(made, 1 + piecesOnTheHeap(components));

  before = allocations;
  const auto pieces = componentsUsingSeparators(text, nullptr, false);
  made = allocations - before;
  EXPECT_EQ(made, 1 + piecesOnTheHeap(pieces));
}

TEST(CountForms, AllocateNothing) {
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"some words, 3.14 and more.\n";
  std::vector<Range> ranges(text.size());
  initSeparators();  // the sets are built once, outside the count
  const std::size_t before = allocations;
  const std::size_t words = numberOfWordsUsingDefaultSeparation(text);
  const std::size_t longWords = numberOfWordsUsingDefaultSeparation(text, 4);
  const std::size_t pieces = wordsOfCharacters(text.data(), text.size(), nullptr, true, 1, false, ranges.data());
  const ParagraphCount paragraphs = numberOfParagraphs(text, 0, text.size());
  const std::size_t made = allocations - before;
  EXPECT_EQ(made, 0u);
  EXPECT_EQ(words, 1000u);
  EXPECT_EQ(longWords, 800u);
  EXPECT_EQ(pieces, 2000u);
  EXPECT_EQ(paragraphs, (ParagraphCount{200, 1000}));
}

}  // namespace
}  // namespace quillora
