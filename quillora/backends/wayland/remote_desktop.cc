// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/wayland/remote_desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/system/atomic_file.h"

namespace quillora::wayland {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemote = "org.freedesktop.portal.RemoteDesktop";
constexpr uint32_t kKeyboard = 1, kPersistUntilRevoked = 2;
// Keysyms rather than evdev key codes, because NotifyKeyboardKeysym takes them; no keyboard layout
// has to be known here.
constexpr int32_t kControlL = 0xffe3, kLowerV = 0x76;
// Exclusive limit, shared by both directions: keepToken writes at most 4095 bytes, so what it
// stores can be told by readToken from a file that fills the whole buffer.
constexpr std::size_t kTokenLimit = 4096;

using Value = std::variant<std::string, uint32_t>;
using Options = std::vector<std::pair<const char*, Value>>;

// Adds one a{sv} argument, the form in which portal methods take their options. The variant's
// alternative decides the type on the wire, so a number must be a uint32_t to go out as 'u'. An
// empty list still adds an empty map.
void appendOptions(sd_bus_message* m, const Options& options) {
  sd_bus_message_open_container(m, 'a', "{sv}");
  for (const auto& [key, value] : options) {
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", key);
    if (const auto* s = std::get_if<std::string>(&value)) sd_bus_message_append(m, "v", "s", s->c_str());
    else sd_bus_message_append(m, "v", "u", std::get<uint32_t>(value));
    sd_bus_message_close_container(m);
  }
  sd_bus_message_close_container(m);
}

// The Response a portal request ends with: 0 granted, 1 refused, 2 ended
// otherwise; its string results.
struct Response {
  bool received = false;
  // Starts as a failure: a request that could not be sent, timed out or was never made reads like
  // one that ended without a grant. Callers therefore need to test only for 0.
  uint32_t code = 2;
  std::map<std::string, std::string> strings;
};

// Runs inside sd_bus_process and fills the Response that request() is waiting on. The received
// flag is set before parsing, so a malformed body ends the wait too; if even the code cannot be
// read, it stays 2.
int onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* r = static_cast<Response*>(data);
  r->received = true;
  if (sd_bus_message_read(m, "u", &r->code) < 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_read(m, "s", &key) < 0 || sd_bus_message_peek_type(m, &type, &contents) < 0) return 0;
    const char* text = nullptr;
    // Object paths are accepted beside strings, so a handle is found whichever of the two types it
    // is sent as. The text points into the message, hence the copy into the map.
    if (contents && (std::strcmp(contents, "s") == 0 || std::strcmp(contents, "o") == 0) &&
        sd_bus_message_read(m, "v", contents, &text) >= 0 && text) {
      r->strings[key] = text;
    } else {
      // The value has to be consumed even when it is of no use: an entry can be left only once it
      // has been read to its end.
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  return 0;
}

// One connection to the user's bus, and the names derived from it. Call version() first: it is the
// method that checks for a missing connection, and request, call and close rely on its having
// answered.
class Portal {
 public:
  Portal() {
    if (sd_bus_open_user(&bus_) < 0) bus_ = nullptr;
    const char* unique = nullptr;
    if (bus_ && sd_bus_get_unique_name(bus_, &unique) >= 0) {
      // The portal builds request paths from the caller's unique name, changed to fit an object
      // path: ":1.42" becomes "1_42".
      sender_ = unique + 1;  // without the ':'
      for (char& c : sender_)
        if (c == '.') c = '_';
    }
  }
  ~Portal() { sd_bus_flush_close_unref(bus_); }
  Portal(const Portal&) = delete;
  Portal& operator=(const Portal&) = delete;

  // The RemoteDesktop interface's version; none without one.
  std::optional<uint32_t> version() {
    if (!bus_) return std::nullopt;
    uint32_t v = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Reading the property doubles as the probe for the interface; an error of whatever kind
    // counts as not offered.
    int r = sd_bus_get_property_trivial(bus_, kPortal, kPath, kRemote, "version", &error, 'u', &v);
    sd_bus_error_free(&error);
    if (r < 0) return std::nullopt;
    return v;
  }

