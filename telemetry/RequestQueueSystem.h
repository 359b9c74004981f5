#pragma once
// Every report after start-up: a FIFO queue drained one request per frame to the native side, and
// the requests whose send failed, retried with back-off.
//
// Every report not yet known to be delivered (queued, failed, saved while the app is away, or in
// flight: handed to the native side, no answer yet) is in the queue's journal (QueueJournal): one
// line when it is made, one when it is delivered or dropped, written at the end of the frame (and
// made durable within a second). So a crash loses nothing that was written and replays nothing
// that was delivered. Memory and file
// hold the same reports, at most MaxWaitingCount of them: past that the oldest waiting one is
// dropped, counted (DroppedCount) and logged.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "telemetry/QueueJournal.h"
#include "telemetry/models/OrvoRequest.h"

namespace OrvoSDK {

// A report in the queue, with the number its journal lines carry (0: not in the journal yet).
struct QueuedRequest : DataModels::OrvoRequest {
  QueuedRequest() = default;
  QueuedRequest(DataModels::OrvoRequest r) : OrvoRequest(std::move(r)) {}  // NOLINT: a new report
  uint64_t journalId = 0;
};

class RequestQueueSystem {
 public:
  static constexpr const char* QUEUE_DATA_FILE = "ORVO_REQUEST_QUEUE";
  // The one bound of the queue, in memory and on disk: reports waiting, in every state.
  static constexpr std::size_t MaxWaitingCount = 1000;
  // A report the backend refuses for good (a 4xx other than 408 and 429) is dropped after this many
  // tries.
  static constexpr int32_t MaxRefusedTries = 3;

  static inline std::deque<QueuedRequest> requestQueue;
  static inline std::vector<QueuedRequest> failedRequestQueue;
  static inline bool processQueues = true;

  static void AddToQueue(QueuedRequest r);
  // False when the report was dropped (the queue full of reports in flight).
  static bool TryAddFailedRequest(QueuedRequest r);
  static void ProcessQueues(bool force);
  static void ForceProcessQueue();
  static void SaveQueues();
  static void RebuildQueue();

  // Back-off before a failed request is retried: 1, 2, 4, 8, 16, 32 s by tryCount mod 6.
  static int32_t BackOffMillis(int32_t tryCount);

  // The native side's notices (Orvo.SuccessResponse / Orvo.FailedRequest / Orvo.RequestDelivered).
  static void HandleSuccessNotice(const std::string& jsonResponse);
  static void HandleFailedNotice(const std::string& jsonResponse);
  static void HandleDeliveredNotice(const std::string& signature);

  // A request handed to the native side, until its answer comes; with an empty signature, one that
  // waits for the network before it is handed over.
  static void AddInFlight(const QueuedRequest& r, const std::string& signature);
  // Takes back a request that waited with an empty signature; false if it is no longer there.
  static bool TakeBackWaiting(uint64_t journalId);
  static std::size_t InFlightCount() { return inFlight_.size(); }
  // Reports waiting in every state: queued, failed, saved, in flight.
  static std::size_t WaitingCount();
  // Reports dropped by this data directory's queue so far (kept in the journal).
  static int64_t DroppedCount();
  // Drops a report that cannot be sent (counted and logged with `why`).
  static void Drop(const QueuedRequest& r, const std::string& why);
  // Every report not yet delivered, in the order the file keeps them.
  static std::vector<DataModels::OrvoRequest> Unsent();
  // The journal's pending lines go to the file (durably); called at the end of every frame.
  static void WriteFileIfChanged();
  // What a queue file holds, read as the next launch would (the older format too); tests and tools.
  static std::vector<DataModels::OrvoRequest> ReadQueueFile();
  static std::vector<DataModels::OrvoRequest> ParseQueueFile(const std::string& text);

  static void Reset_();

 private:
  struct InFlight {
    QueuedRequest request;
    std::string signature;
  };
  static void EnsureOpen();
  static void StartPost(QueuedRequest r);
  // Gives a new report its journal line, making room first; false when there is none.
  static bool Admit(QueuedRequest& r);
  // Drops the oldest waiting reports (not those in flight) until at most `limit` wait.
  static void Trim(std::size_t limit);
  static inline QueueJournal journal_{QUEUE_DATA_FILE};
  static inline std::vector<InFlight> inFlight_;
  // What the last save took out of memory; it comes back at the next focus gain.
  static inline std::vector<QueuedRequest> stash_;
  static inline bool stashed_ = false;
  static inline bool opened_ = false;
  static inline bool saveFailed_ = false;
  static inline double retryWriteAt_ = 0;  // real time before which a failed file is left alone
  static inline double syncAt_ = 0;        // real time of the next wait for the disk
};

}  // namespace OrvoSDK
