// SPDX-License-Identifier: Apache-2.0
// User defaults: a small key = value file under $XDG_CONFIG_HOME/quillora/
// (fallback ~/.config/quillora/), named `defaults`, that a person can read and
// edit (docs/defaults.md).
//
//   UserDefaults& d = standardUserDefaults();
//   if (d.objectForKey("TabulatorWidth").isNone()) d.setIntegerForKey(4, "TabulatorWidth");
//   d.setObjectForKey(PropertyList::array({PropertyList::text(u"md")}), "AdditionalPlainTextExtensions");
//   d.synchronize();
//
// Values are texts ("key = value", the form the file has always had) or typed
// values ("[integer] key = 4", "[array] key = (\"md\", 2)"; defaults_syntax.h).
// The file is read once on first use. synchronize() writes atomically
// (temporary file, then rename) and keeps every key it did not change, also
// keys written by another process since it was read. A malformed or unreadable
// file never throws: lines that are not entries (and typed entries whose
// literal does not read) are kept as they stand and ignored, and a file that
// cannot be read is left alone and not overwritten. Text values are escaped in
// the file, so a value with a line break cannot add a key.
//
// Reading takes time linear in the file and memory of a few times its size,
// so a file larger than kMaxUserDefaultsFileSize is neither read nor written:
// every key reads as unset (the built-in defaults hold) and readProblem()
// says why.
//
// The file is opened without following a symbolic link and without waiting
// (O_NOFOLLOW, O_NONBLOCK). Only a regular file is ever written. A symbolic
// link is read once, through the link, when it leads to a regular file; a
// FIFO, a device or a folder is not read. Either way the file is never
// written: synchronize answers false and writeRefusal() says why. The lock
// that serialises writers lives in the defaults folder.
//
// Keys must satisfy isValidKeyValueKey (key_value_file.h), texts must be
// well-formed UTF-16 and dates must lie within the years 1 to 9999;
// setObjectForKey and removeObjectForKey throw std::invalid_argument
// otherwise, before anything is changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

class KeyValueFile;

// The largest defaults file that is read: far above any real one.
inline constexpr std::size_t kMaxUserDefaultsFileSize = std::size_t{1} << 20;

// The user's defaults: typed values under keys, read from and written to one file.
class QUILLORA_API UserDefaults {
 public:
  // The defaults stored in `file`; nothing is read until asked for.
  explicit UserDefaults(std::filesystem::path file);

  // $XDG_CONFIG_HOME/quillora/defaults, else $HOME/.config/quillora/defaults.
  [[nodiscard]] static std::filesystem::path defaultFile();

  // The value stored under `key`; none when nothing is.
  [[nodiscard]] PropertyList objectForKey(std::string_view key);
  // The text stored under `key`; none for anything but a text.
  [[nodiscard]] std::optional<std::u16string> stringForKey(std::string_view key);
  // The platform's typed readings of what is stored (PropertyList's number
  // readings: a text gives its leading number, a date or data 0), or
  // `defaultValue` when nothing is stored under the key.
  [[nodiscard]] std::int64_t integerForKey(std::string_view key, std::int64_t defaultValue = 0);
  [[nodiscard]] bool boolForKey(std::string_view key, bool defaultValue = false);
  [[nodiscard]] double doubleForKey(std::string_view key, double defaultValue = 0);
  [[nodiscard]] float floatForKey(std::string_view key, float defaultValue = 0);
  // Every key and its value, in the order of the file (keys written since it
  // was read come last).
  [[nodiscard]] std::vector<std::pair<std::string, PropertyList>> dictionaryRepresentation();

  // Stores `value` under `key`; none removes the key. Storing what is stored
  // already (same type, equal value) changes nothing.
  void setObjectForKey(const PropertyList& value, std::string_view key);
  void setObjectForKey(std::u16string_view text, std::string_view key);
  // Keeps the kind already stored under the key: a typed integer stays typed;
  // otherwise the decimal text, the form every version of the file reads.
  void setIntegerForKey(std::int64_t value, std::string_view key);
  void removeObjectForKey(std::string_view key);

  // Returns false when the file could not be written (it is left as it was,
  // and the changes are kept for the next try), or must not be (see
  // writeRefusal).
  bool synchronize();
  // Why the file is never written: it is a symbolic link, or not a regular
  // file. None when nothing stands in the way.
  [[nodiscard]] std::optional<std::string> writeRefusal();
  // Why the file was not read although it is there: it is larger than
  // kMaxUserDefaultsFileSize. None otherwise.
  [[nodiscard]] std::optional<std::string> readProblem();

  // The file the defaults are stored in.
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void collect(const KeyValueFile& file);
  std::filesystem::path file_;
  bool loaded_ = false, tooLarge_ = false;
  std::optional<std::string> refusal_;
  std::vector<std::string> order_;  // keys in the order of the file
  std::map<std::string, PropertyList, std::less<>> values_;
  // In the order they were made, so that new keys are added in that order.
  std::vector<std::pair<std::string, PropertyList>> changed_;  // none: removed
  [[nodiscard]] const PropertyList* changedValue(std::string_view key) const;
};

// The process's defaults on defaultFile().
[[nodiscard]] QUILLORA_API UserDefaults& standardUserDefaults();

}  // namespace quillora
