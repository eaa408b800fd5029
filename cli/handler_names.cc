#include "cli/handler_names.h"

#include <cstring>

#include "services/quillora.h"

namespace quillora::cli {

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

}  // namespace quillora::cli
