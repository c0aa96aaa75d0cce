#pragma once
// Waiting on a child process with a deadline: a child that hangs fails the test that waits on
// it instead of hanging the whole run, and is killed rather than left running.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace frac::testing {

inline constexpr std::chrono::seconds kChildDeadline{60};

// The child's wait status once it ends; a child still running at the deadline is killed, and
// the status then says so (WIFSIGNALED, SIGKILL).
inline int waitChild(pid_t pid, std::chrono::milliseconds deadline = kChildDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// One byte read from fd (a pipe from another process) within the deadline; false when the
// other end closed, or sent nothing in time.
inline bool readByteBefore(int fd, std::chrono::milliseconds deadline = kChildDeadline) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(deadline.count())) != 1) return false;
  char c;
  return ::read(fd, &c, 1) == 1;
}

}  // namespace frac::testing
