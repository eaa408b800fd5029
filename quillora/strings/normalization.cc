// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/normalization.h"

#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>
#include <string>

#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/unit_scan.h"

namespace quillora {

namespace {

const UNormalizer2* normalizer(NormalizationForm form) {
  static const std::array<const UNormalizer2*, 4> forms = [] {
    UErrorCode status = U_ZERO_ERROR;
    const std::array<const UNormalizer2*, 4> made = {unorm2_getNFDInstance(&status), unorm2_getNFKDInstance(&status),
                                                     unorm2_getNFCInstance(&status), unorm2_getNFKCInstance(&status)};
    // Only a broken ICU data library gets here.
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normalizer: ") + u_errorName(status));
    return made;
  }();
  return forms[static_cast<std::size_t>(form) & 3];
}

// Every unit below this is in the form and has a normalisation boundary
// before it (tests/strings/normalization_test.cc checks them all against ICU).
char16_t firstUnitThatMayChange(NormalizationForm form) {
  switch (form) {
    case NormalizationForm::C:
      return 0x0300;  // the combining marks
    case NormalizationForm::D:
      return 0x00C0;  // the first precomposed letter
    default:
      return 0x00A0;  // NO-BREAK SPACE has a compatibility decomposition
  }
}

// ICU takes int32_t lengths; long texts go to it in pieces of this size, cut
// at normalisation boundaries, so that both sides stay in cache as well.
constexpr std::size_t kPiece = std::size_t{1} << 16;

bool boundaryBefore(const UNormalizer2* n2, std::u16string_view text, std::size_t i) {
  if (i == 0 || i >= text.size()) return true;
  if (U16_IS_TRAIL(text[i]) && U16_IS_LEAD(text[i - 1])) return false;
  UChar32 c = text[i];
  if (U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
    c = U16_GET_SUPPLEMENTARY(text[i], text[i + 1]);
  }
  return unorm2_hasBoundaryBefore(n2, c);
}

// A cut at a boundary at or before `want` and after 0; else the first after
// it; else the end.
std::size_t cutAt(const UNormalizer2* n2, std::u16string_view text, std::size_t want) {
  if (want >= text.size()) return text.size();
  for (std::size_t i = want; i > 0; --i) {
    if (boundaryBefore(n2, text, i)) return i;
  }
  for (std::size_t i = want + 1; i < text.size(); ++i) {
    if (boundaryBefore(n2, text, i)) return i;
  }
  return text.size();
}

// The length of the prefix of `text` that is in the form, ending at a
// boundary: all of it when the text is normalised.
// Per form, a bit per code unit that is in the form on its own and has a
// boundary before it: a run of such units is in the form, and nothing after
// it reaches back into it but across its last unit. Built from ICU on first
// use; surrogates are left out (ICU judges pairs).
const std::uint8_t* unitsInTheirForm(NormalizationForm form) {
  static std::uint8_t* bitmaps[4] = {};
  std::uint8_t*& bits = bitmaps[static_cast<std::size_t>(form) & 3];
  if (!bits) {
    const UNormalizer2* n2 = normalizer(form);
    bits = new std::uint8_t[kCharacterSetRepSize]();
    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
      const auto u = static_cast<char16_t>(c);
      UErrorCode status = U_ZERO_ERROR;
      if (U16_IS_SURROGATE(u) || !unorm2_hasBoundaryBefore(n2, u) || !unorm2_isNormalized(n2, &u, 1, &status) ||
          U_FAILURE(status)) {
        continue;
      }
      bits[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
    }
  }
  return bits;
}

// The end of the run of units from `i` that unitsInTheirForm holds: the
// units below the form's bound sixteen at a time, the others one bitmap
// look-up each.
std::size_t skipUnitsInTheirForm(std::u16string_view text, std::size_t i, NormalizationForm form) {
  const std::size_t n = text.size();
  const char16_t bound = firstUnitThatMayChange(form);
  const std::uint8_t* inForm = unitsInTheirForm(form);
  while (i < n) {
    i = skipUnitsInRange(text.data(), i, n, 0, bound - 1);
    while (i < n && text[i] >= bound && isMember(inForm, text[i])) ++i;
    if (i < n && text[i] >= bound) break;
  }
  return i;
}

std::size_t normalizedPrefix(const UNormalizer2* n2, NormalizationForm form, std::u16string_view text) {
  const std::size_t n = text.size();
  std::size_t start = 0;
  while (start < n) {
    const std::size_t stop = skipUnitsInTheirForm(text, start, form);
    if (stop == n) return n;
    // The unit before the one that may change starts a segment: ICU checks
    // from there, since that unit may compose with what follows. When a
    // piece passes, the cheap scan takes over again.
    start = stop == start ? start : stop - 1;
    const std::u16string_view rest = text.substr(start);
    const std::size_t cut = std::min<std::size_t>(cutAt(n2, rest, kPiece), INT32_MAX);
    UErrorCode status = U_ZERO_ERROR;
    const auto span =
        static_cast<std::size_t>(unorm2_spanQuickCheckYes(n2, rest.data(), static_cast<int32_t>(cut), &status));
    if (U_FAILURE(status)) return start;
    if (span < cut) return start + span;
    start += cut;
  }
  return n;
}

// Appends the form of `text` to `out`, piece by piece, written by ICU
// straight into `out`.
void appendNormalized(const UNormalizer2* n2, std::u16string_view text, std::u16string& out) {
  while (!text.empty()) {
    const std::size_t cut = std::min<std::size_t>(cutAt(n2, text, kPiece), INT32_MAX / 4);
    const std::u16string_view piece = text.substr(0, cut);
    const std::size_t at = out.size();
    std::size_t room = piece.size() + piece.size() / 2 + 16;
    for (;;) {
      out.resize(at + room);
      UErrorCode status = U_ZERO_ERROR;
      const int32_t written = unorm2_normalize(n2, piece.data(), static_cast<int32_t>(piece.size()), out.data() + at,
                                               static_cast<int32_t>(room), &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        room = static_cast<std::size_t>(written);
        continue;
      }
      if (U_FAILURE(status)) {
        // Only a broken ICU data library gets here: keep the text as it is.
        out.resize(at);
        out.append(piece);
      } else {
        out.resize(at + static_cast<std::size_t>(written));
      }
      break;
    }
    text.remove_prefix(cut);
  }
}

// The form of the text, or nothing when it is in the form already.
bool normalizeInto(std::u16string_view text, NormalizationForm form, std::u16string& out) {
  const UNormalizer2* n2 = normalizer(form);
  const std::size_t prefix = normalizedPrefix(n2, form, text);
  if (prefix == text.size()) return false;
  reserveLarge(out, text.size() + text.size() / 8 + 16);
  out.assign(text.substr(0, prefix));
  appendNormalized(n2, text.substr(prefix), out);
  return true;
}

bool isFixable(char16_t c) { return c == 0 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF400 && c <= 0xF8FF); }

std::u16string_view ligature(char16_t c) {
  switch (c) {
    case 0x0132: return u"IJ";
    case 0x0133: return u"ij";
    case 0xFB00: return u"ff";
    case 0xFB01: return u"fi";
    case 0xFB02: return u"fl";
    case 0xFB03: return u"ffi";
    case 0xFB04: return u"ffl";
    case 0xFB05: return u"ft";
    case 0xFB06: return u"st";
    default: return {};
  }
}

std::u16string mapped(std::u16string_view text, const char16_t* table) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = table[text[i]];
  return out;
}

