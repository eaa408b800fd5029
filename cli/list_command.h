// SPDX-License-Identifier: Apache-2.0
// `quillora list [--json | --names]`: the services, grouped as the menus show
// them, with their aliases, titles and one-line descriptions, translated; the
// 35 first, then the services built on the library under a heading of their
// own.
//
//   quillora list           Case
//                             upper          Upper Case      Turns every letter ...
//   quillora list --json    [{"handler": "doUpperService", "alias": "upper", ...}, ...]
//   quillora list --names   doUpperService, upper, ... one a line (for completion)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/service_catalogue.h"

namespace quillora::cli {

int listCommand(const std::vector<std::string_view>& args);

// The --json form of the catalogue, as printed; "catalogue" is "services"
// for the 35 and "library" for the second catalogue.
[[nodiscard]] std::string catalogueJson();
// The plain form, as printed: groups with a line per service, and the
// second catalogue under its heading.
[[nodiscard]] std::string catalogueText(const std::vector<ServiceEntry>& entries);

}  // namespace quillora::cli