  // Calls `method` with the arguments `append` adds and waits for the
  // request's Response.
  template <class Append>
  Response request(const char* method, Append append, std::chrono::milliseconds wait) {
    Response response;
    // The counter gives each request a path of its own, so a late answer to one is not taken for
    // the next. The first request of sender 1_42 is matched at
    // /org/freedesktop/portal/desktop/request/1_42/quillora1.
    const std::string token = "quillora" + std::to_string(++requests_);
    const std::string path = std::string(kPath) + "/request/" + sender_ + "/" + token;
    sd_bus_slot* slot = nullptr;
    // Matched before the call, so that an answer at once is not missed.
    if (sd_bus_match_signal(bus_, &slot, nullptr, path.c_str(), "org.freedesktop.portal.Request", "Response",
                            onResponse, &response) < 0)
      return response;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    bool sent = sd_bus_message_new_method_call(bus_, &call, kPortal, kPath, kRemote, method) >= 0;
    if (sent) {
      // The callback must send the token as handle_token, or the portal will not answer on the
      // path matched above.
      append(call, token);
      // These ten seconds cover only the method's reply, which carries the request's handle. The
      // user's decision comes later, as the Response signal.
      sent = sd_bus_call(bus_, call, 10'000'000, &error, &reply) >= 0;
    }
    // A portal older than the handle_token convention answers on a path of
    // its own choosing: listen there too.
    const char* handle = nullptr;
    sd_bus_slot* other = nullptr;
    if (sent && sd_bus_message_read(reply, "o", &handle) > 0 && path != handle)
      sd_bus_match_signal(bus_, &other, nullptr, handle, "org.freedesktop.portal.Request", "Response", onResponse,
                          &response);
    // Counted from the reply, so the time spent in the call comes on top of `wait`.
    const auto deadline = Clock::now() + wait;
    while (sent && !response.received && Clock::now() < deadline) {
      int r = sd_bus_process(bus_, nullptr);
      if (r < 0) break;
      // Something was handled and more may be queued, so process again before sleeping.
      if (r > 0) continue;
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (left > 0 && sd_bus_wait(bus_, static_cast<uint64_t>(left)) < 0) break;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    // Dropping the slots removes the matches, which hold a pointer to the local response; they
    // must not outlive this function.
    sd_bus_slot_unref(slot);
    sd_bus_slot_unref(other);
    return response;
  }

  bool call(const char* method, const char* session, int32_t keysym, uint32_t state) {
    sd_bus_message* m = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    bool ok = sd_bus_message_new_method_call(bus_, &m, kPortal, kPath, kRemote, method) >= 0 &&
              sd_bus_message_append(m, "o", session) >= 0;
    if (ok) {
      // The options map sits between the session and the key, even when empty: the arguments have
      // to form oa{sv}iu.
      appendOptions(m, {});
      ok = sd_bus_message_append(m, "iu", keysym, state) >= 0 && sd_bus_call(bus_, m, 10'000'000, &error, nullptr) >= 0;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(m);
    return ok;
  }

  void close(const std::string& session) {
    sd_bus_call_method(bus_, kPortal, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                       "");
  }

 private:
  sd_bus* bus_ = nullptr;
  std::string sender_;
  int requests_ = 0;
};

std::optional<std::string> readToken(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string token(kTokenLimit, '\0');
  ssize_t n = read(fd.get(), token.data(), token.size());
  // An empty file gives no token, and a full buffer means the file may be longer than what was
  // read.
  if (n <= 0 || static_cast<std::size_t>(n) == kTokenLimit) return std::nullopt;
  token.resize(static_cast<std::size_t>(n));
  return token;
}

// A folder of the user's own: made when missing, refused when it is a link
// or belongs to somebody else.
bool ownFolder(const std::filesystem::path& folder) {
  // Makes one level only; a missing parent is a failure. An existing entry goes on to lstat, which
  // looks at a link itself and not at its target.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// Failing to store the token is not reported: the paste still goes ahead.
void keepToken(const std::filesystem::path& file, const std::string& token) {
  if (token.empty() || token.size() >= kTokenLimit) return;
  // Outer folder first, since the inner one is made inside it. For
  // ~/.local/state/quillora/remote-desktop.token these are state, then quillora; .local must
  // already exist.
  if (!ownFolder(file.parent_path().parent_path()) || !ownFolder(file.parent_path())) return;
  AtomicWriteOptions options;
  options.newFileMode = 0600;
  (void)writeFileAtomically(file, token, options);
}

}  // namespace

std::optional<std::filesystem::path> remoteDesktopTokenFile() {
  std::filesystem::path state;
  // A relative value is ignored as if unset: XDG_STATE_HOME=state falls through to HOME.
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s == '/') state = s;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') state = std::filesystem::path(home) / ".local" / "state";
  else return std::nullopt;
  return state / "quillora" / "remote-desktop.token";
}

// Runs the portal's sequence of CreateSession, SelectDevices and Start, then sends the keys.
// NotOffered means there is no such interface; a refusal, a timeout or an error after that is
// Failed. Only Start waits for `answerWait`, as that is where the user may be asked.
Keystroke typePasteThroughPortal(std::chrono::milliseconds answerWait) {
  Portal portal;
  std::optional<uint32_t> version = portal.version();
  if (!version) return Keystroke::NotOffered;
  constexpr std::chrono::milliseconds kQuick{10000};

  Response created = portal.request(
      "CreateSession",
      [](sd_bus_message* m, const std::string& token) {
        appendOptions(m, {{"handle_token", token}, {"session_handle_token", token}});
      },
      kQuick);
  auto handle = created.strings.find("session_handle");
  if (created.code != 0 || handle == created.strings.end()) return Keystroke::Failed;
  const std::string session = handle->second;

  const std::optional<std::filesystem::path> tokenFile = remoteDesktopTokenFile();
  // The persist_mode and restore_token options came with version 2 of the interface.
  const bool persist = *version >= 2 && tokenFile;
  std::optional<std::string> restore = persist ? readToken(*tokenFile) : std::nullopt;
  Response selected = portal.request(
      "SelectDevices",
      [&](sd_bus_message* m, const std::string& token) {
        sd_bus_message_append(m, "o", session.c_str());
        Options options{{"handle_token", token}, {"types", kKeyboard}};
        if (persist) options.emplace_back("persist_mode", kPersistUntilRevoked);
        if (restore) options.emplace_back("restore_token", *restore);
        appendOptions(m, options);
      },
      kQuick);
  // Keeps its code of 2 when SelectDevices did not succeed, so the typing is skipped and the
  // session is still closed.
  Response started;
  if (selected.code == 0) {
    started = portal.request(
        "Start",
        [&](sd_bus_message* m, const std::string& token) {
          sd_bus_message_append(m, "os", session.c_str(), "");
          appendOptions(m, {{"handle_token", token}});
        },
        answerWait);
  }
  bool typed = false;
  if (started.code == 0) {
    // A restore token is good for one use, so the new one replaces it at each start, before
    // typing, and is kept even if a key fails.
    if (auto t = started.strings.find("restore_token"); persist && t != started.strings.end())
      keepToken(*tokenFile, t->second);
    // The chain stops at the first failure. The Ctrl release below stands to the left of its && so
    // that it is sent even then, while the earlier result still counts.
    typed = portal.call("NotifyKeyboardKeysym", session.c_str(), kControlL, 1) &&
            portal.call("NotifyKeyboardKeysym", session.c_str(), kLowerV, 1) &&
            portal.call("NotifyKeyboardKeysym", session.c_str(), kLowerV, 0);
    // Released whatever happened to the others, so that Ctrl is not left down.
    typed = portal.call("NotifyKeyboardKeysym", session.c_str(), kControlL, 0) && typed;
  }
  // Reached on success and failure alike once a session exists.
  portal.close(session);
  return typed ? Keystroke::Sent : Keystroke::Failed;
}

}  // namespace quillora::wayland
