#pragma once
// Every report after start-up: a FIFO queue drained one request per frame to the native side, and
// the requests whose send failed, retried with back-off and kept in a file while the app is away.
//
// The file always holds every report not yet known to be delivered: queued, failed and in flight
// (handed to the native side, no answer yet). It is rewritten at the end of a frame in which that
// set changed, so a crash loses nothing that was written and replays nothing that was delivered.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "telemetry/models/OrvoRequest.h"

namespace OrvoSDK {

class RequestQueueSystem {
 public:
  static constexpr int MAX_FAILED_COUNT = 100;
  static constexpr const char* QUEUE_DATA_FILE = "ORVO_REQUEST_QUEUE";
  // The file never holds more than this; the oldest reports go first, with a warning.
  static constexpr std::size_t MaxSavedCount = 1000;
  // A report the backend refuses for good (a 4xx other than 408 and 429) is dropped after this many
  // tries.
  static constexpr int32_t MaxRefusedTries = 3;

  static inline std::deque<DataModels::OrvoRequest> requestQueue;
  static inline std::vector<DataModels::OrvoRequest> failedRequestQueue;
  static inline bool processQueues = true;

  static void AddToQueue(DataModels::OrvoRequest r);
  static bool TryAddFailedRequest(DataModels::OrvoRequest r);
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

  // A request handed to the native side, until its answer comes.
  static void AddInFlight(const DataModels::OrvoRequest& r, const std::string& signature);
  static std::size_t InFlightCount() { return inFlight_.size(); }
  // Every report not yet delivered, in the order the file keeps them.
  static std::vector<DataModels::OrvoRequest> Unsent();
  // The set of unsent reports changed; the file follows at the end of the frame.
  static void MarkChanged() { changed_ = true; }
  static void WriteFileIfChanged();

  static void Reset_();

 private:
  struct InFlight {
    DataModels::OrvoRequest request;
    std::string signature;
  };
  static void StartPost(DataModels::OrvoRequest r);
  static bool WriteFile(const std::vector<DataModels::OrvoRequest>& list);
  static void Bound(std::vector<DataModels::OrvoRequest>& list);
  static inline std::vector<InFlight> inFlight_;
  // What the last save took out of memory; it comes back at the next focus gain.
  static inline std::vector<DataModels::OrvoRequest> stash_;
  static inline bool stashed_ = false;
  static inline bool fileRead_ = false;
  static inline bool changed_ = false;
  static inline bool saveFailed_ = false;
};

}  // namespace OrvoSDK
