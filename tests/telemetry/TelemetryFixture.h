#pragma once
// A headless engine with the telemetry statics reset, the test app id and secret, a fixed network
// and language, and every log line captured.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/bridge/NativeBridge.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/Prefs.h"
#include "engine/net/SystemInfo.h"
#include "engine/net/WebRequest.h"
#include "support/Headless.h"
#include "support/TelemetryServer.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/TelemetryReset.h"

namespace telemetrytest {

// A native side that keeps what it was handed; the test answers for it.
class HeldController : public engine::NativeObject {
 public:
  struct Post {
    std::string body, auth;
    int32_t tryCount;
  };
  std::vector<Post> posts;
  HeldController() : NativeObject("com.quarn.orvosdk.OrvoController") {
    Define("OrvoPost", [this](const engine::NativeArgs& a) -> engine::NativeResult {
      posts.push_back({std::get<std::string>(a[1]), std::get<std::string>(a[3]), std::get<int32_t>(a[4])});
      return {};
    });
    Define("FetchAdId", [](const engine::NativeArgs&) -> engine::NativeResult { return {std::string("ad"), {}}; });
    Define("getBuildNumber", [](const engine::NativeArgs&) -> engine::NativeResult { return {std::string("1"), {}}; });
  }
};

class TelemetryTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    engine::PlayerPrefs::Close_();
    testsupport::TelemetryServer::KeepToLoopback();
    OrvoSDK::ResetTelemetryStatics();
    OrvoSDK::OrvoBase::appID = testsupport::TelemetryServer::kAppId;
    OrvoSDK::OrvoBase::appSecret = testsupport::TelemetryServer::kSecret;
    OrvoSDK::OrvoBase::baseUrl = "http://127.0.0.1:9";
    engine::SystemInfo::reachabilityOverride = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    engine::SystemInfo::languageOverride = engine::SystemLanguage::English;
    logToken_ = engine::Application::logMessageReceived.Add(
        [this](const std::string& text, const engine::StackTrace&, engine::LogType type) { logs.push_back({text, type}); });
  }

  void TearDown() override {
    engine::Application::logMessageReceived.Remove(logToken_);
    HeadlessTest::TearDown();
    OrvoSDK::ResetTelemetryStatics();
    engine::PlayerPrefs::Close_();
  }

  // The SDK's scene object, named as the native side expects. Unless `autoStart`, it waits for an
  // explicit Init (the tests of single exchanges drive them themselves).
  OrvoSDK::Orvo* MakeOrvo(bool autoStart = false) {
    auto* go = engine::GameObject::Create("Orvo", nullptr, false);
    auto* orvo = go->AddComponentWith<OrvoSDK::Orvo>([&](OrvoSDK::Orvo& o) { o.initManually = !autoStart; });
    go->SetActive(true);
    return orvo;
  }

  // Runs frames, letting the network move between them, until `done` holds or a bound is hit.
  bool PumpUntil(const std::function<bool()>& done, int maxFrames = 900, double maxSeconds = 10.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      engine::HttpClient::Poll(5);
      engine::Engine::Tick();
    }
    return done();
  }

  bool Logged(const std::string& text) const {
    for (const auto& l : logs)
      if (l.text == text) return true;
    return false;
  }
  bool LoggedContaining(const std::string& part) const {
    for (const auto& l : logs)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  struct Line {
    std::string text;
    engine::LogType type;
  };
  std::vector<Line> logs;

 private:
  engine::EventToken logToken_ = 0;
};

}  // namespace telemetrytest
