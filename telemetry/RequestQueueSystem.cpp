#include "telemetry/RequestQueueSystem.h"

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

void RequestQueueSystem::AddToQueue(OrvoRequest r) {
  OrvoLogger::Log(OrvoRequest::TypeName(r.requestType));
  requestQueue.push_back(std::move(r));
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest r) {
  if (failedRequestQueue.size() > static_cast<std::size_t>(MAX_FAILED_COUNT - 1)) {
    OrvoLogger::Log("Failed Queue size -> " + std::to_string(failedRequestQueue.size()));
    return false;
  }
  failedRequestQueue.push_back(std::move(r));
  return true;
}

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
  const int64_t now = Utilities::Timestamp();
  for (std::size_t i = failedRequestQueue.size(); i-- > 0;) {
    const OrvoRequest& r = failedRequestQueue[i];
    if (BackOffMillis(r.tryCount) < now - r.lastTryTS) {
      OrvoRequest moved = std::move(failedRequestQueue[i]);
      failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
      AddToQueue(std::move(moved));
    }
  }
}

void RequestQueueSystem::ForceProcessQueue() { ProcessQueues(true); }

void RequestQueueSystem::SaveQueues() {
  while (!requestQueue.empty()) {
    failedRequestQueue.push_back(std::move(requestQueue.front()));
    requestQueue.pop_front();
  }
  QueueData data;
  data.queue = failedRequestQueue;
  std::string json = data.ToJson();
  if (!Utilities::TrySaveToFile(QUEUE_DATA_FILE, json)) {
    // The file still holds an older list; keep this one in memory rather than lose it.
    lastSaveFailed_ = true;
    engine::Debug::LogWarning("(Orvo) The request queue could not be saved; it stays in memory");
    return;
  }
  lastSaveFailed_ = false;
  fileRestored_ = false;
  OrvoLogger::Log("QUEUE -> " + json);
  failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
  if (lastSaveFailed_) {
    // The file is stale: the list that could not be saved never left memory.
    lastSaveFailed_ = false;
    for (auto& r : failedRequestQueue) {
      r.ReCreateUrl();
      r.tryCount = 0;
    }
    return;
  }
  // Read once per save: a second rebuild would add the same requests again.
  if (fileRestored_) return;
  std::optional<QueueData> data;
  if (!Utilities::TryJsonConvertByFileName<QueueData>(QUEUE_DATA_FILE, data) || !data || !data->queue) return;
  fileRestored_ = true;
  std::vector<OrvoRequest> restored = std::move(*data->queue);
  for (auto& r : restored) {
    r.ReCreateUrl();
    r.tryCount = 0;
  }
  // Failures reported while the app was away arrived after the save; they are kept too.
  for (auto& r : failedRequestQueue) restored.push_back(std::move(r));
  failedRequestQueue = std::move(restored);
}

void RequestQueueSystem::HandleSuccessNotice(const std::string& jsonResponse) {
  processQueues = true;
  OrvoLogger::Log(jsonResponse);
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
  // The native side may name only the URL; a request without its type would be rebuilt as USER.
  if (!parsed.value->contains("requestType"))
    if (auto type = OrvoRequest::TypeOfUrl(req.url)) req.requestType = *type;
  if (req.userId.empty()) {
    auto body = nlohmann::json::parse(req.data, nullptr, false);
    if (body.is_object())
      if (auto it = body.find("user_id"); it != body.end() && it->is_string()) req.userId = it->get<std::string>();
  }
  TryAddFailedRequest(std::move(req));
}

void RequestQueueSystem::Reset_() {
  requestQueue.clear();
  failedRequestQueue.clear();
  processQueues = true;
  lastSaveFailed_ = false;
  fileRestored_ = false;
}

}  // namespace OrvoSDK
