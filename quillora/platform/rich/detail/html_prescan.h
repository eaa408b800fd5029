// SPDX-License-Identifier: Apache-2.0
// The scan of an HTML document's bytes before gumbo parses them, which
// bounds two of gumbo's costs.
//
// Depth: gumbo's tree builder searches the open elements at every block
// start, so its time grows with depth times the number of tags. Browsers stop
// nesting at a fixed depth; we leave out the start and end tags of elements
// that would lie deeper than kHTMLMaxNestingDepth and keep their contents.
// The depth is estimated from the tags alone: void elements, and elements
// whose start tag closes an open one of the same name (p, li, td, ...), do
// not deepen it, and an end tag closes everything opened after its element.
//
// Attributes: gumbo compares every attribute of a tag with those before it
// (and merges those of every <html> and <body> tag into the first), so its
// time grows with the square of the attributes of one element. A tag keeps
// its first kHTMLMaxAttributes attributes, those of all <html> tags and of
// all <body> tags counting together; the rest of its attributes are left out
// of the bytes before gumbo sees them.
//
// The scan is one pass over the bytes; its memory is the byte ranges left
// out, an entry per tag name seen and a stack of at most
// kHTMLMaxNestingDepth open elements.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::html_internal {

// The input with the tags to drop left out, or none when nothing is dropped
// or when `deadline` passed during the scan (`timedOut` then says so).
[[nodiscard]] std::optional<std::string> boundedForParsing(std::string_view in,
                                                           std::chrono::steady_clock::time_point deadline,
                                                           bool& timedOut);

}  // namespace quillora::html_internal
