/*
 * Converts between UTF-8 and UTF-16 with ICU and tests UTF-16 for stray surrogates. Both
 * converters walk the input slice by slice and call ICU twice for each: once without a buffer to
 * learn the length, then again to fill exactly that much new room at the end of the output.
 * Malformed input becomes U+FFFD and does not stop a conversion.
 */
#include "host/platform/utf8.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <limits>

namespace quillora {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ICU counts in int32_t; longer texts are converted in slices that end on a
// sequence boundary.
constexpr std::size_t kSlice = static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4);

}  // namespace

Utf8Decoded decodeUtf8(std::string_view bytes) {
  Utf8Decoded out;
  out.text.reserve(bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t n = std::min(kSlice, bytes.size() - done);
    // Do not cut a sequence: back up to a lead byte.
    if (done + n < bytes.size()) {
      while (n > 0 && U8_IS_TRAIL(static_cast<uint8_t>(bytes[done + n]))) --n;
      // Nothing but continuation bytes: take the whole slice, since a length of zero would loop
      // forever.
      if (n == 0) n = std::min(kSlice, bytes.size() - done);
    }
    const char* src = bytes.data() + done;
    const auto len = static_cast<int32_t>(n);
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    int32_t substitutions = 0;
    u_strFromUTF8WithSub(nullptr, 0, &needed, src, len, kReplacement, &substitutions, &status);
    // The measuring call reports a buffer overflow by design, and ICU does nothing when given a
    // failed status.
    status = U_ZERO_ERROR;
    const std::size_t at = out.text.size();
    out.text.resize(at + static_cast<std::size_t>(needed));
    u_strFromUTF8WithSub(out.text.data() + at, needed, &needed, src, len, kReplacement, &substitutions, &status);
    // A U+FFFD already in the input is no substitution. For the bytes a, b, 0xFF, c the walk gives
    // errorOffset 2; later slices leave it alone.
    if (substitutions > 0 && out.ok()) {
      // Find the first bad sequence for the caller's message.
      int32_t i = 0;
      while (i < len) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(src, i, len, c);
        if (c < 0) {
          out.errorOffset = done + static_cast<std::size_t>(start);
          break;
        }
      }
    }
    done += n;
  }
  return out;
}

std::string encodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  while (done < text.size()) {
    // A unit takes at most three bytes, so a full slice of 536870911 units needs at most
    // 1610612733, which fits int32_t.
    std::size_t n = std::min(kSlice, text.size() - done);
    if (done + n < text.size() && n > 1 && U16_IS_LEAD(text[done + n - 1])) --n;
    const auto* src = reinterpret_cast<const UChar*>(text.data() + done);
    const auto len = static_cast<int32_t>(n);
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    int32_t substitutions = 0;
    u_strToUTF8WithSub(nullptr, 0, &needed, src, len, kReplacement, &substitutions, &status);
    status = U_ZERO_ERROR;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(needed));
    u_strToUTF8WithSub(out.data() + at, needed, &needed, src, len, kReplacement, &substitutions, &status);
    done += n;
  }
  return out;
}

bool isWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
      ++i;
    } else if (U16_IS_SURROGATE(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace quillora
