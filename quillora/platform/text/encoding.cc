// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "quillora/platform/text/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {

namespace {

// The one table of encoding numbers. Where the numbers come from:
//   1 to 30                   the platform's string-encoding constants
//                             (NSASCIIStringEncoding = 1, NSUTF8StringEncoding = 4, ...);
//   0x8C000100 to 0x9C000100  its constants for the Unicode forms
//                             (NSUTF32StringEncoding, NSUTF16BigEndianStringEncoding, ...);
//   0x80000xxx                an encoding the platform names only at its lower
//                             level (kCFStringEncoding..., GB 18030 = 0x0632)
//                             with bit 31 set, which is how the platform turns
//                             such a value into a string-encoding number.
constexpr EncodingInfo kEncodings[] = {
    {NSASCIIStringEncoding, "US-ASCII", "ASCII"},
    {NSJapaneseEUCStringEncoding, "EUC-JP", "Japanese (EUC)"},
    {NSUTF8StringEncoding, "UTF-8", "UTF-8"},
    {NSISOLatin1StringEncoding, "ISO-8859-1", "ISO Latin 1"},
    {NSShiftJISStringEncoding, "Shift_JIS", "Japanese (Shift JIS)"},
    {NSISOLatin2StringEncoding, "ISO-8859-2", "ISO Latin 2"},
    {NSUnicodeStringEncoding, "UTF-16", "Unicode (UTF-16)"},
    {NSWindowsCP1251StringEncoding, "windows-1251", "Cyrillic (Windows)"},
    {NSWindowsCP1252StringEncoding, "windows-1252", "Western (Windows Latin 1)"},
    {NSWindowsCP1253StringEncoding, "windows-1253", "Greek (Windows)"},
    {NSWindowsCP1254StringEncoding, "windows-1254", "Turkish (Windows Latin 5)"},
    {NSWindowsCP1250StringEncoding, "windows-1250", "Central European (Windows Latin 2)"},
    {NSISO2022JPStringEncoding, "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
    {NSMacOSRomanStringEncoding, "macintosh", "Western (Mac OS Roman)"},
    {MacCyrillicStringEncoding, "x-mac-cyrillic", "Cyrillic (Mac OS)"},           // 0x0007
    {MacCentralEurRomanStringEncoding, "x-mac-ce", "Central European (Mac OS)"},  // 0x001D
    {ISOLatinCyrillicStringEncoding, "ISO-8859-5", "Cyrillic (ISO 8859-5)"},      // 0x0205
    {ISOLatinArabicStringEncoding, "ISO-8859-6", "Arabic (ISO 8859-6)"},          // 0x0206
    {ISOLatinGreekStringEncoding, "ISO-8859-7", "Greek (ISO 8859-7)"},            // 0x0207
    {ISOLatinHebrewStringEncoding, "ISO-8859-8", "Hebrew (ISO 8859-8)"},          // 0x0208
    {ISOLatin5StringEncoding, "ISO-8859-9", "Turkish (ISO Latin 5)"},             // 0x0209
    {ISOLatinThaiStringEncoding, "TIS-620", "Thai (TIS-620)"},                    // 0x020B
    {ISOLatin7StringEncoding, "ISO-8859-13", "Baltic (ISO Latin 7)"},             // 0x020D
    {ISOLatin9StringEncoding, "ISO-8859-15", "Western (ISO Latin 9)"},            // 0x020F
    {DOSCyrillicStringEncoding, "IBM855", "Cyrillic (DOS 855)"},                  // 0x0413
    {DOSRussianStringEncoding, "IBM866", "Cyrillic (DOS 866)"},                   // 0x041B
    {DOSKoreanStringEncoding, "windows-949", "Korean (Windows 949)"},             // 0x0422
    {WindowsHebrewStringEncoding, "windows-1255", "Hebrew (Windows)"},            // 0x0505
    {WindowsArabicStringEncoding, "windows-1256", "Arabic (Windows)"},            // 0x0506
    {GBKStringEncoding, "GBK", "Simplified Chinese (GBK)"},                       // 0x0631
    {GB18030StringEncoding, "GB18030", "Simplified Chinese (GB 18030)"},          // 0x0632
    {ISO2022CNStringEncoding, "ISO-2022-CN", "Simplified Chinese (ISO 2022-CN)"}, // 0x0830
    {ISO2022KRStringEncoding, "ISO-2022-KR", "Korean (ISO 2022-KR)"},             // 0x0840
    {EUCTWStringEncoding, "EUC-TW", "Traditional Chinese (EUC)"},                 // 0x0931
    {EUCKRStringEncoding, "EUC-KR", "Korean (EUC)"},                              // 0x0940
    {KOI8RStringEncoding, "KOI8-R", "Cyrillic (KOI8-R)"},                         // 0x0A02
    {Big5StringEncoding, "Big5", "Traditional Chinese (Big 5)"},                  // 0x0A03
    {KOI8UStringEncoding, "KOI8-U", "Ukrainian (KOI8-U)"},                        // 0x0A08
    {NSUTF32StringEncoding, "UTF-32", "Unicode (UTF-32)"},
    {NSUTF16BigEndianStringEncoding, "UTF-16BE", "Unicode (UTF-16BE)"},
    {NSUTF16LittleEndianStringEncoding, "UTF-16LE", "Unicode (UTF-16LE)"},
    {NSUTF32BigEndianStringEncoding, "UTF-32BE", "Unicode (UTF-32BE)"},
    {NSUTF32LittleEndianStringEncoding, "UTF-32LE", "Unicode (UTF-32LE)"},
};

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

namespace encoding_internal {

namespace {

// Bytes that Windows-1252 leaves undefined (ICU maps them to C1 controls).
constexpr std::uint8_t kCP1252Undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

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
  const EncodingInfo* info = encodingInfo(encoding);
  return info ? info->icuName : nullptr;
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

namespace {

using encoding_internal::SingleByteTables;

enum class Codec { Table, Ascii, Latin1, Utf8, Icu };

Codec codecOf(StringEncoding e) {
  switch (e) {
    case NSWindowsCP1252StringEncoding:
    case NSMacOSRomanStringEncoding: return Codec::Table;
    case NSASCIIStringEncoding: return Codec::Ascii;
    case NSISOLatin1StringEncoding: return Codec::Latin1;
    case NSUTF8StringEncoding: return Codec::Utf8;
    default: return Codec::Icu;
  }
}

// Output goes through a buffer in cache and is appended, which costs less
// than growing the result first (that zero-fills it: one more pass).
constexpr std::size_t kSlice = 1 << 14;

// ICU converters kept per thread, one per entry of the table, lent to one
// user at a time; a second user of the same encoding gets a fresh one.
class ConverterLoan {
 public:
  explicit ConverterLoan(const EncodingInfo& info) : index_(static_cast<std::size_t>(&info - kEncodings)) {
    cnv_ = std::move(idle()[index_]);
    if (!cnv_) {
      UErrorCode err = U_ZERO_ERROR;
      cnv_.reset(ucnv_open(info.icuName, &err));
      if (U_FAILURE(err)) cnv_.reset();
    }
  }
  ~ConverterLoan() {
    if (!cnv_) return;
    ucnv_reset(cnv_.get());
    if (!idle()[index_]) idle()[index_] = std::move(cnv_);
  }
  ConverterLoan(const ConverterLoan&) = delete;
  ConverterLoan& operator=(const ConverterLoan&) = delete;

  [[nodiscard]] UConverter* get() const { return cnv_.get(); }

 private:
  using Converter = std::unique_ptr<UConverter, ConverterCloser>;
  static std::array<Converter, std::size(kEncodings)>& idle() {
    thread_local std::array<Converter, std::size(kEncodings)> converters;
    return converters;
  }
  std::size_t index_;
  Converter cnv_;
};

// Strict: every sequence ICU does not map (illegal, unassigned, cut off)
// stops the conversion with an error.
void stopOnErrors(UConverter* cnv) {
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
}

// One ICU conversion, ucnv_toUnicode or ucnv_fromUnicode as `step`, of
// [src, end) through a slice on the stack, appended to `out` when given;
// `src` is left past what ICU read. Answers the error ICU ended on.
template <class In, class Unit, class Out>
UErrorCode convertInSlices(UConverter* cnv, const In*& src, const In* end, Out* out, bool final,
                           void (*step)(UConverter*, Unit**, const Unit*, const In**, const In*, int32_t*, UBool,
                                        UErrorCode*)) {
  Unit buffer[kSlice];
  for (;;) {
    Unit* dst = buffer;
    UErrorCode err = U_ZERO_ERROR;
    step(cnv, &dst, buffer + kSlice, &src, end, nullptr, final, &err);
    if (out) out->append(buffer, static_cast<std::size_t>(dst - buffer));
    if (err != U_BUFFER_OVERFLOW_ERROR) return err;
  }
}

UErrorCode icuToUnicode(UConverter* cnv, const char*& src, const char* end, std::u16string* out, bool final) {
  return convertInSlices(cnv, src, end, out, final, ucnv_toUnicode);
}

bool icuDecode(UConverter* cnv, std::string_view bytes, std::u16string& out, bool final) {
  const char* src = bytes.data();
  return U_SUCCESS(icuToUnicode(cnv, src, src + bytes.size(), &out, final));
}

// One unit per byte through `unitOf`, which answers kUndefined for a byte the
// encoding does not define. The loop is a plain gather into a slice in
// cache; the slice is then searched for kUndefined sixteen units a step,
// which costs less than a test per byte in the gather (bench/encoding_bench.cc).
bool holdsUndefined(const char16_t* units, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i undefined = _mm_set1_epi16(static_cast<short>(SingleByteTables::kUndefined));
  __m128i any = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8)
    any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), undefined));
  if (_mm_movemask_epi8(any) != 0) return true;
#endif
  for (; i < n; ++i)
    if (units[i] == SingleByteTables::kUndefined) return true;
  return false;
}

template <class UnitOf>
bool decodeSingleBytes(std::string_view bytes, std::u16string& out, UnitOf unitOf) {
  char16_t buffer[kSlice];
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t take = std::min(kSlice, bytes.size() - done);
    const unsigned char* p = in + done;
    for (std::size_t i = 0; i < take; ++i) buffer[i] = unitOf(p[i]);
    if (holdsUndefined(buffer, take)) return false;
    out.append(buffer, take);
    done += take;
  }
  return true;
}

