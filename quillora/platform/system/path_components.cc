// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/path_components.h"

#include "quillora/platform/system/file_manager.h"

namespace quillora {

namespace {

// Takes slash-separated paths apart and rewrites them as plain text; only the home folder comes
// from elsewhere, through stringByExpandingTildeInPath. Most functions first drop trailing slashes
// here, where a single "/" is kept so that the root stays a path. lastPathComponent and
// pathExtension return views into the caller's text, which must outlive them.
std::u16string_view withoutTrailingSlashes(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  return path;
}

// Calls f with each non-empty component between slashes.
template <class F>
void forEachName(std::u16string_view path, F&& f) {
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == u'/') ++i;
    const std::size_t start = i;
    while (i < path.size() && path[i] != u'/') ++i;
    if (i > start) f(path.substr(start, i - start));
  }
}

}  // namespace

std::vector<std::u16string> pathComponents(std::u16string_view path) {
  std::vector<std::u16string> out;
  if (path.empty()) return out;
  // forEachName skips slashes, so the root is added by hand: "/a//b" gives "/", "a" and "b".
  if (path.front() == u'/') out.emplace_back(u"/");
  forEachName(path, [&out](std::u16string_view name) { out.emplace_back(name); });
  if (path.size() > 1 && path.back() == u'/' && out.size() > 1) out.emplace_back(u"/");
  return out;
}

std::u16string_view lastPathComponent(std::u16string_view path) {
  path = withoutTrailingSlashes(path);
  if (path == u"/") return path;
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view pathExtension(std::u16string_view path) {
  const std::u16string_view name = lastPathComponent(path);
  const std::size_t dot = name.rfind(u'.');
  // A dot in front marks a name, not an extension: ".profile" has none, while "a.tar.gz" has "gz".
  if (dot == std::u16string_view::npos || dot == 0 || name == u"/") return {};
  return name.substr(dot + 1);
}

std::u16string stringByDeletingLastPathComponent(std::u16string_view path) {
  path = withoutTrailingSlashes(path);
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  if (path == u"/") return u"/";
  // When the only slash is the leading one it is kept, so "/a" gives "/". The second trim handles
  // doubled slashes: "a//b" is cut to "a/" and then to "a".
  return std::u16string(withoutTrailingSlashes(path.substr(0, slash == 0 ? 1 : slash)));
}

std::u16string stringByDeletingPathExtension(std::u16string_view path) {
  path = withoutTrailingSlashes(path);
  const std::u16string_view name = lastPathComponent(path);
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0 || name == u"/") return std::u16string(path);
  // name is the tail of path, so the cut can be counted from the end: in "/x/a.txt" it is 5 - 1 =
  // 4 characters, leaving "/x/a".
  return std::u16string(path.substr(0, path.size() - (name.size() - dot)));
}

std::u16string stringByAppendingPathExtension(std::u16string_view path, std::u16string_view extension) {
  std::u16string out(withoutTrailingSlashes(path));
  out += u'.';
  out += extension;
  return out;
}

std::u16string stringByStandardizingPath(std::u16string_view path) {
  if (path.empty()) return {};
  const std::u16string expanded = stringByExpandingTildeInPath(path);
  const bool absolute = expanded.front() == u'/';
  // These views point into expanded, which has to stay alive and unchanged until out is built.
  std::vector<std::u16string_view> kept;
  std::size_t leadingUps = 0;  // ".." kept at the start of a relative path
  forEachName(expanded, [&](std::u16string_view name) {
    if (name == u".") return;
    if (name == u"..") {
      // Only a real name can be taken back, never a kept "..": "../a/../../b" becomes "../../b".
      // In an absolute path a ".." at the root is dropped, so "/../a" is "/a". Links are not
      // looked at.
      if (kept.size() > leadingUps) kept.pop_back();
      else if (!absolute) {
        kept.push_back(name);
        ++leadingUps;
      }
      return;
    }
    kept.push_back(name);
  });
  std::u16string out;
  if (absolute) out = u"/";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += u'/';
    out += kept[k];
  }
  if (out.empty()) out = u".";  // "a/.." names the current folder
  return out;
}

std::u16string stringByAbbreviatingWithTildeInPath(std::u16string_view path) {
  const std::u16string home(withoutTrailingSlashes(stringByExpandingTildeInPath(u"~")));
  // Without a usable home folder, or with the root as home, the path is returned as it is.
  if (home.empty() || home.front() != u'/' || home == u"/") return std::u16string(path);
  if (path.size() < home.size() || path.substr(0, home.size()) != home) return std::u16string(path);
  // The match must end at a component: with home "/home/ann", "/home/anna" is left alone, while
  // "/home/ann/a" becomes "~/a".
  if (path.size() > home.size() && path[home.size()] != u'/') return std::u16string(path);
  return u"~" + std::u16string(path.substr(home.size()));
}

}  // namespace quillora
