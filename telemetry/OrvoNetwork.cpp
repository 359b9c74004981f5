/*
 * Runs the telemetry's HTTP traffic as routines. The user and init posts store their parsed
 * answers in OrvoBase and raise a done flag on every path, with a success flag beside it only for
 * a readable 200 answer; the open post keeps its own flags and is repeated by RetryOpenIfDue.
 * Queued reports go another way: Post fills in the user, waits for a connection if the network
 * check is on, signs the body and hands it to the native controller without awaiting the answer.
 */
#include "telemetry/OrvoNetwork.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "telemetry/NetworkOfflinePrompt.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK {

using DataModels::OrvoRequest;
using Type = DataModels::OrvoRequest::RequestType;

std::string OrvoNetwork::USER_EP() { return OrvoRequest::GetRequestUrl(Type::USER); }
std::string OrvoNetwork::INIT_EP() { return OrvoRequest::GetRequestUrl(Type::INIT); }
std::string OrvoNetwork::OPEN_EP() { return OrvoRequest::GetRequestUrl(Type::OPEN); }
std::string OrvoNetwork::SESSION_EP() { return OrvoRequest::GetRequestUrl(Type::SESSION); }
std::string OrvoNetwork::PROGRESSION_EP() { return OrvoRequest::GetRequestUrl(Type::PROGRESSION); }
std::string OrvoNetwork::EVENT_EP() { return OrvoRequest::GetRequestUrl(Type::EVENT); }
std::string OrvoNetwork::MONITORING_EP() { return OrvoRequest::GetRequestUrl(Type::MONITORING); }
std::string OrvoNetwork::REVENUE_EP() { return OrvoRequest::GetRequestUrl(Type::REVENUE); }
std::string OrvoNetwork::TRANSACTION_EP() { return OrvoRequest::GetRequestUrl(Type::TRANSACTION); }
std::string OrvoNetwork::MMP_EP() { return OrvoRequest::GetRequestUrl(Type::MMP); }
std::string OrvoNetwork::GP_VERIFICATION_EP() { return OrvoRequest::GetRequestUrl(Type::GP_VERIFICATION); }

namespace {

bool IsError(engine::WebRequestResult r) {
  return r == engine::WebRequestResult::ConnectionError || r == engine::WebRequestResult::ProtocolError ||
         r == engine::WebRequestResult::DataProcessingError;
}

void LogResult(const engine::WebRequest& request) {
  OrvoLogger::Log(std::string("Request Result ") + engine::WebRequestResultName(request.result()));
  OrvoLogger::Log("Request Code " + std::to_string(request.responseCode()));
}

bool NetworkCheckActive() {
  Orvo* orvo = Orvo::Instance();
  return orvo ? orvo->isNetworkCheckActive : OrvoBase::isNetworkCheckActive;
}

// A body that is empty or "null" gives no record; a parse error gives none either, with the reason.
template <class T>
std::optional<T> ParseResponse(const std::string& body, const char* what) {
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  auto parsed = engine::ParseJson(body);
  if (parsed.ok() && parsed.value->is_null()) return std::nullopt;
  // A syntax error is wrapped in the same result type as a field error, so both end in the one
  // warning below.
  auto r = parsed.ok() ? engine::FromJsonValue<T>(*parsed.value) : engine::JsonResult<T>{std::nullopt, parsed.error};
  if (!r.ok()) engine::Debug::LogWarning(std::string("(Orvo) The ") + what + " does not parse: " + r.error);
  return r.value;
}

}  // namespace

// The signature is made from data as it stands here, so the body must not change afterwards.
std::shared_ptr<engine::WebRequest> OrvoNetwork::BuildPost(const OrvoRequest& orvoRequest) {
  auto request = engine::WebRequest::Post(orvoRequest.url, orvoRequest.data);
  request->timeout = exchangeDeadlineSeconds;
  request->SetRequestHeader("Content-Type", "application/json");
  request->SetRequestHeader("x-authorization", Utilities::SignString(orvoRequest.data, OrvoBase::AppSecret()));
  request->SetRequestHeader("x-app-id", OrvoBase::AppID());
  return request;
}

// Hands the request back through the reference, so that the caller's routine keeps it alive across
// the wait and can read the result afterwards.
engine::WebRequestAsyncOperation OrvoNetwork::SendWebRequest(const OrvoRequest& orvoRequest,
                                                             std::shared_ptr<engine::WebRequest>& request) {
  OrvoLogger::Log("(Orvo) Request Data: " + orvoRequest.data);
  request = BuildPost(orvoRequest);
  return request->SendWebRequest();
}

