/*
 * Moves unsent reports between four lists and mirrors them in one file. New reports enter
 * requestQueue, ProcessQueues posts them from its front, and inFlight_ holds those awaiting an
 * answer. A failure notice puts a report in failedRequestQueue, from where it rejoins the queue
 * once its back-off has passed. SaveQueues sets waiting reports aside in stash_, and RebuildQueue
 * brings them back as failed ones. Changes raise changed_, which makes WriteFileIfChanged rewrite
 * the file.
 */
#include "telemetry/RequestQueueSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK {

using DataModels::OrvoRequest;
using DataModels::QueueData;

namespace {
// A client error that a retry cannot mend.
bool IsRefusal(long status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

// A restored request starts its back-off again at count 0, so it is due about 1 s after lastTryTS,
// whatever count it had reached before.
void Restore(std::vector<OrvoRequest>& list) {
  for (auto& r : list) {
    r.ReCreateUrl();
    r.tryCount = 0;
  }
}
}  // namespace

void RequestQueueSystem::AddToQueue(OrvoRequest r) {
  OrvoLogger::Log(OrvoRequest::TypeName(r.requestType));
  requestQueue.push_back(std::move(r));
  changed_ = true;
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest r) {
  changed_ = true;
  // Takes the 100th entry and refuses the next: 99 > 99 is false, 100 > 99 is true. SaveQueues and
  // RebuildQueue add to the list directly and may take it past this limit.
  if (failedRequestQueue.size() > static_cast<std::size_t>(MAX_FAILED_COUNT - 1)) {
    OrvoLogger::Log("Failed Queue size -> " + std::to_string(failedRequestQueue.size()));
    return false;
  }
  failedRequestQueue.push_back(std::move(r));
  return true;
}

// The exponent wraps at 6: count 5 waits 32000 ms, count 6 is back at 1000 ms, and count -1 gives
// 500 ms.
int32_t RequestQueueSystem::BackOffMillis(int32_t tryCount) {
  // Truncating remainder: a negative count (only from a bad notice) gives a shorter wait, never a crash.
  return static_cast<int32_t>(1000.0 * std::pow(2.0, tryCount % 6));
}

void RequestQueueSystem::StartPost(OrvoRequest r) {
  Orvo* orvo = Orvo::Instance();
  if (orvo) orvo->StartCoroutine(OrvoNetwork::Post(std::move(r)));
  else engine::Routines::Start(OrvoNetwork::Post(std::move(r)), nullptr);
}

void RequestQueueSystem::ProcessQueues(bool force) {
  // force overrides only processQueues; before initialisation or a successful open request nothing
  // is posted and the lists stay as they are.
  if (!Orvo::IsInit() || !OrvoNetwork::isOpenRequestSuccess || !(force || processQueues)) return;
  if (force) {
    while (!requestQueue.empty()) {
      OrvoRequest r = std::move(requestQueue.front());
      requestQueue.pop_front();
      StartPost(std::move(r));
    }
  } else if (!requestQueue.empty()) {
    OrvoRequest r = std::move(requestQueue.front());
    requestQueue.pop_front();
    StartPost(std::move(r));
  }
  if (failedRequestQueue.empty()) return;
  const int64_t now = Utilities::Timestamp();
  // Runs backwards so that erasing entry i leaves the indexes still to be visited unchanged. Due
  // requests join the queue after this call's posts, so they go out in a later call at the
  // earliest.
  for (std::size_t i = failedRequestQueue.size(); i-- > 0;) {
    const OrvoRequest& r = failedRequestQueue[i];
    // The wait must be exceeded: at count 0, 1000 ms is too early and 1001 ms is due.
    if (BackOffMillis(r.tryCount) < now - r.lastTryTS) {
      OrvoRequest moved = std::move(failedRequestQueue[i]);
      failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
      AddToQueue(std::move(moved));
    }
  }
}

void RequestQueueSystem::ForceProcessQueue() { ProcessQueues(true); }

// The order matters to Bound, which cuts from the front: stashed reports go first and those in
// flight last.
std::vector<OrvoRequest> RequestQueueSystem::Unsent() {
  std::vector<OrvoRequest> all;
  all.reserve(stash_.size() + failedRequestQueue.size() + requestQueue.size() + inFlight_.size());
  all.insert(all.end(), stash_.begin(), stash_.end());
  all.insert(all.end(), failedRequestQueue.begin(), failedRequestQueue.end());
  all.insert(all.end(), requestQueue.begin(), requestQueue.end());
  for (const auto& f : inFlight_) all.push_back(f.request);
  return all;
}

void RequestQueueSystem::Bound(std::vector<OrvoRequest>& list) {
  if (list.size() <= MaxSavedCount) return;
  const std::size_t drop = list.size() - MaxSavedCount;
  engine::Debug::LogWarning("(Orvo) " + std::to_string(drop) + " of the oldest unsent reports were dropped; at most " +
                            std::to_string(MaxSavedCount) + " are kept");
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool RequestQueueSystem::WriteFile(const std::vector<OrvoRequest>& list) {
  QueueData data;
  data.queue = list;
  // Only the copy is cut, so the lists in memory keep what the file leaves out.
  Bound(*data.queue);
  std::string json = data.ToJson();
  if (!Utilities::TrySaveToFile(QUEUE_DATA_FILE, json)) return false;
  OrvoLogger::Log("QUEUE -> " + json);
  return true;
}

void RequestQueueSystem::WriteFileIfChanged() {
  if (!changed_) return;
  // What an earlier run left in the file is taken in first, so that this write keeps it.
  if (!fileRead_ && !stashed_) RebuildQueue();
  changed_ = false;
  if (!WriteFile(Unsent())) changed_ = true;  // tried again next frame
}

// Calling it again before a rebuild loses nothing from the first save: the list starts with the
// earlier stash_, and newer failures are added behind it.
void RequestQueueSystem::SaveQueues() {
  if (!fileRead_ && !stashed_) RebuildQueue();
  while (!requestQueue.empty()) {
    failedRequestQueue.push_back(std::move(requestQueue.front()));
    requestQueue.pop_front();
  }
  std::vector<OrvoRequest> list = stash_;
  list.insert(list.end(), failedRequestQueue.begin(), failedRequestQueue.end());
  // Written to the file but not moved to stash_: they stay in inFlight_, where a notice can still
  // find them, and a rebuild from memory would otherwise double them.
  for (const auto& f : inFlight_) list.push_back(f.request);
  if (!WriteFile(list)) {
    // The file still holds an older list; keep this one in memory rather than lose it.
    engine::Debug::LogWarning("(Orvo) The request queue could not be saved; it stays in memory");
    changed_ = true;
    saveFailed_ = true;
    return;
  }
  changed_ = false;
  saveFailed_ = false;
  stash_.insert(stash_.end(), std::make_move_iterator(failedRequestQueue.begin()),
                std::make_move_iterator(failedRequestQueue.end()));
  stashed_ = true;
  failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
  std::vector<OrvoRequest> restored;
  if (stashed_) {
    // This run saved them: memory is as new as the file.
    restored = std::move(stash_);
    stash_.clear();
    stashed_ = false;
  } else if (!fileRead_) {
    // The file is read once per run; later saves and rebuilds go through memory.
    fileRead_ = true;
    std::optional<QueueData> data;
    // A missing, blank or unparsable file leaves restored empty, and since fileRead_ is already
    // set it is not read again.
    if (Utilities::TryJsonConvertByFileName<QueueData>(QUEUE_DATA_FILE, data) && data && data->queue) {
      restored = std::move(*data->queue);
      Bound(restored);
    }
  } else {
    // A save that failed left everything in memory, where the file would have put it back.
    if (saveFailed_) Restore(failedRequestQueue);
    saveFailed_ = false;
    return;
  }
  // Only the restored requests get new URLs and a zero count; later failures keep theirs and
  // follow behind.
  Restore(restored);
  // Failures reported while the app was away arrived after the save; they are kept too.
  for (auto& r : failedRequestQueue) restored.push_back(std::move(r));
  failedRequestQueue = std::move(restored);
}

void RequestQueueSystem::AddInFlight(const OrvoRequest& r, const std::string& signature) {
  inFlight_.push_back({r, signature});
  changed_ = true;
}

void RequestQueueSystem::HandleSuccessNotice(const std::string& jsonResponse) {
  processQueues = true;
  OrvoLogger::Log(jsonResponse);
}

// Removes one entry per notice, the first with this signature; a signature without an entry
// changes nothing and causes no write.
void RequestQueueSystem::HandleDeliveredNotice(const std::string& signature) {
  auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) { return f.signature == signature; });
  if (it == inFlight_.end()) return;
  inFlight_.erase(it);
  changed_ = true;
}

