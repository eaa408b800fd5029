// SPDX-License-Identifier: Apache-2.0
// The date and time services and the folder listing.
#include "quillora/platform/system/date_formatter.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/services/quillora.h"

namespace quillora {

void Quillora::insertDateService(Pasteboard& pboard, const DateFormatter* formatter, TimePoint date) {
  PasteboardText text;
  if (formatter) text = formatter->stringFromDate(date);
  writeString(std::move(text), pboard);
}

void Quillora::doInsertTimeService(Pasteboard& pboard, std::u16string_view, Error&) {
  insertDateService(pboard, timeFormatter(), std::chrono::system_clock::now());
}

void Quillora::doInsertShortDateService(Pasteboard& pboard, std::u16string_view, Error&) {
  insertDateService(pboard, shortDateFormatter(), std::chrono::system_clock::now());
}

void Quillora::doInsertLongDateService(Pasteboard& pboard, std::u16string_view, Error&) {
  insertDateService(pboard, longDateFormatter(), std::chrono::system_clock::now());
}

void Quillora::doInsertShortDateTimeService(Pasteboard& pboard, std::u16string_view, Error&) {
  insertDateService(pboard, shortDateTimeFormatter(), std::chrono::system_clock::now());
}

void Quillora::doInsertLongDateTimeService(Pasteboard& pboard, std::u16string_view, Error&) {
  insertDateService(pboard, longDateTimeFormatter(), std::chrono::system_clock::now());
}

void Quillora::doInsertPathService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText text = getStringOfPboard(pboard, false);
  const auto* selection = std::get_if<std::u16string>(&text);
  if (!selection) {
    error = u"Error: Couldn't insert contents of path.";
    return;
  }
  // Taken as selected: a selection that includes its line end names no folder.
  // The paths go straight into the text, one per line, rather than through a
  // list of them first (bench/compare_rotate_encoding.sh).
  std::u16string listing;
  forEachDeepDirectoryEntry(stringByExpandingTildeInPath(*selection), true, true, [&listing](std::u16string_view p) {
    if (!listing.empty()) listing += u'\n';  // no path is empty
    listing += p;
  });
  writeString(PasteboardText(std::move(listing)), pboard);
}

}  // namespace quillora