// Takes its record by value: the routine's frame owns the copy, where a reference could dangle
// once the caller has moved on.
engine::Routine OrvoNetwork::PostWithUserResponse(DataModels::BaseData _baseData) {
  OrvoRequest orvoRequest(Type::USER, _baseData);
  std::shared_ptr<engine::WebRequest> request;
  co_await SendWebRequest(orvoRequest, request);
  LogResult(*request);
  if (IsError(request->result())) {
    OrvoLogger::Log(request->error());
    isUserRequestDone = true;
  } else if (request->responseCode() == 200) {
    auto response = ParseResponse<DataModels::UserResponse>(request->text(), "user response");
    // An empty, null or unparsable 200 answer still ends the exchange; without the done flag, code
    // waiting for it would go on waiting.
    if (!response) {
      isUserRequestDone = true;
      co_return;
    }
    // Stored before the flags are raised, so code that sees them finds the answer in place.
    OrvoBase::_userResponse = *response;
    OrvoLogger::Log("(Orvo Raw) " + request->text());
    OrvoLogger::Log("User Request Success");
    OrvoLogger::PrintUserResponse(*response);
    isUserRequestDone = true;
    isUserRequestSuccess = true;
  } else {
    OrvoLogger::Log(std::to_string(request->responseCode()));
    isUserRequestDone = true;
  }
  OrvoLogger::Log("Init Request Complete");
}

// Same course as the user exchange, with its own flags. A status other than 200, even a 204,
// counts as done but not as successful.
engine::Routine OrvoNetwork::PostWithInitResponse(DataModels::InitData _initData) {
  OrvoRequest orvoRequest(Type::INIT, _initData);
  std::shared_ptr<engine::WebRequest> request;
  co_await SendWebRequest(orvoRequest, request);
  LogResult(*request);
  if (IsError(request->result())) {
    OrvoLogger::Log(request->error());
    isInitRequestDone = true;
  } else if (request->responseCode() == 200) {
    auto response = ParseResponse<DataModels::InitResponse>(request->text(), "init response");
    if (!response) {
      isInitRequestDone = true;
      co_return;
    }
    OrvoBase::_initResponse = *response;
    OrvoLogger::Log("(Orvo Raw) " + request->text());
    OrvoLogger::Log("Init Request Success");
    OrvoLogger::PrintInitResponse(*response);
    isInitRequestDone = true;
    isInitRequestSuccess = true;
  } else {
    OrvoLogger::Log(std::to_string(request->responseCode()));
    isInitRequestDone = true;
  }
  OrvoLogger::Log("Init Request Complete");
}

engine::Routine OrvoNetwork::DirectPost(OrvoRequest orvoRequest) {
  isOpenRequestProcessing = true;
  // The parameter is a copy, so the new count and time are written back to _openRequest, from
  // which RetryOpenIfDue works out its wait.
  orvoRequest.tryCount += 1;
  orvoRequest.lastTryTS = Utilities::Timestamp();
  if (_openRequest) *_openRequest = orvoRequest;  // a retry counts from this try
  OrvoLogger::Log("OPEN Request: " + orvoRequest.data);
  auto request = BuildPost(orvoRequest);
  // Only the status counts: however large the answer, it is read and dropped.
  request->discardBody = true;
  co_await request->SendWebRequest();
  LogResult(*request);
  isOpenRequestSuccess = request->result() == engine::WebRequestResult::Success;
  if (!isOpenRequestSuccess) engine::Debug::LogWarning("(Orvo) The open request failed; it is tried again later");
  OrvoLogger::Log("(Orvo) Open Status Code: " + std::to_string(request->responseCode()));
  isOpenRequestProcessing = false;
  co_await engine::NextFrame();
}

void OrvoNetwork::RetryOpenIfDue() {
  if (!Orvo::IsInit() || isOpenRequestSuccess || isOpenRequestProcessing || !_openRequest) return;
  // The wait must be exceeded, not just reached: if BackOffMillis gave 4000, a try made 4000 ms
  // ago still waits and one made 4001 ms ago is repeated.
  if (RequestQueueSystem::BackOffMillis(_openRequest->tryCount) >= Utilities::Timestamp() - _openRequest->lastTryTS) return;
  // Raised here as well as in DirectPost, so that a second call cannot start another open post
  // before the routine has run its first line.
  isOpenRequestProcessing = true;
  if (Orvo* orvo = Orvo::Instance()) orvo->StartCoroutine(DirectPost(*_openRequest));
  else engine::Routines::Start(DirectPost(*_openRequest), nullptr);
}

namespace {
// A report made before the user was known gets the user now; its body changes, and it is signed
// at hand-over, so the signature covers the new text.
bool GiveUser(OrvoRequest& r) {
  if (!r.userId.empty()) return true;
  if (!OrvoBase::_userResponse || OrvoBase::_userResponse->user_id.empty()) return false;
  // The ordered type keeps the fields in their order, and a broken body gives a discarded value
  // instead of an exception, which the next line refuses.
  auto body = nlohmann::ordered_json::parse(r.data, nullptr, false);
  if (!body.is_object()) return false;
  body["user_id"] = OrvoBase::_userResponse->user_id;
  r.data = DataModels::detail::Dump(body);
  // Set together with the body, so a later try returns at the top instead of rewriting it.
  r.userId = OrvoBase::_userResponse->user_id;
  return true;
}
}  // namespace

