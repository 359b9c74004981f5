// Workers on the desktop: a forked process per job, its answer read back through a pipe.
#include "engine/platform/Workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::platform {

namespace {
struct Running {
  pid_t pid;
  int fd;
  std::size_t job;
  std::string text;
};
}  // namespace

bool Workers::Run(std::size_t count, int parallel, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, Outcome)>& done, std::string& error) {
  if (parallel < 1) parallel = 1;
  std::vector<Running> running;
  std::size_t next = 0, ended = 0;
  // What this process has buffered must not be written again by every child.
  std::fflush(nullptr);
  while (ended < count) {
    // A worker that cannot be started leaves the jobs to those that run.
    while (static_cast<int>(running.size()) < parallel && next < count) {
      int fds[2];
      if (::pipe(fds) != 0) {
        error = std::string("cannot start a worker (") + std::strerror(errno) + ")";
        break;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        error = std::string("cannot start a worker (") + std::strerror(errno) + ")";
        ::close(fds[0]);
        ::close(fds[1]);
        break;
      }
      if (pid == 0) {
        ::close(fds[0]);
        const std::string answer = job(next);
        std::size_t at = 0;
        while (at < answer.size()) {
          const ssize_t n = ::write(fds[1], answer.data() + at, answer.size() - at);
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
      }
      ::close(fds[1]);
      running.push_back({pid, fds[0], next, ""});
      ++next;
    }
    if (running.empty()) return false;  // none could be started: `error` says why
    std::vector<pollfd> polls;
    for (const auto& w : running) polls.push_back({w.fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot wait for the workers (") + std::strerror(errno) + ")";
      // The workers already started are let go: their pipe closed, their end awaited.
      for (auto& w : running) {
        ::close(w.fd);
        ::waitpid(w.pid, nullptr, 0);
      }
      return false;
    }
    for (std::size_t k = 0; k < running.size();) {
      Running& w = running[k];
      if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) {
        ++k;
        continue;
      }
      char buf[4096];
      const ssize_t n = ::read(w.fd, buf, sizeof buf);
      if (n > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) w.text.append(buf, static_cast<std::size_t>(n));
        ++k;
        continue;
      }
      ::close(w.fd);
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      Outcome o;
      o.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      o.text = std::move(w.text);
      if (WIFSIGNALED(status)) o.failure = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
      else if (!o.finished) o.failure = "crashed (exit " + std::to_string(WEXITSTATUS(status)) + ")";
      const std::size_t which = w.job;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      polls.erase(polls.begin() + static_cast<std::ptrdiff_t>(k));
      ++ended;
      done(which, std::move(o));
    }
  }
  return true;
}

}  // namespace engine::platform
