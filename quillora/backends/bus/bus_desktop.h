// SPDX-License-Identifier: Apache-2.0
// The desktop of a real Linux session: Quillora as a services provider on
// the D-Bus session bus, with the desktop's clipboard, dialogs and bell.
//
//   BusDesktop desktop(Bundle(Bundle::defaultRoot()));   // throws BusUnavailable
//   return providerMain(desktop, hooks);
//
// Registration owns the bus name of the port (org.quillora.Quillora, see
// bus_protocol.h) and exports one object with a method per handler of the
// bundle's service definitions for that port. A call runs the handler on a
// pasteboard made from the request and answers the pasteboard as the handler
// left it. Calls are taken only from the user the provider runs as; anyone
// else, and any malformed or oversized request, gets an error reply, and the
// provider goes on serving.
//
// The bus is the one that activated the process ($DBUS_STARTER_ADDRESS),
// else the session bus ($DBUS_SESSION_BUS_ADDRESS, else the user bus).
// runUntilDate runs the bus until the deadline on the real clock. The general
// pasteboard is the desktop's CLIPBOARD; activeApplication names the class of
// the focused X11 window.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/desktop/desktop.h"

#include <systemd/sd-bus.h>

namespace quillora::bus {

class SystemClipboard;
class X11Display;

// No session bus could be reached.
struct QUILLORA_API BusUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class QUILLORA_API BusDesktop : public Desktop {
 public:
  explicit BusDesktop(Bundle bundle);
  ~BusDesktop() override;
  BusDesktop(const BusDesktop&) = delete;
  BusDesktop& operator=(const BusDesktop&) = delete;

  // Desktop
  void registerServicesProvider(ServicesProvider& provider, std::string_view portName) override;
  void unregisterServicesProvider(std::string_view portName) override;
  void updateDynamicServices() override;
  [[nodiscard]] TimePoint now() override { return std::chrono::system_clock::now(); }
  void runUntilDate(TimePoint deadline) override;
  void activateIgnoringOtherApps(bool) override {}
  [[noreturn]] void terminate() override;
  int runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                 std::u16string_view defaultButton, std::optional<std::u16string_view> alternateButton,
                                 std::optional<std::u16string_view> otherButton) override;
  void beep() override;
  void log(std::u16string_view message) override;
  [[nodiscard]] std::map<std::string, std::u16string> activeApplication() override;
  bool openFile(const std::string& path) override;
  [[nodiscard]] const Bundle& mainBundle() override { return bundle_; }
  [[nodiscard]] Pasteboard& generalPasteboard() override;

  // How the desktop's clipboard is opened, on first use (by default
  // SystemClipboard::open); a back-end above this one brings its own.
  void setClipboardOpener(std::function<std::unique_ptr<SystemClipboard>()> opener) { openClipboard_ = std::move(opener); }

 private:
  static int onCall(sd_bus_message* m, void* self, sd_bus_error* error);
  int serve(sd_bus_message* m, sd_bus_error* error);
  [[nodiscard]] bool callerAllowed(sd_bus_message* m);
  void publishGeneralPasteboard();
  SystemClipboard* clipboard();
  X11Display* display();
  // Delivers what the bus has ready; stops at the deadline.
  void dispatch(TimePoint deadline);

  Bundle bundle_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  ServicesProvider* provider_ = nullptr;
  std::string busName_;
  bool ownsName_ = false;
  std::vector<std::string> methods_;
  std::vector<sd_bus_vtable> vtable_;
  std::map<std::string, bool, std::less<>> callers_;  // unique name -> allowed (names are never reused)
  std::exception_ptr pending_;  // thrown inside a bus callback, rethrown once the bus returns
  Pasteboard general_{std::string(NSGeneralPboard)};
  int publishedChange_ = 0;
  std::function<std::unique_ptr<SystemClipboard>()> openClipboard_;
  std::unique_ptr<SystemClipboard> clipboard_;
  std::unique_ptr<X11Display> display_;
  bool clipboardTried_ = false, displayTried_ = false;
};

}  // namespace quillora::bus