// The order of steps matters. The try is counted first, so that a report set aside below carries
// its new count and time; the user goes in before signing, because it changes the body.
engine::Routine OrvoNetwork::Post(QueuedRequest orvoRequest) {
  const int64_t now = Utilities::Timestamp();
  OrvoLogger::Log(std::to_string(orvoRequest.tryCount) + " - " + std::to_string(now - orvoRequest.lastTryTS) + " -> " +
                  orvoRequest.url);
  orvoRequest.tryCount += 1;
  orvoRequest.lastTryTS = now;
  if (orvoRequest.url.empty()) {
    // A request with no path (TEST, or a type this SDK does not know) has nowhere to go.
    RequestQueueSystem::Drop(orvoRequest, std::string("(Orvo) A request without a path was dropped: ") +
                                              OrvoRequest::TypeName(orvoRequest.requestType));
    co_return;
  }
  if (!GiveUser(orvoRequest)) {
    // Not known yet: it waits for a later try rather than being lost.
    RequestQueueSystem::TryAddFailedRequest(std::move(orvoRequest));
    co_return;
  }
  // The wait polls once a frame and has no time limit. Meanwhile the report is registered with an
  // empty signature, as it has none yet; once back online it is taken back by its journalId and
  // registered again below under the real one.
  if (NetworkCheckActive() && !Utilities::IsConnected()) {
    ShowNetworkOfflineDialog();
    // Counted and kept (the file too) while it waits here.
    RequestQueueSystem::AddInFlight(orvoRequest, "");
    while (!Utilities::IsConnected()) co_await engine::NextFrame();
    if (!RequestQueueSystem::TakeBackWaiting(orvoRequest.journalId)) co_return;  // the queue was reset
  }
  if (!OrvoAndroidPlugin::HasController()) {
    // Nothing would ever answer for it: keep it for a later retry instead of losing it.
    engine::Debug::LogWarning("(Orvo) No native controller; the request is kept for later");
    RequestQueueSystem::TryAddFailedRequest(std::move(orvoRequest));
    co_return;
  }
  // OrvoController sends this same value back in RequestDelivered, so it also tells which report
  // in flight has arrived.
  std::string signature = Utilities::SignString(orvoRequest.data, OrvoBase::AppSecret());
  // Registered before the hand-over, so that an answer finds the record however soon it comes.
  RequestQueueSystem::AddInFlight(orvoRequest, signature);
  OrvoAndroidPlugin::OrvoPost(orvoRequest.url, orvoRequest.data, OrvoBase::AppID(), signature, orvoRequest.tryCount,
                              orvoRequest.lastTryTS);
  // Waits one frame, not for the answer, which comes as a message to the callback object.
  co_await engine::NextFrame();
}

// Both answers go into the current session; the init answer then goes to the remote configs, the
// local container before the configs themselves.
void OrvoNetwork::SetupOpenResponse(const DataModels::InitResponse& initResponse,
                                    const DataModels::UserResponse& userResponse) {
  OrvoBase::CurrentSession().SetResponseData(initResponse, userResponse);
  RemoteConfigs::TrySetLocalRemoteContainer(initResponse);
  RemoteConfigs::SetRemoteConfigs(initResponse);
}

void OrvoNetwork::ShowNetworkOfflineDialog() {
  // One prompt serves all waiting reports: an existing one is only switched on again.
  if (NetworkOfflinePrompt* prompt = _networkOfflinePrompt.Get()) {
    prompt->gameObject()->SetActive(true);
    return;
  }
  if (!engine::Prefabs::Has(NetworkOfflinePrompt::kTemplateName))
    engine::Prefabs::Register(NetworkOfflinePrompt::kTemplateName, &NetworkOfflinePrompt::Template);
  Orvo* orvo = Orvo::Instance();
  engine::GameObject* go =
      Orvo::OrvoInstantiate(engine::Prefab(NetworkOfflinePrompt::kTemplateName), orvo ? orvo->transform() : nullptr);
  // If no object was made, the reference stays null and the next call tries again.
  _networkOfflinePrompt = go ? go->GetComponent<NetworkOfflinePrompt>() : nullptr;
  if (go && !_networkOfflinePrompt) engine::Debug::LogError("(Orvo) NetworkOfflinePrompt has no NetworkOfflinePrompt component");
}

// With _openRequest empty, RetryOpenIfDue does nothing until a new one is set. The deadline
// returns to the header's initial value, so the two numbers have to be changed together.
void OrvoNetwork::Reset_() {
  isUserRequestDone = isUserRequestSuccess = false;
  isInitRequestDone = isInitRequestSuccess = false;
  isOpenRequestProcessing = isOpenRequestSuccess = false;
  _networkOfflinePrompt = nullptr;
  _openRequest.reset();
  exchangeDeadlineSeconds = 5;
}

}  // namespace OrvoSDK