// Bytes of the lead byte's sequence in UTF-8.
std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The bytes of one character per byte through `byteOf`, which answers -1 for
// a unit the encoding cannot hold: then none, or with `lossy` one '?' for the
// character (a pair of surrogates is one).
template <class ByteOf>
std::optional<Data> encodeSingleBytes(std::u16string_view text, bool lossy, ByteOf byteOf) {
  Data out(text.size(), '\0');
  char* o = out.data();
  const std::size_t n = text.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    int b = byteOf(c);
    if (b < 0) [[unlikely]] {
      if (!lossy) return std::nullopt;
      if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(text[i + 1])) ++i;
      b = '?';
    }
    o[w++] = static_cast<char>(b);
  }
  out.resize(w);
  return out;
}

std::optional<Data> encodeUtf8(std::u16string_view text, bool lossy) {
  if (isWellFormedUtf16(text)) return utf8FromUtf16(text);
  if (!lossy) return std::nullopt;
  std::u16string repaired(text);
  for (std::size_t i = 0; i < repaired.size(); ++i) {
    const char16_t c = repaired[i];
    if (U16_IS_LEAD(c) && i + 1 < repaired.size() && U16_IS_TRAIL(repaired[i + 1])) ++i;
    else if (U16_IS_SURROGATE(c)) repaired[i] = u'?';
  }
  return utf8FromUtf16(repaired);
}

