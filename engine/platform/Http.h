#pragma once
// The platform's part of engine::WebRequest: it only moves bytes. The engine keeps the requests, the
// frame stage that polls them and their completions; a platform runs the transfers (libcurl's multi
// handle on the desktop, the browser's fetch in a page). Everything happens on the main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::platform {

struct HttpOrder {
  std::string url;  // http or https only
  std::string method;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string userAgent;
  long timeoutSeconds = 0;  // the whole transfer; 0: none
  long stallSeconds = 60;   // no byte moved for this long ends it as a connection error; 0: never
  std::size_t maxResponseBytes = 16u << 20;
  bool discardBody = false;  // read the answer's body and drop it (no size limit then)
};

struct HttpOutcome {
  enum class Kind {
    Answered,         // the server answered; `status` says how
    ConnectionError,  // no answer: `error` says why
    TooLarge,         // the body passed maxResponseBytes
  };
  Kind kind = Kind::ConnectionError;
  long status = 0;  // HTTP status, where one was received
  std::string body;
  std::string error;
};

// 0 is never a transfer.
using HttpTransferId = std::uint64_t;

class HttpTransport {
 public:
  // Starts a transfer; 0, with `error` set, when it cannot start.
  static HttpTransferId Start(const HttpOrder& order, std::string& error);
  // Moves every transfer forward, waiting up to waitMs for activity (0: not at all), and hands over
  // those that finished: they are then gone from the transport.
  static void Poll(int waitMs, std::vector<std::pair<HttpTransferId, HttpOutcome>>& finished);
  // Ends a transfer in progress without an outcome; an unknown id is ignored.
  static void Cancel(HttpTransferId id);
};

}  // namespace engine::platform
