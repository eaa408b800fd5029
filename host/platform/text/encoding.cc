#include "host/platform/text/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include <memory>

namespace quillora {

namespace encoding_internal {

namespace {

// Bytes that Windows-1252 leaves undefined (ICU maps them to C1 controls).
constexpr std::uint8_t kCP1252Undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::unique_ptr<SingleByteTables> buildTables(StringEncoding encoding) {
  const char* name = icuConverterName(encoding);
  if (!name) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> cnv(ucnv_open(name, &err));
  if (U_FAILURE(err) || !cnv) return nullptr;
  err = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return nullptr;

  auto t = std::make_unique<SingleByteTables>();
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    UChar out[4];
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cnv.get(), out, 4, &in, 1, &err);
    t->toUnicode[b] = (U_SUCCESS(err) && n == 1) ? out[0] : SingleByteTables::kUndefined;
  }

  // From Unicode: the converter's round-trip set, each member converted on its
  // own. Everything else is unmappable.
  for (auto& e : t->fromUnicode) e = '?';
  icu::UnicodeSet set;
  err = U_ZERO_ERROR;
  ucnv_getUnicodeSet(cnv.get(), set.toUSet(), UCNV_ROUNDTRIP_SET, &err);
  if (U_FAILURE(err)) return nullptr;
  for (int32_t r = 0; r < set.getRangeCount(); ++r) {
    for (UChar32 c = set.getRangeStart(r); c <= set.getRangeEnd(r) && c <= 0xFFFF; ++c) {
      const UChar in = static_cast<UChar>(c);
      char out[4];
      err = U_ZERO_ERROR;
      ucnv_resetFromUnicode(cnv.get());
      const int32_t n = ucnv_fromUChars(cnv.get(), out, 4, &in, 1, &err);
      if (U_SUCCESS(err) && n == 1) t->fromUnicode[c] = static_cast<std::uint8_t>(out[0]);
    }
  }

  if (encoding == NSWindowsCP1252StringEncoding) {
    for (std::uint8_t b : kCP1252Undefined) {
      const char16_t u = t->toUnicode[b];
      if (u != SingleByteTables::kUndefined && t->fromUnicode[u] == b) t->fromUnicode[u] = '?';
      t->toUnicode[b] = SingleByteTables::kUndefined;
    }
  }
  return t;
}

}  // namespace

const char* icuConverterName(StringEncoding encoding) {
  switch (encoding) {
    case NSWindowsCP1252StringEncoding: return "windows-1252";
    case NSMacOSRomanStringEncoding: return "macintosh";
    default: return nullptr;
  }
}

const SingleByteTables* tablesFor(StringEncoding encoding) {
  // Never freed: the tables live as long as the process, like the other
  // lazily built tables of the text system.
  static const SingleByteTables* cp1252 = nullptr;
  static const SingleByteTables* macRoman = nullptr;
  static bool triedCP1252 = false, triedMacRoman = false;
  auto get = [encoding](const SingleByteTables*& slot, bool& tried) {
    if (!tried) {
      tried = true;
      slot = buildTables(encoding).release();
    }
    return slot;
  };
  switch (encoding) {
    case NSWindowsCP1252StringEncoding: return get(cp1252, triedCP1252);
    case NSMacOSRomanStringEncoding: return get(macRoman, triedMacRoman);
    default: return nullptr;
  }
}

const ReencodingTable* reencodingTable(StringEncoding first, StringEncoding second) {
  const SingleByteTables* from = tablesFor(first);
  const SingleByteTables* to = tablesFor(second);
  if (!from || !to) return nullptr;
  // Two encodings, so at most four pairs; each table is built once and kept.
  static const ReencodingTable* tables[2][2] = {};
  auto index = [](StringEncoding e) { return e == NSWindowsCP1252StringEncoding ? 0 : 1; };
  const ReencodingTable*& slot = tables[index(first)][index(second)];
  if (!slot) {
    auto* t = new ReencodingTable;
    t->hasUndefined = false;
    for (std::size_t c = 0; c < 65536; ++c) {
      t->units[c] = to->toUnicode[from->fromUnicode[c]];
      t->hasUndefined |= t->units[c] == SingleByteTables::kUndefined;
    }
    slot = t;
  }
  return slot;
}

}  // namespace encoding_internal

std::optional<Data> dataUsingEncoding(std::u16string_view text, StringEncoding encoding, bool lossy) {
  const encoding_internal::SingleByteTables* t = encoding_internal::tablesFor(encoding);
  if (!t) return std::nullopt;
  Data out(text.size(), '\0');
  char* o = out.data();
  const std::uint8_t* table = t->fromUnicode;
  const std::size_t n = text.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    const std::uint8_t b = table[c];
    if (b == '?' && c != u'?') [[unlikely]] {
      if (!lossy) return std::nullopt;
      // One '?' per character: a surrogate pair is one.
      if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(text[i + 1])) ++i;
    }
    o[w++] = static_cast<char>(b);
  }
  out.resize(w);
  return out;
}

std::optional<std::u16string> initWithData(std::string_view bytes, StringEncoding encoding) {
  const encoding_internal::SingleByteTables* t = encoding_internal::tablesFor(encoding);
  if (!t) return std::nullopt;
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  const char16_t* table = t->toUnicode;
  // The test for an undefined byte is folded into a flag rather than a branch,
  // so the loop is a plain gather that the compiler keeps tight.
  bool undefined = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char16_t u = table[static_cast<unsigned char>(bytes[i])];
    o[i] = u;
    undefined |= u == encoding_internal::SingleByteTables::kUndefined;
  }
  if (undefined) return std::nullopt;
  return out;
}

bool reencode(std::u16string& text, StringEncoding first, StringEncoding second, bool lossy) {
  const encoding_internal::ReencodingTable* t = encoding_internal::reencodingTable(first, second);
  if (!t) return false;
  constexpr char16_t kUndefined = encoding_internal::SingleByteTables::kUndefined;
  const char16_t* table = t->units;
  const std::size_t n = text.size();
  char16_t* p = text.data();
  // The substitute '?' reads back as '?' in both encodings, so a '?' entry
  // for another unit is that unit's loss. When the pass could fail, a check
  // pass goes first, so that a failure leaves the text untouched; Mac OS Roman
  // defines every byte, so a lossy pass into it needs none.
  if (t->hasUndefined || !lossy) {
    bool undefined = false, lost = false;
    if (lossy) {
      for (std::size_t i = 0; i < n; ++i) undefined |= table[p[i]] == kUndefined;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = table[p[i]];
        undefined |= u == kUndefined;
        lost |= u == u'?' && p[i] != u'?';
      }
    }
    if (undefined || lost) return false;
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    const char16_t u = table[c];
    // One '?' per character: a surrogate pair is one.
    if (u == u'?' && c != u'?') [[unlikely]] {
      if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(p[i + 1])) ++i;
    }
    p[w++] = u;
  }
  text.resize(w);
  return true;
}

}  // namespace quillora
