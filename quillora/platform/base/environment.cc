// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/environment.h"

#include <cstdlib>

namespace quillora {

// A null name, an unset variable and one set to the empty string all end as nullopt here, and the
// locale lookup relies on that to move on.
std::optional<std::string_view> environmentValue(const char* name) noexcept {
  const char* value = name ? std::getenv(name) : nullptr;
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::string_view> localeVariable(const char* category) noexcept {
  // An empty LC_ALL falls through to the category's variable, and a null category is passed over
  // to LANG.
  for (const char* name : {"LC_ALL", category, "LANG"})
    if (std::optional<std::string_view> value = environmentValue(name)) return value;
  return std::nullopt;
}

}  // namespace quillora
