// SPDX-License-Identifier: Apache-2.0
#include "cli/service_catalogue.h"

#include <algorithm>

#include "cli/handler_names.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"
#include "quillora/host/provider_main.h"
#include "quillora/services/quillora.h"

namespace quillora::cli {

namespace {

// Catalogue texts are one line wherever they are shown.
std::string oneLine(std::u16string_view text) {
  std::string s = utf8FromUtf16(text);
  // Works on single bytes because the units of a longer UTF-8 sequence are all 0x80 or above; CR
  // LF becomes two spaces.
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

bool has(const std::vector<std::string>& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// An item without a slash comes back whole; "Text/Case/Upper" gives "Upper", and an item that ends
// in "/" gives an empty title.
std::u16string shownTitle(std::u16string_view menuItem) {
  std::size_t slash = menuItem.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? menuItem : menuItem.substr(slash + 1));
}

std::vector<ServiceEntry> serviceCatalogue(const Bundle& bundle) {
  std::vector<ServiceEntry> out;
  auto in = [](std::span<const Quillora::HandlerEntry> h, std::string_view handler) {
    return std::any_of(h.begin(), h.end(), [&](const auto& e) { return e.name == handler; });
  };
  // Holds `out` by reference, so in both loops below it sees the entries pushed so far.
  auto listed = [&](std::string_view handler) {
    return std::any_of(out.begin(), out.end(), [&](const ServiceEntry& e) { return e.handler == handler; });
  };
  for (const ServiceDefinition& d : bundle.allServiceDefinitions()) {
    // A handler defined twice keeps its first definition, since `listed` finds it by then;
    // definitions for another port or an unknown handler are dropped.
    if (d.port != kPortName || !in(Quillora::allHandlers(), d.handler) || listed(d.handler)) continue;
    ServiceEntry e;
    e.handler = d.handler;
    e.alias = aliasOf(d.handler);
    // Translated first and cut afterwards, so the "/" is looked for in the translation, not in the
    // key.
    e.title = oneLine(shownTitle(bundle.localizedStringForKey(d.menuTitle)));
    if (!d.description.empty()) e.description = oneLine(bundle.localizedStringForKey(d.description));
    if (!d.group.empty()) e.group = oneLine(bundle.localizedStringForKey(d.group));
    e.keepsStyles = has(d.returnTypes, NSRTFPboardType) || has(d.returnTypes, NSRTFDPboardType);
    e.readsSelection = !d.sendTypes.empty();
    e.library = in(Quillora::libraryHandlers(), d.handler);
    out.push_back(std::move(e));
  }
  // With no definition to consult, description and group stay empty here, and `keepsStyles` and
  // `readsSelection` keep their defaults, false and true.
  for (const auto& h : Quillora::allHandlers()) {
    if (listed(h.name)) continue;
    ServiceEntry e;
    e.handler = std::string(h.name);
    e.alias = aliasOf(h.name);
    e.title = e.handler;
    e.library = in(Quillora::libraryHandlers(), h.name);
    out.push_back(std::move(e));
  }
  // Whatever order the bundle's files are in, the second catalogue comes
  // under its own heading after the 35.
  std::stable_partition(out.begin(), out.end(), [](const ServiceEntry& e) { return !e.library; });
  return out;
}

}  // namespace quillora::cli
