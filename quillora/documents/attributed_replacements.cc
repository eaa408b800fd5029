// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/attributed_replacements.h"

#include "quillora/strings/replacing.h"
#include "quillora/strings/substring_searcher.h"
#include "quillora/strings/text_edits.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// The common walk: every occurrence of `target` handed to `replace`, which
// appends what takes its place; the rest copied with its attributes.
template <class Replace>
std::size_t replaceAll(AttributedText& text, std::u16string_view target, bool caseSensitive, Replace&& replace) {
  // An empty target must stop here: the loop moves on by target.size(), so with zero it would
  // never get past its first match.
  if (target.empty() || text.length() < target.size()) return 0;
  const std::u16string_view chars = text.string();
  // A null table compares units exactly; the upper-case table compares unit by unit, so a match is
  // as long as the target in both modes and the steps by target.size() hold.
  const SubstringSearcher searcher(target, caseSensitive ? nullptr : upperCharsTable());
  std::size_t at = searcher.find(chars, 0);
  if (at == kNotFound) return 0;
  AttributedBuilder builder(text);
  std::size_t count = 0, copied = 0;
  // Offsets refer to the old text throughout. For "ab, x, ab" and target "ab", matches come at 0
  // and 7: copy(0, 0), replace, copy(2, 7), replace, then copy(9, 9) after the loop. Matches never
  // overlap: "aa" in "aaa" counts once, as the next search starts at 2.
  for (; at != kNotFound; at = searcher.find(chars, at + target.size())) {
    builder.copy(copied, at);
    replace(builder, at);
    copied = at + target.size();
    ++count;
  }
  builder.copy(copied, chars.size());
  // Assigned last, because chars views the old characters until the final copy.
  text = std::move(builder).finish();
  return count;
}

}  // namespace

std::size_t replaceString(AttributedText& text, std::optional<std::u16string_view> target,
                          std::optional<std::u16string_view> replacement, bool caseSensitive) {
  if (!target) return 0;
  // An absent replacement becomes an empty one, so the matches are deleted and still counted.
  const std::u16string_view with = replacement.value_or(std::u16string_view());
  return replaceAll(text, *target, caseSensitive, [&](AttributedBuilder& b, std::size_t at) { b.put(with, at); });
}

std::size_t replaceStringWithLink(AttributedText& text, std::optional<std::u16string_view> target,
                                  const std::optional<LinkTarget>& link,
                                  std::optional<std::u16string_view> description, bool caseSensitive) {
  if (!target || !link) return 0;
  // Held in a local because shown may view it for the whole replacement walk.
  const std::u16string address = linkAddress(*link);
  const std::u16string_view shown = description && !description->empty() ? *description : std::u16string_view(address);
  return replaceAll(text, *target, caseSensitive, [&](AttributedBuilder& b, std::size_t at) {
    // Starts from the attributes at the match's first unit, so font, colour and the rest carry
    // over and just the link is set or overwritten.
    Attributes attributes = b.attributesAt(at);
    attributes.set(NSLinkAttributeName, Link{address});
    b.put(shown, attributes);
  });
}

std::size_t replaceStringWithAttributedString(AttributedText& text, std::optional<std::u16string_view> target,
                                              const AttributedText* replacement, bool caseSensitive) {
  if (!target || !replacement) return 0;
  return replaceAll(text, *target, caseSensitive, [&](AttributedBuilder& b, std::size_t at) {
    const ParagraphStyle* style = b.attributesAt(at).get<ParagraphStyle>(NSParagraphStyleAttributeName);
    std::optional<ParagraphStyle> paragraph;
    if (style) paragraph.emplace(*style);
    const std::u16string_view chars = replacement->string();
    // Put run by run so that each piece keeps its own attributes; a replacement without characters
    // deletes the match.
    for (std::size_t i = 0; i < replacement->runCount(); ++i) {
      const AttributedText::Run run = replacement->run(i);
      const std::u16string_view piece = chars.substr(run.range.location, run.range.length);
      // With no paragraph style at the match, any style the replacement brings stays.
      if (!paragraph) {
        b.put(piece, *run.attributes);
        continue;
      }
      Attributes attributes = *run.attributes;
      attributes.set(NSParagraphStyleAttributeName, *paragraph);
      b.put(piece, attributes);
    }
  });
}

bool appendSubstring(AttributedText& text, std::u16string_view other, Range range) {
  // Written as a subtraction because location + length could wrap; the first test keeps the
  // subtraction from going below zero. With 5 units, {3, 2} and {5, 0} pass, {3, 3} fails.
  if (range.location > other.size() || range.length > other.size() - range.location) return false;
  if (range.length > 0) text.mutableString().appendString(other.substr(range.location, range.length));
  return true;
}

std::size_t deleteString(AttributedText& text, std::u16string_view target) {
  return replaceString(text, target, std::u16string_view());
}

bool removeCharacterAtIndex(AttributedText& text, std::size_t index) {
  if (index >= text.length()) return false;
  text.mutableString().deleteCharactersInRange({index, 1});
  return true;
}

void appendUnichar(AttributedText& text, char16_t c) { text.mutableString().appendString(std::u16string_view(&c, 1)); }

void appendUnichars(AttributedText& text, const char16_t* units, std::size_t length) {
  if (units && length > 0) text.mutableString().appendString(std::u16string_view(units, length));
}

void appendTrimmedString(AttributedText& text, std::optional<std::u16string_view> other) {
  if (!other) return;
  std::u16string plain;
  // Trims into a plain string first, which selects the plain-text overload rather than this
  // function.
  quillora::appendTrimmedString(plain, other);
  if (!plain.empty()) text.mutableString().appendString(plain);
}

bool insertCharacter(AttributedText& text, char16_t c, std::size_t index) {
  // Unlike removal, an index equal to the length is valid and appends.
  if (index > text.length()) return false;
  text.mutableString().insertString(std::u16string_view(&c, 1), index);
  return true;
}

std::size_t replaceCharacter(AttributedText& text, char16_t from, char16_t to, bool caseSensitive) {
  std::u16string chars = text.string();
  const std::size_t count = quillora::replaceCharacter(chars, from, to, caseSensitive);
  // Matches can leave the text unchanged, as when from equals to; they are still counted, but
  // nothing is rebuilt.
  if (count == 0 || chars == text.string()) return count;
  // One unit for one: every unit keeps the attributes it had.
  AttributedBuilder builder(text);
  // The old run ranges also fit chars, since its length has not changed.
  for (std::size_t i = 0; i < text.runCount(); ++i) {
    const Range r = text.run(i).range;
    builder.put(std::u16string_view(chars).substr(r.location, r.length), r.location);
  }
  text = std::move(builder).finish();
  return count;
}

}  // namespace quillora
