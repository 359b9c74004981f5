#include "telemetry/RequestQueueSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

void Restore(std::vector<QueuedRequest>& list) {
  for (auto& r : list) {
    r.ReCreateUrl();
    r.tryCount = 0;
  }
}
}  // namespace

void RequestQueueSystem::AddToQueue(QueuedRequest r) {
  EnsureOpen();
  OrvoLogger::Log(OrvoRequest::TypeName(r.requestType));
  if (!r.journalId && !Admit(r)) return;
  requestQueue.push_back(std::move(r));
}

bool RequestQueueSystem::TryAddFailedRequest(QueuedRequest r) {
  EnsureOpen();
  if (!r.journalId && !Admit(r)) return false;
  failedRequestQueue.push_back(std::move(r));
  return true;
}

std::size_t RequestQueueSystem::WaitingCount() {
  return requestQueue.size() + failedRequestQueue.size() + stash_.size() + inFlight_.size();
}

int64_t RequestQueueSystem::DroppedCount() {
  EnsureOpen();
  return journal_.Dropped();
}

bool RequestQueueSystem::Admit(QueuedRequest& r) {
  if (WaitingCount() >= MaxWaitingCount) Trim(MaxWaitingCount - 1);
  if (WaitingCount() >= MaxWaitingCount) {
    journal_.Drop(0);
    engine::Debug::LogWarning(std::string("(Orvo) The queue holds ") + std::to_string(MaxWaitingCount) +
                              " reports in flight, its bound: a new " + OrvoRequest::TypeName(r.requestType) +
                              " report was dropped (" + std::to_string(journal_.Dropped()) + " dropped in all)");
    return false;
  }
  r.journalId = journal_.Add(r);
  return true;
}

void RequestQueueSystem::Trim(std::size_t limit) {
  std::size_t dropped = 0;
  while (WaitingCount() > limit) {
    // The oldest report not in flight: the smallest number (0, not yet in the journal, is oldest).
    auto oldest = [](auto& list, uint64_t& best) {
      auto found = list.end();
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->journalId < best) {
          best = it->journalId;
          found = it;
        }
      return found;
    };
    uint64_t best = UINT64_MAX;
    auto s = oldest(stash_, best);
    auto f = oldest(failedRequestQueue, best);
    auto q = oldest(requestQueue, best);
    if (best == UINT64_MAX) break;
    journal_.Drop(best);
    if (q != requestQueue.end()) requestQueue.erase(q);
    else if (f != failedRequestQueue.end()) failedRequestQueue.erase(f);
    else stash_.erase(s);
    ++dropped;
  }
  if (dropped == 0) return;
  engine::Debug::LogWarning("(Orvo) The queue holds at most " + std::to_string(MaxWaitingCount) + " reports: " +
                            (dropped == 1 ? std::string("the oldest unsent report was dropped")
                                          : std::to_string(dropped) + " of the oldest unsent reports were dropped") +
                            " (" + std::to_string(journal_.Dropped()) + " dropped in all)");
}

void RequestQueueSystem::Drop(const QueuedRequest& r, const std::string& why) {
  journal_.Drop(r.journalId);
  engine::Debug::LogWarning(why + " (" + std::to_string(journal_.Dropped()) + " dropped in all)");
}

// The exponent wraps at 6: count 5 waits 32000 ms, count 6 is back at 1000 ms, and count -1 gives
// 500 ms.
int32_t RequestQueueSystem::BackOffMillis(int32_t tryCount) {
  // Truncating remainder: a negative count (only from a bad notice) gives a shorter wait, never a crash.
  return static_cast<int32_t>(1000.0 * std::pow(2.0, tryCount % 6));
}

void RequestQueueSystem::StartPost(QueuedRequest r) {
  if (!r.journalId && !Admit(r)) return;
  Orvo* orvo = Orvo::Instance();
  if (orvo) orvo->StartCoroutine(OrvoNetwork::Post(std::move(r)));
  else engine::Routines::Start(OrvoNetwork::Post(std::move(r)), nullptr);
}

void RequestQueueSystem::ProcessQueues(bool force) {
  if (!Orvo::IsInit() || !OrvoNetwork::isOpenRequestSuccess || !(force || processQueues)) return;
  EnsureOpen();
  if (force) {
    while (!requestQueue.empty()) {
      QueuedRequest r = std::move(requestQueue.front());
      requestQueue.pop_front();
      StartPost(std::move(r));
    }
  } else if (!requestQueue.empty()) {
    QueuedRequest r = std::move(requestQueue.front());
    requestQueue.pop_front();
    StartPost(std::move(r));
  }
  if (failedRequestQueue.empty()) return;
  const int64_t now = Utilities::Timestamp();
  for (std::size_t i = failedRequestQueue.size(); i-- > 0;) {
    const OrvoRequest& r = failedRequestQueue[i];
    if (BackOffMillis(r.tryCount) < now - r.lastTryTS) {
      QueuedRequest moved = std::move(failedRequestQueue[i]);
      failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
      AddToQueue(std::move(moved));
    }
  }
}

