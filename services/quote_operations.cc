#include "services/quote_operations.h"

#include <array>
#include <cstdint>

#include "host/platform/text/utf.h"
#include "text/character_classes.h"

namespace quillora {

namespace {

// The lists as stored in the program, in UTF-8, in this order.
constexpr std::string_view kSingleQuotesUtf8 = "\xC2\xB4" "`" "\xE2\x80\x98" "\xE2\x80\x99";
constexpr std::string_view kDoubleQuotesUtf8 = "\xE2\x80\x9C" "\xE2\x80\x9D" "\xE2\x80\x9E" "\xC2\xAB" "\xC2\xBB";
constexpr std::string_view kApostropheUtf8 = "\xE2\x80\x99";

// The two lists as character-set bitmaps, built once: the walk tests a bit
// per unit instead of searching the lists.
struct StraightSets {
  using Bitmap = std::array<std::uint8_t, kCharacterSetRepSize>;
  Bitmap single{}, dbl{};
  static void add(Bitmap& b, std::string_view utf8) {
    for (char16_t c : utf16FromUtf8(utf8)) b[c >> 3] = static_cast<std::uint8_t>(b[c >> 3] | (1u << (c & 7)));
  }
};

const StraightSets& straightSets() {
  static const StraightSets* sets = [] {
    auto* s = new StraightSets;
    StraightSets::add(s->single, kSingleQuotesUtf8);
    StraightSets::add(s->dbl, kDoubleQuotesUtf8);
    return s;
  }();
  return *sets;
}

// What straightening makes of c; 0 when c stays.
inline char16_t straightFor(const StraightSets& s, char16_t c) {
  if (isMember(s.single.data(), c)) return u'\'';
  if (isMember(s.dbl.data(), c)) return u'"';
  return 0;
}

}  // namespace

const std::u16string& typographicApostrophe() {
  static const std::u16string* a = new std::u16string(utf16FromUtf8(kApostropheUtf8));
  return *a;
}

void straightenQuotes(std::u16string& text) {
  const StraightSets& s = straightSets();
  for (char16_t& c : text) {
    if (char16_t r = straightFor(s, c)) c = r;
  }
}

void straightenQuotes(AttributedText& text) {
  const StraightSets& s = straightSets();
  MutableCharacterView chars = text.mutableString();
  text.beginEditing();
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (char16_t r = straightFor(s, text.string()[i])) chars.replaceCharactersInRange({i, 1}, std::u16string_view(&r, 1));
  }
  text.endEditing();
}

namespace {

// Calls replace(position, replacement) for every straight quote from the left;
// it answers where the walk goes on. `units` may change under the walk (a
// styled text being edited), so it is read afresh at every step.
template <class Replace>
void walkStraightQuotes(const std::u16string& units, const SmartQuotes& quotes, Replace&& replace) {
  bool open = false;
  for (std::size_t i = 0; i < units.size();) {
    const char16_t c = units[i];
    if (c == u'\'') {
      i = replace(i, quotes.apostrophe);
    } else if (c == u'"') {
      i = replace(i, open ? quotes.closing : quotes.opening);
      open = !open;
    } else {
      ++i;
    }
  }
}

}  // namespace

void smartenQuotes(std::u16string& text, const SmartQuotes& quotes) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  walkStraightQuotes(text, quotes, [&](std::size_t i, std::u16string_view r) {
    out.append(text, copied, i - copied);
    out += r;
    copied = i + 1;
    return i + 1;
  });
  if (copied == 0) return;  // no quote: nothing to change
  out.append(text, copied, std::u16string::npos);
  text = std::move(out);
}

void smartenQuotes(AttributedText& text, const SmartQuotes& quotes) {
  MutableCharacterView chars = text.mutableString();
  text.beginEditing();
  walkStraightQuotes(text.string(), quotes, [&](std::size_t i, std::u16string_view r) {
    chars.replaceCharactersInRange({i, 1}, r);
    return i + r.size();
  });
  text.endEditing();
}

}  // namespace quillora
