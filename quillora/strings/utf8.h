// SPDX-License-Identifier: Apache-2.0
// UTF-8 forms of normalisation, insensitive comparison, searching, counting
// and replacing, mail unwrapping and file reading, for programs that hold
// UTF-8.
//
//   normalizedString("Cafe\xCC\x81");                        // "Caf\xC3\xA9" (NFC)
//   isEqualToStringNoCase("Straße", "STRASSE");              // true
//   countSubstring("a rose is a rose", "rose");              // 2
//   rangeOfString("naïve idea", "idea");                     // {7, 4}: bytes
//   stringByReplacingString("a-b-c", "-", " + ");            // "a + b + c"
//   std::optional<std::string> text = utf8StringWithContentsOfFile("notes.txt");  // detects
//
// Each behaves as its UTF-16 form of the same name (normalization.h,
// insensitive_comparison.h, searching.h, replacing.h, mail_unwrapping.h,
// text_files.h); positions are byte offsets into the UTF-8 input. Input that
// is not UTF-8 throws InvalidUtf8 (utf8_door.h). O(n) time beyond the UTF-16
// form's, about 3n bytes of working memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/encoding.h"
#include "quillora/platform/text/utf8_door.h"
#include "quillora/strings/normalization.h"

namespace quillora {

// `text` in normalization form `form`; empty for empty text.
[[nodiscard]] QUILLORA_API std::string normalizedString(std::string_view text, NormalizationForm form = NormalizationForm::C);

// Equality, and prefix and suffix tests, under full case folding, as the UTF-16 forms answer them; an empty prefix or suffix gives false.
[[nodiscard]] QUILLORA_API bool isEqualToStringNoCase(std::string_view text, std::string_view other);
[[nodiscard]] QUILLORA_API bool hasPrefixNoCase(std::string_view text, std::string_view prefix);
[[nodiscard]] QUILLORA_API bool hasSuffixNoCase(std::string_view text, std::string_view suffix);

// Whether `target` occurs in `text`, and how many times without overlap; an empty `target` occurs nowhere.
[[nodiscard]] QUILLORA_API bool containsSubstring(std::string_view text, std::string_view target, bool caseSensitive = true);
[[nodiscard]] QUILLORA_API std::size_t countSubstring(std::string_view text, std::string_view target, bool caseSensitive = true);
// The bytes of the first occurrence of `target`; {kNotFound, 0} when there
// is none (or `target` is empty).
[[nodiscard]] QUILLORA_API Range rangeOfString(std::string_view text, std::string_view target, bool caseSensitive = true);
[[nodiscard]] QUILLORA_API std::string stringByReplacingString(std::string_view text, std::string_view target,
                                                  std::string_view replacement, bool caseSensitive = true);

// `text` with the line breaks of a mail's hard-wrapped paragraphs removed, as reformattedMailing on UTF-16 does it.
[[nodiscard]] QUILLORA_API std::string reformattedMailing(std::string_view text);

// The file's text as UTF-8, read and detected as stringWithContentsOfFile
// reads it; none where that gives none.
[[nodiscard]] QUILLORA_API std::optional<std::string> utf8StringWithContentsOfFile(const std::filesystem::path& path,
                                                                      StringEncoding encoding = 0,
                                                                      StringEncoding* usedEncoding = nullptr);

}  // namespace quillora
