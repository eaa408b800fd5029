#include "host/platform/text/unicode.h"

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

#include "host/platform/text/exception.h"

namespace quillora {

namespace {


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

inline bool isAsciiBreak(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }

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
  dst.resize(n * 3 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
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
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dst.resize(static_cast<std::size_t>(len));
      continue;
    }
    if (U_FAILURE(err)) throw PlatformException("NSInternalInconsistencyException", u"ICU case mapping failed");
    dst.resize(static_cast<std::size_t>(len));
    return;
  }
}


// Branch-free so that the compiler vectorises it (bench/foundation_bench.cc).
void mapAscii(char16_t* p, std::size_t n, CaseMapping mapping) {
  const char16_t first = mapping == CaseMapping::Upper ? u'a' : u'A';
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = p[i];
    p[i] = static_cast<char16_t>(c ^ (static_cast<char16_t>(c - first) < 26 ? 0x20 : 0));
  }
}

// The full mapping of every code unit taken alone, where it is one unit and
// needs no context; `special` marks the rest (ß, ligatures, İ, Σ whose lower
// form depends on its neighbours, and surrogates), which go to ICU or to the
// code-point path. Built once per mapping on first use: 65,536 ICU calls.
struct UnitCaseTable {
  char16_t map[65536];
  std::uint8_t special[8192];
  // The full mapping of each special unit but Σ and surrogates, sorted.
  std::vector<std::pair<char16_t, std::u16string>> expansions;
  [[nodiscard]] bool isSpecial(char16_t c) const { return (special[c >> 3] >> (c & 7)) & 1; }
  [[nodiscard]] const std::u16string* expansion(char16_t c) const {
    auto it = std::lower_bound(expansions.begin(), expansions.end(), c,
                               [](const auto& e, char16_t k) { return e.first < k; });
    return it != expansions.end() && it->first == c ? &it->second : nullptr;
  }
};

const UnitCaseTable& unitCaseTable(CaseMapping mapping) {
  static UnitCaseTable* tables[2] = {nullptr, nullptr};
  UnitCaseTable*& t = tables[mapping == CaseMapping::Upper ? 0 : 1];
  if (t) return *t;
  t = new UnitCaseTable();
  for (std::uint32_t c = 0; c < 65536; ++c) {
    auto u = static_cast<char16_t>(c);
    t->map[c] = u;
    bool special = U16_IS_SURROGATE(u) || (mapping == CaseMapping::Lower && c == 0x03A3);
    if (!special && c >= 0x80) {
      char16_t out[4];
      UErrorCode err = U_ZERO_ERROR;
      int32_t len = mapping == CaseMapping::Upper ? u_strToUpper(out, 4, &u, 1, "", &err)
                                                  : u_strToLower(out, 4, &u, 1, "", &err);
      if (U_SUCCESS(err) && len == 1) {
        t->map[c] = out[0];
      } else {
        special = true;
        if (U_SUCCESS(err)) t->expansions.emplace_back(u, std::u16string(out, static_cast<std::size_t>(len)));
      }
    } else if (c < 0x80) {
      mapAscii(&t->map[c], 1, mapping);
    }
    if (special) t->special[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
  }
  return *t;
}

// Collects the mapped text once a unit has changed length; until then every
// unit is mapped in place and nothing is copied.
class GrowingResult {
 public:
  explicit GrowingResult(std::u16string& text) : text_(text) {}
  // text[from, to) was mapped in place.
  void keep(std::size_t from, std::size_t to) {
    if (grown_ && to > from) out_.append(text_, from, to - from);
  }
  // The unit at `at` maps to `mapped`, of another length.
  void expand(std::size_t at, std::u16string_view mapped) {
    if (!grown_) {
      grown_ = true;
      out_.reserve(text_.size() + text_.size() / 8 + 16);
      out_.assign(text_, 0, at);
    }
    out_.append(mapped);
  }
  void finish() {
    if (grown_) text_ = std::move(out_);
  }

 private:
  std::u16string& text_;
  std::u16string out_;
  bool grown_ = false;
};

// Σ lower-cases to ς at the end of a word: after a cased letter and not
// before one, case-ignorable characters skipped on both sides. Units before
// `at` may already be mapped; mapping keeps both properties.
bool isFinalSigma(const std::u16string& text, std::size_t at) {
  auto casedBeyondIgnorables = [&](bool forward) {
    const char16_t* s = text.data();
    auto n = static_cast<int32_t>(text.size());
    auto i = static_cast<int32_t>(at) + (forward ? 1 : 0);
    for (;;) {
      UChar32 c;
      if (forward) {
        if (i >= n) return false;
        U16_NEXT(s, i, n, c);
      } else {
        if (i <= 0) return false;
        U16_PREV(s, 0, i, c);
      }
      if (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)) continue;
      return static_cast<bool>(u_hasBinaryProperty(c, UCHAR_CASED));
    }
  };
  return casedBeyondIgnorables(false) && !casedBeyondIgnorables(true);
}

