// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/unicode.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "quillora/platform/base/environment.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/full_case_mapping.h"

namespace quillora {

namespace {


// Maps the case of UTF-16 text and compares strings in the user's locale. Upper and lower case go
// from mapCase straight to the full-mapping functions, while capitalising walks the text word by
// word, using the ASCII tables where it can and ICU's title-casing elsewhere. The copying wrappers
// all pass through mapCase. Comparison uses one collator, built on first call from the
// environment's locale and shared afterwards; ICU failures throw, except during a comparison,
// where they yield 0.
struct AsciiTables {
  std::array<char16_t, 128> upper, lower;
  constexpr AsciiTables() : upper(), lower() {
    for (int c = 0; c < 128; ++c) {
      upper[c] = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
      lower[c] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
  }
};
constexpr AsciiTables kAscii;

// U+0085, U+2028 and U+2029 are named because their Unicode categories are not Zs, so the
// u_charType test would miss them. U+00A0 is Zs and does delimit.
bool isWordDelimiter(UChar32 c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0x2028 || c == 0x2029 || u_charType(c) == U_SPACE_SEPARATOR;
}

UCaseMap* titleCaseMap() {
  // Whole string, no break adjustment: the first character of the piece is
  // title-cased whatever it is, and the rest lower-cased in context.
  static UCaseMap* map = [] {
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT, &err);
    if (U_FAILURE(err)) throw PlatformException("NSInternalInconsistencyException", u"ICU case map unavailable");
    return m;
  }();
  return map;
}

// Maps src into dst (cleared first) with ICU.
void icuMap(const char16_t* src, std::size_t n, CaseMapping mapping, std::u16string& dst) {
  // Three units per input unit plus 16 makes the second attempt rare: a one-unit word gets 19.
  dst.resize(n * 3 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Reset on every attempt, since ICU functions return at once when handed a code that already
    // holds a failure.
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    auto cap = static_cast<int32_t>(dst.size());
    auto srcLen = static_cast<int32_t>(n);
    switch (mapping) {
      case CaseMapping::Upper: len = u_strToUpper(dst.data(), cap, src, srcLen, "", &err); break;
      case CaseMapping::Lower: len = u_strToLower(dst.data(), cap, src, srcLen, "", &err); break;
      case CaseMapping::Capitalize:
        len = ucasemap_toTitle(titleCaseMap(), dst.data(), cap, src, srcLen, &err);
        break;
    }
    // Tested before U_FAILURE, which counts overflow as a failure too. ICU has returned the full
    // length needed, so the retry has enough room.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dst.resize(static_cast<std::size_t>(len));
      continue;
    }
    if (U_FAILURE(err)) throw PlatformException("NSInternalInconsistencyException", u"ICU case mapping failed");
    dst.resize(static_cast<std::size_t>(len));
    return;
  }
}


void capitalize(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  std::u16string mapped;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t start = i;
    UChar32 c;
    // Steps over a surrogate pair whole; an unpaired surrogate comes back as itself, so it counts
    // as non-ASCII.
    U16_NEXT(text.data(), i, n, c);
    if (isWordDelimiter(c)) {
      out.append(text, start, i - start);
      continue;
    }
    std::size_t end = i;
    bool ascii = c < 0x80;
    while (end < n) {
      std::size_t next = end;
      UChar32 d;
      U16_NEXT(text.data(), next, n, d);
      // Leaves end on the delimiter, which the outer loop then copies unchanged.
      if (isWordDelimiter(d)) break;
      ascii = ascii && d < 0x80;
      end = next;
    }
    if (ascii) {
      // Indexing the 128-entry tables relies on the whole word being below 0x80. "x-RAY" becomes
      // "X-ray".
      out.push_back(kAscii.upper[text[start]]);
      for (std::size_t k = start + 1; k < end; ++k) out.push_back(kAscii.lower[text[k]]);
    } else {
      // The whole word goes in one call because lower-casing depends on context: a capital sigma
      // ending a word becomes the final form.
      icuMap(text.data() + start, end - start, CaseMapping::Capitalize, mapped);
      out.append(mapped);
    }
    i = end;
  }
  text = std::move(out);
}

std::string localeFromEnvironment(const char* category) {
  const std::optional<std::string_view> value = localeVariable(category);
  if (!value) return "";
  // Cut before the comparison below, so "C.UTF-8" counts as "C"; "de_DE.UTF-8" gives "de_DE".
  std::string id(value->substr(0, value->find_first_of(".@")));
  if (id == "C" || id == "POSIX") return "";
  return id;
}

}  // namespace

void mapCase(std::u16string& text, CaseMapping mapping) {
  switch (mapping) {
    case CaseMapping::Upper: fullUppercase(text); break;
    case CaseMapping::Lower: fullLowercase(text); break;
    case CaseMapping::Capitalize: capitalize(text); break;
  }
}

std::u16string uppercaseString(std::u16string_view text) {
  std::u16string s(text);
  mapCase(s, CaseMapping::Upper);
  return s;
}

std::u16string lowercaseString(std::u16string_view text) {
  std::u16string s(text);
  mapCase(s, CaseMapping::Lower);
  return s;
}

std::u16string capitalizedString(std::u16string_view text) {
  std::u16string s(text);
  mapCase(s, CaseMapping::Capitalize);
  return s;
}

std::string userLocaleId(const char* category) { return localeFromEnvironment(category); }

const icu::Collator& userCaseInsensitiveCollator() {
  static std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode err = U_ZERO_ERROR;
    std::string id = userLocaleId("LC_COLLATE");
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(id.c_str()), err));
    if (U_FAILURE(err) || !c) {
      // The earlier failure must be cleared or the root-locale attempt would fail too.
      err = U_ZERO_ERROR;
      c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), err));
    }
    // A throw here leaves the static uninitialised, so the next call tries again.
    if (U_FAILURE(err) || !c) throw PlatformException("NSInternalInconsistencyException", u"no collator available");
    // Accents still count at this strength: "a" equals "A" but not "á".
    c->setStrength(icu::Collator::SECONDARY);
    return c;
  }();
  return *collator;
}

int compareLocalizedCaseInsensitive(std::u16string_view a, std::u16string_view b) {
  UErrorCode err = U_ZERO_ERROR;
  UCollationResult r = userCaseInsensitiveCollator().compare(
      a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), err);
  // Callers cannot tell this 0 from equality.
  if (U_FAILURE(err)) return 0;
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace quillora
