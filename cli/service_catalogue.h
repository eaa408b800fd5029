// SPDX-License-Identifier: Apache-2.0
// The services as the command line and the desktop pickers present them:
// each handler with its alias and the translated title, description and
// group of its service definition, in the order of the definitions: the 35,
// then the second catalogue, the services built on the library.
//
//   for (const ServiceEntry& e : serviceCatalogue(bundle)) ... e.alias, e.title ...
#pragma once

#include <string>
#include <vector>

namespace quillora {
class Bundle;
}

namespace quillora::cli {

struct ServiceEntry {
  std::string handler;       // doUpperService
  std::string alias;         // upper
  std::string title;         // "Upper Case": translated, without its submenu
  std::string description;   // one line, translated
  std::string group;         // "Case", translated
  bool keepsStyles = false;  // styled text comes back styled (RTF among the return types)
  bool readsSelection = true;  // the service takes a selection at all
  bool library = false;        // of the second catalogue (Quillora::libraryHandlers)
};

// Every handler of the provider that the bundle defines for the port
// "Quillora", in the definitions' order, then any handler the bundle lacks
// (with its name as the title), so that none is ever missing from a list;
// the second catalogue's after all of the 35.
[[nodiscard]] std::vector<ServiceEntry> serviceCatalogue(const Bundle& bundle);

// The title a menu shows for a translated menu item: the part after its last '/'.
[[nodiscard]] std::u16string shownTitle(std::u16string_view menuItem);

}  // namespace quillora::cli