// Maps text[from, to) through the unit table in one pass; a surrogate pair
// cut by `to` is taken whole. Returns where it stopped. A supplementary
// letter's full mapping is its simple one (no special casing rule lies
// outside the Basic Multilingual Plane), so u_toupper is exact there.
std::size_t mapByTable(std::u16string& text, std::size_t from, std::size_t to, CaseMapping mapping,
                       const UnitCaseTable& table, GrowingResult& result) {
  char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t kept = from, i = from;
  while (i < to) {
    char16_t c = p[i];
    if (!table.isSpecial(c)) {
      p[i++] = table.map[c];
      continue;
    }
    if (U16_IS_SURROGATE(c)) {
      if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(p[i + 1])) {
        UChar32 cp = U16_GET_SUPPLEMENTARY(c, p[i + 1]);
        UChar32 m = mapping == CaseMapping::Upper ? u_toupper(cp) : u_tolower(cp);
        if (m != cp && U_IS_SUPPLEMENTARY(m)) {
          p[i] = U16_LEAD(m);
          p[i + 1] = U16_TRAIL(m);
        }
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (mapping == CaseMapping::Lower && c == u'\u03A3') {
      p[i] = isFinalSigma(text, i) ? u'\u03C2' : u'\u03C3';
      ++i;
      continue;
    }
    if (const std::u16string* x = table.expansion(c)) {
      result.keep(kept, i);
      result.expand(i, *x);
      kept = i + 1;
    }
    ++i;
  }
  result.keep(kept, i);
  return i;
}

void mapUpperOrLower(std::u16string& text, CaseMapping mapping) {
  constexpr std::size_t kChunk = 4096;
  const UnitCaseTable* table = nullptr;  // built only when non-ASCII text shows up
  GrowingResult result(text);
  for (std::size_t from = 0; from < text.size();) {
    std::size_t to = std::min(text.size(), from + kChunk);
    char16_t* p = text.data() + from;
    char16_t acc = 0;
    for (std::size_t i = 0; i < to - from; ++i) acc |= p[i];
    if (acc < 0x80) {
      mapAscii(p, to - from, mapping);
      result.keep(from, to);
    } else {
      if (!table) table = &unitCaseTable(mapping);
      to = mapByTable(text, from, to, mapping, *table, result);
    }
    from = to;
  }
  result.finish();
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
      if (isWordDelimiter(d)) break;
      ascii = ascii && d < 0x80;
      end = next;
    }
    if (ascii) {
      out.push_back(kAscii.upper[text[start]]);
      for (std::size_t k = start + 1; k < end; ++k) out.push_back(kAscii.lower[text[k]]);
    } else {
      icuMap(text.data() + start, end - start, CaseMapping::Capitalize, mapped);
      out.append(mapped);
    }
    i = end;
  }
  text = std::move(out);
}

std::string localeFromEnvironment(const char* category) {
  const char* names[] = {"LC_ALL", category, "LANG"};
  for (const char* name : names) {
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v || !*v) continue;
    std::string id(v);
    if (auto cut = id.find_first_of(".@"); cut != std::string::npos) id.resize(cut);
    if (id == "C" || id == "POSIX") return "";
    return id;
  }
  return "";
}

}  // namespace

void mapCase(std::u16string& text, CaseMapping mapping) {
  if (mapping == CaseMapping::Capitalize) capitalize(text);
  else mapUpperOrLower(text, mapping);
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
      err = U_ZERO_ERROR;
      c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), err));
    }
    if (U_FAILURE(err) || !c) throw PlatformException("NSInternalInconsistencyException", u"no collator available");
    c->setStrength(icu::Collator::SECONDARY);
    return c;
  }();
  return *collator;
}

int compareLocalizedCaseInsensitive(std::u16string_view a, std::u16string_view b) {
  UErrorCode err = U_ZERO_ERROR;
  UCollationResult r = userCaseInsensitiveCollator().compare(
      a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), err);
  if (U_FAILURE(err)) return 0;
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace quillora
