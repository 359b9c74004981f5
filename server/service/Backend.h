#pragma once
// The telemetry backend over HTTP: the client's paths (POST, signed), the dashboard and its JSON
// figures (GET, behind the admin token).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/AppsConfig.h"
#include "server/core/Cors.h"
#include "server/service/HttpServer.h"
#include "server/service/WorkQueue.h"
#include "server/store/Store.h"

namespace backend {

struct BackendOptions {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0: any free port
  std::string adminToken;  // empty: the dashboard and the figures are off
  int threads = 4;  // threads that serve every connection between them
  std::size_t maxBody = 1024 * 1024;
  std::size_t maxConnections = 10000;
  std::chrono::milliseconds headTimeout{10000};
  std::chrono::milliseconds bodyTimeout{10000};
  std::chrono::milliseconds idleTimeout{60000};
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
  // Bind when not bound yet, then serve on threads of its own.
  bool Start();
  // Stops accepting, sends the answers in progress, closes every connection.
  void Stop();
  std::size_t OpenConnections() const;

  // One client request, as the HTTP layer hands it over; `origin` is the browser's Origin header.
  // Waits for the store's commit.
  Answer HandleReport(std::string_view path, std::string_view appId, std::string_view authorization,
                      std::string_view body, std::string_view origin = {});
  // The same without waiting: `done` gets the answer, possibly on another thread.
  void Report(std::string_view path, std::string_view appId, std::string_view authorization, std::string_view body,
              std::string_view origin, std::function<void(Answer)> done);

  const AppsConfig& apps() const { return apps_; }

 private:
  std::optional<Answer> CheckHead(const HttpRequest& req);
  void Handle(HttpRequest&& req, HttpServer::Respond respond);
  Answer FiguresAnswer(const HttpRequest& req);
  Answer Login(const HttpRequest& req);
  bool Authorized(const HttpRequest& req) const;

  AppsConfig apps_;
  Store& store_;
  BackendOptions options_;
  WorkQueue figures_{2};
  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
};

}  // namespace backend
