// SPDX-License-Identifier: Apache-2.0
// The four case services.
#include "quillora/platform/text/unicode.h"
#include "quillora/services/case_operations.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"

namespace quillora {

namespace {

// Changes the case of the selected text and writes it back: three services hand a mode number and
// their own error message to one shared method, which edits the text in the kind it was read,
// while the sentence service goes through editPlainText and so writes back plain text.
template <class Text>
void changeCase(Text& text, int mode) {
  switch (mode) {
    case 0: uppercase(text); break;
    case 1: lowercase(text); break;
    // Mode 2 lands here, as would any other value, so a further mode needs its own case above.
    default: capitalize(text); break;
  }
}

}  // namespace

void Quillora::changeCaseService(Pasteboard& pboard, int mode, std::u16string_view message, Error& error) {
  PasteboardText text = getMutableStringOfPboard(pboard);
  // Returning here leaves the pasteboard unwritten.
  if (isNone(text)) {
    error = std::u16string(message);
    return;
  }
  // The generic lambda lets one body edit whichever kind of text is held.
  withText(text, [mode](auto& t) { changeCase(t, mode); });
  writeString(std::move(text), pboard);
}

void Quillora::doUpperService(Pasteboard& pboard, std::u16string_view, Error& error) {
  changeCaseService(pboard, 0, u"Error: Couldn't upper case string.", error);
}

void Quillora::doLowerService(Pasteboard& pboard, std::u16string_view, Error& error) {
  changeCaseService(pboard, 1, u"Error: Couldn't lower case string.", error);
}

void Quillora::doCapitalizeWordsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  changeCaseService(pboard, 2, u"Error: Couldn't capitalize string.", error);
}

void Quillora::doCapitalizeSentencesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editPlainText(*this, pboard, u"Error: Couldn't capitalize string.", error, [&](std::u16string& plain) {
    // The taken text is lower-cased where it lies, as lowercaseString would
    // lower-case a copy of it.
    mapCase(plain, CaseMapping::Lower);
    // This must come after the lower-casing, which would otherwise undo the capitals set here.
    capitalizeSentences(plain);
  });
}

}  // namespace quillora
