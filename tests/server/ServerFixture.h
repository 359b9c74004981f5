#pragma once
// A backend on 127.0.0.1 (an ephemeral port) over a fresh SQLite file, two apps, and client-side
// helpers that build request bodies with the game's own telemetry records and sign them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/AppsConfig.h"
#include "server/core/Hmac.h"
#include "server/core/Records.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"
#include "server/store/Store.h"
#include "support/Headless.h"
#include "telemetry/models/BaseData.h"

namespace servertest {

using backend::RequestType;
namespace dm = OrvoSDK::DataModels;

inline constexpr const char* kGameApp = "shelfsort-game";
inline constexpr const char* kGameSecret = "game-secret-5e1f";
inline constexpr const char* kOtherApp = "other-game";
inline constexpr const char* kOtherSecret = "other-secret-77aa";

// Two apps: the game with configuration, consent texts and an A/B test, and a bare second one.
inline std::string AppsJsonText() {
  return R"({"apps": [
    {"app_id": "shelfsort-game", "secret": "game-secret-5e1f", "country_code": "NL", "user_tag": "players",
     "debug_devices": ["debug-device"],
     "allowed_origins": ["http://127.0.0.1:8080", "https://play.example.test"],
     "compliance": {"header": "Your data", "content": "We count levels.", "tos_text": "Terms", "pp_text": "Privacy",
                    "tos_url": "https://example.test/tos", "pp_url": "https://example.test/pp", "ok_text": "OK"},
     "configs": {"levels_data": {"levelDataList": []}, "coins": "100"},
     "ab_test": {"id": "start_coins", "variants": [
        {"name": "A", "weight": 1},
        {"name": "B", "weight": 3, "configs": {"coins": "250", "b_only": "yes"}}]}},
    {"app_id": "other-game", "secret": "other-secret-77aa", "allowed_origins": ["https://other.example.test"]}
  ]})";
}

inline backend::AppsConfig TestApps() {
  std::string err;
  auto cfg = backend::AppsConfig::Parse(AppsJsonText(), err);
  EXPECT_TRUE(cfg) << err;
  return cfg ? *cfg : backend::AppsConfig{};
}

// A record of the path's kind as the game's client writes it, with the identity members given.
inline std::string RecordBody(RequestType type, const std::string& idfv, int64_t order, const std::string& userId = "",
                              const std::function<void(dm::BaseData&)>& edit = {}) {
  std::unique_ptr<dm::BaseData> rec;
  switch (type) {
    case RequestType::USER: rec = std::make_unique<dm::BaseData>(); break;
    case RequestType::INIT: rec = std::make_unique<dm::InitData>(); break;
    case RequestType::OPEN: rec = std::make_unique<dm::OpenData>(); break;
    case RequestType::SESSION: {
      auto s = std::make_unique<dm::SessionData>();
      s->start_time = 1766000000000 + order;
      s->end_time = s->start_time + 42000;
      s->duration = 42.0;
      rec = std::move(s);
      break;
    }
    case RequestType::PROGRESSION: {
      auto p = std::make_unique<dm::ProgressionData>();
      p->type = "start";
      p->level = "1";
      p->level_try_count = 1;
      rec = std::move(p);
      break;
    }
    case RequestType::EVENT: rec = std::make_unique<dm::EventData>(); break;
    case RequestType::MONITORING: rec = std::make_unique<dm::MonitoringData<std::string>>(); break;
    case RequestType::REVENUE: rec = std::make_unique<dm::RevenueData>(); break;
    case RequestType::TRANSACTION: rec = std::make_unique<dm::TransactionData>(); break;
    case RequestType::MMP: rec = std::make_unique<dm::MmpData>(); break;
    case RequestType::GP_VERIFICATION: rec = std::make_unique<dm::GpVerificationData>(); break;
    default: rec = std::make_unique<dm::BaseData>(); break;
  }
  rec->idfv = idfv;
  rec->order = order;
  rec->user_id = userId;
  rec->creation_date = 1766000000000 + order;
  rec->sdk_version = "v0.2.0";
  rec->api = "v2";
  if (edit) edit(*rec);
  return rec->ToJson();
}

