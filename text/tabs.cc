#include "text/tabs.h"

#include <algorithm>
#include <cstring>

#include "text/attributed_builder.h"
#include "text/character_classes.h"

namespace quillora {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Neither a blank nor a feed: the printable ASCII range decides most units
// with two compares before any table is read.
inline bool isOrdinaryFast(char16_t u) { return u > 0x20 && u < 0xA0; }

// Column arithmetic modulo the width; widths that are powers of two (the
// usual 4 and 8) take a mask instead of a division.
class Stops {
 public:
  explicit Stops(unsigned width) : w_(std::max(width, 1u)), mask_((w_ & (w_ - 1)) == 0 ? w_ - 1 : 0) {}
  [[nodiscard]] unsigned width() const { return w_; }
  [[nodiscard]] unsigned rem(std::size_t column) const {
    return mask_ || w_ == 1 ? static_cast<unsigned>(column & mask_) : static_cast<unsigned>(column % w_);
  }
  // Units from `column` to the next stop: 1 to w.
  [[nodiscard]] unsigned toNextStop(std::size_t column) const { return w_ - rem(column); }

 private:
  unsigned w_;
  std::size_t mask_;
};

// Index of the first TAB or feed character at or after i; n when none.
// Units in [0x20, 0x2028) are neither, which settles almost all of them.
inline std::size_t nextTabOrFeed(const char16_t* in, std::size_t i, std::size_t n) {
  while (i < n) {
    const char16_t u = in[i];
    if (static_cast<char16_t>(u - 0x20) >= 0x2008 && (u == u'\t' || isFeedCharacter(u))) return i;
    ++i;
  }
  return n;
}

// The expansion of in[0, n) into out, which has room for n + tabs * (w - 1)
// units; returns the number written. The column is the distance from the
// output's last line start, since every output unit but a feed takes one.
std::size_t decodeInto(const char16_t* in, std::size_t n, char16_t* out, const Stops& stops) {
  char16_t* o = out;
  const char16_t* lineStart = out;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t j = nextTabOrFeed(in, i, n);
    std::memcpy(o, in + i, (j - i) * sizeof(char16_t));
    o += j - i;
    if (j == n) break;
    const char16_t u = in[j];
    i = j + 1;
    if (u == u'\t') {
      const unsigned k = stops.toNextStop(static_cast<std::size_t>(o - lineStart));
      std::fill_n(o, k, u' ');
      o += k;
    } else {
      *o++ = u;
      lineStart = o;
    }
  }
  return static_cast<std::size_t>(o - out);
}

// Calls replace(r, e) for every blank run [r, e) that encodeTabs turns into
// one TAB, in text order. The column of an ordinary unit is i - base; base
// moves only at TABs and feeds, so ordinary units cost one test each.
template <class Replace>
void scanEncode(const char16_t* in, std::size_t n, const Stops& stops, Replace&& replace) {
  const std::uint8_t* space = spaceCharacterSetRep();
  const unsigned w = stops.width();
  std::size_t base = 0;
  std::size_t r = kNone;
  unsigned rem = 0;  // column modulo w inside a run
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = in[i];
    if (isOrdinaryFast(u)) {
      r = kNone;
      continue;
    }
    if (isMember(space, u)) {
      if (r == kNone) {
        r = i;
        rem = stops.rem(i - base);
      }
      if (u == u'\t') {
        base = i + 1 - (i - base + (w - rem));  // the column after the TAB
        rem = 0;
      } else {
        rem = rem + 1 == w ? 0 : rem + 1;
      }
      if (rem == 0) {
        replace(r, i + 1);
        r = kNone;
      }
    } else if (isFeedCharacter(u)) {
      base = i + 1;
      r = kNone;
    } else {
      r = kNone;
    }
  }
}

std::size_t countTabs(std::u16string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\t'));
}

}  // namespace

void appendDecodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  const std::size_t tabs = countTabs(text);
  if (tabs == 0) {
    out.append(text);
    return;
  }
  const Stops stops(width);
  const std::size_t old = out.size();
  out.resize(old + text.size() + tabs * (stops.width() - 1));
  out.resize(old + decodeInto(text.data(), text.size(), out.data() + old, stops));
}

void decodeTabs(std::u16string& text, unsigned width) {
  if (countTabs(text) == 0) return;
  std::u16string out;
  appendDecodingTabs(out, text, width);
  text.swap(out);
}

void appendEncodingTabs(std::u16string& out, std::u16string_view text, unsigned width) {
  std::size_t last = 0;
  scanEncode(text.data(), text.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    out.append(text.substr(last, r - last));
    out.push_back(u'\t');
    last = e;
  });
  out.append(text.substr(last));
}

void encodeTabs(std::u16string& text, unsigned width) {
  // Every replacement shrinks the text, so the kept pieces move down in place.
  char16_t* data = text.data();
  std::size_t o = 0, last = 0;
  scanEncode(data, text.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    if (o != last) std::memmove(data + o, data + last, (r - last) * sizeof(char16_t));
    o += r - last;
    data[o++] = u'\t';
    last = e;
  });
  if (last == 0) return;  // nothing replaced
  std::memmove(data + o, data + last, (text.size() - last) * sizeof(char16_t));
  text.resize(o + text.size() - last);
}

void decodeTabs(AttributedText& text, unsigned width) {
  const std::u16string_view chars = text.string();
  if (countTabs(chars) == 0) return;
  const Stops stops(width);
  const std::u16string spaces(stops.width(), u' ');  // every expansion is a prefix of it
  AttributedBuilder out(text);
  std::size_t lineStart = 0;  // in the result
  std::size_t i = 0;
  const std::size_t n = chars.size();
  while (i < n) {
    const std::size_t j = nextTabOrFeed(chars.data(), i, n);
    out.copy(i, j);
    if (j == n) break;
    if (chars[j] == u'\t') {
      out.put(std::u16string_view(spaces).substr(0, stops.toNextStop(out.length() - lineStart)), j);
    } else {
      out.copy(j, j + 1);
      lineStart = out.length();
    }
    i = j + 1;
  }
  text = std::move(out).finish();
}

void encodeTabs(AttributedText& text, unsigned width) {
  const std::u16string_view chars = text.string();
  AttributedBuilder out(text);
  std::size_t last = 0;
  scanEncode(chars.data(), chars.size(), Stops(width), [&](std::size_t r, std::size_t e) {
    out.copy(last, r);
    out.put(u"\t", r);
    last = e;
  });
  if (last == 0) return;
  out.copy(last, chars.size());
  text = std::move(out).finish();
}

}  // namespace quillora
