// SPDX-License-Identifier: Apache-2.0
// Full upper and lower case of UTF-16 text in the root locale, at table speed.
//
//   std::u16string s = u"Stra\u00DFe \u039F\u0394\u039F\u03A3";
//   fullUppercase(s);   // u"STRASSE \u039F\u0394\u039F\u03A3"
//   fullLowercase(s);   // u"strasse \u03BF\u03B4\u03BF\u03C2": final sigma
//
// The result is exactly ICU's u_strToUpper / u_strToLower of the text with
// the root locale: special casing included (ß → SS, ΐ → Ϊ́, ligatures, İ →
// i̇), Σ lower-cased to ς at the end of a word, supplementary letters mapped,
// unpaired surrogates kept as they are. The length may change.
//
// Every code unit's mapping comes from one flat table per direction, read
// from ICU's data once per process on the first text that is not all ASCII
// (thread-safe). Text is taken 16 units a step: all-ASCII steps by
// arithmetic on the whole step, other steps by one table load per unit with
// no call; a step that holds a unit the table cannot map alone (one that
// grows, Σ, a letter outside the Basic Multilingual Plane, U+0000) goes unit
// by unit to the exact path. Units that grow (ß) are counted on the way and
// spelled out by one pass from the end, inside the string's capacity when
// it has the room, as decoded text has (bench/case_bench.cc).
//
// The UTF-8 forms map a piece of valid UTF-8 into a buffer of their own,
// for streams: one pass, no UTF-16 copy, the same result as the UTF-16 form
// on the same text. ASCII goes 16 bytes a step; runs of two-byte characters
// (Latin, Greek, Cyrillic, ...) and the lone spaces between them take one
// load of a small table a character where the mapping keeps the length
// (é → É, ß → SS), the rest one decode and lookup each. They give up (none) on a piece that holds Σ in lower
// case (its case depends on the word around it) or a cased letter beyond
// the Basic Multilingual Plane; the caller then maps its UTF-16.
//
//   std::string out(fullCaseUtf8Room(piece.size()), '\0');
//   if (auto n = fullUppercaseUtf8(piece, out.data())) out.resize(*n);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// In place.
QUILLORA_API void fullUppercase(std::u16string& text);
QUILLORA_API void fullLowercase(std::u16string& text);

// The room the UTF-8 forms need for `size` bytes: a mapping at most triples
// a character's bytes (U+0390 to three characters of two).
[[nodiscard]] QUILLORA_API std::size_t fullCaseUtf8Room(std::size_t size);
[[nodiscard]] QUILLORA_API std::optional<std::size_t> fullUppercaseUtf8(std::string_view in, char* out);
[[nodiscard]] QUILLORA_API std::optional<std::size_t> fullLowercaseUtf8(std::string_view in, char* out);

}  // namespace quillora
