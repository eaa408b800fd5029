// SPDX-License-Identifier: Apache-2.0
// Typed reading and writing of property-list dictionaries and of the user
// defaults: numbers of any width, booleans, texts and objects, with or
// without a default for an absent key, and texts kept per language.
//
//   PropertyList d = PropertyList::dictionary();
//   setInteger(d, 3, u"count");
//   integerForKey(d, u"count");            // 3
//   integerForKey(d, u"missing", 7);       // 7
//   d.setObjectForKey(PropertyList::text(u"12"), u"text");
//   integerForKey(d, u"text");             // 12: a text that reads as a number
//
//   localizedStringForKey(d, u"title", u"Untitled");   // per-language table, in the user's language
//   boolForKey(standardUserDefaults(), "ShowAlert", true);
//
// The dictionary readers ask the stored value for its value of the type
// (PropertyList's number readings: a text gives its leading number, a
// boolean 0 or 1, a real cut toward zero, each held to the type's range) and
// answer false, 0 or 0.0 when nothing is stored, or the default in the forms
// that take one. A value that is no dictionary reads as an empty one, and the
// writers leave it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/user_defaults.h"

namespace quillora {

// ---------------------------------------------------------------------------
// Dictionary readers

[[nodiscard]] QUILLORA_API bool boolForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::int32_t intForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::int64_t integerForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::uint32_t unsignedIntForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedIntegerForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedLongForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::int64_t longLongForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedLongLongForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API float floatForKey(const PropertyList& dictionary, std::u16string_view key);
[[nodiscard]] QUILLORA_API double doubleForKey(const PropertyList& dictionary, std::u16string_view key);

// The same, with the default that answers when nothing is stored.
[[nodiscard]] QUILLORA_API bool boolForKey(const PropertyList& dictionary, std::u16string_view key, bool defaultValue);
[[nodiscard]] QUILLORA_API std::int32_t intForKey(const PropertyList& dictionary, std::u16string_view key,
                                     std::int32_t defaultValue);
[[nodiscard]] QUILLORA_API std::int64_t integerForKey(const PropertyList& dictionary, std::u16string_view key,
                                         std::int64_t defaultValue);
[[nodiscard]] QUILLORA_API std::uint32_t unsignedIntForKey(const PropertyList& dictionary, std::u16string_view key,
                                              std::uint32_t defaultValue);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedIntegerForKey(const PropertyList& dictionary, std::u16string_view key,
                                                  std::uint64_t defaultValue);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedLongForKey(const PropertyList& dictionary, std::u16string_view key,
                                               std::uint64_t defaultValue);
[[nodiscard]] QUILLORA_API std::int64_t longLongForKey(const PropertyList& dictionary, std::u16string_view key,
                                          std::int64_t defaultValue);
[[nodiscard]] QUILLORA_API std::uint64_t unsignedLongLongForKey(const PropertyList& dictionary, std::u16string_view key,
                                                   std::uint64_t defaultValue);
[[nodiscard]] QUILLORA_API float floatForKey(const PropertyList& dictionary, std::u16string_view key, float defaultValue);
// The default comes as a 32-bit float and is widened: 0.1 answers
// 0.100000001490116..., as the platform's form of this reader does.
[[nodiscard]] QUILLORA_API double doubleForKey(const PropertyList& dictionary, std::u16string_view key, float defaultValue);

// The value stored under the key, whatever it is (not checked to be a text);
// none when absent.
[[nodiscard]] QUILLORA_API PropertyList stringForKey(const PropertyList& dictionary, std::u16string_view key);
// The value stored under the key, or `defaultValue` as a text.
[[nodiscard]] QUILLORA_API PropertyList stringForKey(const PropertyList& dictionary, std::u16string_view key,
                                        std::u16string_view defaultValue);
// The value stored under the key, or `defaultValue`.
[[nodiscard]] QUILLORA_API PropertyList objectForKey(const PropertyList& dictionary, std::u16string_view key,
                                        const PropertyList& defaultValue);

// A text kept per language: the value under the key when it is a text; when
// it is a dictionary from language names to texts, the entry of the first of
// `preferredLocalizations` the table has as a text (each tried by its code,
// "de", and by its English name, "German"), failing that the entry under
// "English"; `defaultValue` for anything else, for no usable entry and for an
// absent key. Linear in the number of localisations.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedStringForKey(
    const PropertyList& dictionary, std::u16string_view key, std::optional<std::u16string_view> defaultValue,
    const std::vector<std::string>& preferredLocalizations);
