// SPDX-License-Identifier: Apache-2.0
// A private desktop session for tests that talk to real peers: an X server
// (Xvfb, on a display it picks itself) and a session bus (dbus-daemon on a
// socket in a temporary folder, activating services from that folder).
//
//   if (auto m = DesktopSession::missing({"Xvfb", "dbus-daemon", "xclip"})) GTEST_SKIP() << *m << " is not installed";
//   DesktopSession s;
//   ASSERT_TRUE(s.problem().empty()) << s.problem();
//   s.select("primary", "UTF8_STRING", "hello");
//   s.quillora({"menu", "doUpperService"});
//   EXPECT_EQ(s.selection("clipboard", "UTF8_STRING"), "HELLO");
//
// The test process itself joins the session (its DISPLAY and
// DBUS_SESSION_BUS_ADDRESS point there), so in-process clients reach the
// same bus and display. Dialogs are told to use the terminal form.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quillora/platform/base/subprocess.h"
#include "tests/support/scratch_folder.h"

extern char** environ;

namespace quillora::testing {

class DesktopSession {
 public:
  // The first of `programs` that is not installed, or none.
  static std::optional<std::string> missing(std::initializer_list<std::string_view> programs) {
    for (std::string_view p : programs)
      if (!programExists(p)) return std::string(p);
    return std::nullopt;
  }

  // `otherUsers`: the bus lets other users connect, so that the provider's
  // own check is what refuses them.
  explicit DesktopSession(bool otherUsers = true) {
    try {
      scratch_ = std::make_unique<ScratchFolder>("quillora-session");
    } catch (const std::exception& e) {
      problem_ = e.what();
      return;
    }
    dir_ = scratch_->path();
    chmod(dir_.c_str(), 0755);  // reachable for a caller of another uid
    std::filesystem::create_directories(dir_ / "share" / "dbus-1" / "services");
    std::filesystem::create_directories(dir_ / "config");
    startX();
    if (problem_.empty()) startBus(otherUsers);
    if (problem_.empty()) {
      // setenv keeps copies of its own: putenv would keep (and leak) ours.
      for (const std::string& e : environment()) {
        const std::size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
      }
    }
  }

  ~DesktopSession() {
    if (auto pid = providerPid()) kill(*pid, SIGTERM);
    stop(busPid_);
    stop(xPid_);
  }  // the scratch folder goes after the programs that used it

  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  [[nodiscard]] const std::string& problem() const { return problem_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  [[nodiscard]] const std::string& busAddress() const { return busAddress_; }

  [[nodiscard]] std::vector<std::string> environment() const {
    return {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
            "XDG_DATA_HOME=" + (dir_ / "share").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
            "QUILLORA_DIALOG=terminal", "WAYLAND_DISPLAY=",
            // The selection lock goes in the session's folder, not in /tmp.
            "XDG_RUNTIME_DIR=" + dir_.string()};
  }

  // Runs a program in the session; standard output is captured.
  ProgramResult run(const std::vector<std::string>& argv, std::optional<std::string_view> input = std::nullopt) const {
    ProgramOptions options;
    options.environment = environment();
    if (input) options.feed(*input);
    return runProgram(argv, options.capture());
  }

  // Runs quillora, standard error folded into the result's `err`.
  struct Outcome {
    int status;
    std::string out, err;
  };
  Outcome quillora(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) const {
    std::filesystem::path errFile = dir_ / ("stderr-" + std::to_string(++runs_));
    std::vector<std::string> argv{"sh", "-c", "exec \"$@\" 2>\"$0\"", errFile.string()};
    argv.insert(argv.end(), prefix.begin(), prefix.end());
    argv.push_back(QUILLORA_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramResult r = run(argv);
    std::ifstream in(errFile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {r.status, r.out, err};
  }

  // Another client, xclip, owns `selection` with one target.
  bool select(const std::string& selection, const std::string& target, std::string_view data) const {
    // xclip stays behind to serve the selection: it gets none of our descriptors.
    ProgramOptions options;
    options.environment = environment();
    return runProgram({"xclip", "-selection", selection, "-t", target, "-i"}, options.feed(data).silent()).status == 0;
  }
  // What the owner of `selection` gives for `target`; none when it refuses.
  [[nodiscard]] std::optional<std::string> selection(const std::string& selection, const std::string& target) const {
    ProgramOptions options;
    options.environment = environment();
    ProgramResult r = runProgram({"xclip", "-o", "-selection", selection, "-t", target}, options.capture().quiet());
    if (r.status != 0) return std::nullopt;
    return r.out;
  }

  // The process that owns the bus name, or none.
  [[nodiscard]] std::optional<pid_t> providerPid(const char* name = "org.quillora.Quillora") const {
    if (busAddress_.empty()) return std::nullopt;
    sd_bus* bus = nullptr;
    std::optional<pid_t> pid;
    if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, busAddress_.c_str()) >= 0 &&
        sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0) {
      sd_bus_message* reply = nullptr;
      if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", nullptr, &reply, "s", name) >= 0) {
        uint32_t value = 0;
        if (sd_bus_message_read(reply, "u", &value) > 0) pid = static_cast<pid_t>(value);
      }
      sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return pid;
  }

  // Waits until `done` holds or `limit` passes.
  template <class F>
  static bool waitUntil(F done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  // Ends a process of ours and waits for it.
  static void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
  }

  // A session bus's configuration: listening on `socket`, activating the
  // services of `services`, with room for large messages.
  static void writeBusConfig(const std::filesystem::path& config, const std::filesystem::path& socket,
                             const std::filesystem::path& services, bool otherUsers) {
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n"
                             "  <listen>unix:path=" << socket.string() << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <servicedir>" << services.string() << "</servicedir>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                          << (otherUsers ? "    <allow user=\"*\"/>\n" : "")
                          << "  </policy>\n"
                             "  <limit name=\"max_incoming_bytes\">1000000000</limit>\n"
                             "  <limit name=\"max_message_size\">1000000000</limit>\n"
                             "  <limit name=\"service_start_timeout\">20000</limit>\n"
                             "</busconfig>\n";
  }

 private:
  // Spawns argv with `fd` kept open for it (the rest close on exec).
  static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> store;
    for (char** e = environ; *e; ++e) store.emplace_back(*e);
    store.insert(store.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : store) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }

