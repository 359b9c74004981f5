#pragma once
// The telemetry backend over HTTP: the client's paths (POST, signed), the dashboard and its JSON
// figures (GET, behind the admin token).
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "server/core/AppsConfig.h"
#include "server/core/Cors.h"
#include "server/store/Store.h"

namespace httplib {
class Server;
}

namespace backend {

struct BackendOptions {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0: any free port
  std::string adminToken;  // empty: the dashboard and the figures are off
  int threads = 64;  // one per open keep-alive connection
  std::size_t maxBody = 1024 * 1024;
};

struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  HeaderList headers;
};

// One line on the log for a refused request (the reason is ours, never the sender's text).
void LogRefusal(std::string_view method, std::string_view path, int status, std::string_view reason,
                const AppConfig* app);

class Backend {
 public:
  Backend(AppsConfig apps, Store& store, BackendOptions options);
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Binds the port; false when it cannot (the reason is logged).
  bool Bind();
  int port() const { return port_; }
  // Serves until Stop (blocking).
  void Serve();
  // Bind, then serve on a thread of its own.
  bool Start();
  void Stop();

  // One client request, as the HTTP layer hands it over; `origin` is the browser's Origin header.
  Answer HandleReport(std::string_view path, std::string_view appId, std::string_view authorization,
                      std::string_view body, std::string_view origin = {});

  const AppsConfig& apps() const { return apps_; }

 private:
  Answer Decide(std::string_view path, std::string_view appId, std::string_view authorization,
                std::string_view body);
  bool Authorized(std::string_view header, std::string_view query) const;

  AppsConfig apps_;
  Store& store_;
  BackendOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace backend