void RequestQueueSystem::ForceProcessQueue() { ProcessQueues(true); }

std::vector<OrvoRequest> RequestQueueSystem::Unsent() {
  std::vector<OrvoRequest> all;
  all.reserve(WaitingCount());
  all.insert(all.end(), stash_.begin(), stash_.end());
  all.insert(all.end(), failedRequestQueue.begin(), failedRequestQueue.end());
  all.insert(all.end(), requestQueue.begin(), requestQueue.end());
  for (const auto& f : inFlight_) all.push_back(f.request);
  return all;
}

void RequestQueueSystem::EnsureOpen() {
  if (opened_) return;
  opened_ = true;
  std::vector<QueueJournal::Entry> found;
  std::vector<QueuedRequest> restored;
  switch (journal_.Open(found)) {
    case QueueJournal::Found::Nothing: break;
    case QueueJournal::Found::Journal:
      for (auto& e : found) {
        restored.emplace_back(std::move(e.request));
        restored.back().journalId = e.id;
      }
      break;
    case QueueJournal::Found::OtherFormat: {
      // The single JSON document of earlier versions: its reports move into a journal that replaces
      // it in one atomic write, so a crash leaves one or the other.
      std::optional<QueueData> data;
      if (!Utilities::TryJsonConvertByFileName<QueueData>(QUEUE_DATA_FILE, data)) {
        // Reported; a copy stays beside it, as nothing stored is thrown away.
        if (auto text = Utilities::ReadFromFile(QUEUE_DATA_FILE))
          engine::Files::WriteTextAtomic(engine::Files::DataPath(std::string(QUEUE_DATA_FILE) + ".unreadable"), *text);
      }
      std::vector<OrvoRequest> list = data && data->queue ? std::move(*data->queue) : std::vector<OrvoRequest>{};
      std::vector<uint64_t> ids;
      journal_.Migrate(list, ids);
      for (std::size_t i = 0; i < list.size(); ++i) {
        restored.emplace_back(std::move(list[i]));
        restored.back().journalId = ids[i];
      }
      break;
    }
  }
  Restore(restored);
  // Failures reported before the file was read are kept too.
  for (auto& r : failedRequestQueue) restored.push_back(std::move(r));
  failedRequestQueue = std::move(restored);
  Trim(MaxWaitingCount);
}

void RequestQueueSystem::WriteFileIfChanged() {
  if (!opened_ || journal_.Idle()) return;
  // A file that cannot be written is tried again now and then, not every frame.
  const double now = Utilities::RealTimeSinceStartup();
  if (now < retryWriteAt_) return;
  // Written every frame, so a crash of the game loses nothing; made durable against a crash of the
  // whole device at most a second later, and at every focus loss (a wait for the disk in each frame
  // that makes a report would cost the frame more than the report).
  const bool sync = now >= syncAt_;
  if (!journal_.Flush(sync)) {
    retryWriteAt_ = now + 5.0;
    return;
  }
  if (sync) syncAt_ = now + 1.0;
}

void RequestQueueSystem::SaveQueues() {
  EnsureOpen();
  while (!requestQueue.empty()) {
    failedRequestQueue.push_back(std::move(requestQueue.front()));
    requestQueue.pop_front();
  }
  for (auto& r : failedRequestQueue)
    if (!r.journalId) r.journalId = journal_.Add(r);
  Trim(MaxWaitingCount);
  if (!journal_.Flush(true)) {
    // The file is behind; keep the list in memory rather than lose it.
    engine::Debug::LogWarning("(Orvo) The request queue could not be saved; it stays in memory");
    saveFailed_ = true;
    return;
  }
  retryWriteAt_ = 0;
  saveFailed_ = false;
  if (OrvoLogger::Enabled()) {
    QueueData data;
    data.queue = Unsent();
    OrvoLogger::Log("QUEUE -> " + data.ToJson());
  }
  stash_.insert(stash_.end(), std::make_move_iterator(failedRequestQueue.begin()),
                std::make_move_iterator(failedRequestQueue.end()));
  stashed_ = true;
  failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
  if (!opened_) {
    // The file is read once per run; later saves and rebuilds go through memory.
    EnsureOpen();
    return;
  }
  if (!stashed_) {
    // A save that failed left everything in memory, where the file would have put it back.
    if (saveFailed_) Restore(failedRequestQueue);
    saveFailed_ = false;
    return;
  }
  std::vector<QueuedRequest> restored = std::move(stash_);
  stash_.clear();
  stashed_ = false;
  Restore(restored);
  // Failures reported while the app was away arrived after the save; they are kept too.
  for (auto& r : failedRequestQueue) restored.push_back(std::move(r));
  failedRequestQueue = std::move(restored);
}

