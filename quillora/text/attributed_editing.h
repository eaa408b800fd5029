// SPDX-License-Identifier: Apache-2.0
// In-place edits of styled text: attachments, links, tables, one attribute, appends.
//
//   removeAttachments(text);                 // every attachment character goes
//   removeLinks(text);                       // link, underline and colour of link runs go
//   removeTables(text);                      // cells become TAB-separated lines
//   setAttribute(text, ParagraphStyle{}, NSParagraphStyleAttributeName, {0, 4});
//   appendString(text, u"xyz");              // takes the attributes of the last unit
//   appendFormat(text, u"%d lines", {12});
//
// The same names exist for plain text, so that code holding pasteboard text of
// either kind (withText in host/platform/pasteboard.h) needs no test of the
// kind: the attribute operations do nothing there, and the appends append.
//
// Cost: removeAttachments and removeLinks jump from run to run, so they grow
// with the number of runs, not with the length; where they change many runs
// they build the result in one pass instead of editing run after run.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/format.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora {

// Deletes every character that carries an attachment. Text without
// attachments is left exactly as it was (its attributes are not even fixed);
// otherwise the attributes are fixed first, so a U+FFFC without an attachment
// stays. Plain text: nothing (a U+FFFC there stays).
QUILLORA_API void removeAttachments(AttributedText& text);
inline void removeAttachments(std::u16string&) {}

// Fixes the attributes, then removes the link, the underline style and the
// text colour from every link run; the characters stay, and underline or
// colour outside link runs stay. Plain text: nothing.
QUILLORA_API void removeLinks(AttributedText& text);
inline void removeLinks(std::u16string&) {}

// Takes every table out of the paragraph styles (ParagraphStyle::textBlocks
// emptied): a table becomes its rows as lines of TAB-separated cells, as its
// plain text reads, and every character and other attribute stays. For the
// services that rewrite lines, blanks or tabs, which would otherwise leave
// cells whose blocks no longer match their rows and columns. Text without a
// table is left exactly as it was. Answers whether there was one. Cost: one
// pass over the runs, and one copy of the text when there is a table.
// Plain text: nothing.
QUILLORA_API bool removeTables(AttributedText& text);
inline bool removeTables(std::u16string&) { return false; }

// Removes the attribute from the whole text; an absent name does nothing.
QUILLORA_API void removeAttribute(AttributedText& text, std::optional<std::string_view> name);
inline void removeAttribute(std::u16string&, std::optional<std::string_view>) {}

// Sets the attribute to `value` over `range`, run by run, keeping every other
// attribute; an absent value removes the attribute there. The range is cut at
// the end of the text; an absent name, or a range starting at or behind the
// end, does nothing. Callers own any begin/end editing bracket.
QUILLORA_API void setAttribute(AttributedText& text, const std::optional<AttributeValue>& value,
                  std::optional<std::string_view> name, Range range);

// Appends plain text through the character view: it takes the attributes of
// the last character, or none when the text is empty.
QUILLORA_API void appendString(AttributedText& text, std::u16string_view item);
// Appends styled text with its own attributes.
QUILLORA_API void appendString(AttributedText& text, const AttributedText& item);
// Absent: nothing.
inline void appendString(AttributedText&, std::nullopt_t) {}
inline void appendString(std::u16string& text, std::u16string_view item) { text.append(item); }
inline void appendString(std::u16string& text, const AttributedText& item) { text.append(item.string()); }
inline void appendString(std::u16string&, std::nullopt_t) {}

// Pasteboard text of any kind: plain, styled, or none (which appends nothing).
template <class Text, class Item>
  requires(std::same_as<Item, PasteboardText>)
void appendString(Text& text, const Item& item) {
  withText(item, [&](const auto& value) { appendString(text, value); });
}

namespace attributed_editing_internal {
// The textual description of a number: decimal integers, and the shortest
// form that reads back as the same double.
template <class T>
std::u16string description(T value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::u16string s;
  if (ec == std::errc()) s.assign(buffer, end);  // ASCII digits, signs and exponents only
  return s;
}
}  // namespace attributed_editing_internal

// Any other value: its textual description, appended as plain text.
template <class Text, class T>
  requires((std::integral<T> && !std::same_as<T, char16_t> && !std::same_as<T, char> && !std::same_as<T, bool>) ||
           std::floating_point<T>)
void appendString(Text& text, T value) {
  appendString(text, std::u16string_view(attributed_editing_internal::description(value)));
}

// Appends the printf-style formatting of `args` (formatString of
// host/platform/format.h: %d, %f, %@ and the rest) as plain text; an absent
// format does nothing.
QUILLORA_API void appendFormat(AttributedText& text, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args = {});
QUILLORA_API void appendFormat(std::u16string& text, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args = {});

}  // namespace quillora
