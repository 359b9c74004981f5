#pragma once
// The telemetry backend's contract as a loopback server: it serves the SDK's paths on 127.0.0.1 (an
// ephemeral port), checks every request's headers and signature (401 otherwise), records what it
// got, and can be told to fail, delay, drop the connection or answer bad bodies. It runs on its own
// thread and stops by itself after `maxLifetimeSeconds`, or when the object goes.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

struct RecordedRequest {
  std::string path;
  std::string body;
  std::string contentType;
  std::string appId;
  std::string authorization;
  bool accepted = false;  // headers and signature were right
  int status = 0;         // what the server answered
};

// How the server answers one path.
struct ServerRule {
  int status = 200;
  std::optional<std::string> body;  // default: the path's usual answer
  int delayMs = 0;                  // wait before answering (at most 5000)
  bool drop = false;                // start the answer, then close the connection
};

class TelemetryServer {
 public:
  static constexpr const char* kAppId = "shelfsort-test-app";
  static constexpr const char* kSecret = "loopback-secret-3b9f61d2";

  // `port` 0 takes any free one; another port lets a test start a backend again where one stopped.
  explicit TelemetryServer(double maxLifetimeSeconds = 60.0, int port = 0);
  ~TelemetryServer();
  TelemetryServer(const TelemetryServer&) = delete;
  TelemetryServer& operator=(const TelemetryServer&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  std::string BaseUrl() const;

  void SetRule(const std::string& path, ServerRule rule);
  void ClearRules();

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  std::size_t Count(const std::string& path) const;

  static std::string DefaultBody(const std::string& path);
  // HMAC-SHA256 of `body` under `secret`, in lower-case hex (computed here, not by the client).
  static std::string Sign(const std::string& body, const std::string& secret);
  // A base address on 127.0.0.1 where nothing listens.
  static std::string RefusedBaseUrl();
  // Makes sure no proxy setting of the machine sends loopback requests elsewhere.
  static void KeepToLoopback();

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_, watchdog_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, ServerRule> rules_;
  std::vector<RecordedRequest> records_;
  bool stopping_ = false;
  std::atomic<bool> listenerDone_{false};
};

}  // namespace testsupport
