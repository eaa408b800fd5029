// SPDX-License-Identifier: Apache-2.0
// Runs the quillora binary as a user would: arguments, standard input, and
// what comes back on standard output and error.
//
//   Outcome r = runQuillora({"run", "doUpperService"}, "hello\n");
//   EXPECT_EQ(r.status, 0);  EXPECT_EQ(r.out, "HELLO\n");
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace quillora::testing {

struct Outcome {
  int status = -1;  // exit status, or -1 when killed
  std::string out, err;
};

// `env` holds NAME=VALUE entries; an entry "NAME" without "=" removes NAME.
// `program` is the file run, the built quillora unless a test moved a copy.
inline Outcome runQuillora(const std::vector<std::string>& args, const std::string& input = {},
                           const std::vector<std::string>& env = {}, const std::string& program = QUILLORA_BINARY) {
  // A child that refuses its input exits before reading it: the write must
  // fail with EPIPE, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> argvStore{program};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // `env` entries replace the inherited ones of the same name: getenv answers
  // the first entry, so appending alone would not override.
  std::vector<std::string> envStore;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || nameOf(mine) == nameOf(entry);
    if (!replaced) envStore.push_back(std::move(entry));
  }
  for (const std::string& mine : env)
    if (mine.find('=') != std::string::npos) envStore.push_back(mine);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Outcome o;
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return o;
  }
  // Feed and drain at once, so large inputs and outputs cannot deadlock.
  std::size_t written = 0;
  if (input.empty()) { close(in[1]); in[1] = -1; }
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  char buf[65536];
  while (true) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    int n = in[1] >= 0 ? 3 : 2;
    if (fds[0].fd < 0 && fds[1].fd < 0) break;
    if (poll(fds, n, -1) < 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP))) {
        ssize_t got = read(fds[k].fd, buf, sizeof buf);
        if (got <= 0) {
          close(k == 0 ? out[0] : err[0]);
          (k == 0 ? out[0] : err[0]) = -1;
        } else {
          (k == 0 ? o.out : o.err).append(buf, static_cast<std::size_t>(got));
        }
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == input.size()) { close(in[1]); in[1] = -1; }
    }
  }
  if (in[1] >= 0) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

}  // namespace quillora::testing
