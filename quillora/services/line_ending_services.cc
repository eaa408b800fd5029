// SPDX-License-Identifier: Apache-2.0
// Removing line endings and converting them to the Mac, Unix or Windows
// convention.
#include "quillora/services/line_ending_services.h"

#include "quillora/services/edit_in_place.h"
#include "quillora/services/line_rewriter.h"
#include "quillora/services/quillora.h"
#include "quillora/text/line_model.h"

namespace quillora {

void replaceLineEndings(std::u16string& text, std::u16string_view substitute) {
  const auto perLine = [substitute](std::u16string_view line, auto& out) {
    const std::u16string_view feed = feedOfLine(line);
    out.append(line.substr(0, line.size() - feed.size()));
    if (!feed.empty()) out.append(substitute);
  };
  // A terminator is at least one unit, so a substitute of at most one unit
  // never makes a line longer.
  if (substitute.size() <= 1) {
    rewriteLinesInPlace(text, perLine);
    return;
  }
  const std::size_t expected = text.size() + numberOfLines(text) * (substitute.size() - 1);
  text = rewrittenLines(text, expected, perLine);
}

void Quillora::replaceLineEndingsService(Pasteboard& pboard, std::u16string_view, Error& error,
                                         std::u16string_view substitute) {
  editPlainText(*this, pboard, u"Error: Couldn't convert line endings of string.", error, [&](std::u16string& plain) {
    replaceLineEndings(plain, substitute);
  });
}

void Quillora::doRemoveLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  replaceLineEndingsService(pboard, userData, error, u" ");
}

void Quillora::doMacintoshLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  replaceLineEndingsService(pboard, userData, error, u"\r");
}

void Quillora::doUnixLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  replaceLineEndingsService(pboard, userData, error, u"\n");
}

void Quillora::doWindowsLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  replaceLineEndingsService(pboard, userData, error, u"\r\n");
}

}  // namespace quillora
