#include "cli/list_command.h"

#include <cstdio>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/service_catalogue.h"
#include "host/platform/text/utf.h"

namespace quillora::cli {

namespace {

constexpr OptionSpec kOptions[] = {{"json"}, {"names"}, {"help", 'h'}};

// Columns line up by characters, not bytes: translated titles hold umlauts.
std::string padded(const std::string& s, std::size_t width) {
  std::size_t shown = utf16FromUtf8(s).size();
  return shown >= width ? s + " " : s + std::string(width - shown, ' ');
}

}  // namespace

std::string catalogueJson() {
  std::string out = "[";
  bool first = true;
  for (const ServiceEntry& e : serviceCatalogue(programBundle())) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "  {\"handler\": " + jsonString(e.handler) + ", \"alias\": " + jsonString(e.alias) +
           ", \"title\": " + jsonString(e.title) + ", \"description\": " + jsonString(e.description) +
           ", \"group\": " + jsonString(e.group) + ", \"keepsStyles\": " + (e.keepsStyles ? "true" : "false") + "}";
  }
  out += "\n]\n";
  return out;
}

int listCommand(const std::vector<std::string_view>& args) {
  auto parsed = parseArguments(args, kOptions);
  if (auto* wrong = std::get_if<std::string>(&parsed)) return usageError(*wrong, "list");
  const Arguments& a = std::get<Arguments>(parsed);
  if (a.has("help")) {
    std::fputs(helpText("list").c_str(), stdout);
    return kExitDone;
  }
  if (!a.operands.empty()) return usageError(tr(u"unexpected argument '%@'", {a.operands[0]}), "list");
  if (a.has("json") && a.has("names")) return usageError(tr(u"--json and --names exclude each other"), "list");
  std::string out;
  if (a.has("json")) {
    out = catalogueJson();
  } else if (a.has("names")) {
    for (const ServiceEntry& e : serviceCatalogue(programBundle())) out += e.handler + "\n" + e.alias + "\n";
  } else {
    std::string group;
    bool first = true;
    for (const ServiceEntry& e : serviceCatalogue(programBundle())) {
      if (first || e.group != group) {
        out += (first ? "" : "\n") + (e.group.empty() ? tr(u"Other") : e.group) + "\n";
        group = e.group;
        first = false;
      }
      out += "  " + padded(e.alias, 24) + padded(e.title, 30) + e.description + "\n";
    }
  }
  std::fputs(out.c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
}

}  // namespace quillora::cli
