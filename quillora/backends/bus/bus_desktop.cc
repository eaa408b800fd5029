// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/bus_desktop.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "quillora/backends/bus/bus_protocol.h"
#include "quillora/backends/bus/dialogs.h"
#include "quillora/backends/bus/system_clipboard.h"
#include "quillora/backends/bus/x11_display.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/format.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/desktop/run_loop.h"
#include "quillora/platform/desktop/terminal.h"
#include "quillora/platform/text/utf.h"

namespace quillora::bus {

namespace {

// Connects a services provider to the session bus, running one registered provider's handlers for
// callers of the same user. The constructor opens the connection, registerServicesProvider exports
// an object built from the bundle's definitions, and dispatch then alternates between bus messages
// and the run loop's due calls. A message goes through onCall to serve, which checks the caller,
// fills a pasteboard, runs the handler and sends the reply. Exceptions from handlers are parked in
// pending_ until sd-bus has returned, and changes a handler makes to the general pasteboard are
// pushed to the desktop's clipboard before the reply goes out.
constexpr std::size_t kMaxUserDataBytes = 64 << 10;
constexpr std::size_t kMaxCallers = 1024;

std::u16string u16(std::string_view s) { return utf16FromUtf8(s); }

}  // namespace

BusDesktop::BusDesktop(Bundle bundle) : bundle_(std::move(bundle)) {
  int r;
  const char* starter = std::getenv("DBUS_STARTER_ADDRESS");
  if (starter && *starter) {
    r = sd_bus_new(&bus_);
    if (r >= 0) r = sd_bus_set_address(bus_, starter);
    // Makes the connection introduce itself to a bus daemon and get a unique name;
    // sd_bus_open_user does this by itself, a connection built by hand does not.
    if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
    if (r >= 0) r = sd_bus_start(bus_);
  } else {
    r = sd_bus_open_user(&bus_);
  }
  if (r < 0) {
    // The destructor does not run when a constructor throws, so the connection has to be released
    // here.
    bus_ = sd_bus_unref(bus_);
    throw BusUnavailable(std::string("cannot connect to the session bus: ") + std::strerror(-r));
  }
}

BusDesktop::~BusDesktop() {
  // The slot carries `this` as its callback data, so it goes before the connection; closing then
  // flushes replies that are still queued.
  slot_ = sd_bus_slot_unref(slot_);
  bus_ = sd_bus_flush_close_unref(bus_);
}

void BusDesktop::registerServicesProvider(ServicesProvider& provider, std::string_view portName) {
  // Both are needed: a port such as "My-Port" has a valid bus name but no object path, and is
  // refused here.
  std::optional<std::string> name = busNameForPort(portName), path = objectPathForPort(portName);
  if (!name || !path) {
    log(formatString(u"cannot register the port %@ on the bus", {portName}));
    return;
  }
  if (slot_) unregisterServicesProvider(portName);
  provider_ = &provider;
  busName_ = *name;

  methods_.clear();
  for (const ServiceDefinition& d : bundle_.allServiceDefinitions()) {
    // sd-bus rejects the whole table if one member name is invalid, so a bad handler name is
    // dropped alone and the others stay callable.
    if (d.port != portName || !sd_bus_member_name_is_valid(d.handler.c_str())) continue;
    bool seen = false;
    // Several definitions may share a handler, but a table may name a method only once.
    for (const std::string& m : methods_) seen |= m == d.handler;
    if (!seen) methods_.push_back(d.handler);
  }
  // The caller check is ours (callerAllowed), cached per caller, so sd-bus's
  // own privilege query is left out.
  vtable_.clear();
  vtable_.push_back(SD_BUS_VTABLE_START(0));
  // methods_ must be complete before this loop: the entries point at its strings, and a later
  // push_back could move them. sd-bus keeps the pointer to the table too, so neither vector may
  // change while slot_ is alive.
  for (const std::string& m : methods_)
    vtable_.push_back(SD_BUS_METHOD_WITH_NAMES(m.c_str(), kRequestSignature, "userData\0pasteboard\0types\0contents\0",
                                               kReplySignature, "written\0types\0contents\0error\0", &BusDesktop::onCall,
                                               SD_BUS_VTABLE_UNPRIVILEGED));
  vtable_.push_back(SD_BUS_VTABLE_END);
  int r = sd_bus_add_object_vtable(bus_, &slot_, path->c_str(), std::string(kInterface).c_str(), vtable_.data(), this);
  if (r < 0) {
    log(formatString(u"cannot export %@: %@", {*path, std::string_view(std::strerror(-r))}));
    return;
  }
  // The name is requested only after the object is exported, so a call that was waiting for the
  // name finds its method. With flags 0 there is no queueing: if another connection owns the name,
  // the request fails with -EEXIST.
  r = sd_bus_request_name(bus_, busName_.c_str(), 0);
  ownsName_ = r >= 0;
  if (!ownsName_)
    log(formatString(u"cannot own the bus name %@: %@",
                     {busName_, std::string_view(r == -EEXIST ? "another provider has it" : std::strerror(-r))}));
}

void BusDesktop::unregisterServicesProvider(std::string_view portName) {
  std::optional<std::string> name = busNameForPort(portName);
  // Does nothing for a port other than the registered one.
  if (!name || *name != busName_) return;
  if (ownsName_) {
    // This call blocks for the bus's answer. Calls routed here earlier arrive before that answer
    // and wait in the read queue, which the loop below empties.
    sd_bus_release_name(bus_, busName_.c_str());
    ownsName_ = false;
    // Calls the bus routed here before the name was released are still
    // answered; later ones start a new provider. None is lost at the hand-over.
    for (int i = 0; i < 10000; ++i) {
      int r = sd_bus_process(bus_, nullptr);
      // There is no dispatch above to rethrow into, so a parked exception is unwrapped on the
      // spot: a PlatformException is logged, others are dropped, and draining goes on.
      if (pending_) {
        try {
          std::rethrow_exception(pending_);
        } catch (const PlatformException& e) {
          log(formatString(u"%@", {e.description()}));
        } catch (...) {
          // ending anyway
        }
        pending_ = nullptr;
      }
      // 0 means the queue is empty, a negative value that the connection failed; the loop's bound
      // stops it if messages keep coming.
      if (r <= 0) break;
    }
  }
  // Dropped only after the drain, since the calls answered there still need the exported object
  // and provider_.
  slot_ = sd_bus_slot_unref(slot_);
  provider_ = nullptr;
  sd_bus_flush(bus_);
}

void BusDesktop::updateDynamicServices() {
  // The bus re-reads its service files; nobody waits for the answer.
  sd_bus_call_method_async(bus_, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReloadConfig", nullptr, nullptr, "");
}

void BusDesktop::runUntilDate(TimePoint deadline) { dispatch(deadline); }

void BusDesktop::dispatch(TimePoint deadline) {
  for (;;) {
    // Handles at most one message a call: positive means progress was made, 0 that nothing is
    // ready.
    int r = sd_bus_process(bus_, nullptr);
    if (pending_) {
      std::exception_ptr e = pending_;
      // Cleared before the rethrow, so that a caller who catches the exception and dispatches
      // again does not get it a second time.
      pending_ = nullptr;
      std::rethrow_exception(e);
    }
    if (r < 0) {
      log(formatString(u"lost the session bus: %@", {std::string_view(std::strerror(-r))}));
      terminate();
    }
    // Deferred calls run between bus messages, never inside a handler.
    RunLoop& loop = RunLoop::current();
    loop.runDueCalls(now());
    // Read again because the due calls may have taken time. As the deadline is tested only here,
    // even a deadline already past gets one round of bus and run loop work.
    TimePoint current = now();
    if (current >= deadline) return;
    // More messages may be ready, so the wait is skipped until the queue is empty.
    if (r > 0) continue;
    const TimePoint wake = std::min(deadline, loop.nextDueTime().value_or(deadline));
    // With the deadline 5 s away and a deferred call due in 200 ms, this waits 200000
    // microseconds. A call already overdue gives a negative span, which unsigned would become a
    // near-endless wait; hence the floor of 0.
    auto wait = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(wake - current).count());
    r = sd_bus_wait(bus_, static_cast<uint64_t>(wait));
    // A signal only interrupts the wait, and the loop goes round again; other errors end the
    // application.
    if (r < 0 && r != -EINTR) {
      log(formatString(u"lost the session bus: %@", {std::string_view(std::strerror(-r))}));
      terminate();
    }
  }
}

int BusDesktop::onCall(sd_bus_message* m, void* self, sd_bus_error* error) {
  // No exception may unwind through sd-bus: it is kept and rethrown once
  // sd_bus_process has returned.
  auto* desktop = static_cast<BusDesktop*>(self);
  try {
    return desktop->serve(m, error);
  } catch (...) {
    // The first exception wins: serve may already have parked an ApplicationTerminated when a
    // later step, such as building the reply, throws.
    if (!desktop->pending_) desktop->pending_ = std::current_exception();
    return sd_bus_error_set(error, SD_BUS_ERROR_FAILED, "the service failed");
  }
}

// Compares the sender's user with ours and remembers the answer by unique name, since asking is a
// round trip to the bus. If the query fails, the caller is refused.
bool BusDesktop::callerAllowed(sd_bus_message* m) {
  const char* sender = sd_bus_message_get_sender(m);
  if (!sender) return false;
  if (auto it = callers_.find(sender); it != callers_.end()) return it->second;
  sd_bus_creds* creds = nullptr;
  bool allowed = false;
  // Only what the bus itself vouches for: the user it saw connect, which
  // sd-bus reports as the effective uid. Fields sd-bus would add from /proc
  // (SD_BUS_CREDS_AUGMENT) are racy against a recycled process id, so they
  // are never asked for.
  if (sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID, &creds) >= 0) {
    uid_t uid = 0;
    if (sd_bus_creds_get_euid(creds, &uid) >= 0) allowed = uid == geteuid();
  }
  sd_bus_creds_unref(creds);
  // Short-lived callers would otherwise grow the map without end; after clearing, a caller is
  // simply asked about again.
  if (callers_.size() >= kMaxCallers) callers_.clear();
  callers_.emplace(sender, allowed);
  return allowed;
}

