#pragma once
// A backend on 127.0.0.1 (an ephemeral port) over a fresh SQLite file, two apps, and client-side
// helpers that build request bodies with the game's own telemetry records and sign them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/AppsConfig.h"
#include "server/core/Hmac.h"
#include "server/core/Records.h"
#include "server/core/RequestCheck.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"
#include "server/store/Store.h"
#include "support/Headless.h"
#include "telemetry/models/BaseData.h"

namespace servertest {

using backend::RequestType;
namespace dm = OrvoSDK::DataModels;

// The ids and secrets are written out again inside AppsJsonText, so a change to one of these four
// has to be made there too, or correctly signed requests will be refused.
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
  // EXPECT_TRUE doesn't stop the function, so a failed parse returns an empty configuration here
  // and the missing result is never dereferenced.
  return cfg ? *cfg : backend::AppsConfig{};
}

// A record of the path's kind as the game's client writes it, with the identity members given.
inline std::string RecordBody(RequestType type, const std::string& idfv, int64_t order, const std::string& userId = "",
                              const std::function<void(dm::BaseData&)>& edit = {}) {
  std::unique_ptr<dm::BaseData> rec;
  // Members that belong to one kind of record are filled in before the move into rec, because
  // through the base pointer they can't be reached any more.
  switch (type) {
    case RequestType::USER: rec = std::make_unique<dm::BaseData>(); break;
    case RequestType::INIT: rec = std::make_unique<dm::InitData>(); break;
    case RequestType::OPEN: rec = std::make_unique<dm::OpenData>(); break;
    case RequestType::SESSION: {
      auto s = std::make_unique<dm::SessionData>();
      s->start_time = 1766000000000 + order;
      // 42000 is the same span as the duration of 42.0 below, counted in thousandths, so the
      // record is consistent in itself.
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
  // Runs last, so it can override anything set above, including the identity members. It receives
  // the base type; a caller that needs members of a particular record casts to the class that
  // matches the type it passed.
  if (edit) edit(*rec);
  return rec->ToJson();
}

// The result is dereferenced unchecked, so the type must have an endpoint.
inline std::string PathOf(RequestType t) { return backend::FindEndpoint(t)->path; }

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
  // Parses without exceptions: an empty or non-JSON body gives a discarded value, on which
  // contains() is false.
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

// A text of exactly `bytes` bytes of UTF-8, random printable ASCII and two-byte letters: the bound
// counts bytes, and no compressor shortens it (PostgreSQL compresses an index entry before it
// measures it).
inline std::string TextOfBytes(std::size_t bytes, uint64_t seed) {
  std::string s;
  uint64_t x = 88172645463325252ull ^ (seed * 0x9E3779B97F4A7C15ull);
  while (s.size() < bytes) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const unsigned v = static_cast<unsigned>(x >> 11);
    if (v % 4 == 0 && bytes - s.size() >= 2) {
      const unsigned cp = 0x100 + (v >> 2) % 0x700;  // U+0100 to U+07FF
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0x21 + (v >> 2) % 94);
    }
  }
  return s;
}

