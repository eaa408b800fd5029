// SPDX-License-Identifier: Apache-2.0
// A private Wayland session for tests that talk to a real compositor: a
// headless sway with a config of its own, a session bus that activates the
// provider, all in a scratch folder, run as an unprivileged user when the
// tests run as root (sway refuses root).
//
//   if (auto m = WaylandSession::missing()) GTEST_SKIP() << *m << " is not installed";
//   WaylandSession s;
//   ASSERT_EQ(s.problem(), "");
//   s.quillora({"menu", "upper"});
//   EXPECT_EQ(s.paste("text/plain;charset=utf-8"), "HELLO");
//
// The programs under test are copied into the scratch folder, so that the
// unprivileged user can run them wherever the build tree lies. Everything
// started here is ended, and the folder removed, when the session goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quillora/platform/base/subprocess.h"
#include "tests/support/desktop_session.h"

extern char** environ;

namespace quillora::testing {

class WaylandSession {
 public:
  // The first program the session needs that is not installed, or none.
  static std::optional<std::string> missing() {
    for (std::string_view p : {"sway", "dbus-daemon", "wl-paste", "wl-copy", "setpriv"})
      if (!programExists(p)) return std::string(p);
    return std::nullopt;
  }

  // `programs`: more files to copy into the scratch folder's bin/ beside
  // quillora and quillora-desktop.
  explicit WaylandSession(std::initializer_list<std::string> programs = {}) {
    char pattern[] = "/tmp/quillora-wayland-XXXXXX";
    if (!mkdtemp(pattern)) {
      problem_ = "cannot make a temporary folder";
      return;
    }
    dir_ = pattern;
    namespace fs = std::filesystem;
    for (const char* sub : {"runtime", "data/dbus-1/services", "config", "state", "home", "bin", "out"})
      fs::create_directories(dir_ / sub);
    std::vector<std::string> copies{QUILLORA_BINARY, std::string(QUILLORA_BINARY) + "-desktop"};
    copies.insert(copies.end(), programs.begin(), programs.end());
    std::error_code ec;
    for (const std::string& p : copies) fs::copy_file(p, dir_ / "bin" / fs::path(p).filename(), ec);
    const char* res = std::getenv("QUILLORA_RESOURCES");
    fs::copy(res && *res ? res : QUILLORA_BUILD_RESOURCE_DIR, dir_ / "resources", fs::copy_options::recursive, ec);
    if (geteuid() == 0) {
      asUser_ = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
      for (const auto& entry : fs::recursive_directory_iterator(dir_)) (void)!lchown(entry.path().c_str(), 65534, 65534);
      (void)!chown(dir_.c_str(), 65534, 65534);
    }
    chmod((dir_ / "runtime").c_str(), 0700);
    std::ofstream(dir_ / "sway.conf") << "xwayland disable\n"
                                         "output HEADLESS-1 resolution 800x600\n"
                                         "default_border none\n"
                                         "focus_on_window_activation focus\n";
    startSway();
    if (problem_.empty()) startBus();
  }

