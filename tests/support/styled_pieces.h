// SPDX-License-Identifier: Apache-2.0
// Styled text for tests, built from pieces:
//
//   AttributedText t = pieces({{u"he", {}}, {u"llo", bold()}});
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "quillora/platform/text/attributed_text.h"

namespace quillora::testing {

inline Attributes bold() { return {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}}; }
inline Attributes red() { return {{std::string(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}}; }

inline AttributedText pieces(std::initializer_list<std::pair<std::u16string_view, Attributes>> ps) {
  AttributedText t;
  for (auto& [s, a] : ps) t.append(s, a);
  return t;
}

}  // namespace quillora::testing
