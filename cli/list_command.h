// `quillora list [--json | --names]`: the services, grouped as the menus show
// them, with their aliases, titles and one-line descriptions, translated.
//
//   quillora list           Case
//                             upper          Upper Case      Turns every letter ...
//   quillora list --json    [{"handler": "doUpperService", "alias": "upper", ...}, ...]
//   quillora list --names   doUpperService, upper, ... one a line (for completion)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora::cli {

int listCommand(const std::vector<std::string_view>& args);

// The --json form of the catalogue, as printed.
[[nodiscard]] std::string catalogueJson();

}  // namespace quillora::cli
