#pragma once
// Takes one HTTP request on 127.0.0.1 (an ephemeral port) and keeps its raw bytes, so that tests can
// see what went over the wire in order; answers 200 "ok". Gives up by itself after 5 s.
#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class RawHttpServer {
 public:
  RawHttpServer();
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request as received (waits for the server thread to finish).
  std::string Request();

 private:
  void Serve();
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string request_;
  std::atomic<bool> stop_{false};
};

}  // namespace testsupport
