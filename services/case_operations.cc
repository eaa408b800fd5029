/*
 * Changes the case of plain and styled text in place. Plain text goes to mapCase in one call,
 * while styled text is mapped one attribute run at a time inside a single editing session.
 * Sentence capitals come from a separate walk over single units that carries two flags, and it
 * relies on its input being lower case already.
 */
#include "services/case_operations.h"

#include "host/platform/text/unicode.h"

namespace quillora {

void uppercase(std::u16string& text) { mapCase(text, CaseMapping::Upper); }
void lowercase(std::u16string& text) { mapCase(text, CaseMapping::Lower); }
void capitalize(std::u16string& text) { mapCase(text, CaseMapping::Capitalize); }

void uppercase(AttributedText& text) { _changeCase(text, 0); }
void lowercase(AttributedText& text) { _changeCase(text, 1); }
void capitalize(AttributedText& text) { _changeCase(text, 2); }

void _changeCase(AttributedText& text, int mode) {
  if (mode < 0 || mode > 2) return;
  const auto mapping = mode == 0 ? CaseMapping::Upper : mode == 1 ? CaseMapping::Lower : CaseMapping::Capitalize;
  text.beginEditing();
  MutableCharacterView chars = text.mutableString();
  std::u16string piece;
  // The length is read afresh on each pass, because a replacement can make the text longer.
  for (std::size_t p = 0; p < text.length();) {
    Range run;
    (void)text.attributesAtIndex(p, &run, {p, text.length() - p});
    piece.assign(text.string(), run.location, run.length);
    mapCase(piece, mapping);
    // The replacement takes the attributes of the run it replaces.
    chars.replaceCharactersInRange(run, piece);
    // Steps by the mapped length, not the run's: a run of "ß" upper-cased becomes "SS", so p moves
    // 2 and lands on the next run.
    p += piece.size();
  }
  text.endEditing();
}

// The capital stays pending until a unit changes under upper-casing, so spaces and digits pass:
// "3.5 apples" gives "3.5 Apples". A letter that is already a capital passes too, so "Hi" would
// become "HI".
void capitalizeSentences(std::u16string& text) {
  bool pending = true, inQuote = false;
  std::u16string upper;
  for (std::size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    switch (c) {
      case u'!': case u'.': case u':': case u';': case u'?':
        pending = true;
        ++i;
        continue;
      case u'"':
        // Only an opening quote mark asks for a capital; a closing one leaves pending as it was.
        inQuote = !inQuote;
        if (inQuote) pending = true;
        ++i;
        continue;
      default:
        break;
    }
    if (!pending) {
      ++i;
      continue;
    }
    // One code unit at a time, as the walk is defined: a surrogate alone has
    // no case and passes without using up the capital.
    upper.assign(1, c);
    mapCase(upper, CaseMapping::Upper);
    if (upper.size() == 1 && upper[0] == c) {
      ++i;
      continue;
    }
    text.replace(i, 1, upper);
    pending = false;
    i += upper.size();
  }
}

}  // namespace quillora
