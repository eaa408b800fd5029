// SPDX-License-Identifier: Apache-2.0
// Test helper: a fresh folder under the system's temporary folder for tests
// that build trees of files by name, removed with everything in it (read-only
// folders too) when the scope ends.
//
//   ScratchTree dir;
//   std::string p = dir.file("a.txt", "bytes");    // creates it, answers its path
//   std::u16string u = dir.u16("a.txt");            // the same path as text
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quillora/platform/text/utf.h"

namespace quillora::testing {

class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchTree() {
    std::error_code ec;
    // Read-only folders made by a test must not keep their contents.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  [[nodiscard]] std::u16string u16(std::string_view name = {}) const {
    return utf16FromUtf8(name.empty() ? path_ : *this / name);
  }

  // Writes a file (making its folders) and answers its path.
  std::string file(std::string_view name, std::string_view bytes = {}) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string folder(std::string_view name) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::string path_;
};

// How many hidden entries (names beginning with ".") a folder holds: what a
// writer that works under temporary names may have left behind.
inline int hiddenEntries(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
  return n;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quillora::testing
