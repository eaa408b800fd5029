// SPDX-License-Identifier: Apache-2.0
// Trimming every line of the selection on the left, the right or both sides.
#include "quillora/services/trim_services.h"

#include "quillora/services/edit_in_place.h"
#include "quillora/services/line_rewriter.h"
#include "quillora/services/quillora.h"
#include "quillora/text/line_model.h"
#include "quillora/text/trimming.h"

namespace quillora {

// Each branch must put the line's terminator back or leave it in place, or neighbouring lines
// would join.
void trimLines(std::u16string& text, bool left, bool right) {
  // Every trimmer answers a part of its line, so the text never grows.
  if (left && right) {
    rewriteLinesInPlace(text, [](std::u16string_view line, auto& out) {
      // The terminator is split off first and appended unchanged: " a \r\n" becomes "a" plus
      // "\r\n". A last line without one gets none.
      const std::u16string_view feed = feedOfLine(line);
      out.append(trimmedWhiteSpaces(line.substr(0, line.size() - feed.size())));
      out.append(feed);
    });
  } else if (left) {
    rewriteLinesInPlace(text, [](std::u16string_view line, auto& out) {
      out.append(stringByTrimmingSpacesOfLeftSideAndFeeds(line, false));
    });
  } else if (right) {
    rewriteLinesInPlace(text, [](std::u16string_view line, auto& out) {
      // This trim takes the line end along with the blanks, so "a \t\n" shrinks to "a" and the
      // next append restores "\n".
      out.append(stringByTrimmingSpacesOfRightSideAndFeeds(line, true));
      out.append(feedOfLine(line));
    });
  }
}

// Shared by the three handlers below, which differ only in the two flags. The user data is
// ignored.
void Quillora::trimService(Pasteboard& pboard, std::u16string_view, Error& error, bool left, bool right) {
  editPlainText(*this, pboard, u"Error: Couldn't trim string.", error, [&](std::u16string& plain) {
    trimLines(plain, left, right);
  });
}

void Quillora::doTrimLeftService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  trimService(pboard, userData, error, true, false);
}

void Quillora::doTrimRightService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  trimService(pboard, userData, error, false, true);
}

// Both flags pick the branch that trims the content apart from its terminator, which is not the
// same as running the left and right trims in turn.
void Quillora::doTrimService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  trimService(pboard, userData, error, true, true);
}

}  // namespace quillora
