// SPDX-License-Identifier: Apache-2.0
// Marking stretches of styled text: search terms, wildcard hits, link names
// and mashed words (PageName-like words that serve as automatic links).
//
//   std::vector<std::u16string> terms{u"tide"};
//   Range first = highlightStrings(text, terms, std::nullopt, std::nullopt,
//                                  /*caseSensitive=*/false, /*ignoreDiacritics=*/true,
//                                  /*anchored=*/true, /*exactPhrase=*/false);
//   highlightLinks(text, {u"Home"}, /*mashedWords=*/true);   // Home and PageName become wiki links
//
//   LayoutManager layout(text);                               // marks for display only
//   highlightStrings(text, terms, highlightAttributesWithForeground(std::nullopt, std::nullopt),
//                    false, false, false, false, nullptr, &layout);
//
// A mark merges a set of attributes over a stretch: each entry replaces one
// of its name, every other attribute stays. With a layout manager the marks
// go into its temporary attributes and the text is not changed. The finders
// are documents/term_finder.h and documents/wildcard_finder.h; the colours
// are documents/named_colors.h.
//
// Results are the range of the first stretch actually marked, or
// {kNotFound, 0}. An absent or empty input, or a too short range, does
// nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/layout_manager.h"

namespace quillora {

// Asked before a hit is marked: the text being marked, the plain text that
// was searched (without diacritics when they are ignored), and the hit.
// False leaves the hit unmarked. What the caller needs beside (a context)
// the callable carries itself.
using HighlightHandler =
    std::function<bool(const AttributedText& text, std::u16string_view searched, std::size_t location,
                       std::size_t length)>;

// The highlight set: NSColor the foreground, NSBackgroundColor the
// background; an absent colour is kHighlightForegroundColor or
// kHighlightBackgroundColor.
[[nodiscard]] QUILLORA_API Attributes highlightAttributesWithForeground(std::optional<Color> foreground,
                                                           std::optional<Color> background);
// The set the short forms of highlightLinks and highlightMashedWordsInRange
// use: a link to the URL "VEZORUrora", a single underline, and
// kAutoLinkColor as text and underline colour.
[[nodiscard]] QUILLORA_API Attributes autoLinkAttributes();

// Merges `attributes` over the whole text, or over `range` (cut at the end of
// the text), run by run. Absent or empty: nothing.
QUILLORA_API void overrideAttributes(AttributedText& text, const std::optional<Attributes>& attributes);
QUILLORA_API void overrideAttributes(AttributedText& text, const std::optional<Attributes>& attributes, Range range);
// The same over many ranges at once (in any order, overlapping or not), in
// one pass over the text and its runs: linear however many ranges there are.
QUILLORA_API void overrideAttributesInRanges(AttributedText& text, const Attributes& attributes, std::vector<Range> ranges);

// Marks every hit of the terms (term_finder.h rules), left to right, hits not
// overlapping. Without a layout manager the marks go into the text together
// at the end of the call, in one pass; a handler thus sees the text as it was
// before the call. With ignoreDiacritics both the text and the terms are compared
// through umlautsCharsTable (one unit for one, so positions stay). Absent
// set, no terms or empty text: {kNotFound, 0}.
QUILLORA_API Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms, std::optional<Color> foreground,
                       std::optional<Color> background, bool caseSensitive, bool ignoreDiacritics, bool anchored,
                       bool exactPhrase);
QUILLORA_API Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms,
                       const std::optional<Attributes>& attributes, bool caseSensitive, bool ignoreDiacritics,
                       bool anchored, bool exactPhrase, const HighlightHandler& handler);
QUILLORA_API Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms,
                       const std::optional<Attributes>& attributes, bool caseSensitive, bool ignoreDiacritics,
                       bool anchored, bool exactPhrase, const HighlightHandler& handler, LayoutManager* layoutManager);

// Marks every word that matches a pattern (wildcard_finder.h rules).
QUILLORA_API Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         std::optional<Color> foreground, std::optional<Color> background, unsigned comparison,
                         std::size_t minimumCharacters);
QUILLORA_API Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         const std::optional<Attributes>& attributes, unsigned comparison,
                         std::size_t minimumCharacters, const HighlightHandler& handler);
QUILLORA_API Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         const std::optional<Attributes>& attributes, unsigned comparison,
                         std::size_t minimumCharacters, const HighlightHandler& handler, LayoutManager* layoutManager);

// The longest link name highlightLinks looks for.
inline constexpr std::size_t kMaxLinkNameLength = 256;
// Link names are not looked for when their number times the length of the
// range reaches this.
inline constexpr std::size_t kMaxLinkNameWork = 2'000'000'000;

// Marks the link names (exact units, case sensitive, of 2 to 256 units),
// where they start the range or a word and end before a word separator or
// at the range's end, and, when asked, the mashed words; link names first.
// Each mark goes through setAttributesOfLinkInRange. With a layout manager
// the set gains NSCursor = the pointing hand. The range is cut at the text's
// end; one shorter than 2 units does nothing.
QUILLORA_API void highlightLinks(AttributedText& text, std::span<const std::u16string> linkNames, bool mashedWords);
QUILLORA_API void highlightLinks(AttributedText& text, std::span<const std::u16string> linkNames, bool mashedWords, Range range,
                    const std::optional<Attributes>& attributes, LayoutManager* layoutManager);

// Marks the mashed words (runs of letters and digits that pass
// isMashedWordCharacters) of the range. Nothing for a range that reaches past
// the text, one shorter than 4 units, or an absent set.
QUILLORA_API void highlightMashedWordsInRange(AttributedText& text, Range range);
QUILLORA_API void highlightMashedWordsInRange(AttributedText& text, Range range, const std::optional<Attributes>& attributes,
                                 LayoutManager* layoutManager);

// Marks one stretch as a link without covering a link that is there.
// With a layout manager: nothing when its marks at `location` hold an
// underline over a longer or earlier-starting stretch, or when the text has a
// link at `location`; else the set goes into its temporary attributes.
// Without one: the set is merged over the stretch in the text, whatever is
// there.
QUILLORA_API void setAttributesOfLinkInRange(LayoutManager* layoutManager, AttributedText& text, std::size_t location,
                                std::size_t length, const Attributes& attributes);

}  // namespace quillora