// The texts the stores key rows by get the same answers whatever the store: one byte over their
// bound is refused with a 400 naming the text (PostgreSQL could not index it, SQLite would keep
// it), wherever in a record it stands; at the bound, all of them at once in the widest keys, they
// are stored and read back whole. `post` sends a signed body of the game's app to a path.
inline void CheckKeyTextBounds(const std::function<Reply(RequestType, const std::string&)>& post, backend::Store& store) {
  const std::size_t bound = backend::kMaxKeyTextBytes;
  const std::string over = TextOfBytes(bound + 1, 1);
  const std::string atBound = " must be at most " + std::to_string(bound) + " bytes";
  struct Case {
    const char* what;
    RequestType type;
    std::vector<std::pair<const char*, std::string>> set;  // members given values; the first is at fault
    std::string error = "";                                // "": "<the first> must be at most N bytes"
  };
  const std::vector<Case> cases = {
      {"a new device's id", RequestType::USER, {{"idfv", over}}},
      {"a device id", RequestType::EVENT, {{"idfv", over}}},
      {"a user id that keys a device without an id", RequestType::EVENT, {{"user_id", over}, {"idfv", ""}}},
      {"a user id beside a device id", RequestType::SESSION, {{"user_id", over}}},
      {"a level", RequestType::PROGRESSION, {{"level", over}}},
      {"a level longer than PostgreSQL indexes", RequestType::PROGRESSION, {{"level", TextOfBytes(3000, 8)}}},
      {"an error's level", RequestType::MONITORING, {{"level", over}, {"type", "error"}}},
      {"a monitoring type", RequestType::MONITORING, {{"type", over}}},
      {"an event type", RequestType::EVENT, {{"type", over}}},
      {"an error's app version", RequestType::MONITORING, {{"app_version", over}, {"type", "exception"}}},
      {"an app version", RequestType::OPEN, {{"app_version", over}}},
      {"a level where the record has none", RequestType::SESSION, {{"level", over}}},
      {"U+0000 in a type where the record has none", RequestType::SESSION, {{"type", std::string("a\0b", 3)}},
       "type must not hold U+0000"},
  };
  // Every keyed text has its case.
  for (const char* name : backend::KeyedTexts())
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.set[0].first == std::string(name); }))
        << name;
  auto count = [&] { return store.Read("SELECT COUNT(*) FROM reports")[0][0]; };
  const std::string before = count();
  int64_t order = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto j = nlohmann::ordered_json::parse(RecordBody(c.type, "bounded-device", ++order, "bounded-user"));
    for (const auto& [member, value] : c.set) j[member] = value;
    Reply r = post(c.type, j.dump());
    const std::string member = c.set[0].first;
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(r.json().value("member", ""), member) << r.body;
    EXPECT_EQ(r.json().value("error", ""), c.error.empty() ? member + atBound : c.error) << r.body;
  }
  EXPECT_EQ(count(), before);

  // At the bound: a device, its user id, a level, a version and a type of `bound` bytes each.
  const std::string device = TextOfBytes(bound, 2), user = TextOfBytes(bound, 3), level = TextOfBytes(bound, 4),
                    version = TextOfBytes(bound, 5), type = TextOfBytes(bound, 6);
  auto record = [&](RequestType t, const std::string& idfv, int64_t n, const std::function<void(dm::BaseData&)>& edit) {
    Reply r = post(t, RecordBody(t, idfv, n, user, [&](dm::BaseData& b) {
                     b.app_version = version;
                     if (edit) edit(b);
                   }));
    EXPECT_EQ(r.status, 200) << r.body;
  };
  auto monitoring = [&](const std::string& kind) {
    return [=](dm::BaseData& b) {
      auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
      m.type = kind;
      m.level = level;
      m.log_data = nlohmann::json{{"log_string", "at the bound"}, {"stack_trace", ""}}.dump();
    };
  };
  Reply first = post(RequestType::USER, RecordBody(RequestType::USER, device, 1));
  EXPECT_EQ(first.status, 200) << first.body;
  record(RequestType::MONITORING, device, 2, monitoring("exception"));  // the counters per error and player
  record(RequestType::MONITORING, device, 3, monitoring(type));         // the frame-rate index
  record(RequestType::PROGRESSION, device, 4, [&](dm::BaseData& b) {    // the level funnel's rows
    auto& p = static_cast<dm::ProgressionData&>(b);
    p.type = "complete";
    p.level = level;
    p.level_duration = 12;
  });
  record(RequestType::EVENT, "", 5, [&](dm::BaseData& b) {  // a device known by its user id alone
    auto& e = static_cast<dm::EventData&>(b);
    e.type = type;
    e.level = level;
  });
  const std::string byUser = "user:" + user;
  auto devices = store.Read("SELECT idfv FROM devices WHERE idfv = $1", {device});
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0][0], device);
  auto rows = store.Read("SELECT device_key, user_id, type, level, app_version FROM reports WHERE device_key IN ($1, $2)"
                         " ORDER BY order_no",
                         {device, byUser});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], device);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][0], i == 4 ? byUser : device);
    EXPECT_EQ(rows[i][1], user);
    EXPECT_EQ(rows[i][2], i == 1 ? "exception" : i == 3 ? "complete" : type);
    EXPECT_EQ(rows[i][3], level);
    EXPECT_EQ(rows[i][4], version);
  }
  auto errors = store.Read("SELECT level, app_version, device_key FROM error_players WHERE device_key = $1", {device});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], (backend::SqlRow{level, version, device}));
  auto levels = store.Read("SELECT level FROM level_players WHERE device_key = $1", {device});
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0][0], level);
  EXPECT_EQ(store.Read("SELECT COUNT(*) FROM activity WHERE device_key = $1", {byUser})[0][0], "1");
}

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::SetLogQuiet(true);
    // Set once and kept, so that Open finds the same file again after a restart.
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

  // Without a signature argument the body is signed with the app's own secret; an empty string
  // sends no signature header, and other text is sent as it stands.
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
    // An unknown app still gets some secret, so its requests carry a well-formed signature.
    return app == kGameApp ? kGameSecret : app == kOtherApp ? kOtherSecret : "no-such-secret";
  }

  int64_t Count(const std::string& where = "1 = 1") {
    // The condition is pasted into the SQL as it is. Values come back as text, so the single cell
    // is converted with stoll.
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