int BusDesktop::serve(sd_bus_message* m, sd_bus_error* error) {
  // Comes before any argument is read, so a refused caller's data is never parsed.
  if (!callerAllowed(m))
    return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "only the session's own user may call these services");
  if (!provider_) return sd_bus_error_set(error, SD_BUS_ERROR_FAILED, "no provider is registered");
  const char* member = sd_bus_message_get_member(m);
  const char* userData = nullptr;
  const char* name = nullptr;
  // Both strings point into the message and stay valid as long as it does.
  if (sd_bus_message_read(m, "ss", &userData, &name) < 0)
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "unreadable user data or pasteboard name");
  if (std::strlen(userData) > kMaxUserDataBytes)
    return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "user data too long");
  if (std::strlen(name) > kMaxNameBytes)
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "pasteboard name too long");
  Pasteboard pboard(name);
  if (std::optional<std::string> wrong = readContents(m, pboard)) {
    // The error name is chosen from readContents's wording ("more than 32 pasteboard types",
    // "contents over 32 MiB"), so rewording those texts there changes what callers receive here.
    bool tooLarge = wrong->find(" over ") != std::string::npos || wrong->find("more than") != std::string::npos;
    return sd_bus_error_set(error, tooLarge ? SD_BUS_ERROR_LIMITS_EXCEEDED : SD_BUS_ERROR_INVALID_ARGS,
                            wrong->c_str());
  }
  std::u16string data = u16(userData);

  // Taken after the request has been filled in, so that only the handler's own writes count as
  // `written`.
  int before = pboard.changeCount();
  std::optional<std::u16string> failure;
  bool known = false;
  try {
    known = provider_->performService(member, pboard, data, failure);
  } catch (const ApplicationTerminated&) {
    // The request was served (the statistics service ends the process after
    // its alert): answer it, then end.
    pending_ = std::current_exception();
    known = true;
  } catch (const PlatformException& e) {
    // The caller gets the error as its reply, and the same exception is rethrown once sd-bus
    // returns.
    pending_ = std::current_exception();
    publishGeneralPasteboard();
    return sd_bus_error_set(error, SD_BUS_ERROR_FAILED, utf8FromUtf16(e.description()).c_str());
  }
  publishGeneralPasteboard();
  if (!known) return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no handler %s", member);

  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  // An int, not a bool: sd-bus reads an int through the pointer for type 'b'.
  int written = pboard.changeCount() != before;
  if (r >= 0) r = sd_bus_message_append_basic(reply, 'b', &written);
  if (r >= 0) r = appendContents(reply, pboard);
  std::string text = failure ? utf8FromUtf16(*failure) : std::string();
  if (r >= 0) r = sd_bus_message_append_basic(reply, 's', text.c_str());
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  // Checked before anything is sent: a message over the bus's limits would
  // cost the connection, and every request queued on it.
  if (r == -E2BIG)
    return sd_bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "the result is larger than the %zu MiB of a bus message",
                             kMaxArrayBytes >> 20);
  if (r < 0) return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "the result does not fit in a bus message");
  // A positive result tells sd-bus that the call has been answered.
  return 1;
}

