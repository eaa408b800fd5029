// Test helper: a ScratchFolder (scratch_folder.h) for tests that build small
// trees, with paths as UTF-8 strings and as text.
//
//   ScratchTree dir;
//   std::string p = dir.file("a/b.txt", "bytes");   // makes a/, answers the path
//   std::u16string u = dir.u16("a/b.txt");           // the same path as text
//   std::string q = dir / "missing";
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/platform/text/utf.h"
#include "tests/support/scratch_folder.h"

namespace quillora::testing {

class ScratchTree : public ScratchFolder {
 public:
  using ScratchFolder::ScratchFolder;

  [[nodiscard]] std::string operator/(std::string_view name) const { return (path() / std::string(name)).string(); }
  // The folder itself for no name.
  [[nodiscard]] std::u16string u16(std::string_view name = {}) const {
    return utf16FromUtf8(name.empty() ? path().string() : *this / name);
  }
  // Writes a file, making its folders, and answers its path.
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
};

inline std::string readFile(const std::string& path) { return ScratchFolder::get(path); }

}  // namespace quillora::testing
