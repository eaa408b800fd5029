// SPDX-License-Identifier: Apache-2.0
#include "cli/list_command.h"

#include <algorithm>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/service_catalogue.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

namespace {

// Prints the service catalogue in one of three forms: aligned text, JSON, or bare names.
// listCommand checks the arguments, builds the whole output as one string and writes it at the
// end, so a usage error prints no part of the list. The text form measures its columns with
// columnWidth before padded fills them, and both count UTF-16 units so that their widths agree.
constexpr OptionSpec kOptions[] = {{"json"}, {"names"}, {"help", 'h'}};

// Columns line up by characters, not bytes: translated titles hold umlauts.
std::string padded(const std::string& s, std::size_t width) {
  std::size_t shown = utf16FromUtf8(s).size();
  // A text as wide as the column still gets one space, so columns never run together. With width
  // 24, "upper" gets 19 spaces.
  return shown >= width ? s + " " : s + std::string(width - shown, ' ');
}

// The widest of the texts `field` gives, plus a space; at least `least`.
template <class Field>
std::size_t columnWidth(const std::vector<ServiceEntry>& entries, std::size_t least, Field&& field) {
  std::size_t width = least;
  // The 1 added is the gap to the next column: a longest alias of 26 units makes the column 27
  // wide.
  for (const ServiceEntry& e : entries) width = std::max(width, utf16FromUtf8(field(e)).size() + 1);
  return width;
}

}  // namespace

std::string catalogueText(const std::vector<ServiceEntry>& entries) {
  std::string out;
  // The 35 and the second catalogue each line up their own columns, so that
  // the longer names of the second leave the first as it was.
  for (const bool library : {false, true}) {
    std::vector<ServiceEntry> part;
    for (const ServiceEntry& e : entries)
      if (e.library == library) part.push_back(e);
    // An empty part prints nothing, not even its heading.
    if (part.empty()) continue;
    if (library) {
      const std::string heading = tr(u"More services, built on the text library");
      out += (out.empty() ? "" : "\n") + heading + "\n" + std::string(utf16FromUtf8(heading).size(), '=') + "\n";
    }
    const std::size_t aliasWidth = columnWidth(part, 24, [](const ServiceEntry& e) { return e.alias; });
    const std::size_t titleWidth = columnWidth(part, 30, [](const ServiceEntry& e) { return e.title; });
    std::string group;
    bool first = true;
    for (const ServiceEntry& e : part) {
      // A heading appears whenever the group changes, so entries of one group must be adjacent or
      // it is repeated. first covers an opening entry whose group is empty, which would otherwise
      // equal the initial group and get no "Other" heading.
      if (first || e.group != group) {
        out += (out.empty() ? "" : "\n") + (e.group.empty() ? tr(u"Other") : e.group) + "\n";
        group = e.group;
        first = false;
      }
      out += "  " + padded(e.alias, aliasWidth) + padded(e.title, titleWidth) + e.description + "\n";
    }
  }
  return out;
}

std::string catalogueJson() {
  std::string out = "[";
  bool first = true;
  for (const ServiceEntry& e : serviceCatalogue(programBundle())) {
    // The comma goes before each entry but the first, so none trails; an empty catalogue still
    // gives a valid array.
    out += first ? "\n" : ",\n";
    first = false;
    out += "  {\"handler\": " + jsonString(e.handler) + ", \"alias\": " + jsonString(e.alias) +
           ", \"title\": " + jsonString(e.title) + ", \"description\": " + jsonString(e.description) +
           ", \"group\": " + jsonString(e.group) + ", \"keepsStyles\": " + (e.keepsStyles ? "true" : "false") +
           ", \"catalogue\": " + (e.library ? "\"library\"" : "\"services\"") + "}";
  }
  out += "\n]\n";
  return out;
}

int listCommand(const std::vector<std::string_view>& args) {
  auto parsed = commandArguments(args, kOptions, "list");
  // The parser answers with either the arguments or an exit status; a status means the command is
  // already finished.
  if (const int* done = std::get_if<int>(&parsed)) return *done;
  const Arguments& a = std::get<Arguments>(parsed);
  if (!a.operands.empty()) return usageError(tr(u"unexpected argument '%@'", {a.operands[0]}), "list");
  if (a.has("json") && a.has("names")) return usageError(tr(u"--json and --names exclude each other"), "list");
  std::string out;
  if (a.has("json")) {
    out = catalogueJson();
  } else if (a.has("names")) {
    for (const ServiceEntry& e : serviceCatalogue(programBundle())) out += e.handler + "\n" + e.alias + "\n";
  } else {
    out = catalogueText(serviceCatalogue(programBundle()));
  }
  std::fputs(out.c_str(), stdout);
  // Output to a file or pipe is buffered, so a full disk may show only at the flush; its failure
  // becomes status 5.
  return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
}

}  // namespace quillora::cli
