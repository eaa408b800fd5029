// SPDX-License-Identifier: Apache-2.0
// Lines of plain and attributed text.
//
//   for (std::u16string_view line : lines(u"a\r\nb"))  ...   // "a\r\n", "b"
//   forEachLine(text, [&](std::u16string_view line) {      // the same, no copies
//     out.append(line.substr(0, line.size() - feedOfLine(line).size()));
//   });
//
// A line is a non-empty run of code units that holds no feed character except
// its terminator at its end: one feed character, or CR LF as one terminator.
// Every line but the last ends with a terminator; the last ends with one
// exactly when the text ends with a feed. Joined, the lines give the text back
// unit for unit; there is never an empty line, not even after a final
// terminator.
//
// A table in styled text (attributes.h) is lines too: each row ends with a
// line end, its cells TAB-separated inside, and a cell of several
// paragraphs spans as many lines. Lines keep their characters' cell blocks,
// so code that rebuilds styled text from changed lines takes the tables out
// first (removeTables, attributed_editing.h) rather than leave blocks that
// no longer match their rows.
//
// Plain text uses isFeedCharacter, attributed text isAttributedFeedCharacter
// (U+FFFC, an attachment, stays inside its line there). The plain forms take
// a view; results that are part of the receiver are views into it and live as
// long as the receiver's storage.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace line_model_internal {
// Index of the first feed character at or after `from`, or `n` when none.
[[nodiscard]] QUILLORA_API std::size_t findFeed(const char16_t* text, std::size_t from, std::size_t n);
[[nodiscard]] QUILLORA_API std::size_t findAttributedFeed(const char16_t* text, std::size_t from, std::size_t n);

// One past the terminator found at `feed` (< n), or n when there is no feed.
[[nodiscard]] inline std::size_t endAfterFeed(const char16_t* text, std::size_t feed, std::size_t n) {
  if (feed == n) return n;
  if (text[feed] == u'\r' && feed + 1 < n && text[feed + 1] == u'\n') return feed + 2;
  return feed + 1;
}
}  // namespace line_model_internal

// End (one past its terminator, or the text's end) of the line that starts at
// `start`; `start` must be below text.size().
[[nodiscard]] inline std::size_t lineEnd(std::u16string_view text, std::size_t start) {
  using namespace line_model_internal;
  return endAfterFeed(text.data(), findFeed(text.data(), start, text.size()), text.size());
}
[[nodiscard]] inline std::size_t attributedLineEnd(std::u16string_view text, std::size_t start) {
  using namespace line_model_internal;
  return endAfterFeed(text.data(), findAttributedFeed(text.data(), start, text.size()), text.size());
}

// Calls f(line) for every line of plain text, in order, with views into `text`.
template <class F>
void forEachLine(std::u16string_view text, F&& f) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = lineEnd(text, start);
    f(text.substr(start, end - start));
    start = end;
  }
}

// The line list: new texts, one allocation per line at most. Empty text gives
// an empty list.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> lines(std::u16string_view text);
// Attributed substrings over the lines' ranges, each unit keeping its attributes.
[[nodiscard]] QUILLORA_API std::vector<AttributedText> lines(const AttributedText& text);

// The trailing run of feed characters (the whole text when it is all feeds);
// empty when the text does not end with a feed. For a line of a line list this
// is its terminator. Several terminators stay together: "a\n\n" gives "\n\n".
[[nodiscard]] QUILLORA_API std::u16string_view feedOfLine(std::u16string_view text);
// The same with attributes; none when the text does not end with a feed.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> feedOfLine(const AttributedText& text);

// The text is not empty and its last unit is a feed of the receiver's kind.
[[nodiscard]] QUILLORA_API bool hasFeedOfLine(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool hasFeedOfLine(const AttributedText& text);

// Deletes the feed of the line in place; blanks before it stay. The attributed
// form uses the plain feed characters, so a trailing attachment goes too.
QUILLORA_API void trimFeeds(std::u16string& text);
QUILLORA_API void trimFeeds(AttributedText& text);
// A copy of `text` after trimFeeds.
[[nodiscard]] QUILLORA_API std::u16string stringByTrimmingFeeds(std::u16string_view text);

// What lines(text).size() would be, without making the lines.
[[nodiscard]] QUILLORA_API std::size_t numberOfLines(std::u16string_view text);

// The units before the first feed character: the whole text when it has none,
// empty when it is empty or begins with a feed.
[[nodiscard]] QUILLORA_API std::u16string_view firstLine(std::u16string_view text);
// The same with attributes and isAttributedFeedCharacter; none when empty or
// when the text begins with a feed.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> firstLine(const AttributedText& text);

// The characters of pasteboard text of either kind: plain text answers itself
// (attributed text answers AttributedText::string()).
[[nodiscard]] inline std::u16string_view string(std::u16string_view text) { return text; }

}  // namespace quillora
