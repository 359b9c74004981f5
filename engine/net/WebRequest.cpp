#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct Client {
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<WebRequest>> active;
  int stageId = -1;
  bool hooked = false;
};

Client& C() {
  static Client c;
  return c;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes moved so far in either direction, headers included.
long long BytesMoved(CURL* easy) {
  curl_off_t up = 0, down = 0;
  long headers = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
  curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
  curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headers);
  return static_cast<long long>(up) + static_cast<long long>(down) + headers;
}

}  // namespace

const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "InProgress";
}

bool WebRequestAsyncOperation::isDone() const { return !webRequest || webRequest->isDone(); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = std::move(url);
  r->method_ = "POST";
  r->body_ = std::move(body);
  return r;
}

WebRequest::~WebRequest() {
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (started_) {
    Debug::LogError("WebRequest: headers cannot change after the request was sent");
    return;
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

WebRequestAsyncOperation WebRequest::SendWebRequest() {
  auto self = shared_from_this();
  if (!started_) {
    started_ = true;
    if (!HttpClient::Start(self)) done_ = true;  // Start filled in the error
  }
  return {self};
}

void WebRequest::Abort() {
  if (done_ || !started_) return;
  HttpClient::Remove(*this);
  result_ = WebRequestResult::ConnectionError;
  error_ = "Request aborted";
  done_ = true;
}

// ---- HttpClient ----

std::size_t HttpClient::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  std::size_t n = size * count;
  if (r->discardBody) return n;
  if (r->response_.size() + n > r->maxResponseBytes) {
    r->overflow_ = true;
    return 0;  // curl ends the transfer with a write error
  }
  r->response_.append(data, n);
  return n;
}

bool HttpClient::Start(const std::shared_ptr<WebRequest>& request) {
  auto& c = C();
  WebRequest& r = *request;
  if (!c.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    c.multi = curl_multi_init();
  }
  if (!c.hooked) {
    c.hooked = true;
    Engine::AddResetHook([] { AbortAll(); });
  }
  CURL* easy = c.multi ? curl_easy_init() : nullptr;
  if (!easy) {
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = "Cannot create an HTTP transfer";
    return false;
  }
  r.easy_ = easy;
  curl_slist* list = nullptr;
  for (const auto& [name, value] : r.headers_) list = curl_slist_append(list, (name + ": " + value).c_str());
  // curl would add "Expect: 100-continue" to larger bodies and wait for the server's go-ahead.
  list = curl_slist_append(list, "Expect:");
  r.headerList_ = list;

  curl_easy_setopt(easy, CURLOPT_URL, r.url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body_.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body_.data());  // the request owns the body until done
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer_);
  std::string agent = std::string(Application::productName) + "/" + Application::version;
  curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
  if (r.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, r.timeout);

  if (curl_multi_add_handle(c.multi, easy) != CURLM_OK) {
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = "Cannot start the HTTP transfer";
    return false;
  }
  r.seenBytes_ = 0;
  r.lastActivity_ = SteadySeconds();
  c.active.push_back(request);
  if (c.stageId < 0) c.stageId = Engine::AddStage(FrameStage::Network, [] { Poll(0); });
  return true;
}

void HttpClient::Finish(WebRequest& r, int code) {
  auto* easy = static_cast<CURL*>(r.easy_);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  r.responseCode_ = status;
  if (code == CURLE_OK) {
    if (status >= 400) {
      r.result_ = WebRequestResult::ProtocolError;
      r.error_ = "HTTP/1.1 " + std::to_string(status);
    } else {
      r.result_ = WebRequestResult::Success;
    }
  } else if (r.stalled_) {
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = "No data moved for " + std::to_string(r.stallSeconds) + " s";
  } else if (code == CURLE_WRITE_ERROR && r.overflow_) {
    r.result_ = WebRequestResult::DataProcessingError;
    r.error_ = "Response larger than " + std::to_string(r.maxResponseBytes) + " bytes";
  } else {
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = curl_easy_strerror(static_cast<CURLcode>(code));
    if (r.errorBuffer_[0]) r.error_ += std::string(": ") + r.errorBuffer_;
  }
  r.done_ = true;
}

void HttpClient::Remove(WebRequest& r) {
  auto& c = C();
  if (c.multi && r.easy_) curl_multi_remove_handle(c.multi, static_cast<CURL*>(r.easy_));
  std::erase_if(c.active, [&](const std::shared_ptr<WebRequest>& p) { return p.get() == &r; });
}

void HttpClient::Poll(int waitMs) {
  auto& c = C();
  if (!c.multi || c.active.empty()) return;
  if (waitMs > 0) curl_multi_poll(c.multi, nullptr, 0, waitMs, nullptr);
  int running = 0;
  curl_multi_perform(c.multi, &running);
  std::vector<std::shared_ptr<WebRequest>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebRequest* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
    if (!r) continue;
    HttpClient::Finish(*r, static_cast<int>(msg->data.result));
    auto it = std::find_if(c.active.begin(), c.active.end(), [&](const auto& p) { return p.get() == r; });
    if (it != c.active.end()) finished.push_back(*it);
  }
  // Transfers that moved nothing for too long end as connection errors.
  const double now = SteadySeconds();
  for (auto& r : c.active) {
    if (r->done_ || r->stallSeconds <= 0) continue;
    long long bytes = BytesMoved(static_cast<CURL*>(r->easy_));
    if (bytes != r->seenBytes_) {
      r->seenBytes_ = bytes;
      r->lastActivity_ = now;
    } else if (now - r->lastActivity_ > static_cast<double>(r->stallSeconds)) {
      r->stalled_ = true;
      HttpClient::Finish(*r, CURLE_OPERATION_TIMEDOUT);
      finished.push_back(r);
    }
  }
  // Completions run after the multi handle is done with its messages: they may start new requests.
  for (auto& r : finished) {
    curl_multi_remove_handle(c.multi, static_cast<CURL*>(r->easy_));
    std::erase(c.active, r);
  }
  for (auto& r : finished)
    if (r->completed) {
      auto fn = std::move(r->completed);
      fn(*r);
    }
}

std::size_t HttpClient::ActiveCount() { return C().active.size(); }

void HttpClient::AbortAll() {
  auto& c = C();
  auto active = std::exchange(c.active, {});
  for (auto& r : active) {
    if (c.multi && r->easy_) curl_multi_remove_handle(c.multi, static_cast<CURL*>(r->easy_));
    r->result_ = WebRequestResult::ConnectionError;
    r->error_ = "Request aborted";
    r->done_ = true;
    r->completed = nullptr;
  }
  if (c.stageId >= 0) {
    Engine::RemoveStage(c.stageId);
    c.stageId = -1;
  }
}

}  // namespace engine
