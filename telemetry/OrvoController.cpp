/*
 * Answers the plugin's bridge calls in place of the Java side: Register publishes a static create,
 * and the constructor defines the methods callable by name. Each call checks its argument
 * signature first and answers a mismatch with an error result instead of running. The id and build
 * number calls return texts, the consent and web page calls raise static events, and OrvoPost
 * starts an HTTP exchange whose outcome goes back later as messages to the callback object.
 */
#include "telemetry/OrvoController.h"

#include <cctype>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/UrlOpener.h"
#include "engine/io/Files.h"
#include "engine/net/WebRequest.h"

namespace OrvoSDK {

using engine::Application;
using engine::Debug;
using engine::Files;
using engine::NativeArgs;
using engine::NativeArgsMatch;
using engine::NativeBridge;
using engine::NativeClass;
using engine::NativeObject;
using engine::NativeResult;
using engine::UrlOpener;
using engine::WebRequest;
using engine::WebRequestResult;

void OrvoController::Register() {
  NativeClass::Register(OrvoController::kClassName, "create", [](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "o"))
      return NativeResult::Error("java.lang.NoSuchMethodError: create takes the current activity");
    return {std::shared_ptr<NativeObject>(std::make_shared<OrvoController>()), {}};
  });
}

namespace {

// Checks the 8-4-4-4-12 shape only: hex digits of either case, with dashes at 8, 13, 18 and 23.
// The version and variant digits are not looked at.
bool IsUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// Random version 4 layout: index 14 is fixed to 4, and index 19 is 8 plus a value from 0 to 3, so
// one of 8, 9, a or b.
std::string NewUuid() {
  std::random_device rd;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) id.push_back('-');
    else if (i == 14) id.push_back('4');
    else if (i == 19) id.push_back(digits[8 + (rd() & 3u)]);
    else id.push_back(digits[rd() & 15u]);
  }
  return id;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

}  // namespace

std::string OrvoController::AdvertisingId() {
  const std::string path = Files::DataPath("advertising_id");
  if (auto text = Files::ReadText(path)) {
    // A final newline in the file would make the length differ from 36 and cost the stored id.
    std::string id = Trimmed(*text);
    if (IsUuid(id)) return id;
    Debug::LogWarning("advertising_id is malformed; a new advertising id is made");
  }
  // Reached without a warning when there is no readable file, and after one when its text is
  // malformed.
  std::string id = NewUuid();
  Files::WriteTextAtomic(path, id);
  return id;
}

// Each part gets two decimal places, so 1.2.3 gives 10000 + 200 + 3. Reading stops where the
// digits and dots stop, and parts not reached stay 0: 2.x gives 20000 and 1.4-beta gives 10400.
std::string OrvoController::BuildNumberFromVersion(const std::string& version) {
  long parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3 && at < version.size(); ++i) {
    long v = 0;
    bool any = false;
    while (at < version.size() && std::isdigit(static_cast<unsigned char>(version[at]))) {
      v = v * 10 + (version[at++] - '0');
      any = true;
      // Capped at every digit, so a long run of digits cannot overflow and a part cannot spill
      // into the one before it: 1.250.3 gives 10000 + 9900 + 3 = 19903. Values above 99 therefore
      // all count alike.
      if (v > 99) v = 99;
    }
    if (!any) break;
    parts[i] = v;
    if (at < version.size() && version[at] == '.') ++at;
    else break;
  }
  return std::to_string(parts[0] * 10000 + parts[1] * 100 + parts[2]);
}

std::string OrvoController::buildNumber() { return BuildNumberFromVersion(Application::version); }

OrvoController::OrvoController() : NativeObject(kClassName) {
  Define("FetchAdId", [](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "")) return NativeResult::Error("java.lang.NoSuchMethodError: FetchAdId takes no arguments");
    return {AdvertisingId(), {}};
  });
  Define("getBuildNumber", [](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "")) return NativeResult::Error("java.lang.NoSuchMethodError: getBuildNumber takes no arguments");
    return {buildNumber(), {}};
  });
  Define("ShowConsentPopUp", [](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "sssss")) return NativeResult::Error("java.lang.NoSuchMethodError: ShowConsentPopUp takes five texts");
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < 5; ++i) texts[i] = std::get<std::string>(args[i]);
    Debug::Log("Consent pop-up: " + texts[0]);
    consentPopUpRequested.Raise(texts);
    return {};
  });
  Define("OpenWebPage", [](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "s")) return NativeResult::Error("java.lang.NoSuchMethodError: OpenWebPage takes one text");
    const auto& url = std::get<std::string>(args[0]);
    // rfind from position 0 matches only at the start, so a scheme further inside the text does
    // not count. The test is case-sensitive.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
      Debug::LogWarning("OpenWebPage: only http and https pages are opened");
      return {};
    }
    Debug::Log("Web page: " + url);
    webPageRequested.Raise(url);
    UrlOpener::Open(url);
    return {};
  });
  Define("OrvoPost", [this](const NativeArgs& args) -> NativeResult {
    if (!NativeArgsMatch(args, "ssssil"))
      return NativeResult::Error("java.lang.NoSuchMethodError: OrvoPost takes (String, String, String, String, int, long)");
    Post(std::get<std::string>(args[0]), std::get<std::string>(args[1]), std::get<std::string>(args[2]),
         std::get<std::string>(args[3]), std::get<int32_t>(args[4]), std::get<int64_t>(args[5]));
    return {};
  });
}

void OrvoController::Post(std::string url, std::string body, std::string gameID, std::string auth,
                          int32_t tryCount, int64_t lastTryTS) {
  auto request = WebRequest::Post(url, body);
  request->SetRequestHeader("Content-Type", "application/json");
  request->SetRequestHeader("x-authorization", auth);
  request->SetRequestHeader("x-app-id", std::move(gameID));
  request->timeout = requestTimeoutSeconds;
  // The handler can run after Post has returned, so it owns copies of all it reports.
  request->completed = [url, body, auth, tryCount, lastTryTS](WebRequest& r) {
    // Read when the answer comes, so a changed callbackObjectName also applies to posts already
    // under way.
    const std::string target = callbackObjectName;
    if (r.result() == WebRequestResult::Success && r.responseCode() >= 200 && r.responseCode() < 300) {
      NativeBridge::SendMessage(target, "RequestDelivered", auth);
      NativeBridge::SendMessage(target, "SuccessResponse", r.text());
      return;
    }
    // The request as the SDK knows it, so that it can be retried later.
    nlohmann::ordered_json j;
    j["url"] = url;
    j["data"] = body;
    j["tryCount"] = tryCount;
    j["lastTryTS"] = lastTryTS;
    std::string userId;
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    // A body that is not valid JSON parses to a discarded value rather than throwing, and the
    // report then carries an empty userId.
    if (parsed.is_object())
      if (auto it = parsed.find("user_id"); it != parsed.end() && it->is_string()) userId = it->get<std::string>();
    j["userId"] = userId;
    j["statusCode"] = r.responseCode();
    // Bytes that are not valid UTF-8 are replaced; the strict handler would throw here and the
    // failure would go unreported.
    NativeBridge::SendMessage(target, "FailedRequest",
                              j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  };
  request->SendWebRequest();
  if (request->isDone() && request->completed) {
    // Could not even start: answer on the next delivery like any other failure.
    auto fn = std::move(request->completed);
    fn(*request);
  }
}

}  // namespace OrvoSDK