template <class Map>
std::u16string normalizedAndMapped(std::u16string_view text, Map map) {
  std::u16string out;
  getCharactersOfNormalizedString(text, out);
  for (char16_t& c : out) c = map(c);
  return out;
}

}  // namespace

void normalizeString(std::u16string& text, NormalizationForm form) {
  std::u16string out;
  if (normalizeInto(text, form, out) && out != text) text.swap(out);
}

void normalizeString(AttributedText& text, NormalizationForm form) {
  const UNormalizer2* n2 = normalizer(form);
  const std::u16string_view chars = text.string();
  std::size_t at = normalizedPrefix(n2, form, chars);
  if (at == chars.size()) return;
  AttributedBuilder builder(text);
  builder.copy(0, at);
  std::u16string segment;
  while (at < chars.size()) {
    // [at, end) is the stretch up to the next boundary; it changes alone.
    std::size_t end = at + 1;
    while (end < chars.size() && !boundaryBefore(n2, chars, end)) ++end;
    segment.clear();
    appendNormalized(n2, chars.substr(at, end - at), segment);
    if (segment == chars.substr(at, end - at)) {
      builder.copy(at, end);  // "maybe" for the quick check, in the form after all
    } else {
      builder.put(segment, at);
    }
    at = end + normalizedPrefix(n2, form, chars.substr(end));
    builder.copy(end, at);
  }
  text = std::move(builder).finish();
}

void normalizeLowercaseString(std::u16string& text) {
  normalizeString(text);
  mapCase(text, CaseMapping::Lower);
}

void normalizeUppercaseString(std::u16string& text) {
  normalizeString(text);
  mapCase(text, CaseMapping::Upper);
}

void fixAndNormalizeString(std::u16string& text) {
  std::replace_if(text.begin(), text.end(), isFixable, u' ');
  normalizeString(text);
}

