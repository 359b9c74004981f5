/*
 * Puts the native controller object behind plain static calls. Init creates the controller; before
 * that, or after a failed creation, the getters return empty strings unless a value is already
 * held, and the other calls do nothing. Native errors are logged here and not passed to the
 * caller.
 */
#include "telemetry/OrvoAndroidPlugin.h"

#include "engine/core/Log.h"
#include "telemetry/OrvoController.h"
#include "telemetry/OrvoLogger.h"

namespace {
std::shared_ptr<engine::NativeObject>& Activity() {
  // The activity is looked up on first use and then held until Reset_.
  if (!OrvoAndroidPlugin::currentActivity) OrvoAndroidPlugin::currentActivity = engine::NativeBridge::CurrentActivity();
  return OrvoAndroidPlugin::currentActivity;
}

void CallVoid(const char* method, const engine::NativeArgs& args) {
  if (!OrvoAndroidPlugin::orvoController) return;
  auto r = OrvoAndroidPlugin::orvoController->Call(method, args);
  if (!r.ok()) OrvoLogger::Log(r.error);
}
}  // namespace

void OrvoAndroidPlugin::Init() {
  // Where no native side brings the class, the telemetry's own stand-in answers for it.
  OrvoSDK::OrvoController::Register();
  engine::NativeClass cls("com.quarn.orvosdk.OrvoController");
  auto r = cls.CallStatic("create", {Activity()});
  auto* obj = std::get_if<std::shared_ptr<engine::NativeObject>>(&r.value);
  // Three failures end here: the call itself failed, it answered with another type (get_if gives
  // null), or it answered with a null object. The last two carry no error text, hence the message
  // written out below.
  if (!r.ok() || !obj || !*obj) {
    OrvoLogger::Log(r.ok() ? std::string("OrvoController.create answered no object") : r.error);
    // Drops a controller left from an earlier Init, so that later calls do nothing instead of
    // reaching the old object.
    orvoController.reset();
    return;
  }
  orvoController = *obj;
}

std::string OrvoAndroidPlugin::FetchAdId() {
  if (!orvoController) return "";
  auto r = orvoController->Call("FetchAdId");
  if (!r.ok()) {
    OrvoLogger::Log(r.error);
    return "";
  }
  auto* s = std::get_if<std::string>(&r.value);
  return s ? *s : "";
}

std::string OrvoAndroidPlugin::getBuildNumber() {
  if (!orvoController) return "";
  auto r = orvoController->Call("getBuildNumber");
  if (!r.ok()) {
    OrvoLogger::Log(r.error);
    return "";
  }
  auto* s = std::get_if<std::string>(&r.value);
  return s ? *s : "";
}

std::string OrvoAndroidPlugin::IDFA() {
  // An empty answer is not kept as final: the native side is asked again on each call until it
  // gives a non-empty id. BuildNo works the same way.
  if (idfa.empty()) idfa = FetchAdId();
  OrvoLogger::Log("IDFA " + idfa);
  return idfa;
}

std::string OrvoAndroidPlugin::BuildNo() {
  if (buildNo.empty()) buildNo = getBuildNumber();
  return buildNo;
}

void OrvoAndroidPlugin::ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                                         const std::string& pp, const std::string& ok) {
  CallVoid("ShowConsentPopUp", {title, message, tos, pp, ok});
}

void OrvoAndroidPlugin::OpenWebPage(const std::string& url) {
  OrvoLogger::Log("Try Open Web Page");
  CallVoid("OpenWebPage", {url});
}

void OrvoAndroidPlugin::OrvoPost(const std::string& url, const std::string& body, const std::string& gameID,
                                 const std::string& auth, int32_t tryCount, int64_t lastTryTS) {
  CallVoid("OrvoPost", {url, body, gameID, auth, tryCount, lastTryTS});
}

void OrvoAndroidPlugin::Reset_() {
  currentActivity.reset();
  orvoController.reset();
  idfa.clear();
  buildNo.clear();
}
