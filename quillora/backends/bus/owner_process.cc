// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/owner_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quillora/platform/base/unique_fd.h"

namespace quillora::bus {

std::optional<std::string> startOwnerProcess(const std::function<void(int ready, int served)>& serve,
                                             X11Display::PasteWatch* watch, std::chrono::milliseconds wait) {
  UniqueFd readyRead, readyWrite, servedRead, servedWrite;
  if (!makePipe(readyRead, readyWrite)) return "cannot make a pipe";
  if (watch && !makePipe(servedRead, servedWrite, O_NONBLOCK)) return "cannot make a pipe";
  pid_t child = fork();
  if (child < 0) return "cannot start the selection owner";
  if (child == 0) {
    // Detach twice, so that the owner is nobody's child to wait for, and keep
    // none of the caller's descriptors: its pipes, the bus, the display, the
    // lock. The two pipe ends it keeps become descriptors 3 and 4. Raw calls
    // here: the child ends in _exit, so no guard closes anything, and
    // close_range takes what the guards held.
    if (fork() != 0) _exit(0);
    setsid();
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    int readyFd = fcntl(readyWrite.get(), F_DUPFD_CLOEXEC, 100);
    int servedFd = servedWrite ? fcntl(servedWrite.get(), F_DUPFD_CLOEXEC, 100) : -1;
    dup2(readyFd, 3);
    if (servedFd >= 0) dup2(servedFd, 4);
    close_range(servedFd >= 0 ? 5 : 4, ~0U, 0);
    serve(3, servedFd >= 0 ? 4 : -1);
    _exit(1);
  }
  readyWrite.reset();
  servedWrite.reset();
  int status = 0;
  waitpid(child, &status, 0);
  char answer = 0;
  pollfd p{readyRead.get(), POLLIN, 0};
  bool ok = poll(&p, 1, static_cast<int>(wait.count())) > 0 && read(readyRead.get(), &answer, 1) == 1 && answer == 'K';
  if (!ok) return "cannot take the selection";
  if (watch) watch->watchPipe(servedRead.release());
  return std::nullopt;
}

}  // namespace quillora::bus
