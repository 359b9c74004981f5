#pragma once
// The real shelfsort-backend executable in a child process: started on 127.0.0.1 with a free port,
// stopped (or killed) by the test, never left running.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace servertest {

class BackendProcess {
 public:
  // Starts the executable with `args` (plus --port 0) and waits up to 20 s for its "listening" line.
  // `logFile`, when given, receives the process's standard error.
  explicit BackendProcess(const std::vector<std::string>& args, const std::string& logFile = "") {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      int err = logFile.empty() ? open("/dev/null", O_WRONLY) : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0 && (!logFile.empty() || !getenv("SHELFSORT_TEST_LOG"))) dup2(err, 2);
      std::vector<std::string> all = {SHELFSORT_BACKEND_EXE, "--port", "0"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && line.find('\n') == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    auto at = line.find("127.0.0.1:");
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 10);
    firstLine_ = line;
  }
  ~BackendProcess() { Kill(SIGTERM); }
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }

  // Sends `sig` and reaps the child (SIGKILL after 10 s if it does not end). Returns its wait status.
  int Kill(int sig) {
    if (pid_ <= 0) return status_;
    kill(pid_, sig);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status_, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        break;
      }
      usleep(10000);
    }
    pid_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  int port_ = 0;
  int status_ = 0;
  std::string firstLine_;
};

}  // namespace servertest