// The characters a converter writes so that they read back as themselves.
// ICU's converters for legacy encodings skip the default-ignorable
// characters (U+00AD, U+200B, U+FEFF, ...) they have no bytes for without
// calling the error callback, and write a few characters by one-way
// mappings; so strictness is decided here, from the converter's round-trip
// set, before ICU sees the text. Built once per encoding and kept.
class RoundTripSet {
 public:
  explicit RoundTripSet(UConverter* cnv) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_getUnicodeSet(cnv, set_.toUSet(), UCNV_ROUNDTRIP_SET, &err);
    if (U_FAILURE(err)) set_.clear();
    everything_ = set_.containsAll(icu::UnicodeSet(0, 0x10FFFF).remove(0xD800, 0xDFFF));
    for (int32_t r = 0; r < set_.getRangeCount(); ++r) {
      for (UChar32 c = set_.getRangeStart(r); c <= set_.getRangeEnd(r) && c <= 0xFFFF; ++c)
        bmp_[static_cast<std::size_t>(c) >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
    }
    set_.freeze();
  }
  [[nodiscard]] bool holdsEverything() const { return everything_; }
  [[nodiscard]] bool contains(UChar32 c) const {
    if (c <= 0xFFFF) return (bmp_[static_cast<std::size_t>(c) >> 3] >> (c & 7)) & 1;
    return set_.contains(c);
  }

