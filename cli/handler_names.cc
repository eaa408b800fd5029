// SPDX-License-Identifier: Apache-2.0
#include "cli/handler_names.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/messages.h"
#include "quillora/services/quillora.h"

namespace quillora::cli {

// Turns what the user typed into a handler name, or into a message that suggests one. Aliases are
// computed from the handler names on each call, not stored, so resolveHandler and
// closestHandlerName both walk the handler list and compare with the name and its alias. aliasOf
// expects a name of the form do...Service and cuts both ends by length without checking them.
std::string aliasOf(std::string_view handler) {
  std::string_view core = handler.substr(2, handler.size() - 2 - std::strlen("Service"));
  std::string alias;
  for (std::size_t i = 0; i < core.size(); ++i) {
    char c = core[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0 && core[i - 1] >= 'a' && core[i - 1] <= 'z') alias += '-';
      alias += static_cast<char>(c + 32);
    } else {
      alias += c;
    }
  }
  return alias;
}

std::optional<std::string> resolveHandler(std::string_view name) {
  for (const auto& entry : Quillora::allHandlers())
    if (entry.name == name || aliasOf(entry.name) == name) return std::string(entry.name);
  return std::nullopt;
}

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Levenshtein distance, letter case ignored; two rows.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  // Row zero: turning an empty prefix into j letters takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t substitute = previous[j - 1] + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
    }
    // The finished row becomes previous, so the answer is there after the loop, even when a is
    // empty.
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

std::optional<std::string> closestHandlerName(std::string_view name) {
  // Names from outside can be long; no handler name is.
  if (name.empty() || name.size() > 64) return std::nullopt;
  std::optional<std::string> best;
  // One more than the largest distance allowed, since the test below is strict. For "uper", 4 / 3
  // gives 1 and the limit is 2, so "upper" at distance 1 passes.
  std::size_t bestDistance = std::max<std::size_t>(1, name.size() / 3) + 1;
  for (const auto& entry : Quillora::allHandlers()) {
    for (std::string candidate : {std::string(entry.name), aliasOf(entry.name)}) {
      std::size_t d = editDistance(name, candidate);
      // On a tie the earlier candidate stays, and a handler name comes before its own alias.
      if (d < bestDistance) {
        bestDistance = d;
        best = std::move(candidate);
      }
    }
  }
  return best;
}

std::string unknownServiceMessage(std::string_view name) {
  std::string message = tr(u"unknown service '%@'", {name});
  if (std::optional<std::string> near = closestHandlerName(name)) return message + "; " + tr(u"did you mean '%@'?", {*near});
  return message + " " + tr(u"(see 'quillora list')");
}

}  // namespace quillora::cli
