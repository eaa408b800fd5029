#include "strings/mail_unwrapping.h"

#include <cstring>

#include "host/platform/base/memory.h"
#include "text/character_classes.h"
#include "text/unit_scan.h"

namespace quillora {

namespace {

bool keepsLineBefore(char16_t c) { return c == u' ' || c == u'-' || c == u'/' || c == u'>' || c == u'}'; }
bool keepsLineAfter(char16_t c) { return c == u':' || c == u'>'; }

}  // namespace

std::u16string reformattedMailing(std::u16string_view text) {
  const std::size_t n = text.size();
  std::u16string buffer;
  reserveLarge(buffer, n);
  buffer.assign(text);
  char16_t* d = buffer.data();
  const std::uint8_t* blanks = spaceCharacterSetRep();
  const std::uint8_t* white = whiteCharacterSetRep();
  // Every step writes no more units than it reads, so the output at d[0, w)
  // never overtakes the reading position i.
  std::size_t w = 0, i = 0;
  while (i < n) {
    std::size_t lineEnds = 0;
    while (i < n && isFeedCharacter(d[i])) {
      if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
      ++i;
      ++lineEnds;
    }
    if (lineEnds >= 2) {
      d[w++] = u'\n';
      d[w++] = u'\n';
    } else if (lineEnds == 1 && i < n) {
      if (keepsLineBefore(d[i])) {
        d[w++] = u'\n';
      } else if (w > 0) {
        const char16_t last = d[w - 1];
        if (keepsLineAfter(last)) d[w++] = u'\n';
        else if (!isMember(white, last)) d[w++] = u' ';
      }
    }
    if (i == n) break;

    if (isMember(blanks, d[i])) {
      while (i < n && isMember(blanks, d[i])) ++i;
      d[w++] = u' ';
      if (i == n) break;
    }
    if (isFeedCharacter(d[i])) continue;
    // The units up to the next blank or feed go through unchanged. Nothing in
    // [U+0021, U+009F] is either, so those are skipped sixteen at a time.
    std::size_t end = i + 1;
    while (end < n) {
      end = skipUnitsInRange(d, end, n, 0x21, 0x9F);
      if (end == n || isFeedCharacter(d[end]) || isMember(blanks, d[end])) break;
      ++end;
    }
    if (w != i) std::memmove(d + w, d + i, (end - i) * sizeof(char16_t));
    w += end - i;
    i = end;
  }
  buffer.resize(w);
  return buffer;
}

}  // namespace quillora