 private:
  icu::UnicodeSet set_;
  std::array<std::uint8_t, 8192> bmp_{};
  bool everything_ = false;
};

const RoundTripSet& roundTripSet(const EncodingInfo& info, UConverter* cnv) {
  static std::array<const RoundTripSet*, std::size(kEncodings)> sets{};
  const RoundTripSet*& slot = sets[static_cast<std::size_t>(&info - kEncodings)];
  if (!slot) slot = new RoundTripSet(cnv);
  return *slot;
}

std::optional<Data> icuEncode(const EncodingInfo& info, std::u16string_view text, bool lossy) {
  ConverterLoan loan(info);
  UConverter* cnv = loan.get();
  if (!cnv) return std::nullopt;
  stopOnErrors(cnv);
  if (lossy) {
    // The round-trip set of a stateful converter (ISO-2022-KR's names
    // backslash and some 300 Hanja it then refuses) can promise more than
    // the converter writes: what it refuses becomes '?' too.
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setSubstChars(cnv, "?", 1, &err);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  }
  // A character the encoding cannot hold fails, or with `lossy` becomes '?'
  // in a copy; a lone surrogate counts as one such character.
  const RoundTripSet& holds = roundTripSet(info, cnv);
  std::u16string repaired;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    const std::size_t at = i;
    U16_NEXT(text.data(), i, text.size(), c);
    if (U_IS_SURROGATE(c) || (!holds.holdsEverything() && !holds.contains(c))) {
      if (!lossy) return std::nullopt;
      if (repaired.empty()) repaired.assign(text.substr(0, at));
      repaired += u'?';
    } else if (!repaired.empty()) {
      repaired.append(text.substr(at, i - at));
    }
  }
  if (!repaired.empty()) text = repaired;
  Data out;
  const UChar* src = text.data();
  if (U_FAILURE(convertInSlices(cnv, src, src + text.size(), &out, true, ucnv_fromUnicode))) return std::nullopt;
  return out;
}

}  // namespace

std::span<const EncodingInfo> knownEncodings() { return kEncodings; }

const EncodingInfo* encodingInfo(StringEncoding encoding) {
  for (const EncodingInfo& e : kEncodings)
    if (e.encoding == encoding) return &e;
  return nullptr;
}

std::string_view encodingName(StringEncoding encoding) {
  const EncodingInfo* info = encodingInfo(encoding);
  return info ? std::string_view(info->icuName) : std::string_view();
}

std::optional<StringEncoding> encodingForCharsetName(std::string_view name) {
  const std::string wanted(name);
  // Names iconv and uchardet give that ICU files under another converter
  // (its "CP949" is IBM's table, not Windows'), or under none.
  static constexpr std::pair<const char*, StringEncoding> kAliases[] = {
      {"CP949", DOSKoreanStringEncoding}, {"UHC", DOSKoreanStringEncoding}, {"ISO-8859-11", ISOLatinThaiStringEncoding}};
  for (const auto& [alias, e] : kAliases)
    if (ucnv_compareNames(wanted.c_str(), alias) == 0) return e;
  UErrorCode err = U_ZERO_ERROR;
  // ICU's own name for the converter of an alias, so that "latin1" finds
  // ISO-8859-1; a name ICU does not know can still match a table name.
  const char* canonical = ucnv_getAlias(wanted.c_str(), 0, &err);
  for (const EncodingInfo& e : kEncodings) {
    if (ucnv_compareNames(wanted.c_str(), e.icuName) == 0) return e.encoding;
    if (U_SUCCESS(err) && canonical) {
      UErrorCode err2 = U_ZERO_ERROR;
      const char* other = ucnv_getAlias(e.icuName, 0, &err2);
      if (U_SUCCESS(err2) && other && std::strcmp(canonical, other) == 0) return e.encoding;
    }
  }
  return std::nullopt;
}

