// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/environment.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_environment.h"

namespace quillora {
namespace {

// The order the C library reads them in, and empty values passed over as
// unset: LANG= with LC_ALL=de must not make the locale "C".
TEST(LocaleVariable, FirstSetOfLcAllTheCategoryAndLang) {
  struct Case {
    const char *all, *messages, *lang, *want;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr},   {"fr_FR", "de_DE", "it_IT", "fr_FR"},
      {"", "de_DE", "it_IT", "de_DE"},        {nullptr, nullptr, "it_IT.UTF-8", "it_IT.UTF-8"},
      {"", "", "", nullptr},
  };
  for (const Case& c : cases) {
    testing::ScopedEnvironment env;
    auto put = [&](const char* name, const char* value) { value ? env.set(name, value) : env.unset(name); };
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    const std::optional<std::string_view> got = localeVariable("LC_MESSAGES");
    EXPECT_EQ(got.has_value(), c.want != nullptr);
    if (got && c.want) {
      EXPECT_EQ(*got, c.want);
    }
    EXPECT_EQ(environmentValue("LC_ALL").has_value(), c.all && *c.all);
  }
}

}  // namespace
}  // namespace quillora
