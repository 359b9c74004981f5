// HTTP in a page: each transfer is one of the browser's requests (emscripten_fetch), whose answer
// arrives between frames; Poll hands over those that finished. The browser adds its own
// User-Agent and has no stall limit of its own: only the whole transfer's time limit applies.
#include "engine/platform/Http.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace engine::platform {

namespace {
struct Transfer {
  emscripten_fetch_t* fetch = nullptr;
  std::string body;  // kept until the browser has it
  std::vector<std::string> headerText;
  std::vector<const char*> headers;  // name, value, ..., null
  std::size_t maxResponseBytes = 0;
  bool discardBody = false;
  std::string url;
};

std::map<HttpTransferId, Transfer>& Live() {
  static std::map<HttpTransferId, Transfer> live;
  return live;
}
std::vector<std::pair<HttpTransferId, HttpOutcome>>& Finished() {
  static std::vector<std::pair<HttpTransferId, HttpOutcome>> finished;
  return finished;
}
HttpTransferId g_nextId = 1;

// The page tells the player when the backend cannot be reached or refuses the page's origin
// (the browser does not tell scripts which).
EM_JS(void, ReportUnreachable, (const char* url), {
  if (Module['shelfsortRequestFailed']) Module['shelfsortRequestFailed'](UTF8ToString(url));
});

HttpTransferId IdOf(emscripten_fetch_t* fetch) {
  return static_cast<HttpTransferId>(reinterpret_cast<std::uintptr_t>(fetch->userData));
}

void Done(emscripten_fetch_t* fetch, bool success) {
  auto& live = Live();
  auto it = live.find(IdOf(fetch));
  if (it == live.end()) return;  // cancelled: its outcome is nobody's
  HttpOutcome out;
  const unsigned short status = fetch->status;
  if (success || (status != 0 && status != static_cast<unsigned short>(-1))) {
    out.kind = HttpOutcome::Kind::Answered;
    out.status = status;
    const auto size = static_cast<std::size_t>(fetch->numBytes);
    if (!it->second.discardBody) {
      if (size > it->second.maxResponseBytes) out.kind = HttpOutcome::Kind::TooLarge;
      else if (fetch->data && size > 0) out.body.assign(fetch->data, size);
    }
  } else {
    out.kind = HttpOutcome::Kind::ConnectionError;
    out.error = fetch->statusText[0] ? fetch->statusText
                                     : "no answer (the server is unreachable or does not allow this page's origin)";
    ReportUnreachable(it->second.url.c_str());
  }
  const HttpTransferId id = it->first;
  live.erase(it);
  Finished().emplace_back(id, std::move(out));
  emscripten_fetch_close(fetch);
}

void OnSuccess(emscripten_fetch_t* fetch) { Done(fetch, true); }
void OnError(emscripten_fetch_t* fetch) { Done(fetch, false); }
}  // namespace

HttpTransferId HttpTransport::Start(const HttpOrder& order, std::string& error) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  if (order.method.empty() || order.method.size() >= sizeof attr.requestMethod) {
    error = "unusable request method \"" + order.method + "\"";
    return 0;
  }
  const HttpTransferId id = g_nextId++;
  Transfer& t = Live()[id];
  t.body = order.body;
  t.url = order.url;
  t.maxResponseBytes = order.maxResponseBytes;
  t.discardBody = order.discardBody;
  for (const auto& [name, value] : order.headers) {
    t.headerText.push_back(name);
    t.headerText.push_back(value);
  }
  for (const std::string& h : t.headerText) t.headers.push_back(h.c_str());
  t.headers.push_back(nullptr);

  std::strcpy(attr.requestMethod, order.method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = t.headers.data();
  if (!t.body.empty()) {
    attr.requestData = t.body.data();
    attr.requestDataSize = t.body.size();
  }
  attr.timeoutMSecs = order.timeoutSeconds > 0 ? static_cast<unsigned long>(order.timeoutSeconds) * 1000u : 0;
  attr.userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, order.url.c_str());
  if (!fetch) {
    Live().erase(id);
    error = "the browser did not start the request";
    return 0;
  }
  // A request the browser refused at once has finished already (its outcome waits for Poll).
  if (auto it = Live().find(id); it != Live().end()) it->second.fetch = fetch;
  return id;
}

void HttpTransport::Poll(int, std::vector<std::pair<HttpTransferId, HttpOutcome>>& finished) {
  auto& done = Finished();
  for (auto& entry : done) finished.push_back(std::move(entry));
  done.clear();
}

void HttpTransport::Cancel(HttpTransferId id) {
  auto& live = Live();
  auto it = live.find(id);
  if (it == live.end()) return;
  emscripten_fetch_t* fetch = it->second.fetch;
  live.erase(it);  // first, so that the close's error report finds nothing to report
  emscripten_fetch_close(fetch);
}

}  // namespace engine::platform
