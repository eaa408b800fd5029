// SPDX-License-Identifier: Apache-2.0
// printf-style formatting of UTF-16 text, with %@ for a value's description.
//
//   formatString(u"%@ (%@):\n%@", {u"_writeString", u"Quillora", reason});
//   formatString(u"%d lines, %.1f%%", {42, 99.5});
//
// Directives: %d %i %u %x %X %o %c %f %e %g %s %@ %%, with flags, width,
// precision and the length modifiers l, ll, z, h (ignored: the argument's own
// type decides). A directive without a matching argument, or with an argument
// of the wrong kind, is copied as it stands; nothing is read out of bounds.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "quillora/platform/base/export.h"

namespace quillora {

// One argument: an integer, a floating-point number or a text (UTF-16, or
// UTF-8 for std::string_view). Texts are viewed, not copied.
class QUILLORA_API FormatArgument {
 public:
  // The kinds of value an argument holds.
  using Value = std::variant<std::int64_t, double, std::u16string_view, std::string_view>;
  // An argument from an integer, a floating-point number or a text, viewed: the text must outlive the call it is passed to.
  template <std::integral T>
  FormatArgument(T v) : value_(static_cast<std::int64_t>(v)) {}  // NOLINT: implicit on purpose
  FormatArgument(double v) : value_(v) {}                         // NOLINT
  FormatArgument(std::u16string_view s) : value_(s) {}            // NOLINT
  FormatArgument(const char16_t* s) : value_(std::u16string_view(s)) {}  // NOLINT
  FormatArgument(const std::u16string& s) : value_(std::u16string_view(s)) {}  // NOLINT
  FormatArgument(std::string_view s) : value_(s) {}               // NOLINT
  FormatArgument(const char* s) : value_(std::string_view(s)) {}  // NOLINT
  FormatArgument(const std::string& s) : value_(std::string_view(s)) {}  // NOLINT
  // The value held.
  [[nodiscard]] const Value& value() const { return value_; }

 private:
  Value value_;
};

// `format` with its conversions (the directives above) filled in from `args` in order; empty for an empty format.
[[nodiscard]] QUILLORA_API std::u16string formatString(std::u16string_view format, std::initializer_list<FormatArgument> args);

}  // namespace quillora