struct TextDecoder::State {
  Codec codec = Codec::Icu;
  const SingleByteTables* tables = nullptr;
  std::optional<ConverterLoan> loan;
  bool atStart = true;  // UTF-8: no byte consumed yet, a byte-order mark may come
  std::string carry;    // UTF-8: the start of a sequence the last piece cut off

  bool decodeUtf8Piece(std::string_view bytes, std::u16string& out, bool final) {
    if (atStart && (bytes.size() >= kUtf8Mark.size() || final)) {
      if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
      atStart = false;
    }
    const Utf8Result r = decodeUtf8(bytes, out, final);
    if (r.position > 0) atStart = false;
    if (r.status == Utf8Status::Invalid) return false;
    if (r.status == Utf8Status::Incomplete) carry.assign(bytes.substr(r.position));
    return true;
  }

  bool decodeUtf8Chunk(std::string_view bytes, std::u16string& out, bool final) {
    if (!carry.empty()) {
      // Complete the cut sequence from the front of this piece, then go on.
      const std::size_t need = utf8SequenceLength(static_cast<unsigned char>(carry[0])) - carry.size();
      if (bytes.size() < need) {
        carry.append(bytes);
        return !final;
      }
      std::string piece = std::move(carry);
      carry.clear();
      piece.append(bytes.substr(0, need));
      bytes.remove_prefix(need);
      if (!decodeUtf8Piece(piece, out, final && bytes.empty())) return false;
    }
    return decodeUtf8Piece(bytes, out, final);
  }
};

