// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/services_client.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "quillora/backends/bus/bus_desktop.h"
#include "quillora/backends/bus/bus_protocol.h"
#include "quillora/platform/text/utf.h"

namespace quillora::bus {

ServicesClient::ServicesClient() {
  int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    bus_ = sd_bus_unref(bus_);
    throw BusUnavailable(std::string("cannot connect to the session bus: ") + std::strerror(-r));
  }
}

ServicesClient::~ServicesClient() { bus_ = sd_bus_flush_close_unref(bus_); }

ServiceCall ServicesClient::perform(std::string_view port, std::string_view handler, Pasteboard& pboard,
                                    std::u16string_view userData, std::chrono::seconds timeout) {
  ServiceCall call;
  std::optional<std::string> name = busNameForPort(port), path = objectPathForPort(port);
  std::string member(handler);
  if (!name || !path) {
    call.busError = "no bus name for the port " + std::string(port);
    return call;
  }
  if (!sd_bus_member_name_is_valid(member.c_str())) {
    call.busError = "not a service name: " + member;
    return call;
  }
  sd_bus_message* request = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::string ud = utf8FromUtf16(userData);
  int r = sd_bus_message_new_method_call(bus_, &request, name->c_str(), path->c_str(), std::string(kInterface).c_str(),
                                         member.c_str());
  if (r >= 0) r = sd_bus_message_append(request, "ss", ud.c_str(), pboard.name().c_str());
  if (r >= 0) r = appendContents(request, pboard);
  if (r >= 0) {
    auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    r = sd_bus_call(bus_, request, static_cast<uint64_t>(usec), &error, &reply);
  }
  if (r < 0) {
    call.busError = busErrorText(r, &error);
    if (sd_bus_error_is_set(&error)) call.errorName = error.name;
  } else {
    int written = 0;
    Pasteboard result(pboard.name());
    const char* failure = nullptr;
    std::optional<std::string> wrong;
    if (sd_bus_message_read_basic(reply, 'b', &written) <= 0) wrong = "unreadable answer";
    if (!wrong) wrong = readContents(reply, result, std::size_t{128} << 20);  // what a bus message can carry
    if (!wrong && sd_bus_message_read_basic(reply, 's', &failure) <= 0) wrong = "unreadable answer";
    if (wrong) {
      call.busError = "the provider's answer is malformed: " + *wrong;
    } else {
      call.written = written != 0;
      if (failure && *failure) call.error = utf16FromUtf8(failure);
      if (call.written) pboard = std::move(result);
    }
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(request);
  sd_bus_message_unref(reply);
  return call;
}

bool ServicesClient::reloadServiceFiles() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "ReloadConfig", &error, nullptr, "");
  sd_bus_error_free(&error);
  return r >= 0;
}

}  // namespace quillora::bus
