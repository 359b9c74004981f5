// Remote configuration: typed look-ups and their conversion failures, the JSON look-up, the cache
// file across launches, ad configuration overrides, and a backend that sends numbers as values.
#include <gtest/gtest.h>

#include "TelemetryFixture.h"
#include "engine/io/Files.h"
#include "telemetry/AdConfigs.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RemoteConfigs.h"
#include "shell/RemoteInfoSO.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using testsupport::ServerRule;
using testsupport::TelemetryServer;
using RC = OrvoSDK::RemoteConfigs;

namespace {

class RemoteConfig : public telemetrytest::TelemetryTest {
 protected:
  static void Live(std::vector<RemoteConfigData> list) { RC::remoteConfigData = std::move(list); }
  int Warnings() const {
    int n = 0;
    for (const auto& l : logs) n += l.type == engine::LogType::Warning ? 1 : 0;
    return n;
  }

  // One launch of the SDK's start-up against `baseUrl`; true once it is initialised.
  bool Launch(const std::string& baseUrl) {
    ResetTelemetryStatics();
    OrvoBase::appID = TelemetryServer::kAppId;
    OrvoBase::appSecret = TelemetryServer::kSecret;
    OrvoBase::baseUrl = baseUrl;
    loaded = 0;
    RC::OnRemoteConfigLoaded = [this] { ++loaded; };
    Orvo* orvo = MakeOrvo();
    orvo->Init();
    bool ok = PumpUntil([] { return Orvo::IsInit(); });
    engine::Destroy(orvo->gameObject());
    RunFrames(1);
    return ok;
  }
  int loaded = 0;
};

}  // namespace

// Outside the unnamed namespace: the macro's to_json, which these tests never call, is then no
// unused function to clang.
namespace remote_config_test {
struct Tiny {
  int speed = 0;
  std::string name;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Tiny, speed, name)
}  // namespace remote_config_test
using remote_config_test::Tiny;

