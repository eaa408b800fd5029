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
#pragma once

#include <string>

#include "quillora/platform/base/export.h"

namespace quillora {

// In place.
QUILLORA_API void fullUppercase(std::u16string& text);
QUILLORA_API void fullLowercase(std::u16string& text);

}  // namespace quillora
