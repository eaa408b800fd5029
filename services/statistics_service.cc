// Counting the characters, spaces, words and lines of the selection.
#include "services/statistics_service.h"

#include "host/platform/bundle.h"
#include "host/platform/format.h"
#include "services/quillora.h"
#include "text/character_classes.h"
#include "text/line_model.h"

namespace quillora {

TextStatistics textStatistics(std::u16string_view text) {
  const std::uint8_t* white = whiteCharacterSetRep();
  TextStatistics s;
  // Branch-free: a word starts at every unit outside the set that follows one
  // inside it (or the start), and the set test is a byte load and a shift.
  std::int64_t spaces = 0, words = 0;
  unsigned afterWhite = 1;
  for (char16_t c : text) {
    const unsigned isWhite = (white[c >> 3] >> (c & 7)) & 1u;
    spaces += isWhite;
    words += afterWhite & (isWhite ^ 1u);
    afterWhite = isWhite;
  }
  s.spaces = spaces;
  s.words = words;
  s.total = static_cast<std::int64_t>(text.size());
  s.characters = s.total - s.spaces;
  s.lines = static_cast<std::int64_t>(numberOfLines(text));
  return s;
}

std::u16string statisticsMessage(const TextStatistics& counts, const Bundle& bundle) {
  return formatString(u"%@%d\n%@%d\n%@%d\n\n%@%d\n%@%d\n",
                      {bundle.localizedStringForKey(u"Characters:"), counts.characters,
                       bundle.localizedStringForKey(u"Spaces:"), counts.spaces,
                       bundle.localizedStringForKey(u"Total:"), counts.total,
                       bundle.localizedStringForKey(u"Words:"), counts.words,
                       bundle.localizedStringForKey(u"Lines:"), counts.lines});
}

void Quillora::doStatisticsService(Pasteboard& pboard, std::u16string_view, Error&) {
  PasteboardText text = getStringOfPboard(pboard, false);
  const auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) return;
  const TextStatistics counts = textStatistics(*plain);
  Desktop& d = desktop();
  d.activateIgnoringOtherApps(true);
  const Bundle& bundle = d.mainBundle();
  d.runInformationalAlertPanel(bundle.localizedStringForKey(u"Statistics"), statisticsMessage(counts, bundle), u"OK",
                               std::nullopt, std::nullopt);
  d.terminate();
}

}  // namespace quillora