void RequestQueueSystem::HandleFailedNotice(const std::string& jsonResponse) {
  processQueues = true;
  auto parsed = engine::ParseJson(jsonResponse);
  auto r = parsed.ok() ? engine::FromJsonValue<OrvoRequest>(*parsed.value) : engine::JsonResult<OrvoRequest>{std::nullopt, parsed.error};
  if (!r.ok()) {
    engine::Debug::LogWarning("(Orvo) A failure notice that is not a request was ignored: " + r.error);
    return;
  }
  OrvoRequest req = std::move(*r.value);
  // The native side may name only the URL; a request whose type is unknown has no path and is never
  // posted again (rather than being rebuilt as the first type).
  if (!parsed.value->contains("requestType"))
    req.requestType = OrvoRequest::TypeOfUrl(req.url).value_or(OrvoRequest::RequestType::TEST);
  if (req.userId.empty()) {
    auto body = nlohmann::json::parse(req.data, nullptr, false);
    if (body.is_object())
      if (auto it = body.find("user_id"); it != body.end() && it->is_string()) req.userId = it->get<std::string>();
  }
  if (auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) { return f.request.data == req.data; });
      it != inFlight_.end())
    inFlight_.erase(it);
  changed_ = true;
  long status = 0;
  if (auto it = parsed.value->find("statusCode"); it != parsed.value->end() && it->is_number_integer()) status = it->get<long>();
  // A 404 at count 3 is dropped, at count 2 it goes on to the failed list. 429, 503 and a notice
  // without an integer code (status 0) are never dropped here.
  if (IsRefusal(status) && req.tryCount >= MaxRefusedTries) {
    engine::Debug::LogWarning(std::string("(Orvo) The backend refused a ") + OrvoRequest::TypeName(req.requestType) +
                              " report " + std::to_string(req.tryCount) + " times (HTTP " + std::to_string(status) +
                              "); it is dropped");
    return;
  }
  TryAddFailedRequest(std::move(req));
}

// With fileRead_ false again, the next rebuild reads the file instead of relying on memory.
void RequestQueueSystem::Reset_() {
  requestQueue.clear();
  failedRequestQueue.clear();
  processQueues = true;
  inFlight_.clear();
  stash_.clear();
  stashed_ = false;
  fileRead_ = false;
  changed_ = false;
  saveFailed_ = false;
}

}  // namespace OrvoSDK
