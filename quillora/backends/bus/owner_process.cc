// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/owner_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillora::bus {

std::optional<std::string> startOwnerProcess(const std::function<void(int ready, int served)>& serve,
                                             X11Display::PasteWatch* watch, std::chrono::milliseconds wait) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return "cannot make a pipe";
  int served[2] = {-1, -1};
  if (watch && pipe2(served, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(ready[0]);
    close(ready[1]);
    return "cannot make a pipe";
  }
  pid_t child = fork();
  if (child < 0) {
    for (int fd : {ready[0], ready[1], served[0], served[1]})
      if (fd >= 0) close(fd);
    return "cannot start the selection owner";
  }
  if (child == 0) {
    // Detach twice, so that the owner is nobody's child to wait for, and keep
    // none of the caller's descriptors: its pipes, the bus, the display, the
    // lock. The two pipe ends it keeps become descriptors 3 and 4.
    if (fork() != 0) _exit(0);
    setsid();
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    int readyFd = fcntl(ready[1], F_DUPFD_CLOEXEC, 100);
    int servedFd = served[1] >= 0 ? fcntl(served[1], F_DUPFD_CLOEXEC, 100) : -1;
    dup2(readyFd, 3);
    if (servedFd >= 0) dup2(servedFd, 4);
    close_range(servedFd >= 0 ? 5 : 4, ~0U, 0);
    serve(3, servedFd >= 0 ? 4 : -1);
    _exit(1);
  }
  close(ready[1]);
  if (served[1] >= 0) close(served[1]);
  int status = 0;
  waitpid(child, &status, 0);
  char answer = 0;
  pollfd p{ready[0], POLLIN, 0};
  bool ok = poll(&p, 1, static_cast<int>(wait.count())) > 0 && read(ready[0], &answer, 1) == 1 && answer == 'K';
  close(ready[0]);
  if (!ok) {
    if (served[0] >= 0) close(served[0]);
    return "cannot take the selection";
  }
  if (watch) watch->watchPipe(served[0]);
  return std::nullopt;
}

}  // namespace quillora::bus