// The same with the main bundle's preferred localisations (the language the
// bundle's texts are shown in first).
[[nodiscard]] QUILLORA_API std::optional<std::u16string> localizedStringForKey(
    const PropertyList& dictionary, std::u16string_view key,
    std::optional<std::u16string_view> defaultValue = std::nullopt);

// The value stored under the decimal text of `code` ("5" for 5): property-list
// dictionaries have text keys, so that is where a number key lives.
[[nodiscard]] QUILLORA_API PropertyList objectForCode(const PropertyList& dictionary, std::int32_t code);
[[nodiscard]] QUILLORA_API PropertyList objectForCode(const PropertyList& dictionary, std::int32_t code,
                                         const PropertyList& defaultValue);

// The dictionary itself.
[[nodiscard]] inline const PropertyList& dictionaryRepresentation(const PropertyList& dictionary) {
  return dictionary;
}

// ---------------------------------------------------------------------------
// Dictionary writers: each stores a new number of the given type (a boolean
// constant for setBool, the text itself for setString) under the key.

QUILLORA_API void setBool(const PropertyList& dictionary, bool value, std::u16string_view key);
QUILLORA_API void setInt(const PropertyList& dictionary, std::int32_t value, std::u16string_view key);
QUILLORA_API void setInteger(const PropertyList& dictionary, std::int64_t value, std::u16string_view key);
QUILLORA_API void setUnsignedInt(const PropertyList& dictionary, std::uint32_t value, std::u16string_view key);
QUILLORA_API void setUnsignedInteger(const PropertyList& dictionary, std::uint64_t value, std::u16string_view key);
QUILLORA_API void setUnsignedLong(const PropertyList& dictionary, std::uint64_t value, std::u16string_view key);
QUILLORA_API void setLongLong(const PropertyList& dictionary, std::int64_t value, std::u16string_view key);
QUILLORA_API void setUnsignedLongLong(const PropertyList& dictionary, std::uint64_t value, std::u16string_view key);
QUILLORA_API void setFloat(const PropertyList& dictionary, float value, std::u16string_view key);
QUILLORA_API void setDouble(const PropertyList& dictionary, double value, std::u16string_view key);
QUILLORA_API void setString(const PropertyList& dictionary, std::u16string value, std::u16string_view key);

// ---------------------------------------------------------------------------
// User defaults (synchronize() writes what these store)

// Stores the text under the key.
QUILLORA_API void setString(UserDefaults& defaults, std::u16string_view value, std::string_view key);
// Stores the value under the key; none removes the key.
QUILLORA_API void setValue(UserDefaults& defaults, const PropertyList& value, std::string_view key);
// The default when nothing is stored under the key, else the defaults' own
// typed reading.
[[nodiscard]] QUILLORA_API bool boolForKey(UserDefaults& defaults, std::string_view key, bool defaultValue);
[[nodiscard]] QUILLORA_API std::int64_t integerForKey(UserDefaults& defaults, std::string_view key, std::int64_t defaultValue);
[[nodiscard]] QUILLORA_API float floatForKey(UserDefaults& defaults, std::string_view key, float defaultValue);
// The default also when the stored value has no number (a date, data, an
// array, a dictionary).
[[nodiscard]] QUILLORA_API double doubleForKey(UserDefaults& defaults, std::string_view key, double defaultValue);
// The stored text; the default when nothing is stored or it is no text.
[[nodiscard]] QUILLORA_API std::u16string stringForKey(UserDefaults& defaults, std::string_view key,
                                          std::u16string_view defaultValue);
[[nodiscard]] QUILLORA_API PropertyList objectForKey(UserDefaults& defaults, std::string_view key,
                                        const PropertyList& defaultValue);

}  // namespace quillora
