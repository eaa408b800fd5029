// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "quillora/platform/base/unique_fd.h"

// Starts a program, feeds its input and collects its output in one poll loop, then reaps it and
// returns the text and exit code. The result's status is set only at the very end, so a failed
// pipe or spawn returns it as it was constructed. A separate lookup tells whether a name can be
// found as an executable.
extern char** environ;

namespace quillora {

ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramResult result;
  if (argv.empty()) return result;
  std::vector<char*> args;
  // These pointers borrow the caller's strings, which must stay unchanged until the spawn has
  // returned.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  std::vector<std::string> envStore;
  std::vector<char*> env;
  char** envp = environ;
  if (!options.environment.empty()) {
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      std::string_view name = entry.substr(0, entry.find('='));
      bool replaced = false;
      // An inherited entry is dropped when the options name the same variable: "LANG=C" replaces
      // "LANG=de_DE.UTF-8" instead of standing beside it.
      for (const std::string& extra : options.environment)
        if (std::string_view(extra).substr(0, extra.find('=')) == name) replaced = true;
      if (!replaced) env.push_back(*e);
    }
    for (const std::string& extra : options.environment) env.push_back(const_cast<char*>(extra.c_str()));
    env.push_back(nullptr);
    envp = env.data();
  }

  UniqueFd inRead, inWrite, outRead, outWrite;
  if (options.input && !makePipe(inRead, inWrite)) return result;
  if (options.captureOutput && !makePipe(outRead, outWrite)) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input) posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.captureOutput) posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
  else if (options.silenceOutput) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (options.silenceErrors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (options.workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());
  // A parent that ignores SIGPIPE or blocks signals must not pass that on.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // The mask and the default signals set above take effect only when these flags name them.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up the child's ends: while it held the write end, reading the output
  // would never reach its end, and while it held the read end, writing would never give EPIPE.
  inRead.reset();
  outWrite.reset();
  // posix_spawnp returns the error number itself; on failure there is no child to wait for.
  if (rc != 0) return result;

  // Feed and drain at once, so that neither side can block the other.
  std::string_view pending = options.input.value_or(std::string_view{});
  // A program that stops reading must give us EPIPE, not end us.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // The SIGPIPE action belongs to the whole process, so the previous one is kept and put back
  // after the loop.
  bool restorePipe = inWrite && sigaction(SIGPIPE, &ignore, &previous) == 0;
  if (inWrite) {
    // With empty input the pipe is closed at once, so the program sees end of file. Otherwise
    // writes must not block: a large input could fill the pipe while the program waits for its
    // output to be read.
    if (pending.empty()) inWrite.reset();
    else fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);
  }
  bool overflow = false;
  char buffer[1 << 16];
  while (inWrite || outRead) {
    pollfd fds[2];
    nfds_t n = 0;
    // The array holds only the pipes still open, so positions shift between rounds; -1 means not
    // polled this time.
    int outIndex = -1, inIndex = -1;
    if (outRead) { outIndex = static_cast<int>(n); fds[n++] = {outRead.get(), POLLIN, 0}; }
    if (inWrite) { inIndex = static_cast<int>(n); fds[n++] = {inWrite.get(), POLLOUT, 0}; }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event leads to a read, a hang-up too: what is left in the pipe is still taken, and a
    // read of 0 then closes it.
    if (outIndex >= 0 && fds[outIndex].revents) {
      ssize_t got = read(outRead.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) outRead.reset();
      else if (result.out.size() + static_cast<std::size_t>(got) > options.outputLimit) {
        overflow = true;
        outRead.reset();
        kill(pid, SIGTERM);
      } else {
        result.out.append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (inIndex >= 0 && fds[inIndex].revents) {
      ssize_t put = write(inWrite.get(), pending.data(), pending.size());
      if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (put <= 0) inWrite.reset();  // the program stopped reading
      else {
        pending.remove_prefix(static_cast<std::size_t>(put));
        if (pending.empty()) inWrite.reset();
      }
    }
  }
  // Both pipes are closed before the wait, also when poll failed, so the program cannot stay
  // blocked on them while we wait for it.
  inWrite.reset();
  outRead.reset();
  if (restorePipe) sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // After an overflow or a death by signal the status is left alone, even if the program still
  // managed to exit with 0.
  if (!overflow && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

bool programExists(std::string_view name) {
  if (name.empty()) return false;
  // A name with a slash is a path of its own and is not searched for in PATH.
  if (name.find('/') != std::string_view::npos) return access(std::string(name).c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    // An empty entry means the current directory: "/bin::/opt" tries /bin, then ".", then /opt.
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace quillora
