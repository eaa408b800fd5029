#include "cli/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace quillora::cli {

namespace {

struct CloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A converter that stops at the first sequence it cannot convert.
Converter strictConverter(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(std::string(name).c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

}  // namespace

std::optional<std::string> canonicalCharsetName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  Converter c = strictConverter(name);
  if (!c) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ucnv_getName(c.get(), &status);
  if (U_FAILURE(status) || !canonical) return std::string(name);
  return std::string(canonical);
}

std::variant<std::u16string, CharsetError> decodeCharset(std::string_view bytes, std::string_view name) {
  Converter c = strictConverter(name);
  if (!c) return CharsetError{0, "unknown encoding " + std::string(name)};
  std::u16string out;
  // Every byte gives at most two units in the encodings ICU knows; the
  // buffer is grown when one does more.
  out.resize(bytes.size() + 16);
  const char* source = bytes.data();
  const char* sourceEnd = bytes.data() + bytes.size();
  std::size_t written = 0;
  for (;;) {
    UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
    UChar* targetEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(c.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
    written = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data()));
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) {
      char invalid[32];
      int8_t length = sizeof invalid;
      UErrorCode ignored = U_ZERO_ERROR;
      ucnv_getInvalidChars(c.get(), invalid, &length, &ignored);
      std::size_t offset = static_cast<std::size_t>(source - bytes.data()) - (U_SUCCESS(ignored) ? length : 0);
      return CharsetError{offset, status == U_TRUNCATED_CHAR_FOUND ? "a sequence cut off at the end"
                                                                     : "bytes that are no character of the encoding"};
    }
    break;
  }
  out.resize(written);
  return out;
}

std::variant<std::string, CharsetError> encodeCharset(std::u16string_view text, std::string_view name) {
  Converter c = strictConverter(name);
  if (!c) return CharsetError{0, "unknown encoding " + std::string(name)};
  std::string out;
  out.resize(text.size() * static_cast<std::size_t>(ucnv_getMaxCharSize(c.get())) + 16);
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* sourceEnd = source + text.size();
  char* target = out.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(c.get(), &target, out.data() + out.size(), &source, sourceEnd, nullptr, true, &status);
  if (U_FAILURE(status)) {
    UChar invalid[8];
    int8_t length = 8;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidUChars(c.get(), invalid, &length, &ignored);
    std::size_t offset =
        static_cast<std::size_t>(source - reinterpret_cast<const UChar*>(text.data())) - (U_SUCCESS(ignored) ? length : 0);
    return CharsetError{offset, "a character the encoding cannot hold"};
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace quillora::cli
