#pragma once
// A small HTTP/1.1 server: a few threads share every open connection (an event loop each), so an
// idle, slow or hostile connection costs a socket and a few kilobytes, never a thread. Each
// connection is bounded in time (the head, the body, the wait between keep-alive requests, the
// answer's write) and in size (the head, and the body as its bytes arrive, chunked or not); their
// number is bounded too. A request may be refused from its head alone, before its body is read.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/core/Cors.h"

namespace backend {

struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  HeaderList headers;
};

struct HttpLimits {
  int threads = 4;
  std::size_t maxConnections = 10000;  // more are closed at once (and logged, once a second at most)
  std::size_t maxBody = 1024 * 1024;
  std::size_t maxHead = 16 * 1024;
  std::chrono::milliseconds headTimeout{10000};   // a request's head complete, from its first wait
  std::chrono::milliseconds bodyTimeout{10000};   // its body complete, from the end of the head
  std::chrono::milliseconds idleTimeout{60000};   // a kept-alive connection's wait for the next request
  std::chrono::milliseconds writeTimeout{10000};  // an answer written
};

struct HttpRequest {
  std::string method, path, query;  // path and query as sent (not decoded)
  HeaderList headers;                // names in lower case
  std::string body;
  // "" when absent; `name` in lower case.
  std::string_view Header(std::string_view name) const;
  // A query parameter, %-decoded ("" when absent).
  std::string Param(std::string_view name) const;
};

class HttpServer {
 public:
  using Respond = std::function<void(Answer)>;  // call once, from any thread
  // Sees each request's head (its body still unread): an answer refuses it there, and the body is
  // then never read; nothing reads the body and hands the whole request to the handler.
  using HeadCheck = std::function<std::optional<Answer>(const HttpRequest&)>;
  using Handler = std::function<void(HttpRequest&&, Respond)>;
  // The answer to a refusal the server makes itself: 400 (not HTTP), 413 (body over the limit),
  // 431 (head over the limit); for 408 (body too slow) it is only asked to log: the connection
  // is closed.
  using Refusal = std::function<Answer(const HttpRequest& head, int status)>;

  HttpServer(HttpLimits limits, HeadCheck head, Handler handler, Refusal refusal);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds (port 0: any free one); false with the reason in `error`.
  bool Listen(const std::string& host, int port, std::string& error);
  int port() const;
  // Runs the threads; returns at once.
  void Start();
  // Stops accepting, lets answers in progress go out (10 s at most), closes every connection.
  void Stop();
  std::size_t OpenConnections() const;
  const HttpLimits& limits() const;

  struct Impl;  // the event loop and its connections (HttpServer.cpp)

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
