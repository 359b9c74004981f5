/*
 * Answers POST requests on a listener thread: each is judged by path, headers and signature,
 * recorded, then answered from the test's rule or the default body. The handlers, the test's
 * thread and a watchdog thread share the rules, the records and the stop flag under one mutex. The
 * constructor binds the port, starts the listener, waits until it runs and then starts the
 * watchdog. The destructor goes the other way: it wakes and joins the watchdog, then stops and
 * joins the listener.
 */
#include "support/TelemetryServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <httplib.h>

namespace testsupport {

namespace {
// A path missing here is answered 404, even if it is signed correctly or has a rule.
const char* const kPaths[] = {"/new/v2/user",          "/new/v2/open/init",          "/new/v2/open",
                              "/new/v2/data/session",  "/new/v2/data/progression",   "/new/v2/data/event",
                              "/new/v2/data/monitoring", "/new/v2/data/revenue",     "/new/v2/data/transaction",
                              "/new/v2/mmp",           "/new/v2/iap/gp"};
}

std::string TelemetryServer::DefaultBody(const std::string& path) {
  if (path == "/new/v2/user")
    return R"({"user_id":"user-42","compliance_content":{"header":"","content":"","tos_text":"","pp_text":"",)"
           R"("tos_url":"","pp_url":"","ok_text":""},"country_code":"TR","is_first_open":true})";
  if (path == "/new/v2/open/init")
    return R"({"configs":[{"key":"is_first_level_on","value":"true"}],"user_tag":"TAG_B","ab_test_id":"ab-7",)"
           R"("update_ab":false,"is_debug":true})";
  return R"({"status":"ok"})";
}

// The signature covers the exact bytes of the body, so the same JSON with other spacing signs
// differently. SHA-256 gives 32 bytes, hence 64 hex characters.
std::string TelemetryServer::Sign(const std::string& body, const std::string& secret) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(body.data()),
       body.size(), digest, &length);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xAF becomes 'a', then 'f'.
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

void TelemetryServer::KeepToLoopback() {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

std::string TelemetryServer::RefusedBaseUrl() {
  KeepToLoopback();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int port = 9;  // discard: nothing listens there either
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // bind() does not write the chosen port into addr, so it is read back here, in network byte
    // order.
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
  }
  if (fd >= 0) ::close(fd);  // bound but never listening: connections are refused
  return "http://127.0.0.1:" + std::to_string(port);
}

// If the bind fails, port_ stays 0 and neither thread starts; ok() is then false and the
// destructor has nothing to join.
TelemetryServer::TelemetryServer(double maxLifetimeSeconds, int port) : server_(std::make_unique<httplib::Server>()) {
  KeepToLoopback();
  server_->set_payload_max_length(1u << 20);
  server_->set_read_timeout(5, 0);
  server_->set_keep_alive_max_count(1);  // one request per connection: stopping never waits on an idle one
  server_->set_write_timeout(5, 0);
  // Runs on httplib's worker threads, possibly several at once, so each request works on its own
  // rec and rule and locks only for the shared members.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.path = req.path;
    rec.body = req.body;
    rec.contentType = req.get_header_value("Content-Type");
    rec.appId = req.get_header_value("x-app-id");
    rec.authorization = req.get_header_value("x-authorization");
    // The content type must match exactly: "application/json; charset=utf-8" is refused. A
    // repeated x-authorization header is refused too.
    rec.accepted = rec.contentType == "application/json" && rec.appId == kAppId && req.get_header_value_count("x-authorization") == 1 &&
                   rec.authorization == Sign(req.body, kSecret);
    const bool known = std::find(std::begin(kPaths), std::end(kPaths), req.path) != std::end(kPaths);
    ServerRule rule;
    {
      // The rule is copied out so that the mutex is not held during the delay below.
      std::lock_guard lock(mutex_);
      if (auto it = rules_.find(req.path); it != rules_.end()) rule = it->second;
    }
    // 404 goes before 401, and both replace the whole rule, so its delay and drop no longer apply.
    if (!known) rule = ServerRule{404, std::string(R"({"error":"not found"})")};
    else if (!rec.accepted) rule = ServerRule{401, std::string(R"({"error":"unauthorized"})")};
    rec.status = rule.drop ? 0 : rule.status;
    {
      // Recorded before the delay and the answer: a client that has its answer can already find
      // the request in Requests().
      std::lock_guard lock(mutex_);
      records_.push_back(rec);
    }
    changed_.notify_all();
    if (rule.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(rule.delayMs, 5000)));
    if (rule.drop) {
      // Promise a body, then give up on it: the client sees the connection end mid-answer.
      res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = rule.status;
    // A rule with just a status, say 503, still sends the usual body; an empty string set as body
    // is sent as it is.
    res.set_content(rule.body ? *rule.body : DefaultBody(req.path), "application/json");
  };
  server_->Post(R"(/.*)", handler);
  // bind_to_port returns a bool, so the port is put in its place; bind_to_any_port returns the
  // port itself, or a negative number on failure.
  port_ = port > 0 ? (server_->bind_to_port("127.0.0.1", port) ? port : 0) : server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    port_ = 0;
    return;
  }
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenerDone_ = true;
  });
  // A stop() that comes before the accept loop runs would be lost, and the listener would never end.
  for (int i = 0; i < 5000 && !server_->is_running() && !listenerDone_; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  watchdog_ = std::thread([this, maxLifetimeSeconds] {
    std::unique_lock lock(mutex_);
    // Every recorded request wakes this wait as well, but it goes on until stopping_ is set or the
    // lifetime is over.
    changed_.wait_for(lock, std::chrono::duration<double>(maxLifetimeSeconds), [this] { return stopping_; });
    lock.unlock();
    server_->stop();
  });
}

TelemetryServer::~TelemetryServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the watchdog cannot miss the change between checking stopping_ and
    // going to sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
  // Repeated until the listener has seen it (bounded: the listener is known to be running).
  for (int i = 0; i < 5000 && thread_.joinable() && !listenerDone_; ++i) {
    server_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (thread_.joinable()) thread_.join();
}

std::string TelemetryServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TelemetryServer::SetRule(const std::string& path, ServerRule rule) {
  std::lock_guard lock(mutex_);
  // Replaces the path's earlier rule as a whole; a request that has already copied its rule keeps
  // the old one.
  rules_[path] = std::move(rule);
}

void TelemetryServer::ClearRules() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::vector<RecordedRequest> TelemetryServer::Requests() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<RecordedRequest> TelemetryServer::RequestsTo(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : records_)
    if (r.path == path) out.push_back(r);
  return out;
}

// Counts refused and dropped requests too, not just accepted ones.
std::size_t TelemetryServer::Count(const std::string& path) const { return RequestsTo(path).size(); }

}  // namespace testsupport
