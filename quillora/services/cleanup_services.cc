// SPDX-License-Identifier: Apache-2.0
// The cleanup services: reformat quoted text, remove attachments, links,
// runs of spaces or of line ends, and quote marks. Styled text stays styled.
// Reformatting and collapsing runs rewrite the TABs and line ends that
// separate a table's cells and rows, so those services take the tables out
// first (removeTables): the cells stay, as TAB-separated lines, and no
// block is left claiming a row or column that is gone. Removing
// attachments, links or quote marks touches no separator: tables stay.
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/text/attributed_editing.h"
#include "quillora/text/collapsing.h"
#include "quillora/text/reformatting.h"

namespace quillora {

namespace {

// The quote marks of mail that reformatting and quote removal take out.
constexpr std::u16string_view kQuoteMarks = u"<>";

}  // namespace

void Quillora::doReformatService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText text = takeStringOfPboard(pboard, true);
  PasteboardText result;
  if (auto* styled = std::get_if<AttributedText>(&text)) {
    removeTables(*styled);
    result = reformattedAttributedStringByRemovingCharactersOfString(*styled, kQuoteMarks);
  } else if (auto* plain = std::get_if<std::u16string>(&text)) {
    reformatByRemovingCharactersOfString(*plain, kQuoteMarks);
    result = std::move(text);
  } else {
    error = u"Error: Couldn't reformat string.";
    return;
  }
  writeString(std::move(result), pboard);
}

void Quillora::doRemoveAttachmentsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove attachments of string.", error,
              [](auto& t) { removeAttachments(t); });
}

void Quillora::doRemoveLinksService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove links of string.", error, [](auto& t) { removeLinks(t); });
}

void Quillora::doRemoveMultipleSpacesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove multiple spaces of string.", error,
              [](auto& t) {
                removeTables(t);
                removeMultipleSpaces(t);
              });
}

void Quillora::doRemoveMultipleFeedsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove multiple feeds of string.", error,
              [](auto& t) {
                removeTables(t);
                removeMultipleFeeds(t);
              });
}

void Quillora::doRemoveQuotesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editInPlace(*this, pboard, u"Error: Couldn't remove quotes of string.", error, [](auto& t) {
    removeCharacters(t, u'>');
    removeCharacters(t, u'<');
  });
}

}  // namespace quillora
