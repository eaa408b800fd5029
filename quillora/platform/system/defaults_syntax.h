// SPDX-License-Identifier: Apache-2.0
// The typed values of the user-defaults file: a type tag before the key, and
// a literal after the '=' that a person can read and edit (docs/defaults.md).
//
//   TabulatorWidth = 4                         a text, the form every file has had
//   [integer] TabulatorWidth = 4
//   [real] Ratio = 0.5
//   [boolean] ShowAlert = true
//   [date] LastRun = 2024-03-05T14:07:09Z
//   [data] Key = <0fbd77ff>
//   [array] Recent = ("one", 2, 2024-03-05T14:07:09Z, (), {})
//   [dictionary] Window = {x = 10; title = "Main"; "two words" = <00>}
//
//   parseDefaultsLiteral("(1, \"a\")", PropertyList::Type::array).value   // [1, "a"]
//   formatDefaultsEntry("Ratio", PropertyList::real(0.5))                 // "[real] Ratio = 0.5"
//
// Inside arrays and dictionaries each element's literal says its type: a text
// in double quotes (escapes \\ \" \n \r \t and \uXXXX, a UTF-16 code unit), an
// integer (digits with an optional sign), a real (with a '.', an exponent, or
// nan, inf, -inf), true or false, a date (ISO 8601 in UTC, or a bare day),
// data in angle brackets (hex digits, blanks allowed), an array in
// parentheses, a dictionary in braces. Dictionary keys are texts; a key made
// only of letters, digits and "_.$-" may go without quotes. Nesting is bounded
// by kMaxPropertyListDepth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// The tag of a type in the file ("integer", "real", "boolean", "date",
// "data", "array", "dictionary", and "string" for text); none for none.
[[nodiscard]] QUILLORA_API std::optional<std::string_view> defaultsTypeName(PropertyList::Type type);
// The type a tag names; none for a word that is no tag.
[[nodiscard]] QUILLORA_API std::optional<PropertyList::Type> defaultsTypeNamed(std::string_view name);

// A value read from a literal of the defaults syntax, or where and why reading failed.
struct QUILLORA_API DefaultsLiteralResult {
  PropertyList value;          // none on failure
  std::size_t errorPosition = 0;  // byte offset in the literal, on failure
  std::string error;           // why, on failure
  // Whether a value was read.
  [[nodiscard]] bool ok() const { return !value.isNone(); }
};

// Reads `text` as a value of `type`, blanks around it ignored. Integers span
// -2^63 to 2^64 - 1; a real may also be written as an integer; a boolean is
// true, false, yes, no (any case), 1 or 0; data may go without its angle
// brackets; a text is in double quotes, as in an array.
[[nodiscard]] QUILLORA_API DefaultsLiteralResult parseDefaultsLiteral(std::string_view text, PropertyList::Type type);
// Reads `text` as one element literal, whose form gives its type.
[[nodiscard]] QUILLORA_API DefaultsLiteralResult parseDefaultsValue(std::string_view text);

// The literal of `value` in element syntax (texts quoted); none for none,
// for a date outside the years 1 to 9999, and for nesting deeper than
// kMaxPropertyListDepth (which a container that holds itself gives).
// parseDefaultsValue reads it back as an equal value.
[[nodiscard]] QUILLORA_API std::optional<std::string> defaultsLiteral(const PropertyList& value);

// The file's line for `key`: a text in the untyped "key = value" form (see
// formatKeyValueEntry), any other value as "[type] key = literal". None when `value` has no literal, or is a
// text that is not well-formed UTF-16. `key` must satisfy isValidKeyValueKey.
[[nodiscard]] QUILLORA_API std::optional<std::string> formatDefaultsEntry(std::string_view key, const PropertyList& value);

}  // namespace quillora
