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

#include <httplib.h>

#include <memory>
#include <thread>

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

// One run of Chromium on `url` with `extra` arguments; its standard output, or nothing when it did not
// end well within `seconds`.
inline std::optional<std::string> RunChromiumOnce(const std::string& exe, const std::vector<std::string>& extra,
                                                  const std::string& url, int seconds) {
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

// The same, with one more try when the first gives nothing: on a loaded machine a headless Chromium
// now and then hangs before it loads anything (seen once in many full runs, the page being sound:
// it loaded in about a second alone). A page that never loads still fails, twice.
inline std::optional<std::string> RunChromium(const std::string& exe, const std::vector<std::string>& extra,
                                              const std::string& url, int seconds = 60) {
  if (auto text = RunChromiumOnce(exe, extra, url, seconds)) return text;
  return RunChromiumOnce(exe, extra, url, seconds);
}

// The browser as a logged-in studio member sees the dashboard: a proxy on 127.0.0.1 that passes
// every GET on to the backend with the admin token in the Authorization header (the token is
// never put in an address). Stops with the object.
class AdminProxy {
 public:
  AdminProxy(int backendPort, std::string token) : backendPort_(backendPort), token_(std::move(token)) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      httplib::Client c("127.0.0.1", backendPort_);
      std::string target = req.path;
      if (!req.params.empty()) {
        target += "?";
        for (const auto& [k, v] : req.params) target += k + "=" + httplib::detail::encode_query_param(v) + "&";
        target.pop_back();
      }
      auto r = c.Get(target.c_str(), {{"Authorization", "Bearer " + token_}});
      if (!r) {
        res.status = 502;
        return;
      }
      res.status = r->status;
      res.set_content(r->body, r->get_header_value("Content-Type").c_str());
      for (const char* h : {"Content-Security-Policy", "Cache-Control"})
        if (r->has_header(h)) res.set_header(h, r->get_header_value(h));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AdminProxy() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }

 private:
  int backendPort_;
  std::string token_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace servertest