SystemClipboard* BusDesktop::clipboard() {
  if (!clipboardTried_) {
    clipboardTried_ = true;
    clipboard_ = SystemClipboard::open();
  }
  return clipboard_.get();
}

X11Display* BusDesktop::display() {
  // Opening is tried once; a failure is remembered, so later calls do not try the X server again.
  if (!displayTried_) {
    displayTried_ = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) display_ = X11Display::open();
  }
  return display_.get();
}

Pasteboard& BusDesktop::generalPasteboard() {
  // A fresh look at the desktop's CLIPBOARD each time it is asked for.
  if (SystemClipboard* c = clipboard()) c->load(SelectionKind::Clipboard, general_);
  // Noted after the load, so that loading does not count as a change. If the count is 7 here and a
  // handler's write makes it 8, publishGeneralPasteboard stores the result.
  publishedChange_ = general_.changeCount();
  return general_;
}

void BusDesktop::publishGeneralPasteboard() {
  if (general_.changeCount() == publishedChange_) return;
  // Recorded before the store, so a failed store is logged once and not repeated after the next
  // request.
  publishedChange_ = general_.changeCount();
  SystemClipboard* c = clipboard();
  if (!c) return;
  if (std::optional<std::string> wrong = c->store(SelectionKind::Clipboard, general_))
    log(formatString(u"cannot put the result on the clipboard: %@", {*wrong}));
}

// Ends the application by unwinding: inside a handler the exception is parked and the request
// still answered, from dispatch it goes straight to the caller.
void BusDesktop::terminate() { throw ApplicationTerminated{}; }

int BusDesktop::runInformationalAlertPanel(std::u16string_view title, std::u16string_view message,
                                           std::u16string_view defaultButton,
                                           std::optional<std::u16string_view> alternateButton,
                                           std::optional<std::u16string_view> otherButton) {
  return runAlertPanel(AlertPanel::from(title, message, defaultButton, alternateButton, otherButton));
}

void BusDesktop::beep() {
  if (X11Display* d = display()) d->bell();
  else ringTerminalBell();
}

void BusDesktop::log(std::u16string_view message) { writeLogLine(message, true, true); }

std::map<std::string, std::u16string> BusDesktop::activeApplication() {
  // Without a display or a window class the answer is an empty map.
  if (X11Display* d = display()) {
    if (std::optional<std::string> name = d->activeWindowClass()) return {{"NSApplicationName", u16(*name)}};
  }
  return {};
}

bool BusDesktop::openFile(const std::string& path) { return runProgram({"xdg-open", path}, ProgramOptions().silent()).status == 0; }

}  // namespace quillora::bus
