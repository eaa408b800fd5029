// User defaults: a small key = value file under $XDG_CONFIG_HOME/quillora/
// (fallback ~/.config/quillora/), named `defaults`.
//
//   UserDefaults& d = standardUserDefaults();
//   if (!d.objectForKey("TabulatorWidth")) d.setIntegerForKey(4, "TabulatorWidth");
//   d.synchronize();
//
// The file is read once on first use. synchronize() writes atomically
// (temporary file, then rename) and keeps every key it did not change, also
// keys written by another process since it was read. A malformed or unreadable
// file never throws: lines that are not key = value are kept as they stand, and
// a file that cannot be read is left alone and not overwritten. Values are
// escaped in the file, so a value with a line break cannot add a key.
//
// Keys must satisfy isValidKeyValueKey (key_value_file.h) and values must be
// well-formed UTF-16; setObjectForKey and removeObjectForKey throw
// std::invalid_argument otherwise, before anything is changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

class UserDefaults {
 public:
  explicit UserDefaults(std::filesystem::path file);

  // $XDG_CONFIG_HOME/quillora/defaults, else $HOME/.config/quillora/defaults.
  [[nodiscard]] static std::filesystem::path defaultFile();

  [[nodiscard]] std::optional<std::u16string> objectForKey(std::string_view key);
  // The stored value as an integer (0 when it is not a number), or
  // `defaultValue` when nothing is stored under the key.
  [[nodiscard]] std::int64_t integerForKey(std::string_view key, std::int64_t defaultValue = 0);
  void setIntegerForKey(std::int64_t value, std::string_view key);
  void setObjectForKey(std::u16string_view value, std::string_view key);
  void removeObjectForKey(std::string_view key);
  // Returns false when the file could not be written (it is left as it was).
  bool synchronize();

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  std::filesystem::path file_;
  bool loaded_ = false;
  bool readable_ = true;
  std::map<std::string, std::u16string, std::less<>> values_;
  std::map<std::string, std::optional<std::u16string>, std::less<>> changed_;  // nullopt: removed
};

// The process's defaults on defaultFile().
[[nodiscard]] UserDefaults& standardUserDefaults();

}  // namespace quillora
