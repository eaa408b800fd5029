// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/full_case_mapping.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "quillora/platform/text/exception.h"

namespace quillora {

namespace {

constexpr std::size_t kStep = 16;
constexpr char16_t kCapitalSigma = u'\u03A3';

// A unit whose full mapping is longer than one unit (ß → SS).
struct Expansion {
  char16_t unit;
  std::uint8_t length;
  char16_t units[3];
};

// map[c] is c's full mapping when that is one unit and needs no context;
// 0 sends c to the exact path: it grows (then it has an Expansion), it is Σ
// in the lower table, it leads a surrogate pair of a plane with cased
// letters, or it is U+0000. Units that no mapping changes map to themselves,
// trail surrogates and the leads of caseless planes (emoji) among them.
struct CaseTable {
  bool upper;
  char16_t map[65536];
  std::vector<Expansion> expansions;  // sorted by unit
  // No pair maps to another length and no mapped unit is itself one that
  // grows: then a text can grow in place, by a pass from the end that
  // spells out the units left as they were (see Mapper).
  bool growsInPlace = true;
  // Lower table only: the two properties the context of Σ is read by, for
  // the Basic Multilingual Plane, one bit a unit.
  std::uint8_t cased[8192], caseIgnorable[8192];
  // For the UTF-8 forms, the characters of one and two bytes: two[c] is the
  // UTF-8 of c's mapping, in memory order, where that has as many bytes as
  // c (é → É, ß → SS, a → A), else 0: the general path (ı → I, İ → i̇, Σ in
  // lower case, U+0000). Runs of Latin, Greek, Cyrillic, ... with the spaces
  // between their words then take one load a character and no branch on
  // what the character is.
  std::uint16_t two[0x800];