inline std::string PathOf(RequestType t) { return backend::FindEndpoint(t)->path; }

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// U+0000 in texts gets the same answers whatever the store: a record member holding one is refused
// with a 400 naming it (PostgreSQL would cut the text there and take two devices for one); an error
// message holding one is stored, its body whole. `post` sends a signed body to a path.
inline void CheckNulTexts(const std::function<Reply(RequestType, const std::string&)>& post, backend::Store& store) {
  auto count = [&] { return store.Read("SELECT COUNT(*) FROM reports")[0][0]; };
  const std::string before = count();
  for (const char* second : {"a", "b"}) {
    Reply r = post(RequestType::USER, RecordBody(RequestType::USER, std::string("nul-device\0", 11) + second, 1));
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(r.json().value("member", ""), "idfv") << r.body;
  }
  Reply level = post(RequestType::PROGRESSION, RecordBody(RequestType::PROGRESSION, "nul-device", 2, "u", [](dm::BaseData& b) {
                       static_cast<dm::ProgressionData&>(b).level = std::string("1\0", 2) + "2";
                     }));
  EXPECT_EQ(level.status, 400) << level.body;
  EXPECT_EQ(level.json().value("member", ""), "level");
  EXPECT_EQ(count(), before);
  const std::string body = RecordBody(RequestType::MONITORING, "nul-device", 3, "u", [](dm::BaseData& b) {
    auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
    m.type = "error";
    m.log_data = nlohmann::json{{"log_string", std::string("before\0after", 12)}, {"stack_trace", ""}}.dump();
  });
  Reply error = post(RequestType::MONITORING, body);
  EXPECT_EQ(error.status, 200) << error.body;
  auto rows = store.Read("SELECT detail, body FROM reports WHERE device_key = 'nul-device'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "before\xEF\xBF\xBD" "after");
  EXPECT_EQ(rows[0][1], body);
}

// An error message longer than a database index entry may be (PostgreSQL's limit is a third of a
// page) is stored, counted and shown whole by either store. `get` reads with the admin token.
inline void CheckLongErrorMessage(const std::function<Reply(RequestType, const std::string&)>& post,
                                  const std::function<Reply(const std::string&)>& get) {
  std::string message;
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {  // hex digits of a random walk: nothing a compressor shortens
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    message += "0123456789abcdef"[x % 16];
  }
  const std::string body = RecordBody(RequestType::MONITORING, "long-device", 4, "u", [&](dm::BaseData& b) {
    auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
    m.type = "exception";
    m.log_data = nlohmann::json{{"log_string", message}, {"stack_trace", ""}}.dump();
  });
  Reply r = post(RequestType::MONITORING, body);
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string day = backend::UtcDay(1766000000000 + 4);
  nlohmann::json errors = get("/api/errors?app=shelfsort-game&from=" + day + "&to=" + day).json();
  bool shown = false;
  for (const auto& e : errors)
    if (e["message"] == message) shown = e["count"] == 1 && e["players"] == 1;
  EXPECT_TRUE(shown) << errors.dump().substr(0, 300);
}

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::SetLogQuiet(true);
    dbPath = dir.path() + "/backend.db";
    Open();
  }
  void TearDown() override {
    Close();
    backend::SetLogQuiet(false);
  }

  void Open(std::string adminToken = "admin-token-1",
            const std::function<void(backend::BackendOptions&)>& edit = {}) {
    store = backend::Store::OpenSqlite(dbPath, storeOptions);
    backend::BackendOptions o;
    o.port = 0;
    o.threads = 2;
    o.adminToken = std::move(adminToken);
    if (edit) edit(o);
    service = std::make_unique<backend::Backend>(TestApps(), *store, o);
    ASSERT_TRUE(service->Start());
    client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    client->set_read_timeout(10, 0);
  }
  void Close() {
    client.reset();
    service.reset();
    store.reset();
  }
  void Restart() {
    Close();
    Open();
  }

  Reply Post(const std::string& path, const std::string& body, const std::string& appId = kGameApp,
             std::optional<std::string> signature = std::nullopt) {
    httplib::Headers h;
    if (!appId.empty()) h.emplace("x-app-id", appId);
    std::string sig = signature ? *signature : backend::HmacSha256Hex(SecretOf(appId), body);
    if (!sig.empty()) h.emplace("x-authorization", sig);
    auto r = client->Post(path.c_str(), h, body, "application/json");
    return r ? Reply{r->status, r->body} : Reply{};
  }
  Reply Send(RequestType t, const std::string& idfv, int64_t order, const std::string& userId = "",
             const std::string& appId = kGameApp) {
    return Post(PathOf(t), RecordBody(t, idfv, order, userId), appId);
  }
  Reply Get(const std::string& path, const std::string& token = "admin-token-1") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = client->Get(path.c_str(), h);
    return r ? Reply{r->status, r->body} : Reply{};
  }

  static std::string SecretOf(const std::string& app) {
    return app == kGameApp ? kGameSecret : app == kOtherApp ? kOtherSecret : "no-such-secret";
  }

  int64_t Count(const std::string& where = "1 = 1") {
    return std::stoll(store->Read("SELECT COUNT(*) FROM reports WHERE " + where)[0][0]);
  }

  testsupport::TempDir dir;
  std::string dbPath;
  backend::StoreOptions storeOptions;  // what Open gives the store
  std::unique_ptr<backend::Store> store;
  std::unique_ptr<backend::Backend> service;
  std::unique_ptr<httplib::Client> client;
};

}  // namespace servertest
