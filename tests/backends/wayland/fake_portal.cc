// SPDX-License-Identifier: Apache-2.0
// A desktop portal of our own for the RemoteDesktop tests: it owns
// org.freedesktop.portal.Desktop on the bus of $DBUS_SESSION_BUS_ADDRESS,
// answers every request at once as a user who approves (or, with --refuse,
// refuses Start), hands out restore tokens token-1, token-2, ... and records
// each call, one line each, in RECORD.
//
//   fake_portal RECORD [--refuse]
//
// Prints "ready" once the name is owned.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "quillora/platform/system/file_contents.h"

namespace {

// Serves the portal's RemoteDesktop calls from a single-threaded loop in `main`, which reaches the
// handlers through two vtables. A handler reads its arguments in signature order, notes the call
// in the record and replies. The session set-up calls reply through `answer`, which follows the
// method reply with a Response signal; key events and Close get a plain empty reply. `record` and
// `refuse` are set once from the command line before the bus is opened.
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
std::string record;
bool refuse = false;
int tokens = 0;

// The whole record so far; the file is rewritten from it at each call.
std::string recorded;

// The record is replaced whole with every call noted, so the test never
// reads half a line; a test that has taken the record away starts it anew.
void note(const std::string& line) {
  // The error_code form does not throw. A path that cannot be checked counts as absent and starts
  // the record anew.
  std::error_code ec;
  if (!std::filesystem::exists(record, ec)) recorded.clear();
  recorded += line + "\n";
  (void)quillora::replaceFileAtomically(record, recorded);
}

// The a{sv} options of a request: strings and numbers as text.
std::map<std::string, std::string> readOptions(sd_bus_message* m) {
  std::map<std::string, std::string> out;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return out;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    sd_bus_message_read(m, "s", &key);
    // Looks at the variant without consuming it; `contents` is the signature inside, which decides
    // how to read it.
    sd_bus_message_peek_type(m, &type, &contents);
    if (contents && std::strcmp(contents, "s") == 0) {
      const char* v = nullptr;
      sd_bus_message_read(m, "v", "s", &v);
      out[key] = v;
    } else if (contents && std::strcmp(contents, "u") == 0) {
      uint32_t v = 0;
      sd_bus_message_read(m, "v", "u", &v);
      out[key] = std::to_string(v);
    } else {
      // The value must still be consumed, because a container can be left only at its end.
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return out;
}

// Drops the colon of the unique name and replaces the dots: ":1.42" gives "1_42", the form used in
// portal object paths.
std::string senderPart(sd_bus_message* m) {
  std::string s = sd_bus_message_get_sender(m) + 1;
  for (char& c : s)
    if (c == '.') c = '_';
  return s;
}

// Replies with the request's path, then ends the request with Response.
int answer(sd_bus_message* m, const std::string& token, uint32_t code, const std::map<std::string, std::string>& results) {
  // Built from the sender and the caller's own token, so the caller can work out the path and
  // listen for Response before it calls.
  const std::string request = std::string(kPath) + "/request/" + senderPart(m) + "/" + token;
  sd_bus_reply_method_return(m, "o", request.c_str());
  sd_bus_message* signal = nullptr;
  sd_bus_message_new_signal(sd_bus_message_get_bus(m), &signal, request.c_str(), "org.freedesktop.portal.Request",
                            "Response");
  sd_bus_message_append(signal, "u", code);
  sd_bus_message_open_container(signal, 'a', "{sv}");
  for (const auto& [key, value] : results) {
    sd_bus_message_open_container(signal, 'e', "sv");
    sd_bus_message_append(signal, "s", key.c_str());
    sd_bus_message_append(signal, "v", "s", value.c_str());
    sd_bus_message_close_container(signal);
  }
  sd_bus_message_close_container(signal);
  sd_bus_send(nullptr, signal, nullptr);
  sd_bus_message_unref(signal);
  // A positive value tells sd-bus that the call has been dealt with.
  return 1;
}

int createSession(sd_bus_message* m, void*, sd_bus_error*) {
  auto options = readOptions(m);
  note("CreateSession");
  // The path lies under /session, where the fallback vtable in `main` serves Close, so sessions
  // need no registration of their own.
  const std::string session = std::string(kPath) + "/session/" + senderPart(m) + "/" + options["session_handle_token"];
  return answer(m, options["handle_token"], 0, {{"session_handle", session}});
}

int selectDevices(sd_bus_message* m, void*, sd_bus_error*) {
  const char* session = nullptr;
  sd_bus_message_read(m, "o", &session);
  auto options = readOptions(m);
  // An option that was not sent shows as nothing after its equals sign.
  note("SelectDevices types=" + options["types"] + " persist_mode=" + options["persist_mode"] +
       " restore_token=" + options["restore_token"]);
  return answer(m, options["handle_token"], 0, {});
}

int start(sd_bus_message* m, void*, sd_bus_error*) {
  const char *session = nullptr, *parent = nullptr;
  sd_bus_message_read(m, "os", &session, &parent);
  auto options = readOptions(m);
  note(refuse ? "Start refused" : "Start");
  // Code 1 with no results, and the token counter stays where it was.
  if (refuse) return answer(m, options["handle_token"], 1, {});
  return answer(m, options["handle_token"], 0, {{"restore_token", "token-" + std::to_string(++tokens)}});
}

int notifyKeysym(sd_bus_message* m, void*, sd_bus_error*) {
  const char* session = nullptr;
  sd_bus_message_read(m, "o", &session);
  // Read just to get past the options to the keysym and state behind them.
  readOptions(m);
  int32_t keysym = 0;
  uint32_t state = 0;
  sd_bus_message_read(m, "iu", &keysym, &state);
  note("NotifyKeyboardKeysym " + std::to_string(keysym) + " " + std::to_string(state));
  return sd_bus_reply_method_return(m, "");
}

int closeSession(sd_bus_message* m, void*, sd_bus_error*) {
  note("Close");
  return sd_bus_reply_method_return(m, "");
}

// sd-bus checks a call against these signatures before running the handler, so the handlers read
// their arguments without checking types.
const sd_bus_vtable kRemoteDesktop[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("version", "u", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                       sd_bus_error*) { return sd_bus_message_append(reply, "u", 2u); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", createSession, 0),
    SD_BUS_METHOD("SelectDevices", "oa{sv}", "o", selectDevices, 0),
    SD_BUS_METHOD("Start", "osa{sv}", "o", start, 0),
    SD_BUS_METHOD("NotifyKeyboardKeysym", "oa{sv}iu", "", notifyKeysym, 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kSession[] = {SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Close", "", "", closeSession, 0),
                                  SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fake_portal RECORD [--refuse]\n");
    return 2;
  }
  record = argv[1];
  refuse = argc > 2 && std::strcmp(argv[2], "--refuse") == 0;
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return 1;
  sd_bus_add_object_vtable(bus, nullptr, kPath, "org.freedesktop.portal.RemoteDesktop", kRemoteDesktop, nullptr);
  // A fallback covers every path below the prefix, whatever the sender and token in it.
  sd_bus_add_fallback_vtable(bus, nullptr, (std::string(kPath) + "/session").c_str(), "org.freedesktop.portal.Session",
                             kSession, nullptr, nullptr);
  // Requested after both vtables are in place, so whoever sees the name finds the methods there.
  if (sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) < 0) return 1;
  std::printf("ready\n");
  // Output to a pipe is buffered, so without the flush a waiting test would not see the line.
  std::fflush(stdout);
  for (;;) {
    int r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    // Waits without a timeout, and only when nothing is left to process. The loop has no normal
    // end: it leaves with status 1 once the bus fails.
    if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
  }
}
