#pragma once
// Headless Chromium for page tests: a fresh profile per run, no network of its own, bounded in time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Headless.h"

namespace servertest {

inline std::string FindChromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
      std::size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / name;
      if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
  }
  return {};
}

// Runs Chromium on `url` with `extra` arguments; gives its standard output, or nothing when it did
// not end well within `seconds`.
inline std::optional<std::string> RunChromium(const std::string& exe, const std::vector<std::string>& extra,
                                              const std::string& url, int seconds = 60) {
  testsupport::TempDir profile;
  std::vector<std::string> args = {exe,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path()};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // its sandbox refuses to start as root
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(url);
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool eof = false;
  while (!eof && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) eof = true;
    else text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(-pid, SIGKILL);  // its whole process group: renderers and helpers too
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    usleep(20000);
  }
  kill(-pid, SIGKILL);  // helpers that outlived it
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace servertest