  ~WaylandSession() {
    if (targetPid_ > 0) DesktopSession::stop(targetPid_);
    if (targetOut_ >= 0) close(targetOut_);
    DesktopSession::stop(busPid_);
    DesktopSession::stop(swayPid_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  [[nodiscard]] const std::string& problem() const { return problem_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  [[nodiscard]] std::filesystem::path bin(const std::string& name) const { return dir_ / "bin" / name; }
  // The compositor's socket and runtime folder, for clients of this process.
  [[nodiscard]] std::filesystem::path socketPath() const { return dir_ / "runtime" / socket_; }
  [[nodiscard]] std::filesystem::path runtimeDir() const { return dir_ / "runtime"; }

  [[nodiscard]] std::vector<std::string> environment() const {
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                                 "XDG_DATA_HOME=" + (dir_ / "data").string(),
                                 "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                 "XDG_STATE_HOME=" + (dir_ / "state").string(),
                                 "HOME=" + (dir_ / "home").string(),
                                 "WAYLAND_DISPLAY=" + socket_,
                                 "DISPLAY=",
                                 "QUILLORA_DIALOG=terminal",
                                 "QUILLORA_RESOURCES=" + (dir_ / "resources").string()};
    if (!busAddress_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
    return env;
  }

  // Runs a program as the session's user, in the session.
  ProgramResult run(const std::vector<std::string>& argv, std::optional<std::string_view> input = std::nullopt,
                    bool capture = true) const {
    ProgramOptions options;
    options.environment = environment();
    if (input) options.feed(*input);
    if (capture) options.capture();
    else options.silent();
    return runProgram(userArgv(argv), options);
  }

  struct Outcome {
    int status;
    std::string out, err;
  };
  // Runs the copied quillora, standard error folded into `err`.
  Outcome quillora(const std::vector<std::string>& args) const {
    std::filesystem::path errFile = dir_ / "out" / ("stderr-" + std::to_string(++runs_));
    std::vector<std::string> argv{"sh", "-c", "exec \"$@\" 2>\"$0\"", errFile.string(), bin("quillora").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramResult r = run(argv);
    std::ifstream in(errFile);
    return {r.status, r.out, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  }

  // The clipboard (or PRIMARY) through wl-paste: its types, one type's bytes.
  [[nodiscard]] std::vector<std::string> types(bool primary = false) const {
    std::vector<std::string> args{"wl-paste", "--list-types"};
    if (primary) args.emplace_back("--primary");
    ProgramResult r = run(args);
    std::vector<std::string> list;
    std::string line;
    for (char c : r.status == 0 ? r.out : std::string()) {
      if (c != '\n') line += c;
      else if (!line.empty()) list.push_back(std::exchange(line, {}));
    }
    return list;
  }
  [[nodiscard]] std::optional<std::string> paste(const std::string& type, bool primary = false) const {
    std::vector<std::string> args{"wl-paste", "--no-newline", "--type", type};
    if (primary) args.emplace_back("--primary");
    ProgramResult r = run(args);
    if (r.status != 0) return std::nullopt;
    return r.out;
  }

  // Starts `argv` (a copied program) as the session's user, its standard
  // output on a pipe that targetLine() reads.
  bool startTarget(const std::vector<std::string>& argv) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    targetPid_ = spawn(userArgv(argv), p[1], dir_ / "out" / "target.log");
    close(p[1]);
    targetOut_ = p[0];
    return targetPid_ > 0;
  }
  // The target's next line, within `limit`.
  std::optional<std::string> targetLine(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return readLine(targetOut_, limit);
  }

 private:
  std::vector<std::string> userArgv(const std::vector<std::string>& argv) const {
    std::vector<std::string> full = asUser_;
    full.emplace_back("env");
    for (const std::string& e : environment()) full.push_back(e);
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
  }

  // Spawns argv, its standard output on `out` (else /dev/null) and its
  // standard error into `log`.
  static pid_t spawn(const std::vector<std::string>& args, int out, const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&fa, out, 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }

  static std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(fd, &c, 1) <= 0) break;
      if (c == '\n') return line;
      line += c;
    }
    return std::nullopt;
  }

  void startSway() {
    // sway names its socket itself: the first wayland-N free in the folder.
    std::vector<std::string> argv = asUser_;
    argv.insert(argv.end(), {"env", "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(), "WLR_BACKENDS=headless",
                             "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "HOME=" + (dir_ / "home").string(),
                             "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "sway", "-c",
                             (dir_ / "sway.conf").string()});
    swayPid_ = spawn(argv, -1, dir_ / "out" / "sway.log");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (swayPid_ > 0 && std::chrono::steady_clock::now() < end) {
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "runtime")) {
        std::string name = e.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock") && e.is_socket()) socket_ = name;
      }
      if (!socket_.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "sway did not start (see its log in the scratch folder)";
  }

  void startBus() {
    std::filesystem::path config = dir_ / "bus.conf";
    DesktopSession::writeBusConfig(config, dir_ / "runtime" / "bus", dir_ / "data" / "dbus-1" / "services", false);
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
      problem_ = "cannot make a pipe";
      return;
    }
    busPid_ = spawn(userArgv({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                              "--print-address=1"}),
                    p[1], dir_ / "out" / "bus.log");
    close(p[1]);
    std::optional<std::string> address = busPid_ > 0 ? readLine(p[0], std::chrono::seconds(10)) : std::nullopt;
    close(p[0]);
    if (!address || address->empty()) {
      problem_ = "dbus-daemon did not start";
      return;
    }
    busAddress_ = *address;
  }

  std::filesystem::path dir_;
  std::string problem_, socket_, busAddress_;
  std::vector<std::string> asUser_;
  pid_t swayPid_ = -1, busPid_ = -1, targetPid_ = -1;
  int targetOut_ = -1;
  mutable int runs_ = 0;
};

}  // namespace quillora::testing
