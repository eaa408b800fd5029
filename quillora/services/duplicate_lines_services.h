// SPDX-License-Identifier: Apache-2.0
// Removing repeated lines, apart from the pasteboard.
//
//   std::u16string t = u"b\na\r\nb\nA";
//   removeDuplicateLines(t, LineSameness::Exact);          // u"b\na\r\nA"
//   stringByRemovingDuplicateLines(u"b\nB", LineSameness::IgnoringCase);  // u"b\n"
//
// Lines are those of the line model (text/line_model.h) and are compared by
// their contents, without terminators: "a\r\n", "a\n" and a last "a" are the
// same line. The first of equal lines stays, with its own terminator; the
// others go whole. Ignoring case, two lines are the same when
// isEqualToStringNoCase says so (strings/insensitive_comparison.h: the same
// length and equal under full case folding).
//
// Cost: one pass over the lines with a hash table of the lines kept, which
// grows with them (so text that repeats a few lines keeps it in the cache);
// the text is compacted in place (bench/compare_services2.sh).
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// When two lines are the same: unit for unit, or under full case folding.
enum class LineSameness { Exact, IgnoringCase };

// `text` with every line that repeats an earlier one removed, in place or as a copy; empty text stays empty.
QUILLORA_API void removeDuplicateLines(std::u16string& text, LineSameness sameness);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingDuplicateLines(std::u16string_view text, LineSameness sameness);

}  // namespace quillora
