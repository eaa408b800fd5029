// SPDX-License-Identifier: Apache-2.0
// Removing diacritics, transliterating to ASCII, the normal forms C and D,
// and ligatures spelled out.
#include "quillora/services/normalization_services.h"

#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/strings/normalization.h"
#include "quillora/text/attributed_builder.h"

namespace quillora {

AttributedText nonUmlautedNormalizedString(const AttributedText& text) {
  AttributedText composed = text;
  // Composing has to come before the table, which gives one unit for one unit and so cannot drop a
  // mark that stands alone. "e" followed by U+0301 first becomes the single unit U+00E9, which the
  // table then turns into "e".
  normalizeString(composed, NormalizationForm::C);
  return eachRunConverted(composed, [](std::u16string& piece) { piece = nonUmlautedString(piece); });
}

void convertLigaturesToCharacters(AttributedText& text) {
  bool changed = false;
  AttributedText out = eachRunConverted(text, [&changed](std::u16string& piece) {
    const std::size_t before = piece.size();
    // The piece is a plain string, so this picks the string overload of the library and does not
    // call this function again.
    convertLigaturesToCharacters(piece);
    changed |= piece.size() != before;  // a ligature only ever grows
  });
  // One grown run is enough to set the flag, as when U+FB01 becomes "fi" and the size goes from 1
  // to 2. If no run grew, the rebuilt copy is dropped and the caller's text is not assigned.
  if (changed) text = std::move(out);
}

void Quillora::doRemoveDiacriticsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove diacritics of string.", error,
              [](auto& t) { t = nonUmlautedNormalizedString(t); });
}

void Quillora::doTransliterateToAsciiService(Pasteboard& pboard, std::u16string_view, Error& error) {
  static constexpr std::u16string_view kMessage = u"Error: Couldn't transliterate string.";
  // A file's bytes go to ASCII bytes a run of lines at a time: no UTF-16 copy.
  if (const Data* bytes = heldPlainBytes(pboard)) {
    // This branch returns without reaching editPlainText, so it reports the service itself, and
    // does so before converting, whether or not the conversion succeeds.
    didPerformService();
    std::optional<std::string> ascii = asciiStringOfUtf8(*bytes);
    if (!ascii) {
      error = std::u16string(kMessage);
      return;
    }
    writeUtf8String(std::move(*ascii), pboard);
    return;
  }
  // Reached only when the pasteboard holds no plain bytes.
  editPlainText(*this, pboard, kMessage, error, [](std::u16string& t) { t = asciiString(t); });
}

void Quillora::normalizeService(Pasteboard& pboard, std::u16string_view, Error& error, NormalizationForm form) {
  editInPlace(*this, pboard, u"Error: Couldn't normalize string.", error, [form](auto& t) { normalizeString(t, form); });
}

void Quillora::doNormalizeNFCService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  normalizeService(pboard, userData, error, NormalizationForm::C);
}

void Quillora::doNormalizeNFDService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  normalizeService(pboard, userData, error, NormalizationForm::D);
}

void Quillora::doExpandLigaturesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't expand ligatures of string.", error,
              [](auto& t) { convertLigaturesToCharacters(t); });
}

}  // namespace quillora
