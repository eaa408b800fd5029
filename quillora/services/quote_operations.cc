// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/quote_operations.h"

#include <array>
#include <cstdint>
#include <optional>

#include "quillora/platform/text/utf.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"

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

// Styled text is rebuilt in one pass: every in-place replacement would split
// and join runs, and one that changes the length would also move the rest.
void straightenQuotes(AttributedText& text) {
  const StraightSets& s = straightSets();
  const std::u16string_view chars = text.string();
  std::optional<AttributedBuilder> builder;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char16_t r = straightFor(s, chars[i]);
    if (!r) continue;
    if (!builder) builder.emplace(text);
    builder->copy(copied, i);
    builder->put(std::u16string_view(&r, 1), i);
    copied = i + 1;
  }
  if (!builder) return;
  builder->copy(copied, chars.size());
  text = std::move(*builder).finish();
}

namespace {

// Calls replace(position, replacement) for every straight quote from the left.
template <class Replace>
void walkStraightQuotes(std::u16string_view units, const SmartQuotes& quotes, Replace&& replace) {
  bool open = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == u'\'') {
      replace(i, quotes.apostrophe);
    } else if (c == u'"') {
      replace(i, open ? quotes.closing : quotes.opening);
      open = !open;
    }
  }
}

}  // namespace

// The result is written over the text itself, so that a large selection
// needs no second copy: from the left when no replacement is longer than the
// unit it replaces (the writer never passes the reader), from the right into
// the grown text when none is shorter. Replacements of both kinds at once
// are gathered into one result of the exact size.
void smartenQuotes(std::u16string& text, const SmartQuotes& quotes) {
  std::size_t doubles = 0, singles = 0;
  for (const char16_t c : text) {
    doubles += c == u'"';
    singles += c == u'\'';
  }
  if (doubles + singles == 0) return;  // no quote: nothing to change
  const std::size_t openings = (doubles + 1) / 2, closings = doubles / 2;
  const std::size_t size = text.size() - doubles - singles + openings * quotes.opening.size() +
                           closings * quotes.closing.size() + singles * quotes.apostrophe.size();
  const auto replacementOf = [&](char16_t c, std::size_t doublesBefore) -> std::optional<std::u16string_view> {
    if (c == u'\'') return quotes.apostrophe;
    if (c == u'"') return doublesBefore % 2 == 0 ? quotes.opening : quotes.closing;
    return std::nullopt;
  };
  // Only the replacements that occur count.
  bool longer = false, shorter = false;
  const auto consider = [&](std::u16string_view r, std::size_t count) {
    longer = longer || (count > 0 && r.size() > 1);
    shorter = shorter || (count > 0 && r.empty());
  };
  consider(quotes.opening, openings);
  consider(quotes.closing, closings);
  consider(quotes.apostrophe, singles);
  if (!longer) {
    std::size_t to = 0, seen = 0;
    for (std::size_t from = 0; from < text.size(); ++from) {
      const char16_t c = text[from];
      if (const auto r = replacementOf(c, seen)) {
        seen += c == u'"';
        std::char_traits<char16_t>::move(text.data() + to, r->data(), r->size());
        to += r->size();
      } else {
        text[to++] = c;
      }
    }
    text.resize(size);
  } else if (!shorter) {
    std::size_t from = text.size(), to = size, seen = doubles;
    text.resize(size);
    while (from > 0) {
      const char16_t c = text[--from];
      seen -= c == u'"';
      if (const auto r = replacementOf(c, seen)) {
        to -= r->size();
        std::char_traits<char16_t>::copy(text.data() + to, r->data(), r->size());
      } else {
        text[--to] = c;
      }
    }
  } else {
    std::u16string out;
    out.reserve(size);
    std::size_t seen = 0;
    for (const char16_t c : text) {
      if (const auto r = replacementOf(c, seen)) {
        seen += c == u'"';
        out += *r;
      } else {
        out += c;
      }
    }
    text = std::move(out);
  }
}

void smartenQuotes(AttributedText& text, const SmartQuotes& quotes) {
  const std::u16string_view chars = text.string();
  std::optional<AttributedBuilder> builder;
  std::size_t copied = 0;
  walkStraightQuotes(chars, quotes, [&](std::size_t i, std::u16string_view r) {
    if (!builder) builder.emplace(text);
    builder->copy(copied, i);
    builder->put(r, i);
    copied = i + 1;
  });
  if (!builder) return;
  builder->copy(copied, chars.size());
  text = std::move(*builder).finish();
}

}  // namespace quillora
