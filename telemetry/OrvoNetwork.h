#pragma once
// The three start-up exchanges (user, init, open), posted directly with the engine's HTTP client,
// and the hand-over of queued requests to the native side.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/models/BaseData.h"
#include "telemetry/models/OrvoRequest.h"
#include "telemetry/models/Responses.h"

namespace OrvoSDK {

class NetworkOfflinePrompt;

class OrvoNetwork {
 public:
  static std::string USER_EP();
  static std::string INIT_EP();
  static std::string OPEN_EP();
  static std::string SESSION_EP();
  static std::string PROGRESSION_EP();
  static std::string EVENT_EP();
  static std::string MONITORING_EP();
  static std::string REVENUE_EP();
  static std::string TRANSACTION_EP();
  static std::string MMP_EP();
  static std::string GP_VERIFICATION_EP();

  static inline bool isUserRequestDone = false;
  static inline bool isUserRequestSuccess = false;
  static inline bool isInitRequestDone = false;
  static inline bool isInitRequestSuccess = false;
  static inline bool isOpenRequestProcessing = false;
  static inline bool isOpenRequestSuccess = false;
  static inline engine::Ref<NetworkOfflinePrompt> _networkOfflinePrompt;
  // The open request as last sent; a failed one is sent again with the queue's back-off.
  static inline std::optional<DataModels::OrvoRequest> _openRequest;
  // Whole-exchange limit of every direct post, in seconds (connection, sending and the answer): a
  // backend that trickles or hangs ends as a connection error instead of holding the start-up.
  static inline long exchangeDeadlineSeconds = 5;

  // Sends the open request again once its back-off has passed (after the start-up, while it fails).
  static void RetryOpenIfDue();

  static engine::Routine PostWithUserResponse(DataModels::BaseData _baseData);
  static engine::Routine PostWithInitResponse(DataModels::InitData _initData);
  static engine::Routine DirectPost(DataModels::OrvoRequest orvoRequest);
  static engine::Routine Post(QueuedRequest orvoRequest);

  static engine::WebRequestAsyncOperation SendWebRequest(const DataModels::OrvoRequest& orvoRequest,
                                                         std::shared_ptr<engine::WebRequest>& request);
  static void SetupOpenResponse(const DataModels::InitResponse& initResponse,
                                const DataModels::UserResponse& userResponse);
  static void ShowNetworkOfflineDialog();

  static void Reset_();

 private:
  static std::shared_ptr<engine::WebRequest> BuildPost(const DataModels::OrvoRequest& orvoRequest);
};

}  // namespace OrvoSDK