  [[nodiscard]] const Expansion* expansion(char16_t c) const {
    auto it = std::lower_bound(expansions.begin(), expansions.end(), c,
                               [](const Expansion& e, char16_t k) { return e.unit < k; });
    return it != expansions.end() && it->unit == c ? &*it : nullptr;
  }
};

[[noreturn]] void icuFailed() {
  throw PlatformException("NSInternalInconsistencyException", u"ICU case mapping failed");
}

bool hasBit(const std::uint8_t* bits, char16_t c) { return (bits[c >> 3] >> (c & 7)) & 1; }

// The Basic Multilingual Plane's part of a binary property, from ICU's set.
void fillBits(UProperty property, std::uint8_t* bits) {
  UErrorCode err = U_ZERO_ERROR;
  const USet* set = u_getBinaryPropertySet(property, &err);
  if (U_FAILURE(err)) icuFailed();
  const int32_t ranges = uset_getItemCount(set);
  for (int32_t r = 0; r < ranges; ++r) {
    UChar32 first = 0, last = 0;
    err = U_ZERO_ERROR;
    if (uset_getItem(set, r, &first, &last, nullptr, 0, &err) != 0 || U_FAILURE(err)) continue;
    for (UChar32 c = first; c <= last && c < 0x10000; ++c) bits[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
  }
}

// Appends the UTF-8 of the unit c, which is no surrogate.
inline char* putUnit(char* o, char16_t c) {
  if (c < 0x80) {
    *o++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *o++ = static_cast<char>(0xC0 | (c >> 6));
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *o++ = static_cast<char>(0xE0 | (c >> 12));
    *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return o;
}

// Only the code points in ICU's Changes_When_Uppercased (or _Lowercased) set
// are asked for their mapping: about 1,400 calls instead of 65,536.
CaseTable* buildTable(bool upper) {
  auto* t = new CaseTable();
  t->upper = upper;
  for (std::uint32_t c = 0; c < 65536; ++c) t->map[c] = static_cast<char16_t>(c);
  UErrorCode err = U_ZERO_ERROR;
  const USet* changes =
      u_getBinaryPropertySet(upper ? UCHAR_CHANGES_WHEN_UPPERCASED : UCHAR_CHANGES_WHEN_LOWERCASED, &err);
  if (U_FAILURE(err)) icuFailed();
  const int32_t ranges = uset_getItemCount(changes);
  for (int32_t r = 0; r < ranges; ++r) {
    UChar32 first = 0, last = 0;
    err = U_ZERO_ERROR;
    if (uset_getItem(changes, r, &first, &last, nullptr, 0, &err) != 0 || U_FAILURE(err)) continue;  // strings
    for (UChar32 cp = first; cp <= last && cp < 0x10000; ++cp) {
      const auto u = static_cast<char16_t>(cp);
      char16_t out[4];
      err = U_ZERO_ERROR;
      const int32_t len = upper ? u_strToUpper(out, 4, &u, 1, "", &err) : u_strToLower(out, 4, &u, 1, "", &err);
      if (U_FAILURE(err) || len < 1 || len > 3) icuFailed();
      if (len == 1) {
        t->map[u] = out[0];
      } else {
        t->map[u] = 0;
        Expansion x{u, static_cast<std::uint8_t>(len), {}};
        std::copy(out, out + len, x.units);
        t->expansions.push_back(x);
      }
    }
    // A plane segment with a letter that changes: its lead surrogate goes to
    // the code-point path.
    for (UChar32 lead = U16_LEAD(std::max<UChar32>(first, 0x10000)); last >= 0x10000 && lead <= U16_LEAD(last);
         ++lead)
      t->map[lead] = 0;
  }
  if (!upper) {
    t->map[kCapitalSigma] = 0;
    fillBits(UCHAR_CASED, t->cased);
    fillBits(UCHAR_CASE_IGNORABLE, t->caseIgnorable);
  }
  t->map[0] = 0;
  std::sort(t->expansions.begin(), t->expansions.end(),
            [](const Expansion& a, const Expansion& b) { return a.unit < b.unit; });
  for (std::uint32_t c = 1; c < 0x80; ++c)
    t->two[c] = static_cast<unsigned char>(c ^ (c - (upper ? 'a' : 'A') < 26 ? 0x20 : 0));
  for (std::uint32_t c = 0x80; c < 0x800; ++c) {
    const auto u = static_cast<char16_t>(c);
    const Expansion* x = t->map[u] == 0 ? t->expansion(u) : nullptr;
    if (t->map[u] == 0 && !x) continue;  // Σ: two[c] stays 0
    const char16_t* units = x ? x->units : &t->map[u];
    char bytes[9];
    char* end = bytes;
    for (std::size_t k = 0; k < (x ? x->length : 1u); ++k) end = putUnit(end, units[k]);
    if (end - bytes == 2) std::memcpy(&t->two[c], bytes, 2);
  }
  for (std::uint32_t c = 1; c < 65536; ++c) {
    const char16_t m = t->map[c];
    if (m != c && m != 0 && t->map[m] == 0 && t->expansion(m)) t->growsInPlace = false;
  }
  for (int32_t r = 0; r < ranges; ++r) {
    UChar32 first = 0, last = 0;
    err = U_ZERO_ERROR;
    if (uset_getItem(changes, r, &first, &last, nullptr, 0, &err) != 0 || U_FAILURE(err)) continue;
    for (UChar32 cp = std::max<UChar32>(first, 0x10000); cp <= last; ++cp)
      if (!U_IS_SUPPLEMENTARY(upper ? u_toupper(cp) : u_tolower(cp))) t->growsInPlace = false;
  }
  return t;
}

const CaseTable& caseTable(bool upper) {
  if (upper) {
    static const CaseTable* const table = buildTable(true);
    return *table;
  }
  static const CaseTable* const table = buildTable(false);
  return *table;
}

// Σ lower-cases to ς at the end of a word: after a cased letter and not
// before one, case-ignorable characters skipped on both sides. Units before
// `at` may already be mapped; mapping keeps both properties.
bool isFinalSigma(const CaseTable& t, const char16_t* s, std::size_t n, std::size_t at) {
  // Cased, or neither cased nor ignorable: the end of the walk.
  auto ends = [&t](UChar32 c, bool& cased) {
    if (c < 0x10000) {
      const auto u = static_cast<char16_t>(c);
      if (hasBit(t.caseIgnorable, u)) return false;
      cased = hasBit(t.cased, u);
      return true;
    }
    if (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)) return false;
    cased = u_hasBinaryProperty(c, UCHAR_CASED);
    return true;
  };
  bool casedBefore = false, casedAfter = false;
  for (std::size_t i = at; i > 0;) {
    UChar32 c = s[--i];
    if (U16_IS_TRAIL(c) && i > 0 && U16_IS_LEAD(s[i - 1])) c = U16_GET_SUPPLEMENTARY(s[--i], c);
    if (ends(c, casedBefore)) break;
  }
  if (!casedBefore) return false;
  for (std::size_t i = at + 1; i < n;) {
    UChar32 c = s[i++];
    if (U16_IS_LEAD(c) && i < n && U16_IS_TRAIL(s[i])) c = U16_GET_SUPPLEMENTARY(c, s[i++]);
    if (ends(c, casedAfter)) break;
  }
  return !casedAfter;
}

// Eight units a vector, in GCC's and Clang's vector types, which compile to
// SSE2 or NEON without a run-time choice.
using Units8 = std::uint16_t __attribute__((vector_size(16)));

bool isAsciiStep(const char16_t* s) {
  std::uint64_t w[4];
  std::memcpy(w, s, sizeof w);
  return ((w[0] | w[1] | w[2] | w[3]) & 0xFF80FF80FF80FF80u) == 0;
}

// `first` is the first letter that changes: 'a' upper-casing, 'A' lower-casing.
void mapAsciiStep(const char16_t* s, char16_t* d, char16_t first) {
  for (std::size_t half = 0; half < kStep; half += 8) {
    Units8 c;
    std::memcpy(&c, s + half, sizeof c);
    const Units8 letter = static_cast<Units8>(c - first) < 26;  // all ones where true
    c ^= letter & 0x20;
    std::memcpy(d + half, &c, sizeof c);
  }
}

inline char16_t mapAscii(char16_t c, char16_t first) {
  return static_cast<char16_t>(c ^ (static_cast<char16_t>(c - first) < 26 ? 0x20 : 0));
}

// Maps one text in place. Units that grow are left and counted, then
// spelled out by one pass from the end; where the table does not allow that
// (see CaseTable), the result from the first such unit on is written into a
// second buffer instead. Each step is 16
// all-ASCII units at once, or table loads up to the step's end or the first
// unit the table sends to the exact path, which then takes that unit alone.
class Mapper {
 public:
  Mapper(const CaseTable& table, std::u16string& text)
      : t_(table), text_(text), first_(table.upper ? u'a' : u'A') {}

  // text[0, from) is mapped already.
  void run(std::size_t from) {
    const std::size_t stop = inPlace(from);
    if (stop < text_.size()) outOfPlace(stop);
    else if (growth_ > 0) growInPlace();
  }

 private:
  // Returns where a unit changes length, or the text's size.
  std::size_t inPlace(std::size_t i) {
    char16_t* p = text_.data();
    const char16_t* map = t_.map;
    const std::size_t n = text_.size();
    while (i < n) {
      if (i + kStep <= n && isAsciiStep(p + i)) {
        mapAsciiStep(p + i, p + i, first_);
        i += kStep;
        continue;
      }
      const std::size_t end = std::min(n, i + kStep);
      for (; i < end; ++i) {
        const char16_t m = map[p[i]];
        if (m == 0) break;
        p[i] = m;
      }
      if (i < end && !exactInPlace(i)) return i;
    }
    return n;
  }

  // Maps the unit at i (with its trail when it leads a pair) in place and
  // moves past it; false when its mapping has another length. Where the
  // table allows, a unit that grows is left as it is and counted instead.
  bool exactInPlace(std::size_t& i) {
    char16_t* p = text_.data();
    const std::size_t n = text_.size();
    const char16_t c = p[i];
    if (c == 0) {
      ++i;
      return true;
    }
    if (U16_IS_LEAD(c)) {
      if (i + 1 < n && U16_IS_TRAIL(p[i + 1])) {
        const UChar32 mapped = mapSupplementary(U16_GET_SUPPLEMENTARY(c, p[i + 1]));
        if (!U_IS_SUPPLEMENTARY(mapped)) return false;
        p[i] = U16_LEAD(mapped);
        p[i + 1] = U16_TRAIL(mapped);
        i += 2;
      } else {
        ++i;  // unpaired: no case
      }
      return true;
    }
    if (c == kCapitalSigma && !t_.upper) {
      p[i] = isFinalSigma(t_, p, n, i) ? u'\u03C2' : u'\u03C3';
      ++i;
      return true;
    }
    if (!t_.growsInPlace) return false;
    if (const Expansion* x = t_.expansion(c)) {
      growth_ += x->length - 1u;
      if (positions_.size() < kPositions) positions_.push_back(i);
      else positionsFull_ = true;
    }
    ++i;
    return true;
  }

  // Every unit is mapped but those that grow; from the end, the runs
  // between them move to their place in the longer text and they are
  // spelled out. Within the string's capacity (decoding leaves room) nothing
  // is allocated or copied twice.
  void growInPlace() {
    std::size_t from = text_.size();
    text_.resize(from + growth_);
    char16_t* p = text_.data();
    std::size_t to = text_.size();
    auto spellOut = [&](const Expansion& x) {
      to -= x.length;
      std::copy(x.units, x.units + x.length, p + to);
    };
    if (positionsFull_) {
      // Past the last position kept, unit by unit.
      const char16_t* map = t_.map;
      for (const std::size_t stop = positions_.back() + 1; from > stop;) {
        const char16_t c = p[--from];
        const Expansion* x = map[c] == 0 ? t_.expansion(c) : nullptr;
        if (x) spellOut(*x);
        else p[--to] = c;
      }
    }
    for (auto k = positions_.rbegin(); k != positions_.rend(); ++k) {
      const std::size_t run = from - (*k + 1);
      to -= run;
      std::memmove(p + to, p + *k + 1, run * sizeof(char16_t));
      from = *k;
      spellOut(*t_.expansion(p[from]));
    }
  }

  // text[0, from) is mapped; the rest is read from the text and written
  // into a new buffer that replaces it at the end.
  void outOfPlace(std::size_t i) {
    const char16_t* s = text_.data();
    const char16_t* map = t_.map;
    const std::size_t n = text_.size();
    std::u16string out;
    out.resize(n + n / 8 + 4 * kStep);
    std::memcpy(out.data(), s, i * sizeof(char16_t));
    std::size_t o = i;
    // A step writes a unit for each it reads, and then at most three.
    constexpr std::size_t kRoom = kStep + 3;
    while (i < n) {
      if (out.size() - o < kRoom) out.resize(out.size() + out.size() / 2 + kRoom);
      char16_t* d = out.data();
      if (i + kStep <= n && isAsciiStep(s + i)) {
        mapAsciiStep(s + i, d + o, first_);
        i += kStep;
        o += kStep;
        continue;
      }
      const std::size_t end = std::min(n, i + kStep);
      for (; i < end; ++i, ++o) {
        const char16_t m = map[s[i]];
        if (m == 0) break;
        d[o] = m;
      }
      if (i < end) exactInto(d, i, o);
    }
    out.resize(o);
    text_ = std::move(out);
  }

  // Maps the unit at i (with its trail when it leads a pair) into d at o and
  // moves both past it.
  void exactInto(char16_t* d, std::size_t& i, std::size_t& o) {
    const char16_t* s = text_.data();
    const std::size_t n = text_.size();
    const char16_t c = s[i];
    if (c == 0) {
      d[o++] = c;
      ++i;
      return;
    }
    if (U16_IS_LEAD(c)) {
      if (i + 1 < n && U16_IS_TRAIL(s[i + 1])) {
        std::size_t len = 0;
        U16_APPEND_UNSAFE(d + o, len, mapSupplementary(U16_GET_SUPPLEMENTARY(c, s[i + 1])));
        o += len;
        i += 2;
      } else {
        d[o++] = c;
        ++i;
      }
      return;
    }
    if (c == kCapitalSigma && !t_.upper) {
      d[o++] = isFinalSigma(t_, s, n, i) ? u'\u03C2' : u'\u03C3';
      ++i;
      return;
    }
    if (const Expansion* x = t_.expansion(c)) {
      for (std::size_t k = 0; k < x->length; ++k) d[o++] = x->units[k];
    } else {
      d[o++] = c;  // not reached: the table sends no other unit here
    }
    ++i;
  }

  // No special casing rule lies outside the Basic Multilingual Plane, so the
  // simple mapping of a supplementary letter is its full one.
  [[nodiscard]] UChar32 mapSupplementary(UChar32 cp) const { return t_.upper ? u_toupper(cp) : u_tolower(cp); }

  const CaseTable& t_;
  std::u16string& text_;
  const char16_t first_;
  std::size_t growth_ = 0;
  // Where the units that grow are, up to a bound that keeps this small
  // beside the text (a read block's worth); the rest are found again.
  static constexpr std::size_t kPositions = 1 << 16;
  std::vector<std::size_t> positions_;
  bool positionsFull_ = false;
};

void mapFullCase(std::u16string& text, bool upper) {
  // All-ASCII text never builds the tables.
  const char16_t first = upper ? u'a' : u'A';
  char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + kStep <= n && isAsciiStep(p + i); i += kStep) mapAsciiStep(p + i, p + i, first);
  char16_t tail = 0;
  for (std::size_t k = i; k < n && k < i + kStep; ++k) tail |= p[k];
  if (n - i < kStep && tail < 0x80) {
    for (; i < n; ++i) p[i] = mapAscii(p[i], first);
    return;
  }
  Mapper(caseTable(upper), text).run(i);
}

// Full case of valid UTF-8 by the same table: 16 ASCII bytes at once, each
// other sequence decoded, looked up and encoded where it lies.
std::optional<std::size_t> mapUtf8(std::string_view in, char* out, bool upper) {
  const CaseTable& t = caseTable(upper);
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  const unsigned char first = upper ? 'a' : 'A';
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  char* o = out;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80 && i + 16 <= n) {
      Bytes16 v;
      std::memcpy(&v, p + i, sizeof v);
      const Bytes16 high = v >> 7;
      std::uint64_t w[2];
      std::memcpy(w, &high, sizeof w);
      // All sixteen mapped and stored; the ASCII among them up to the first
      // byte beyond it kept (the room has the slack), so that the short
      // runs of ASCII between words of other scripts take one step too.
      const std::size_t ascii = w[0] != 0   ? static_cast<unsigned>(__builtin_ctzll(w[0])) / 8
                                : w[1] != 0 ? 8 + static_cast<unsigned>(__builtin_ctzll(w[1])) / 8
                                            : 16;
      const Bytes16 letter = static_cast<Bytes16>(v - first) < 26;  // all ones where true
      v ^= letter & 0x20;
      std::memcpy(o, &v, sizeof v);
      o += ascii;
      i += ascii;
      continue;
    }
    if (c < 0x80) {
      *o++ = static_cast<char>(c ^ (static_cast<unsigned char>(c - first) < 26 ? 0x20 : 0));
      ++i;
      continue;
    }
    if (c >= 0xF0) {
      // Beyond the Basic Multilingual Plane: a plane with cased letters goes
      // to the UTF-16 forms, the others (emoji) have no case.
      const char32_t cp = (c & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 | (p[i + 3] & 0x3Fu);
      if (t.map[U16_LEAD(cp)] == 0) return std::nullopt;
      std::memcpy(o, p + i, 4);
      o += 4;
      i += 4;
      continue;
    }
    if (c < 0xE0) {
      // Characters of two bytes and single ASCII bytes between them, one
      // table load each, up to two ASCII bytes in a row (the step above
      // takes those), a longer character, or one the table leaves to the
      // general path.
      std::size_t k = i;
      std::uint16_t e = 0;
      for (;;) {
        const unsigned lead = p[k];
        const std::size_t length = 1 + (lead >= 0x80);
        e = t.two[length == 2 ? (lead & 0x1Fu) << 6 | (p[k + 1] & 0x3Fu) : lead];
        if (e == 0) break;
        std::memcpy(o, &e, 2);  // the second byte of an ASCII one is overwritten or slack
        o += length;
        k += length;
        if (k + 1 >= n) break;
        const unsigned next = p[k];
        if (next >= 0xE0 || (next | p[k + 1]) < 0x80) break;
      }
      i = k;
      if (e != 0 || p[i] < 0x80) continue;  // U+0000 stopped it: the ASCII path
    }
    const unsigned char lead = p[i];
    const std::size_t length = lead < 0xE0 ? 2 : 3;
    const auto u = static_cast<char16_t>(length == 2 ? (lead & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu)
                                                     : (lead & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu));
    const char16_t m = t.map[u];
    if (m == u) {
      // Most characters of a script without case, or in their case already:
      // one store of four whatever the length (the room has the slack).
      if (i + 4 <= n) std::memcpy(o, p + i, 4);
      else std::memcpy(o, p + i, length);
      o += length;
    } else if (m != 0) {
      o = putUnit(o, m);
    } else {
      // Grows (ß), or Σ in lower case, whose mapping depends on the word.
      const Expansion* x = t.expansion(u);
      if (!x) return std::nullopt;
      // No mapping of the Basic Multilingual Plane leaves it (the test of
      // every code point holds the data to that).
      for (std::size_t k = 0; k < x->length; ++k) o = putUnit(o, x->units[k]);
    }
    i += length;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

void fullUppercase(std::u16string& text) { mapFullCase(text, true); }
void fullLowercase(std::u16string& text) { mapFullCase(text, false); }

std::size_t fullCaseUtf8Room(std::size_t size) { return 3 * size + 16; }
std::optional<std::size_t> fullUppercaseUtf8(std::string_view in, char* out) { return mapUtf8(in, out, true); }
std::optional<std::size_t> fullLowercaseUtf8(std::string_view in, char* out) { return mapUtf8(in, out, false); }

}  // namespace quillora
