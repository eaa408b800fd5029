// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/bus_protocol.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace quillora::bus {

namespace {

// Builds bus names and object paths from port names and moves a pasteboard in and out of a bus
// message. appendContents and readContents are mirror images: first the list of types, then a map
// from type to bytes, in that order, as both walk the message sequentially. The writer limits the
// map to what one bus array may hold; the reader treats its input as unchecked and empties the
// pasteboard on any error.
bool isNameElement(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

}  // namespace

std::optional<std::string> busNameForPort(std::string_view port) {
  if (!isNameElement(port)) return std::nullopt;
  return "org.quillora." + std::string(port);
}

std::optional<std::string> objectPathForPort(std::string_view port) {
  // Object paths allow no '-'.
  if (!isNameElement(port) || port.find('-') != std::string_view::npos) return std::nullopt;
  return "/org/quillora/" + std::string(port);
}

int appendContents(sd_bus_message* m, const Pasteboard& pboard) {
  int r = sd_bus_message_open_container(m, 'a', "s");
  // Each step runs only while r is not negative, so the first error skips the rest and is what the
  // caller gets.
  for (const std::string& type : pboard.types())
    if (r >= 0) r = sd_bus_message_append_basic(m, 's', type.c_str());
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{say}");
  std::size_t wire = 0;
  for (const std::string& type : pboard.types()) {
    if (r < 0) break;
    std::optional<Data> data = pboard.dataForType(type);
    // Such a type stays in the list above but gets no entry in the map.
    if (!data) continue;
    // An entry's bytes on the wire, padding included: at most 8 to align it,
    // the name's length, the name and its NUL, 3 to align, the data's length.
    wire += 8 + 4 + type.size() + 1 + 3 + 4 + data->size();
    // A type name of 18 characters with 5 data bytes counts as 8+4+18+1+3+4+5 = 43; real padding
    // may be less, so the sum never falls short. Returning here leaves the array open: the caller
    // must drop the message, not send it.
    if (wire > kMaxArrayBytes) return -E2BIG;
    r = sd_bus_message_open_container(m, 'e', "say");
    if (r >= 0) r = sd_bus_message_append_basic(m, 's', type.c_str());
    if (r >= 0) r = sd_bus_message_append_array(m, 'y', data->data(), data->size());
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

std::optional<std::string> readContents(sd_bus_message* m, Pasteboard& pboard, std::size_t maxBytes) {
  // Every error leaves through here, so a half-filled pasteboard never reaches the caller.
  auto fail = [&](std::string why) -> std::optional<std::string> {
    pboard.declareTypes({});
    return why;
  };
  std::vector<std::string> types;
  int r = sd_bus_message_enter_container(m, 'a', "s");
  if (r < 0) return fail("the pasteboard types are not a list of texts");
  for (;;) {
    const char* type = nullptr;
    r = sd_bus_message_read_basic(m, 's', &type);
    if (r < 0) return fail("unreadable pasteboard type");
    if (r == 0) break;
    // Tested before adding: 32 types pass, a 33rd is refused. This also keeps the pairwise search
    // for duplicates short.
    if (types.size() == kMaxTypes) return fail("more than " + std::to_string(kMaxTypes) + " pasteboard types");
    if (std::strlen(type) > kMaxNameBytes) return fail("pasteboard type name too long");
    for (const std::string& t : types)
      if (t == type) return fail(std::string("pasteboard type listed twice: ") + type);
    types.emplace_back(type);
  }
  if (sd_bus_message_exit_container(m) < 0) return fail("unreadable pasteboard types");

  // Has to precede the data loop, whose hasType check accepts only types declared here.
  pboard.declareTypes(types);
  std::set<std::string, std::less<>> seen;
  std::size_t total = 0;
  if (sd_bus_message_enter_container(m, 'a', "{say}") < 0) return fail("the pasteboard data are not a map of bytes");
  for (;;) {
    r = sd_bus_message_enter_container(m, 'e', "say");
    if (r < 0) return fail("unreadable pasteboard data");
    // 0 marks the end of the array, not an error.
    if (r == 0) break;
    const char* type = nullptr;
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_basic(m, 's', &type) <= 0 || sd_bus_message_read_array(m, 'y', &bytes, &size) < 0)
      return fail("unreadable pasteboard data");
    if (sd_bus_message_exit_container(m) < 0) return fail("unreadable pasteboard data");
    if (!pboard.hasType(type)) return fail(std::string("data for an undeclared pasteboard type: ") + type);
    if (!seen.insert(type).second) return fail(std::string("pasteboard data given twice for ") + type);
    total += size;
    // Checked before the bytes are stored. The total runs over all types, and exactly maxBytes
    // still passes.
    if (total > maxBytes) return fail("pasteboard contents over " + std::to_string(maxBytes >> 20) + " MiB");
    pboard.setData(Data(static_cast<const char*>(bytes), size), type);
  }
  if (sd_bus_message_exit_container(m) < 0) return fail("unreadable pasteboard data");
  return std::nullopt;
}

std::string busErrorText(int r, const sd_bus_error* error) {
  if (error && sd_bus_error_is_set(error) && error->message) return error->message;
  if (error && sd_bus_error_is_set(error)) return error->name;
  // Takes the code with either sign: -2 and 2 give the same text.
  return std::strerror(r < 0 ? -r : r);
}

}  // namespace quillora::bus
