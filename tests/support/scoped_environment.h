// SPDX-License-Identifier: Apache-2.0
// Environment variables changed for one scope and put back afterwards, in
// the reverse order they were changed. The one way a test changes them.
//
//   ScopedEnvironment env({{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", std::nullopt}});
//   env.set("HOME", "/tmp/x");
//   env.unset("LC_ALL");
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillora::testing {

class ScopedEnvironment {
 public:
  // A variable and its value for the scope; none: unset.
  using Setting = std::pair<std::string, std::optional<std::string>>;

  ScopedEnvironment() = default;
  explicit ScopedEnvironment(std::initializer_list<Setting> settings) { set(settings); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

  void set(const std::string& name, const std::string& value) { change(name, value); }
  void unset(const std::string& name) { change(name, std::nullopt); }
  void set(std::initializer_list<Setting> settings) {
    for (const auto& [name, value] : settings) change(name, value);
  }

 private:
  void change(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
  }
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }

  std::vector<Setting> saved_;
};

}  // namespace quillora::testing
