#pragma once
// Every report after start-up: a FIFO queue drained one request per frame to the native side, and
// the requests whose send failed, retried with back-off and kept in a file while the app is away.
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

  // The native side's notices (Orvo.SuccessResponse / Orvo.FailedRequest).
  static void HandleSuccessNotice(const std::string& jsonResponse);
  static void HandleFailedNotice(const std::string& jsonResponse);

  static void Reset_();

 private:
  static void StartPost(DataModels::OrvoRequest r);
  static inline bool lastSaveFailed_ = false;
  static inline bool fileRestored_ = false;
};

}  // namespace OrvoSDK
