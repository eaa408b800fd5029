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

void capitalizeSentences(std::u16string& text) {
  bool pending = true, inQuote = false;
  std::u16string upper;
  // A capital of one unit is written in place. One that grows the text (ß
  // becomes SS) moves what follows, so from the first of those the result
  // is built in `out` instead: replacing in place would move the rest of
  // the text once per such sentence.
  std::u16string out;
  bool building = false;
  std::size_t copied = 0;  // text[copied, i) is not yet in `out`
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'!': case u'.': case u':': case u';': case u'?':
        pending = true;
        continue;
      case u'"':
        inQuote = !inQuote;
        if (inQuote) pending = true;
        continue;
      default:
        break;
    }
    if (!pending) continue;
    // One code unit at a time, as the walk is defined: a surrogate alone has
    // no case and passes without using up the capital.
    upper.assign(1, c);
    mapCase(upper, CaseMapping::Upper);
    if (upper.size() == 1 && upper[0] == c) continue;
    pending = false;
    if (upper.size() == 1) {
      text[i] = upper[0];
      continue;
    }
    if (!building) {
      out.reserve(text.size() + text.size() / 16);
      building = true;
    }
    out.append(text, copied, i - copied);
    out += upper;
    copied = i + 1;
  }
  if (building) {
    out.append(text, copied);
    text = std::move(out);
  }
}

}  // namespace quillora
