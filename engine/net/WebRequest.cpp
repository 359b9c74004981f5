#include "engine/net/WebRequest.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Http.h"

namespace engine {

namespace {

struct Client {
  std::vector<std::shared_ptr<WebRequest>> active;
  int stageId = -1;
  bool hooked = false;
};

Client& C() {
  static Client c;
  return c;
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

WebRequest::~WebRequest() = default;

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

bool HttpClient::Start(const std::shared_ptr<WebRequest>& request) {
  auto& c = C();
  WebRequest& r = *request;
  if (!c.hooked) {
    c.hooked = true;
    Engine::AddResetHook([] { AbortAll(); });
  }
  platform::HttpOrder order;
  order.url = r.url_;
  order.method = r.method_;
  order.body = r.body_;
  order.headers = r.headers_;
  order.userAgent = std::string(Application::productName) + "/" + Application::version;
  order.timeoutSeconds = r.timeout;
  order.stallSeconds = r.stallSeconds;
  order.maxResponseBytes = r.maxResponseBytes;
  order.discardBody = r.discardBody;
  std::string error;
  r.transfer_ = platform::HttpTransport::Start(order, error);
  if (r.transfer_ == 0) {
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = std::move(error);
    return false;
  }
  c.active.push_back(request);
  if (c.stageId < 0) c.stageId = Engine::AddStage(FrameStage::Network, [] { Poll(0); });
  return true;
}

void HttpClient::Remove(WebRequest& r) {
  platform::HttpTransport::Cancel(r.transfer_);
  r.transfer_ = 0;
  std::erase_if(C().active, [&](const std::shared_ptr<WebRequest>& p) { return p.get() == &r; });
}

void HttpClient::Poll(int waitMs) {
  auto& c = C();
  if (c.active.empty()) return;
  std::vector<std::pair<platform::HttpTransferId, platform::HttpOutcome>> outcomes;
  platform::HttpTransport::Poll(waitMs, outcomes);
  std::vector<std::shared_ptr<WebRequest>> finished;
  for (auto& outcome : outcomes) {
    const platform::HttpTransferId id = outcome.first;  // clang 14 cannot capture a structured binding
    platform::HttpOutcome& o = outcome.second;
    auto it = std::find_if(c.active.begin(), c.active.end(), [&](const auto& p) { return p->transfer_ == id; });
    if (it == c.active.end()) continue;
    std::shared_ptr<WebRequest> r = *it;
    c.active.erase(it);
    r->transfer_ = 0;
    r->responseCode_ = o.status;
    r->response_ = std::move(o.body);
    switch (o.kind) {
      case platform::HttpOutcome::Kind::Answered:
        if (o.status >= 400) {
          r->result_ = WebRequestResult::ProtocolError;
          r->error_ = "HTTP/1.1 " + std::to_string(o.status);
        } else {
          r->result_ = WebRequestResult::Success;
        }
        break;
      case platform::HttpOutcome::Kind::TooLarge:
        r->result_ = WebRequestResult::DataProcessingError;
        r->error_ = "Response larger than " + std::to_string(r->maxResponseBytes) + " bytes";
        break;
      case platform::HttpOutcome::Kind::ConnectionError:
        r->result_ = WebRequestResult::ConnectionError;
        r->error_ = std::move(o.error);
        break;
    }
    r->done_ = true;
    finished.push_back(std::move(r));
  }
  // Completions run once every outcome is in: they may start new requests.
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
    platform::HttpTransport::Cancel(r->transfer_);
    r->transfer_ = 0;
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
