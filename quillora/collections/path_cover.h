// SPDX-License-Identifier: Apache-2.0
// Reducing a list of paths to those not inside a folder named by another.
//
//   std::vector<std::u16string> paths{u"/a", u"/a/b", u"/c", u"/a/b/d", u"/a"};
//   minimumCoverOfPaths(paths);   // /a, /c
//
// A path lies in a folder as pathIsInDirectory (files/path_text.h) says: by
// text, component by component, with no resolution of "." or "..".
#pragma once

#include <string>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// Removes every path that lies in a folder named by another element: every
// path below another element, and every repeat of an element (the first
// occurrence stays). The survivors keep their order. Elements that name no
// folder (empty, or only slashes) contain nothing and stay. O(n log n)
// comparisons for n paths.
QUILLORA_API void minimumCoverOfPaths(std::vector<std::u16string>& paths);

}  // namespace quillora
