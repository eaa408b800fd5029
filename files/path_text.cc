/*
 * Tests by text whether a path is a folder or lies beneath it, for one folder or for a list tried
 * in turn.
 */
#include "files/path_text.h"

namespace quillora {

namespace {

std::u16string_view withoutTrailingSlashes(std::u16string_view path) {
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool pathIsInDirectory(std::u16string_view path, std::u16string_view folder) {
  folder = withoutTrailingSlashes(folder);
  if (folder.empty() || path.size() < folder.size()) return false;
  if (path.substr(0, folder.size()) != folder) return false;
  // Sizes are compared first, as equal texts have no unit at that index.
  return path.size() == folder.size() || path[folder.size()] == u'/';
}

bool pathIsInDirectories(std::u16string_view path, std::span<const std::u16string> folders) {
  for (const std::u16string& folder : folders)
    if (pathIsInDirectory(path, folder)) return true;
  return false;
}

}  // namespace quillora
