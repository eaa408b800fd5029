// SPDX-License-Identifier: Apache-2.0
// Golden files: output recorded once from code known to be right, then
// compared byte for byte, or by hash for a whole corpus.
//
//   if (rewritingGolden()) writeGolden(file, written); else EXPECT_EQ(readBytes(file), written);
//   std::map<std::string, std::uint64_t> was = readGoldenHashes(folder / "corpus.hashes");
//
// QUILLORA_WRITE_GOLDEN=1 writes the files anew instead of comparing; do it
// only with output that is known to be right.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "quillora/platform/system/file_contents.h"
#include "tests/support/rtf_test_support.h"

namespace quillora::testing {

inline bool rewritingGolden() {
  const char* v = std::getenv("QUILLORA_WRITE_GOLDEN");
  return v && std::string_view(v) == "1";
}

// Whole or not at all, as every writer of ours.
inline void writeGolden(const std::filesystem::path& path, std::string_view bytes) {
  if (!replaceFileAtomically(path, bytes)) ADD_FAILURE() << "cannot write " << path;
}

// 64-bit FNV-1a: a stable hash of output too large to keep whole.
inline std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A file of "name hash" lines, hashes in hex.
inline void writeGoldenHashes(const std::filesystem::path& path, const std::map<std::string, std::uint64_t>& hashes) {
  std::ostringstream out;
  for (const auto& [name, hash] : hashes) out << name << ' ' << std::hex << hash << '\n';
  writeGolden(path, out.str());
}

inline std::map<std::string, std::uint64_t> readGoldenHashes(const std::filesystem::path& path) {
  std::map<std::string, std::uint64_t> hashes;
  std::istringstream in(readBytes(path));
  std::string name;
  std::uint64_t hash = 0;
  while (in >> name >> std::hex >> hash) hashes[name] = hash;
  return hashes;
}

}  // namespace quillora::testing