std::vector<OrvoRequest> RequestQueueSystem::ReadQueueFile() {
  auto text = engine::Files::ReadText(engine::Files::DataPath(QUEUE_DATA_FILE));
  return text ? ParseQueueFile(*text) : std::vector<OrvoRequest>{};
}

std::vector<OrvoRequest> RequestQueueSystem::ParseQueueFile(const std::string& text) {
  std::vector<OrvoRequest> out;
  if (auto journal = QueueJournal::Parse(text)) {
    for (auto& e : journal->waiting) out.push_back(std::move(e.request));
  } else if (auto old = engine::FromJson<QueueData>(text); old.ok() && old.value->queue) {
    out = std::move(*old.value->queue);
  }
  return out;
}

void RequestQueueSystem::AddInFlight(const QueuedRequest& r, const std::string& signature) {
  inFlight_.push_back({r, signature});
}

bool RequestQueueSystem::TakeBackWaiting(uint64_t journalId) {
  auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                         [&](const InFlight& f) { return f.signature.empty() && f.request.journalId == journalId; });
  if (it == inFlight_.end()) return false;
  inFlight_.erase(it);
  return true;
}

void RequestQueueSystem::HandleSuccessNotice(const std::string& jsonResponse) {
  processQueues = true;
  OrvoLogger::Log(jsonResponse);
}

void RequestQueueSystem::HandleDeliveredNotice(const std::string& signature) {
  auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                         [&](const InFlight& f) { return !signature.empty() && f.signature == signature; });
  if (it == inFlight_.end()) return;
  journal_.Remove(it->request.journalId);
  inFlight_.erase(it);
  // Written at once (made durable at the end of the frame): a crash now must not send it again.
  journal_.Flush(false);
}

void RequestQueueSystem::HandleFailedNotice(const std::string& jsonResponse) {
  processQueues = true;
  auto parsed = engine::ParseJson(jsonResponse);
  auto r = parsed.ok() ? engine::FromJsonValue<OrvoRequest>(*parsed.value) : engine::JsonResult<OrvoRequest>{std::nullopt, parsed.error};
  if (!r.ok()) {
    engine::Debug::LogWarning("(Orvo) A failure notice that is not a request was ignored: " + r.error);
    return;
  }
  QueuedRequest req(std::move(*r.value));
  // The native side may name only the URL; a request whose type is unknown has no path and is never
  // posted again (rather than being rebuilt as the first type).
  if (!parsed.value->contains("requestType"))
    req.requestType = OrvoRequest::TypeOfUrl(req.url).value_or(OrvoRequest::RequestType::TEST);
  if (req.userId.empty()) {
    auto body = nlohmann::json::parse(req.data, nullptr, false);
    if (body.is_object())
      if (auto it = body.find("user_id"); it != body.end() && it->is_string()) req.userId = it->get<std::string>();
  }
  if (auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                             [&](const InFlight& f) { return !f.signature.empty() && f.request.data == req.data; });
      it != inFlight_.end()) {
    req.journalId = it->request.journalId;
    inFlight_.erase(it);
  }
  long status = 0;
  if (auto it = parsed.value->find("statusCode"); it != parsed.value->end() && it->is_number_integer()) status = it->get<long>();
  if (IsRefusal(status) && req.tryCount >= MaxRefusedTries) {
    Drop(req, std::string("(Orvo) The backend refused a ") + OrvoRequest::TypeName(req.requestType) + " report " +
                  std::to_string(req.tryCount) + " times (HTTP " + std::to_string(status) + "); it is dropped");
    return;
  }
  TryAddFailedRequest(std::move(req));
}

void RequestQueueSystem::Reset_() {
  requestQueue.clear();
  failedRequestQueue.clear();
  processQueues = true;
  inFlight_.clear();
  stash_.clear();
  stashed_ = false;
  opened_ = false;
  saveFailed_ = false;
  retryWriteAt_ = 0;
  syncAt_ = 0;
  journal_ = QueueJournal(QUEUE_DATA_FILE);
}

}  // namespace OrvoSDK
