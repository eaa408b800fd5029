// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/attributes.h"

#include <algorithm>
#include <array>

namespace quillora {

namespace {

// Keeps attribute values in a vector sorted by name, and answers questions about list markers and
// font names. Lookup, insertion and removal share one binary search, which yields either the entry
// or the place where it belongs, so they all depend on that order being kept. The font checks
// accept a font's own flags or style words in its name.
template <class Entries>
auto lowerBound(Entries& entries, std::string_view name) {
  return std::lower_bound(entries.begin(), entries.end(), name,
                          [](const Attributes::Entry& e, std::string_view n) { return e.first.compare(n) < 0; });
}

// Ignores ASCII case in `name` only, so `word` must be lower case. In "Arial-BoldMT", "bold" is
// found at index 6.
bool containsWord(std::u16string_view name, std::u16string_view word) {
  // Face names join style words with '-', ' ' or nothing ("Arial-BoldMT").
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  if (word.size() > name.size()) return false;
  for (std::size_t i = 0; i + word.size() <= name.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && lower(name[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

bool isNumberedList(const TextList& list) {
  // The closing brace keeps "{decimal}" from matching "{decimal-leading-zero}", which therefore
  // needs its own entry.
  static constexpr std::u16string_view numbers[] = {u"{decimal}", u"{decimal-leading-zero}", u"{lower-alpha}",
                                                    u"{upper-alpha}", u"{lower-roman}", u"{upper-roman}"};
  return std::any_of(std::begin(numbers), std::end(numbers),
                     [&](std::u16string_view k) { return list.markerFormat.find(k) != std::u16string::npos; });
}

Attributes::Attributes(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) set(e.first, e.second);
}

// The pointer is into the vector, so a later set or remove may leave it dangling.
const AttributeValue* Attributes::find(std::string_view name) const {
  auto it = lowerBound(entries_, name);
  return it != entries_.end() && it->first == name ? &it->second : nullptr;
}

void Attributes::set(std::string_view name, AttributeValue value) {
  auto it = lowerBound(entries_, name);
  if (it != entries_.end() && it->first == name) {
    it->second = std::move(value);
  } else {
    // The search stopped at the first greater name, so inserting here keeps the order.
    entries_.insert(it, Entry{std::string(name), std::move(value)});
  }
}

bool Attributes::remove(std::string_view name) {
  auto it = lowerBound(entries_, name);
  if (it == entries_.end() || it->first != name) return false;
  entries_.erase(it);
  return true;
}

bool fontNamedHasTraits(std::u16string_view fontName, unsigned mask) {
  static constexpr std::array<std::u16string_view, 6> kBold = {u"bold", u"black", u"heavy",
                                                               u"semibold", u"demibold", u"extrabold"};
  static constexpr std::array<std::u16string_view, 2> kItalic = {u"italic", u"oblique"};
  auto any = [&](auto& words) {
    return std::any_of(words.begin(), words.end(), [&](std::u16string_view w) { return containsWord(fontName, w); });
  };
  if ((mask & NSBoldFontMask) && !any(kBold)) return false;
  if ((mask & NSItalicFontMask) && !any(kItalic)) return false;
  return mask != 0;
}

// Each trait may come from either source: a set bold flag with the name "Helvetica-Oblique"
// satisfies both bits. A zero mask gives false.
bool fontHasTraits(const Font& font, unsigned mask) {
  if ((mask & NSBoldFontMask) && !font.bold && !fontNamedHasTraits(font.name, NSBoldFontMask)) return false;
  if ((mask & NSItalicFontMask) && !font.italic && !fontNamedHasTraits(font.name, NSItalicFontMask)) return false;
  return mask != 0;
}

}  // namespace quillora
