// SPDX-License-Identifier: Apache-2.0
// Unicode services of the text system, on ICU: case mapping, comparison in the
// user's locale, and the user's locale itself.
//
//   std::u16string s = u"stra\u00DFe";
//   mapCase(s, CaseMapping::Upper);            // u"STRASSE": the length may change
//   capitalizedString(u"hello wORLD");          // u"Hello World"
//   compareLocalizedCaseInsensitive(u"a", u"B") // -1
//
// Case mapping is full and locale-independent (ICU's root locale). Capitalising
// title-cases the first character of every word and lower-cases the rest; a
// word is a run of characters delimited by spaces (Zs), tabs and line
// terminators. Unlike word-break title-casing, a letter after a hyphen or an
// apostrophe is not capitalised.
#pragma once

#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "quillora/platform/base/export.h"

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace quillora {

// The case mappings of mapCase.
enum class CaseMapping { Upper, Lower, Capitalize };

// In place. Upper and lower case are full_case_mapping.h's, exactly ICU's
// u_strToUpper / u_strToLower in the root locale; capitalising maps all-ASCII
// words by table and hands the others to ICU word by word.
QUILLORA_API void mapCase(std::u16string& text, CaseMapping mapping);

// Copies of `text` mapped as mapCase maps it in place; empty for empty text.
[[nodiscard]] QUILLORA_API std::u16string uppercaseString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string lowercaseString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string capitalizedString(std::u16string_view text);

// The user's locale for a category ("LC_COLLATE", "LC_TIME", "LC_MESSAGES",
// ...), from LC_ALL, then the category's variable, then LANG, as an ICU locale
// id ("de_DE"); "" (the root locale) for C and POSIX or when nothing is set.
[[nodiscard]] QUILLORA_API std::string userLocaleId(const char* category);

// The collator of the user's LC_COLLATE locale, ignoring case (secondary
// strength). Made on first use and kept; single-threaded use only.
[[nodiscard]] QUILLORA_API const icu::Collator& userCaseInsensitiveCollator();

// -1, 0 or +1: the order of a and b in the user's locale, ignoring case.
[[nodiscard]] QUILLORA_API int compareLocalizedCaseInsensitive(std::u16string_view a, std::u16string_view b);

}  // namespace quillora
