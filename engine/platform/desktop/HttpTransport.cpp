// HTTP transfers on libcurl: every transfer is an easy handle on one multi handle, moved forward by
// Poll from the frame loop, so no thread is needed.
#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine::platform {

namespace {

// Runs HTTP transfers without a thread: bytes move only while Poll drives curl, which hands body
// data to WriteBody. Start copies the order into a Transfer and files it under a new id, which
// curl also carries so that Poll can match a finished handle to its entry. Poll turns finished and
// stalled transfers into outcomes, then drops them through Cancel. The state is one unlocked Multi
// shared by all calls, so they must come from one thread.
struct Transfer {
  HttpOrder order;  // owns the body and the URL while curl reads them
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string response;
  bool overflow = false;
  bool stalled = false;
  long long seenBytes = 0;
  double lastActivity = 0;  // steady-clock seconds
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The easy handle goes first, as it still refers to the header list. Once added to the multi
  // handle it must be taken out of it before this runs, which Cancel does.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }
};

struct Multi {
  CURLM* multi = nullptr;
  // Starts at 1 because Start answers 0 for failure.
  HttpTransferId nextId = 1;
  std::unordered_map<HttpTransferId, std::unique_ptr<Transfer>> transfers;
};

Multi& M() {
  static Multi m;
  return m;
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

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->order.discardBody) return n;
  // Checked before appending, so the kept body never passes the limit: with a limit of 100 and 90
  // held, a chunk of 20 is refused whole and the 90 stay, while a chunk of 10 still fits.
  if (t->response.size() + n > t->order.maxResponseBytes) {
    t->overflow = true;
    return 0;  // curl ends the transfer with a write error
  }
  t->response.append(data, n);
  return n;
}

// Moves the body out of the transfer, so it is called once for each. The kind starts as
// ConnectionError, which is why the stalled and general failure branches set only the error text.
HttpOutcome OutcomeOf(Transfer& t, CURLcode code) {
  HttpOutcome o;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &o.status);
  o.body = std::move(t.response);  // what came, even of a transfer that failed
  if (code == CURLE_OK) {
    // A completed exchange counts as answered whatever its status: a 404 arrives here with status
    // 404.
    o.kind = HttpOutcome::Kind::Answered;
  } else if (t.stalled) {
    o.error = "No data moved for " + std::to_string(t.order.stallSeconds) + " s";
  } else if (code == CURLE_WRITE_ERROR && t.overflow) {
    o.kind = HttpOutcome::Kind::TooLarge;
  } else {
    o.error = curl_easy_strerror(code);
    if (t.errorBuffer[0]) o.error += std::string(": ") + t.errorBuffer;
  }
  return o;
}

}  // namespace

HttpTransferId HttpTransport::Start(const HttpOrder& order, std::string& error) {
  auto& m = M();
  if (!m.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m.multi = curl_multi_init();
  }
  auto t = std::make_unique<Transfer>();
  t->order = order;
  t->easy = m.multi ? curl_easy_init() : nullptr;
  if (!t->easy) {
    error = "Cannot create an HTTP transfer";
    return 0;
  }
  CURL* easy = t->easy;
  for (const auto& [name, value] : t->order.headers)
    t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
  // curl would add "Expect: 100-continue" to larger bodies and wait for the server's go-ahead.
  t->headerList = curl_slist_append(t->headerList, "Expect:");

  const HttpOrder& s = t->order;
  curl_easy_setopt(easy, CURLOPT_URL, s.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (s.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets a body with zero bytes in it go out whole; without it curl would
    // measure the body as a C string.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.body.data());  // the transfer owns the body until done
  } else if (s.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, s.method.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, s.userAgent.c_str());  // curl copies it
  if (s.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, s.timeoutSeconds);

  if (curl_multi_add_handle(m.multi, easy) != CURLM_OK) {
    error = "Cannot start the HTTP transfer";
    return 0;
  }
  // The stall clock starts now. Left at 0, a steady clock reading 5000 s would make a transfer
  // that has yet to move a byte look stalled for 5000 s at the first Poll.
  t->lastActivity = SteadySeconds();
  const HttpTransferId id = m.nextId++;
  // The pointer holds the id's number itself and points at nothing; Poll casts it back.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
  m.transfers.emplace(id, std::move(t));
  return id;
}

void HttpTransport::Poll(int waitMs, std::vector<std::pair<HttpTransferId, HttpOutcome>>& finished) {
  auto& m = M();
  // With nothing in progress this returns at once, even when waitMs asks for a wait.
  if (!m.multi || m.transfers.empty()) return;
  if (waitMs > 0) curl_multi_poll(m.multi, nullptr, 0, waitMs, nullptr);
  int running = 0;
  curl_multi_perform(m.multi, &running);
  // Ids are collected and cancelled only at the end: removing a handle invalidates its curl
  // message, and erasing an entry would break the loop over the map. The list also keeps a
  // transfer that just finished from being reported again as stalled.
  std::vector<HttpTransferId> done;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* tag = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &tag);
    const auto id = static_cast<HttpTransferId>(reinterpret_cast<std::uintptr_t>(tag));
    auto it = m.transfers.find(id);
    if (it == m.transfers.end()) continue;
    finished.emplace_back(id, OutcomeOf(*it->second, msg->data.result));
    done.push_back(id);
  }
  // Transfers that moved nothing for too long end as connection errors.
  const double now = SteadySeconds();
  for (auto& [id, t] : m.transfers) {
    if (t->order.stallSeconds <= 0 || std::find(done.begin(), done.end(), id) != done.end()) continue;
    const long long bytes = BytesMoved(t->easy);
    if (bytes != t->seenBytes) {
      t->seenBytes = bytes;
      t->lastActivity = now;
    } else if (now - t->lastActivity > static_cast<double>(t->order.stallSeconds)) {
      t->stalled = true;
      // OutcomeOf looks at the stalled flag before the code, so the code only has to be something
      // other than CURLE_OK.
      finished.emplace_back(id, OutcomeOf(*t, CURLE_OPERATION_TIMEDOUT));
      done.push_back(id);
    }
  }
  for (HttpTransferId id : done) Cancel(id);
}

void HttpTransport::Cancel(HttpTransferId id) {
  auto& m = M();
  auto it = m.transfers.find(id);
  if (it == m.transfers.end()) return;
  // The handle must leave the multi handle before the erase, which destroys the Transfer and
  // cleans the handle up.
  curl_multi_remove_handle(m.multi, it->second->easy);
  m.transfers.erase(it);
}

}  // namespace engine::platform
