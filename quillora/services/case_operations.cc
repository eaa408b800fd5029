// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/case_operations.h"

#include <string>
#include <vector>

#include "quillora/platform/text/unicode.h"
#include "quillora/text/attributed_builder.h"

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
  // The mapping may change the length of every run (ß becomes SS), and
  // replacing run after run in place would then move the rest each time.
  convertEachRun(text, [mapping](std::u16string& piece) { mapCase(piece, mapping); });
}

void capitalizeSentences(std::u16string& text) {
  bool pending = true, inQuote = false;
  std::u16string upper;
  // A capital of one unit is written in place. Those that grow the text (ß
  // becomes SS) are only noted on the way and put in afterwards by one walk
  // from the end, into room made once: replacing them as they come would
  // move the rest of the text once per such sentence, and a second text
  // would double the memory the first one already takes.
  std::vector<std::size_t> growing;
  std::size_t extra = 0;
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
    } else {
      growing.push_back(i);
      extra += upper.size() - 1;
    }
  }
  if (growing.empty()) return;
  std::size_t end = text.size();  // text[.., end) is still where it was
  text.resize(end + extra);
  std::size_t to = text.size();
  for (auto at = growing.rbegin(); at != growing.rend(); ++at) {
    const std::size_t tail = end - (*at + 1);
    to -= tail;
    std::char_traits<char16_t>::move(text.data() + to, text.data() + *at + 1, tail);
    upper.assign(1, text[*at]);
    mapCase(upper, CaseMapping::Upper);
    to -= upper.size();
    std::char_traits<char16_t>::copy(text.data() + to, upper.data(), upper.size());
    end = *at;
  }
}

}  // namespace quillora
