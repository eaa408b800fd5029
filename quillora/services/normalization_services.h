// SPDX-License-Identifier: Apache-2.0
// Styled forms of the library's normalisation and transliteration
// (strings/normalization.h), for the services that keep styles.
//
//   AttributedText t = ...;                  // "Cafe\u0301" with "Caf" bold
//   t = nonUmlautedNormalizedString(t);      // "Cafe", "Caf" still bold
//   convertLigaturesToCharacters(t);         // U+FB01 -> "fi" in its run's style
#pragma once

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Form C, then every unit through umlautsCharsTable: one unit for one unit,
// so every run keeps its attributes over the same units. Where composing
// joins a letter and a mark of two runs, the joined letter takes the
// attributes of its first unit (normalizeString).
[[nodiscard]] QUILLORA_API AttributedText nonUmlautedNormalizedString(const AttributedText& text);

// The ligatures of every run spelled out in that run's attributes; text
// without ligatures is left as it is. Linear in the length.
QUILLORA_API void convertLigaturesToCharacters(AttributedText& text);

}  // namespace quillora