TextDecoder::TextDecoder(StringEncoding encoding) {
  const EncodingInfo* info = encodingInfo(encoding);
  if (!info) return;
  auto state = std::make_unique<State>();
  state->codec = codecOf(encoding);
  if (state->codec == Codec::Table) {
    state->tables = encoding_internal::tablesFor(encoding);
    if (!state->tables) return;
  } else if (state->codec == Codec::Icu) {
    state->loan.emplace(*info);
    if (!state->loan->get()) return;
    stopOnErrors(state->loan->get());
  }
  state_ = std::move(state);
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::valid() const { return state_ != nullptr; }

std::size_t TextDecoder::maxUnits(std::size_t bytes) const {
  if (!state_ || state_->codec != Codec::Icu) return bytes;
  // Two-byte and four-byte forms give at most one unit per two bytes; every
  // other converter here at most one per byte.
  return ucnv_getMinCharSize(state_->loan->get()) >= 2 ? bytes / 2 + 1 : bytes;
}

bool TextDecoder::decode(std::string_view bytes, std::u16string& out, bool final) {
  if (!state_) return false;
  switch (state_->codec) {
    case Codec::Table: {
      const char16_t* table = state_->tables->toUnicode;
      return decodeSingleBytes(bytes, out, [table](unsigned char b) { return table[b]; });
    }
    case Codec::Ascii:
      return decodeSingleBytes(bytes, out, [](unsigned char b) {
        return b < 0x80 ? static_cast<char16_t>(b) : SingleByteTables::kUndefined;
      });
    case Codec::Latin1:
      return decodeSingleBytes(bytes, out, [](unsigned char b) { return static_cast<char16_t>(b); });
    case Codec::Utf8: return state_->decodeUtf8Chunk(bytes, out, final);
    case Codec::Icu: return icuDecode(state_->loan->get(), bytes, out, final);
  }
  return false;
}

std::optional<std::u16string> initWithData(std::string_view bytes, StringEncoding encoding, bool complete) {
  TextDecoder decoder(encoding);
  if (!decoder.valid()) return std::nullopt;
  std::u16string out;
  out.reserve(decoder.maxUnits(bytes.size()));
  if (!decoder.decode(bytes, out, complete)) return std::nullopt;
  return out;
}

std::optional<Data> dataUsingEncoding(std::u16string_view text, StringEncoding encoding, bool lossy) {
  const EncodingInfo* info = encodingInfo(encoding);
  if (!info) return std::nullopt;
  switch (codecOf(encoding)) {
    case Codec::Table: {
      const SingleByteTables* t = encoding_internal::tablesFor(encoding);
      if (!t) return std::nullopt;
      const std::uint8_t* table = t->fromUnicode;
      return encodeSingleBytes(text, lossy, [table](char16_t c) {
        const std::uint8_t b = table[c];
        return b == '?' && c != u'?' ? -1 : int{b};
      });
    }
    case Codec::Ascii: return encodeSingleBytes(text, lossy, [](char16_t c) { return c < 0x80 ? int{c} : -1; });
    case Codec::Latin1: return encodeSingleBytes(text, lossy, [](char16_t c) { return c < 0x100 ? int{c} : -1; });
    case Codec::Utf8: return encodeUtf8(text, lossy);
    case Codec::Icu: return icuEncode(*info, text, lossy);
  }
  return std::nullopt;
}

std::vector<StringEncoding> detectEncodings(std::string_view bytes, int minimumConfidence) {
  // The detector weighs what it sees; what matters is the bytes above 0x7F,
  // so the sample starts shortly before the first of them.
  constexpr std::size_t kSample = 1 << 20, kLead = 1 << 12;
  std::size_t first = 0;
  while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
  const std::size_t from = first > kLead ? (first - kLead) & ~std::size_t{3} : 0;  // keep 2- and 4-byte units whole
  const std::string_view sample = bytes.substr(from, kSample);

  std::vector<StringEncoding> found;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> detector(ucsdet_open(&err), ucsdet_close);
  if (U_FAILURE(err)) return found;
  ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &err);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &err);
  if (U_FAILURE(err)) return found;
  for (int32_t i = 0; i < count; ++i) {
    UErrorCode e = U_ZERO_ERROR;
    if (ucsdet_getConfidence(matches[i], &e) < minimumConfidence || U_FAILURE(e)) continue;
    const char* name = ucsdet_getName(matches[i], &e);
    if (U_FAILURE(e) || !name) continue;
    if (std::optional<StringEncoding> enc = encodingForCharsetName(name)) {
      if (std::find(found.begin(), found.end(), *enc) == found.end()) found.push_back(*enc);
    }
  }
  return found;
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

namespace {

// Where strict decoding failed: the offset of the first bad sequence, and
// whether it is one cut off at the end. Asked only after a failure, so it may
// take its own pass.
struct BadSequence {
  std::size_t offset;
  bool cutOff;
};

std::optional<BadSequence> firstBadSequence(std::string_view bytes, const EncodingInfo& info, bool complete) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  switch (codecOf(info.encoding)) {
    case Codec::Latin1: return std::nullopt;
    case Codec::Ascii:
    case Codec::Table: {
      const SingleByteTables* tables =
          codecOf(info.encoding) == Codec::Table ? encoding_internal::tablesFor(info.encoding) : nullptr;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (tables ? tables->toUnicode[in[i]] == SingleByteTables::kUndefined : in[i] >= 0x80)
          return BadSequence{i, false};
      }
      return std::nullopt;
    }
    case Codec::Utf8: {
      const std::size_t mark = bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
      const std::string_view rest = bytes.substr(mark);
      std::u16string scratch;
      const Utf8Result r = decodeUtf8(rest, scratch, complete);
      if (r.status != Utf8Status::Invalid) return std::nullopt;
      // A sequence that would be whole with more bytes was cut off.
      const bool cutOff = decodeUtf8(rest.substr(r.position), scratch, false).status == Utf8Status::Incomplete;
      return BadSequence{mark + r.position, cutOff};
    }
    case Codec::Icu: {
      ConverterLoan loan(info);
      UConverter* cnv = loan.get();
      if (!cnv) return std::nullopt;
      stopOnErrors(cnv);
      const char* src = bytes.data();
      const UErrorCode err = icuToUnicode(cnv, src, src + bytes.size(), nullptr, complete);
      if (U_SUCCESS(err)) return std::nullopt;
      // ICU has read the bad sequence too; it hands its bytes back.
      char bad[32];
      int8_t length = sizeof bad;
      UErrorCode ignored = U_ZERO_ERROR;
      ucnv_getInvalidChars(cnv, bad, &length, &ignored);
      const auto consumed = static_cast<std::size_t>(src - bytes.data());
      const std::size_t badLength = U_SUCCESS(ignored) ? std::min<std::size_t>(length, consumed) : 0;
      return BadSequence{consumed - badLength, err == U_TRUNCATED_CHAR_FOUND};
    }
  }
  return std::nullopt;
}

