// The app secret: where it comes from, and that it reaches neither a log line nor a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TelemetryFixture.h"
#include "engine/core/Application.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {
// Checks where the app id, secret and base URL are read from, and that the secret shows up in no
// captured log line and no file of the data directory. The first test changes one source at a time
// and calls Reset_ before reading, so that the values are looked up again. The second plays a
// session against a loopback server, from the user, init and open exchanges to progression records
// that fail and are saved, and scans logs and files only after that.
class Secret : public telemetrytest::TelemetryTest {};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST_F(Secret, HeldValueThenEnvironmentThenSettingsAsset) {
  testsupport::TempDir assets;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before anything reads it.
  std::ofstream(assets.path() + "/OrvoSettings.json")
      << R"({"AppID":"asset-app","AppSecret":"asset-secret","BaseUrl":"https://asset.example.test"})";
  engine::Application::SetAssetsPath(assets.path());
  OrvoBase::Reset_();
  EXPECT_EQ(OrvoBase::AppID(), "asset-app");
  EXPECT_EQ(OrvoBase::AppSecret(), "asset-secret");
  EXPECT_EQ(OrvoBase::BaseUrl(), "https://asset.example.test");

  ::setenv("ORVO_APP_SECRET", "env-secret", 1);
  OrvoBase::Reset_();
  EXPECT_EQ(OrvoBase::AppSecret(), "env-secret");
  // The variable replaces the secret alone; the id still comes from the asset.
  EXPECT_EQ(OrvoBase::AppID(), "asset-app");
  ::unsetenv("ORVO_APP_SECRET");

  OrvoBase::Reset_();
  // Assigned after Reset_, which would drop it, and with the asset still in place, so the held
  // value has to win over "asset-secret".
  OrvoBase::appSecret = "held";
  EXPECT_EQ(OrvoBase::AppSecret(), "held");

  // A missing asset is reported once, and the values stay empty.
  engine::Application::SetAssetsPath(assets.path() + "/none");
  OrvoBase::Reset_();
  logs.clear();
  EXPECT_EQ(OrvoBase::AppID(), "");
  EXPECT_EQ(OrvoBase::AppSecret(), "");
  std::size_t errors = 0;
  // The comparison adds 0 or 1, so this counts lines. Two values were read above, yet one report
  // is expected.
  for (const auto& l : logs) errors += l.text.find("OrvoSettings") != std::string::npos;
  EXPECT_EQ(errors, 1u);
  engine::Application::SetAssetsPath("");
}

TEST_F(Secret, NeverInALogLineOrAFile) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  Orvo* orvo = MakeOrvo();
  ASSERT_TRUE(orvo->isLogModeActive);

  BaseData user;
  user.CreateBaseData(OrvoBase::CurrentSession().start_time);
  orvo->StartCoroutine(OrvoNetwork::PostWithUserResponse(user));
  ASSERT_TRUE(PumpUntil([] { return OrvoNetwork::isUserRequestDone; }));
  OrvoAndroidPlugin::Init();
  InitData init;
  init.CreateInitData(OrvoBase::CurrentSession().start_time);
  orvo->StartCoroutine(OrvoNetwork::PostWithInitResponse(init));
  ASSERT_TRUE(PumpUntil([] { return OrvoNetwork::isInitRequestDone; }));
  ASSERT_TRUE(OrvoNetwork::isUserRequestSuccess && OrvoNetwork::isInitRequestSuccess);
  // Both optionals are dereferenced here and below, which the success check above makes valid.
  OrvoNetwork::SetupOpenResponse(*OrvoBase::_initResponse, *OrvoBase::_userResponse);
  OpenData open;
  open.CreateOpenData(OrvoBase::CurrentSession().start_time, *OrvoBase::_initResponse, *OrvoBase::_userResponse);
  orvo->StartCoroutine(OrvoNetwork::DirectPost(OrvoRequest(OrvoRequest::RequestType::OPEN, open)));
  ASSERT_TRUE(PumpUntil([] { return !OrvoNetwork::isOpenRequestProcessing; }));
  ASSERT_TRUE(OrvoNetwork::isOpenRequestSuccess);
  Orvo::isInit = true;

  // A 500 sends all three records to the failed queue, so that SaveQueues has something to write.
  server.SetRule("/new/v2/data/progression", ServerRule{500, std::string("{}")});
  for (int i = 0; i < 3; ++i) {
    auto p = ProgressionData::CreateProgressionData();
    p.type = "start";
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::PROGRESSION, p));
  }
  ASSERT_TRUE(PumpUntil([] { return RequestQueueSystem::failedRequestQueue.size() == 3; }));
  RequestQueueSystem::SaveQueues();

  // User, init and open make three requests, the progression records three more.
  ASSERT_GE(server.Requests().size(), 6u);
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.accepted) << r.path;
  // The scans below would pass on empty input, so a minimum of log lines is required here, and of
  // files at the end.
  ASSERT_GT(logs.size(), 20u);
  const std::string secret = TelemetryServer::kSecret;
  for (const auto& l : logs) EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(ReadAll(entry.path()).find(secret), std::string::npos) << entry.path().filename();
  }
  EXPECT_GE(files, 3u);  // queue, remote data, device and advertising ids, prefs
}
