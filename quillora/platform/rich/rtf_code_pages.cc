// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtf_code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quillora {

namespace {

// Opens the ICU converter of a Windows code page; null when ICU has none.
UConverter* openCodePage(int codePage) {
  // The names are tried in order and the first that ICU opens wins: 932 gives "windows-932",
  // "cp932", "ibm-932". Unused slots stay empty and are skipped.
  std::string names[3];
  if (codePage == 10000) {
    names[0] = "macintosh";
  } else if (codePage == 65001) {
    names[0] = "UTF-8";
  } else {
    names[0] = "windows-" + std::to_string(codePage);
    names[1] = "cp" + std::to_string(codePage);
    names[2] = "ibm-" + std::to_string(codePage);
  }
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // Reset for each name, because ICU functions return at once when passed a status that already
    // holds a failure.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && c) {
      // Stop at unmappable bytes so that they are seen and turned into U+FFFD.
      ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
      return c;
    }
    if (c) ucnv_close(c);
  }
  return nullptr;
}

// The tables looked up so far, by code page; the mutex guards the map. Pointers into a table stay
// valid after the lock is released, because each array has its own heap block and no entry is
// erased or replaced.
struct TableCache {
  std::mutex mutex;
  // null entries remember pages that have no single-byte table.
  std::map<int, std::unique_ptr<std::array<char16_t, 256>>> tables;
};

TableCache& tableCache() {
  static auto* cache = new TableCache;  // never freed, like every lazily built table
  return *cache;
}

}  // namespace

int codePageOfCharset(int charset) {
  switch (charset) {
    case 77: return 10000;   // Mac Roman
    case 128: return 932;    // Shift-JIS
    case 129: return 949;    // Hangul
    case 134: return 936;    // GB2312
    case 136: return 950;    // Big5
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Cyrillic
    case 222: return 874;    // Thai
    case 238: return 1250;   // Central European
    case 254: return 437;    // PC 437
    case 255: return 850;    // OEM
    default: return 0;
  }
}

const char16_t* singleByteTable(int codePage) {
  TableCache& cache = tableCache();
  // Held while a table is built too, so two threads asking for a new page do not both build it.
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.tables.find(codePage);
  if (it != cache.tables.end()) return it->second ? it->second->data() : nullptr;
  std::unique_ptr<std::array<char16_t, 256>> table;
  if (UConverter* c = openCodePage(codePage)) {
    // A page with longer characters gets no table, as its lead bytes mean nothing alone.
    if (ucnv_getMaxCharSize(c) == 1) {
      table = std::make_unique<std::array<char16_t, 256>>();
      for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        UChar out[4];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(c);
        // An unmapped byte fails here because of the stop callback; a byte that yields no unit, or
        // more than one, is also stored as U+FFFD.
        int32_t n = ucnv_toUChars(c, out, 4, &in, 1, &status);
        (*table)[b] = U_SUCCESS(status) && n == 1 ? char16_t(out[0]) : u'\uFFFD';
      }
    }
    ucnv_close(c);
  }
  // Taken before the move below leaves `table` null; the array itself stays where it is.
  const char16_t* result = table ? table->data() : nullptr;
  cache.tables.emplace(codePage, std::move(table));
  return result;
}

std::uint8_t windows1252Byte(char16_t unit) {
  // The 1252 table turned around, once: byte 0x80 is U+20AC, so entry 0x20AC holds 0x80. The
  // highest character of the page is U+2122, so 0x2200 entries cover it. ASCII is left at 0.
  static const std::array<std::uint8_t, 0x2200>* reverse = [] {
    auto* r = new std::array<std::uint8_t, 0x2200>{};
    if (const char16_t* t = singleByteTable(1252)) {
      for (int b = 0x80; b < 256; ++b) {
        if (t[b] != u'\uFFFD' && t[b] < r->size()) (*r)[t[b]] = static_cast<std::uint8_t>(b);
      }
    }
    return r;
  }();
  return unit < reverse->size() ? (*reverse)[unit] : 0;
}

CodePageDecoder::CodePageDecoder(int codePage) : codePage_(codePage), converter_(openCodePage(codePage)) {
  // codePage_ keeps the number asked for, so a caller comparing it with the page it wants does not
  // build a new decoder for each byte.
  if (!converter_) converter_ = openCodePage(kDefaultCodePage);
}

CodePageDecoder::~CodePageDecoder() {
  if (converter_) ucnv_close(converter_);
}

void CodePageDecoder::feed(std::uint8_t byte, std::u16string& out) {
  if (!converter_) {
    out.push_back(u'\uFFFD');
    return;
  }
  char in = static_cast<char>(byte);
  const char* source = &in;
  UChar buffer[8];
  UChar* target = buffer;
  UErrorCode status = U_ZERO_ERROR;
  // With flush false a lead byte stays inside the converter: 0x82 appends nothing in Shift-JIS,
  // and 0xA0 after it appends U+3042.
  ucnv_toUnicode(converter_, &target, buffer + 8, &source, source + 1, nullptr, false, &status);
  if (U_FAILURE(status)) {
    // Drops the failed sequence, which gets a single U+FFFD, so the next byte starts afresh.
    ucnv_resetToUnicode(converter_);
    out.push_back(u'\uFFFD');
    pending_ = false;
    return;
  }
  out.append(reinterpret_cast<const char16_t*>(buffer), target - buffer);
  status = U_ZERO_ERROR;
  pending_ = ucnv_toUCountPending(converter_, &status) > 0;
}

void CodePageDecoder::flush(std::u16string& out) {
  if (!pending_) return;
  ucnv_resetToUnicode(converter_);
  out.push_back(u'\uFFFD');
  pending_ = false;
}

}  // namespace quillora
