// SPDX-License-Identifier: Apache-2.0
// A folder of a test's own under the temporary folder ($TMPDIR), removed
// with everything in it (read-only folders too) when the scope ends, and the
// small file helpers tests around files keep needing. The one way a test
// makes a temporary folder.
//
//   ScratchFolder dir;
//   fs::path p = dir.put("a.txt", "text");            // a file in the folder
//   std::string q = dir.file("sub/b.txt", "bytes");   // making its folders
//   std::u16string u = dir.u16("a.txt");              // a path as text
//   EXPECT_EQ(ScratchFolder::get(p), "text");
//   EXPECT_EQ(ScratchFolder::names(dir.path()), (std::vector<std::string>{"a.txt", "sub"}));
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "quillora-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // Folders a test made read-only must not keep their contents.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const { return (path_ / name).string(); }
  [[nodiscard]] std::u16string u16(std::string_view name = {}) const {
    return utf16FromUtf8(name.empty() ? path_.string() : *this / name);
  }

  // Writes `bytes` as the file `name` in the folder and answers its path.
  std::filesystem::path put(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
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

  // The bytes of a file; empty when it cannot be read.
  static std::string get(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in a folder, sorted: a leftover temporary file shows here.
  static std::vector<std::string> names(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

// How many hidden entries (names beginning with ".") a folder holds: what a
// writer that works under temporary names may have left behind.
inline int hiddenEntries(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
  return n;
}

inline std::string readFile(const std::filesystem::path& path) { return ScratchFolder::get(path); }

}  // namespace quillora::testing
