#include "playtest/Workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace tools {

namespace {
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::size_t job = 0;
  std::string text;
};
}  // namespace

int DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

bool RunInWorkers(std::size_t count, int workers, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, const std::string&, const std::string&)>& done,
                  std::string& error) {
  workers = std::max(1, workers > 0 ? workers : DefaultWorkers());
  std::vector<Worker> running;
  std::size_t next = 0, finished = 0;
  // What this process has buffered must not be written again by every child.
  std::fflush(nullptr);
  while (finished < count) {
    while (static_cast<int>(running.size()) < workers && next < count) {
      int fds[2];
      if (::pipe(fds) != 0) {
        error = std::string("cannot start a worker (") + std::strerror(errno) + ")";
        break;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        error = std::string("cannot start a worker (") + std::strerror(errno) + ")";
        break;
      }
      if (pid == 0) {
        ::close(fds[0]);
        const std::string line = job(next);
        std::size_t at = 0;
        while (at < line.size()) {
          const ssize_t n = ::write(fds[1], line.data() + at, line.size() - at);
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
      return false;
    }
    for (std::size_t k = 0; k < running.size();) {
      Worker& w = running[k];
      if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) {
        ++k;
        continue;
      }
      char buf[4096];
      const ssize_t n = ::read(w.fd, buf, sizeof buf);
      if (n > 0) {
        w.text.append(buf, static_cast<std::size_t>(n));
        ++k;
        continue;
      }
      if (n < 0 && errno == EINTR) {
        ++k;
        continue;
      }
      ::close(w.fd);
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      std::string crash;
      if (WIFSIGNALED(status)) crash = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
      else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        crash = "crashed (exit " + std::to_string(WEXITSTATUS(status)) + ")";
      const std::size_t index = w.job;
      const std::string text = std::move(w.text);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      polls.erase(polls.begin() + static_cast<std::ptrdiff_t>(k));
      ++finished;
      done(index, text, crash);
    }
  }
  return true;
}

}  // namespace tools
