// SPDX-License-Identifier: Apache-2.0
// Reading the process environment the way the C library and the XDG rules
// do: a variable set to the empty string counts as unset.
//
//   if (auto home = environmentValue("HOME")) ...
//   localeVariable("LC_MESSAGES")   // "de_DE.UTF-8" from LANG when LC_ALL and LC_MESSAGES are unset
#pragma once

#include <optional>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// The value of the variable, none when it is unset or empty. The view lasts
// until the environment is changed.
[[nodiscard]] QUILLORA_API std::optional<std::string_view> environmentValue(const char* name) noexcept;

// The locale the C library takes for a category ("LC_CTYPE", "LC_MESSAGES",
// ...): the first of LC_ALL, the category's variable and LANG that is set;
// none when no one is.
[[nodiscard]] QUILLORA_API std::optional<std::string_view> localeVariable(const char* category) noexcept;

}  // namespace quillora