TEST_F(RemoteConfig, TypedLookUpsAndTheirFailures) {
  Live({{"flag", "TRUE"},
        {"flag1", "1"},
        {"n", "42"},
        {"half", "2.5"},
        {"big", "99999999999"},
        {"text", "hello"},
        {"dup", "first"},
        {"dup", "second"},
        {"Case", "upper"}});
  struct Case {
    const char* key;
    bool b;
    int32_t i;
    double d;
    int warnings;  // from the three numeric look-ups together
  } cases[] = {
      {"flag", true, 0, 0, 2},   {"flag1", false, 1, 1, 1}, {"n", false, 42, 42, 1},
      {"half", false, 0, 2.5, 2}, {"big", false, 0, 99999999999.0, 2}, {"text", false, 0, 0, 3},
      {"absent", false, 0, 0, 0}, {"case", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    logs.clear();
    EXPECT_EQ(RC::Get<bool>(c.key), c.b);
    EXPECT_EQ(RC::Get<int32_t>(c.key), c.i);
    EXPECT_EQ(RC::Get<double>(c.key), c.d);
    EXPECT_EQ(Warnings(), c.warnings);
  }
  EXPECT_EQ(RC::Get<std::string>("dup"), "first");
  EXPECT_EQ(RC::Get<std::string>("absent"), "");
  EXPECT_EQ(RC::GetWithDefaultValue<int32_t>("absent", 7), 7);
  EXPECT_EQ(RC::GetWithDefaultValue<int32_t>("text", 7), 0);  // a failed conversion is not the default
  EXPECT_EQ(RC::GetWithDefaultValue<int32_t>("n", 7), 42);

  RC::remoteConfigData.reset();
  EXPECT_EQ(RC::GetWithDefaultValue<int32_t>("n", 7), 7);
  EXPECT_FALSE(RC::Get<bool>("flag"));
}

TEST_F(RemoteConfig, TheJsonLookUpAndTheSettingsAssetsThatUseIt) {
  Live({{"tiny", R"({"speed": 3, "name": "fast"})"}, {"broken", R"({"speed": )"}, {"wrong", R"({"speed": "x"})"}});
  std::optional<Tiny> t;
  EXPECT_TRUE(RC::Get<Tiny>("tiny", t));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->speed, 3);
  for (const char* key : {"broken", "wrong", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(RC::Get<Tiny>(key, t));
    EXPECT_FALSE(t);
  }

  Quarn::Loft::RemoteInfoSO<Tiny> so;
  so.jsonFile = R"({"speed": 1, "name": "built-in"})";
  for (auto [key, expected] : {std::pair{"tiny", "fast"}, std::pair{"broken", "built-in"}, std::pair{"absent", "built-in"}}) {
    SCOPED_TRACE(key);
    so.remoteKey = key;
    so.remoteInfo = {};
    so.LoadRemoteValues();
    EXPECT_EQ(so.RemoteInfo().name, expected);
  }
}

TEST_F(RemoteConfig, AdConfigOverridesOnlySwitchOnAndNeverClear) {
  const std::string record =
      R"({"network_ids":[{"key":"a","value":["1"]}],"interstitial_logic":{"is_first_level_on":true,"time_interval":30.0,"level_frequency":2}})";
  struct Case {
    std::vector<RemoteConfigData> remote;
    bool on;
    double interval;
    int32_t frequency;
  } cases[] = {
      {{}, true, 30.0, 2},
      {{{"is_first_level_on", "false"}, {"time_interval", "0"}, {"level_frequency", "0"}}, true, 30.0, 2},
      {{{"time_interval", "45.5"}, {"level_frequency", "3"}}, true, 45.5, 3},
  };
  for (const auto& c : cases) {
    AdConfigs::Reset_();
    Live(c.remote);
    int called = 0;
    AdConfigs::OnAdConfigLoaded = [&] { ++called; };
    AdConfigs::SetAdConfigs(record);
    ASSERT_TRUE(AdConfigs::interLogic());
    EXPECT_EQ(AdConfigs::interLogic()->is_first_level_on, c.on);
    EXPECT_EQ(AdConfigs::interLogic()->time_interval, c.interval);
    EXPECT_EQ(AdConfigs::interLogic()->level_frequency, c.frequency);
    EXPECT_EQ(AdConfigs::NetworkIds().size(), 1u);
    EXPECT_EQ(called, 1);
  }
  // Off in the record: a remote true switches it on.
  AdConfigs::Reset_();
  Live({{"is_first_level_on", "true"}});
  AdConfigs::SetAdConfigs(R"({"interstitial_logic":{"is_first_level_on":false}})");
  EXPECT_TRUE(AdConfigs::interLogic()->is_first_level_on);
  // Without a record nothing is overridden.
  AdConfigs::Reset_();
  AdConfigs::SetAdConfigs("");
  EXPECT_FALSE(AdConfigs::interLogic());
}

TEST_F(RemoteConfig, TheCacheServesALaunchThatCannotReachTheBackend) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  // A backend that sends numbers and flags where texts are due: the values read as their text.
  server.SetRule("/new/v2/open/init",
                 ServerRule{200, std::string(R"({"configs":[{"key":"time_interval","value":45},{"key":"on","value":true},)"
                                             R"({"key":"levels_data","value":"[]"}],"user_tag":"T1"})")});
  const std::string refused = TelemetryServer::RefusedBaseUrl();

  // First launch ever, offline: no cache, the callback still runs, every look-up is empty.
  ASSERT_TRUE(Launch(refused));
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(RC::remoteConfigData);
  EXPECT_EQ(RC::Get<int32_t>("time_interval"), 0);

  // Online: the answer is live and cached.
  ASSERT_TRUE(Launch(server.BaseUrl()));
  EXPECT_TRUE(OrvoNetwork::isInitRequestSuccess);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(RC::Get<int32_t>("time_interval"), 45);
  EXPECT_TRUE(RC::Get<bool>("on"));
  auto cache = engine::Files::ReadText(engine::Files::DataPath("ORVO_REMOTE_DATA"));
  ASSERT_TRUE(cache);

  // Offline again, then a backend that answers garbage: the cached list serves both, unchanged.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "refused" : "garbage");
    if (i == 1) server.SetRule("/new/v2/open/init", ServerRule{200, std::string(R"({"configs": 5})")});
    ASSERT_TRUE(Launch(i == 0 ? refused : server.BaseUrl()));
    EXPECT_FALSE(OrvoNetwork::isInitRequestSuccess);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(RC::Get<int32_t>("time_interval"), 45);
    EXPECT_EQ(engine::Files::ReadText(engine::Files::DataPath("ORVO_REMOTE_DATA")), cache);
  }

  // A cache file that does not parse: reported, and the launch runs without remote values.
  ASSERT_TRUE(engine::Files::WriteTextAtomic(engine::Files::DataPath("ORVO_REMOTE_DATA"), "{\"configs\": ["));
  ASSERT_TRUE(Launch(refused));
  EXPECT_FALSE(RC::RemoteContainer);
  EXPECT_FALSE(RC::remoteConfigData);
  EXPECT_TRUE(LoggedContaining("ORVO_REMOTE_DATA does not parse"));
}