// Whether the converter writes the one character `c` strictly: the test of
// the ICU path when its round-trip set promised more than it writes.
bool icuWritesAlone(const EncodingInfo& info, std::u16string_view c) { return icuEncode(info, c, false).has_value(); }

// The index of the first character strict encoding cannot write, asked only
// after it failed.
std::optional<std::size_t> firstUnencodable(std::u16string_view text, const EncodingInfo& info) {
  const Codec codec = codecOf(info.encoding);
  const SingleByteTables* tables = codec == Codec::Table ? encoding_internal::tablesFor(info.encoding) : nullptr;
  std::optional<ConverterLoan> loan;
  const RoundTripSet* holds = nullptr;
  if (codec == Codec::Icu) {
    loan.emplace(info);
    if (!loan->get()) return std::nullopt;
    holds = &roundTripSet(info, loan->get());
  }
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    bool writable = !U_IS_SURROGATE(c);
    switch (codec) {
      case Codec::Table: writable = writable && c <= 0xFFFF && (tables->fromUnicode[c] != '?' || c == u'?'); break;
      case Codec::Ascii: writable = c < 0x80; break;
      case Codec::Latin1: writable = c < 0x100; break;
      case Codec::Utf8: break;
      case Codec::Icu: writable = writable && (holds->holdsEverything() || holds->contains(c)); break;
    }
    if (!writable) return at;
  }
  if (codec != Codec::Icu) return std::nullopt;
  loan.reset();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    U16_FWD_1(text.data(), i, text.size());
    if (!icuWritesAlone(info, text.substr(at, i - at))) return at;
  }
  return std::nullopt;
}

std::string codePointName(std::u16string_view text, std::size_t at) {
  std::size_t i = at;
  UChar32 c;
  U16_NEXT(text.data(), i, text.size(), c);
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return U_IS_SURROGATE(c) ? std::string("the lone surrogate ") + name : std::string(name);
}

Status noConverter(StringEncoding encoding) {
  return Status(StatusCode::unknownEncoding, "no converter for encoding " + std::to_string(encoding));
}

}  // namespace

Result<std::u16string> decodeText(std::string_view bytes, StringEncoding encoding, bool complete) {
  const EncodingInfo* info = encodingInfo(encoding);
  if (!info) return noConverter(encoding);
  std::optional<std::u16string> text = initWithData(bytes, encoding, complete);
  if (text) return std::move(*text);
  const std::optional<BadSequence> bad = firstBadSequence(bytes, *info, complete);
  std::string message = std::string("not valid ") + info->icuName;
  if (bad) message += (bad->cutOff ? ": a sequence cut off at byte " : " at byte ") + std::to_string(bad->offset);
  return Status(StatusCode::undecodable, std::move(message));
}

Result<Data> encodeText(std::u16string_view text, StringEncoding encoding) {
  const EncodingInfo* info = encodingInfo(encoding);
  if (!info) return noConverter(encoding);
  std::optional<Data> bytes = dataUsingEncoding(text, encoding, /*lossy=*/false);
  if (bytes) return std::move(*bytes);
  const std::optional<std::size_t> at = firstUnencodable(text, *info);
  if (!at) return Status(StatusCode::unencodable, std::string("the text cannot be written in ") + info->icuName);
  return Status(StatusCode::unencodable, codePointName(text, *at) + " at index " + std::to_string(*at) +
                                             " cannot be written in " + info->icuName);
}

Result<StringEncoding> encodingNamed(std::string_view name) {
  if (std::optional<StringEncoding> e = encodingForCharsetName(name)) return *e;
  return Status(StatusCode::unknownEncoding, "no encoding is named \"" + std::string(name) + "\"");
}

}  // namespace quillora
