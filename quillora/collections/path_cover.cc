// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/path_cover.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "quillora/files/path_text.h"

namespace quillora {

namespace {

// The folder a path names when it is a folder: without its trailing "/".
std::u16string_view folderOf(std::u16string_view path) {
  std::size_t n = path.size();
  while (n > 0 && path[n - 1] == u'/') --n;
  return path.substr(0, n);
}

// Text order in which "/" sorts before every other unit, so that everything
// inside a folder follows it directly: "/a", "/a/b", "/a/c", "/a-b", not
// "/a", "/a-b", "/a/b".
bool folderOrderLess(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    if (a[i] == u'/') return true;
    if (b[i] == u'/') return false;
    return a[i] < b[i];
  }
  return a.size() < b.size();
}

}  // namespace

// The walk that defines the result compares every path with every other: for
// each survivor p in order, remove every other element inside p. What
// survives is each element with no other element as its folder, in its first
// occurrence. Sorted by folder with "/" first, each element's container (if
// any) comes before it and every path inside a folder follows that folder
// without a gap, so one pass over the sorted order finds them
// (bench/path_cover_bench.cc).
void minimumCoverOfPaths(std::vector<std::u16string>& paths) {
  const std::size_t n = paths.size();
  if (n < 2) return;
  std::vector<std::uint32_t> order;
  order.reserve(n);
  std::vector<std::u16string_view> folders(n);
  for (std::size_t i = 0; i < n; ++i) {
    folders[i] = folderOf(paths[i]);
    // A path that names no folder contains nothing and lies in nothing.
    if (!folders[i].empty()) order.push_back(static_cast<std::uint32_t>(i));
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (folders[a] != folders[b]) return folderOrderLess(folders[a], folders[b]);
    return a < b;  // of equal folders the first occurrence leads
  });
  std::vector<bool> removed(n, false);
  std::size_t cover = 0;
  bool haveCover = false;
  for (std::uint32_t i : order) {
    if (haveCover && pathIsInDirectory(paths[i], paths[cover])) {
      removed[i] = true;
    } else {
      cover = i;
      haveCover = true;
    }
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    if (out != i) paths[out] = std::move(paths[i]);
    ++out;
  }
  paths.resize(out);
}

}  // namespace quillora
