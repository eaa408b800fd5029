// SPDX-License-Identifier: Apache-2.0
// The caller's side of a service request on the session bus: what the
// desktop's Services menu does once the user has picked an entry.
//
//   ServicesClient client;                      // throws BusUnavailable
//   ServiceCall call = client.perform("Quillora", "doUpperService", pboard);
//   if (call.busError) ...                      // the provider could not be reached
//   else if (call.error) ...                    // the handler's own message
//   else if (call.written) ... pboard holds the result ...
//
// The call starts the provider through bus activation when it is not running.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"

typedef struct sd_bus sd_bus;

namespace quillora::bus {

struct QUILLORA_API ServiceCall {
  std::optional<std::string> busError;   // no answer, or an error reply (its name and message)
  std::optional<std::string> errorName;  // the error reply's name, e.g. org.freedesktop.DBus.Error.AccessDenied
  std::optional<std::u16string> error;   // the handler's failure message
  bool written = false;                  // the handler wrote the pasteboard
};

class QUILLORA_API ServicesClient {
 public:
  // The session bus ($DBUS_SESSION_BUS_ADDRESS, else the user bus).
  ServicesClient();
  ~ServicesClient();
  ServicesClient(const ServicesClient&) = delete;
  ServicesClient& operator=(const ServicesClient&) = delete;

  // Sends `pboard` to the handler; on success `pboard` holds what the
  // handler left on it, otherwise it is untouched.
  ServiceCall perform(std::string_view port, std::string_view handler, Pasteboard& pboard,
                      std::u16string_view userData = {},
                      std::chrono::seconds timeout = std::chrono::seconds(120));

  // Asks the bus to re-read its service files (after they were installed or
  // removed). Answers false when the bus refused.
  bool reloadServiceFiles();

 private:
  sd_bus* bus_ = nullptr;
};

}  // namespace quillora::bus
