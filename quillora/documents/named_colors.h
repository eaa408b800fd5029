// SPDX-License-Identifier: Apache-2.0
// The named colours of highlighting and links, in one place.
//
//   Attributes a = highlightAttributesWithForeground(std::nullopt, std::nullopt);
//   // NSColor kHighlightForegroundColor, NSBackgroundColor kHighlightBackgroundColor
//
// The desktop this library was first written for asks its system for these
// colours by name; here they are fixed values, chosen to read well on a
// light background and to print: find-panel marks are black on a marker
// yellow, links are the blue of browsers' unvisited links, and the links
// that highlighting adds by itself (link names, mashed words) a darker blue,
// so that they can be told from links the text already had.
#pragma once

#include "quillora/platform/text/attributes.h"

namespace quillora {

// Text of a highlighted stretch: black.
inline constexpr Color kHighlightForegroundColor{0, 0, 0, 1};
// Behind a highlighted stretch: marker yellow, #FFEB3B.
inline constexpr Color kHighlightBackgroundColor{1.0, 235 / 255.0, 59 / 255.0, 1};
// Links that highlighting adds (link names, mashed words), text and
// underline: #1A4D99.
inline constexpr Color kAutoLinkColor{26 / 255.0, 77 / 255.0, 153 / 255.0, 1};
// Links the library inserts (attributedStringWithLink and the link appends):
// #0000EE, the unvisited link of browsers.
inline constexpr Color kLinkColor{0, 0, 238 / 255.0, 1};

}  // namespace quillora
