// SPDX-License-Identifier: Apache-2.0
// A folder of a test's own under the temporary folder, removed with it, and
// the small file helpers tests around files keep needing.
//
//   ScratchFolder dir;
//   fs::path p = dir.put("a.txt", "text");
//   EXPECT_EQ(ScratchFolder::get(p), "text");
//   EXPECT_EQ(ScratchFolder::names(dir.path()), std::vector<std::string>{"a.txt"});
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "quillora-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` as the file `name` in the folder and answers its path.
  std::filesystem::path put(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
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

}  // namespace quillora::testing