void convertLigaturesToCharacters(std::u16string& text) {
  const auto first = std::find_if(text.begin(), text.end(), [](char16_t c) { return !ligature(c).empty(); });
  if (first == text.end()) return;
  std::u16string out;
  out.reserve(text.size() + text.size() / 4);
  out.append(text.begin(), first);
  for (auto it = first; it != text.end(); ++it) {
    const std::u16string_view letters = ligature(*it);
    if (letters.empty()) {
      out.push_back(*it);
    } else {
      out.append(letters);
    }
  }
  text.swap(out);
}

std::u16string normalizedString(std::u16string_view text, NormalizationForm form) {
  std::u16string out;
  if (!normalizeInto(text, form, out)) {
    reserveLarge(out, text.size());
    out.assign(text);
  }
  return out;
}

std::u16string normalizedLowercaseString(std::u16string_view text) {
  std::u16string out = normalizedString(text);
  mapCase(out, CaseMapping::Lower);
  return out;
}

std::u16string normalizedUppercaseString(std::u16string_view text) {
  std::u16string out = normalizedString(text);
  mapCase(out, CaseMapping::Upper);
  return out;
}

std::u16string fixedAndNormalizedString(std::u16string_view text) {
  std::u16string out(text);
  fixAndNormalizeString(out);
  return out;
}

bool isNormalizedString(std::u16string_view text, NormalizationForm form) {
  const UNormalizer2* n2 = normalizer(form);
  text.remove_prefix(normalizedPrefix(n2, form, text));
  // The quick check says "maybe" for some text that is in the form (a
  // jamo vowel with nothing to join); ICU decides those exactly.
  while (!text.empty()) {
    const std::size_t cut = std::min<std::size_t>(cutAt(n2, text, kPiece), INT32_MAX);
    UErrorCode status = U_ZERO_ERROR;
    if (!unorm2_isNormalized(n2, text.data(), static_cast<int32_t>(cut), &status) || U_FAILURE(status)) return false;
    text.remove_prefix(cut);
  }
  return true;
}

std::u16string nonUmlautedString(std::u16string_view text) { return mapped(text, umlautsCharsTable()); }

std::u16string lowercaseNonUmlautedString(std::u16string_view text) {
  return mapped(text, lowerUmlautsCharsTable());
}

std::u16string uppercaseNonUmlautedString(std::u16string_view text) {
  return mapped(text, upperUmlautsCharsTable());
}

std::u16string nonUmlautedNormalizedString(std::u16string_view text) {
  const char16_t* table = umlautsCharsTable();
  return normalizedAndMapped(text, [table](char16_t c) { return table[c]; });
}

std::u16string lowercaseNonUmlautedNormalizedString(std::u16string_view text) {
  const char16_t* table = lowerUmlautsCharsTable();
  return normalizedAndMapped(text, [table](char16_t c) { return table[c]; });
}

std::u16string uppercaseNonUmlautedNormalizedString(std::u16string_view text) {
  const char16_t* table = upperUmlautsCharsTable();
  return normalizedAndMapped(text, [table](char16_t c) { return table[c]; });
}

std::u16string asciiString(std::u16string_view text) { return normalizedAndMapped(text, toAscii); }

std::u16string lowercaseAsciiString(std::u16string_view text) { return normalizedAndMapped(text, toLowerAscii); }

std::u16string uppercaseAsciiString(std::u16string_view text) { return normalizedAndMapped(text, toUpperAscii); }

std::optional<std::string> asciiStringOfUtf8(std::string_view utf8) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::string out;
  reserveLarge(out, utf8.size());
  std::u16string piece, normalized;
  for (std::size_t at = 0; at < utf8.size();) {
    // Up to the last line feed of the next kPiece bytes; a longer line whole.
    std::size_t end = utf8.size();
    if (utf8.size() - at > kPiece) {
      const std::size_t feed = utf8.rfind('\n', at + kPiece - 1);
      const std::size_t next = feed != std::string_view::npos && feed >= at ? feed : utf8.find('\n', at + kPiece);
      if (next != std::string_view::npos) end = next + 1;
    }
    piece.clear();
    if (decodeUtf8(utf8.substr(at, end - at), piece, true).status != Utf8Status::Ok) return std::nullopt;
    getCharactersOfNormalizedString(piece, normalized);
    const std::size_t from = out.size();
    out.resize(from + normalized.size());
    for (std::size_t i = 0; i < normalized.size(); ++i) out[from + i] = static_cast<char>(toAscii(normalized[i]));
    at = end;
  }
  return out;
}

std::size_t getCharactersOfNormalizedString(std::u16string_view text, std::u16string& buffer) {
  buffer.clear();
  if (!normalizeInto(text, NormalizationForm::C, buffer)) buffer.assign(text);
  return buffer.size();
}

}  // namespace quillora
