// SPDX-License-Identifier: Apache-2.0
// The wildcard match as its rules read, step by step: recursive, trying
// every position after a '*', exponential on bad patterns. Only for checking
// the library's matcher on small inputs (tests and the fuzz target).
#pragma once

#include <cstddef>
#include <string_view>

namespace quillora::wildcard_reference {

// One class at p[k] == '[' against unit x: whether it accepts, and the
// pattern index where the match goes on.
inline bool matchClass(std::u16string_view p, std::size_t& k, char16_t x) {
  const std::size_t m = p.size();
  if (k + 1 == m) return false;
  std::size_t j = k + 1;
  bool negated = false;
  if (p[j] == u'^') {
    negated = true;
    ++j;
  }
  bool matched = false;
  for (; j < m;) {
    const char16_t c = p[j];
    if (c == u']') break;
    if (c == u'|') {
      ++j;
      continue;
    }
    if (c == u'-') {
      if (j + 1 == m) {
        ++j;
        continue;
      }
      const char16_t lo = p[j - 1];
      const char16_t hi = p[j + 1];
      j += 2;
      if (lo <= x && x <= hi) {
        matched = true;
        break;
      }
      continue;
    }
    ++j;
    if (c == x) {
      matched = true;
      break;
    }
  }
  if (matched == negated) return false;
  if (matched) {
    while (j < m && p[j] != u']') ++j;
  }
  k = j < m ? j + 1 : m;
  return true;
}

// `map` converts text units (the table forms); pattern units are compared
// as they stand.
template <class Map>
bool matches(std::u16string_view t, std::u16string_view p, bool unix, Map map) {
  if (p.empty()) return t.empty();
  std::size_t ti = 0;
  std::size_t pi = 0;
  for (;;) {
    const char16_t pc = p[pi];
    if (pc == u'*') {
      const std::u16string_view rest = p.substr(pi + 1);
      if (ti == t.size()) return rest.find_first_not_of(u'*') == std::u16string_view::npos;
      if (rest.empty()) return true;
      for (std::size_t at = ti; at < t.size(); ++at) {
        if (matches(t.substr(at), rest, unix, map)) return true;
      }
      return false;
    }
    if (pc == u'?') {
      if (ti == t.size()) return false;
      ++ti;
      ++pi;
    } else if (unix && pc == u'[') {
      if (ti == t.size()) return false;
      if (!matchClass(p, pi, map(t[ti]))) return false;
      ++ti;
    } else {
      if (ti == t.size() || map(t[ti]) != pc) return false;
      ++ti;
      ++pi;
    }
    if (pi == p.size()) return ti == t.size();
  }
}

}  // namespace quillora::wildcard_reference