  // Reads one line the child writes on the pipe, within 10 seconds.
  static std::optional<std::string> readLine(int fd) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      ssize_t n = read(fd, &c, 1);
      if (n <= 0) break;
      if (c == '\n') return line;
      line += c;
    }
    return std::nullopt;
  }

  void startX() {
    int p[2];
    if (pipe(p) != 0) {
      problem_ = "cannot make a pipe";
      return;
    }
    fcntl(p[0], F_SETFD, FD_CLOEXEC);
    xPid_ = spawn({"Xvfb", "-displayfd", std::to_string(p[1]), "-nolisten", "tcp", "-ac", "-noreset", "-screen", "0",
                   "640x480x24"},
                  {});
    close(p[1]);
    std::optional<std::string> number = xPid_ > 0 ? readLine(p[0]) : std::nullopt;
    close(p[0]);
    if (!number || number->empty()) {
      problem_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + *number;
  }

  void startBus(bool otherUsers) {
    std::filesystem::path config = dir_ / "bus.conf";
    writeBusConfig(config, dir_ / "bus", dir_ / "share" / "dbus-1" / "services", otherUsers);
    int p[2];
    if (pipe(p) != 0) {
      problem_ = "cannot make a pipe";
      return;
    }
    fcntl(p[0], F_SETFD, FD_CLOEXEC);
    busPid_ = spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                     "--print-address=" + std::to_string(p[1])},
                    {"DISPLAY=" + display_, "XDG_DATA_HOME=" + (dir_ / "share").string(),
                     "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "QUILLORA_DIALOG=terminal", "WAYLAND_DISPLAY="});
    close(p[1]);
    std::optional<std::string> address = busPid_ > 0 ? readLine(p[0]) : std::nullopt;
    close(p[0]);
    if (!address || address->empty()) {
      problem_ = "dbus-daemon did not start";
      return;
    }
    busAddress_ = *address;
  }

  std::unique_ptr<ScratchFolder> scratch_;
  std::filesystem::path dir_;
  std::string problem_, display_, busAddress_;
  pid_t xPid_ = -1, busPid_ = -1;
  mutable int runs_ = 0;
};

}  // namespace quillora::testing
