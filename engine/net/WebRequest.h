#pragma once
// HTTP requests. The frame loop polls every transfer in its network stage (the platform's transport
// moves the bytes: engine/platform/Http.h), so transfers progress without threads and completions
// are seen on the main thread. A routine waits on a request with `co_await request->SendWebRequest();`.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebRequestResultName(WebRequestResult result);

class WebRequest;

// What SendWebRequest returns: a wait object for routines.
struct WebRequestAsyncOperation {
  std::shared_ptr<WebRequest> webRequest;
  bool isDone() const;
  bool keepWaiting() const { return !isDone(); }
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Headers are sent in the order they were set.
  void SetRequestHeader(std::string name, std::string value);
  // Starts the transfer (once); a second call only returns the operation again.
  WebRequestAsyncOperation SendWebRequest();
  // Ends a transfer in progress as a connection error.
  void Abort();

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  const std::string& body() const { return body_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  WebRequestResult result() const { return result_; }
  long responseCode() const { return responseCode_; }
  const std::string& text() const { return response_; }
  const std::string& error() const { return error_; }
  bool isDone() const { return done_; }

  // Whole-transfer limit in seconds; 0 means none (the default).
  long timeout = 0;
  // A transfer that moves no data at all for this many seconds is given up as a connection error,
  // so a peer that went silent cannot hold a request forever; 0 turns the check off.
  long stallSeconds = 60;
  // A larger answer ends the transfer as a data-processing error.
  std::size_t maxResponseBytes = 16u << 20;
  // The answer's body is read and thrown away (no size limit then): for callers that need only the
  // status.
  bool discardBody = false;
  // Runs on the main thread when the request is done (not when the engine is reset).
  std::function<void(WebRequest&)> completed;

 private:
  friend class HttpClient;
  WebRequest() = default;
  std::string url_, method_, body_;
  std::vector<std::pair<std::string, std::string>> headers_;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string response_;
  std::string error_;
  bool started_ = false;
  bool done_ = false;
  std::uint64_t transfer_ = 0;  // the platform's transfer while in progress
};

// The requests in progress. The engine polls them every frame; tests may also wait between frames.
class HttpClient {
 public:
  // Moves every transfer forward and completes the finished ones; waits up to waitMs for activity.
  static void Poll(int waitMs = 0);
  static std::size_t ActiveCount();
  // Ends every transfer without running completions (engine reset).
  static void AbortAll();

 private:
  friend class WebRequest;
  static bool Start(const std::shared_ptr<WebRequest>& request);
  static void Remove(WebRequest& request);
};

}  // namespace engine
