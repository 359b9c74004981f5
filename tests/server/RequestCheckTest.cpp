// What the backend refuses before storing anything: unknown apps, bad signatures, malformed bodies,
// keyed texts over their bound, wrong paths and methods, oversized bodies.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "server/core/RequestCheck.h"
#include "telemetry/Utilities.h"

using namespace servertest;

namespace {

// One row of the signature table. `signature` and `sentBody` are both given the same untouched
// body, so a row can sign one text and send another.
struct SignatureCase {
  const char* name;
  // Empty makes `Post` leave the x-app-id header out altogether.
  std::string appId;
  // An empty result makes `Post` send no x-authorization header, which is how the missing
  // signature row works.
  std::function<std::string(const std::string& body)> signature;
  std::function<std::string(const std::string& body)> sentBody;  // what goes on the wire
  int status;
};

TEST_F(BackendTest, SignatureCheck) {
  const std::string body = RecordBody(RequestType::EVENT, "device-1", 7, "user-1");
  auto same = [](const std::string& b) { return b; };
  // The inner lambda keeps only the pointer, so the secret must outlive the table; the literals
  // and fixture constants used here do.
  auto sign = [](const char* secret) {
    return [secret](const std::string& b) { return backend::HmacSha256Hex(secret, b); };
  };
  std::vector<SignatureCase> cases = {
      {"good", kGameApp, sign(kGameSecret), same, 200},
      {"wrong secret", kGameApp, sign("game-secret-5e1g"), same, 401},
      {"body changed by one byte after signing", kGameApp, sign(kGameSecret),
       [](const std::string& b) {
         std::string c = b;
         // Offset 7 is the last character of "device-1", so the body becomes a valid record for
         // device-2 of the same length, and only the signature can give it away.
         c[c.find("device-1") + 7] = '2';
         return c;
       },
       401},
      {"missing signature", kGameApp, [](const std::string&) { return std::string(); }, same, 401},
      {"signature of another app", kGameApp, sign(kOtherSecret), same, 401},
      {"another app's id with this app's signature", kOtherApp, sign(kGameSecret), same, 401},
      {"missing app id", "", sign(kGameSecret), same, 401},
      {"unknown app", "no-such-app", sign(kGameSecret), same, 401},
      {"upper-case hex", kGameApp,
       [](const std::string& b) {
         std::string s = backend::HmacSha256Hex(kGameSecret, b);
         // std::toupper is undefined for negative values, hence the detour through unsigned char.
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s;
       },
       same, 401},
      {"truncated signature", kGameApp,
       [](const std::string& b) { return backend::HmacSha256Hex(kGameSecret, b).substr(0, 63); }, same, 401},
  };
  // Counts the rows that expect a 200, not the replies that had one. A second good row would need
  // a body with another order: the same body again is answered 200 as a duplicate but stored once.
  int accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = Post(PathOf(RequestType::EVENT), c.sentBody(body), c.appId, c.signature(body));
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status == 401) {
      EXPECT_TRUE(r.json().contains("error")) << r.body;
    }
    accepted += c.status == 200;
  }
  // Only the good one was stored.
  EXPECT_EQ(Count(), accepted);
}

TEST_F(BackendTest, TheClientsOwnSignatureIsAccepted) {
  const std::string body = RecordBody(RequestType::EVENT, "device-1", 3, "user-1");
  // An explicit signature stops `Post` from computing one with the backend's own function, so the
  // client's signing is held against the server's check. Note the argument order: body first here,
  // secret first in `HmacSha256Hex`.
  Reply r = Post(PathOf(RequestType::EVENT), body, kGameApp, OrvoSDK::Utilities::SignString(body, kGameSecret));
  EXPECT_EQ(r.status, 200) << r.body;
}

// Every member of every record, removed or given a value of the wrong kind, is refused with a 400
// that names it; nothing is stored.
TEST_F(BackendTest, EveryMissingOrMistypedMemberIsNamed) {
  int cases = 0;
  for (const backend::Endpoint& ep : backend::Endpoints()) {
    nlohmann::ordered_json good = nlohmann::ordered_json::parse(RecordBody(ep.type, "device-1", 5, "user-1"));
    for (const backend::Member& m : ep.members) {
      nlohmann::ordered_json wrong;
      // Each wrong value is close to a right one: a quoted "true" for a flag, a quoted number for
      // the numeric kinds. The list starts with a valid text, so a check of its first element
      // alone would let it through.
      switch (m.kind) {
        case backend::MemberKind::Text: wrong = 12; break;
        case backend::MemberKind::Flag: wrong = "true"; break;
        case backend::MemberKind::TextList: wrong = nlohmann::ordered_json::array({"a", 1}); break;
        default: wrong = "7"; break;
      }
      nlohmann::ordered_json missing = good, mistyped = good, null = good;
      missing.erase(m.name);
      mistyped[m.name] = wrong;
      // The key stays in the record with a null value, unlike in `missing`, where it is gone.
      null[m.name] = nullptr;
      for (const auto& [what, body] :
           {std::pair{"missing", missing.dump()}, {"mistyped", mistyped.dump()}, {"null", null.dump()}}) {
        SCOPED_TRACE(std::string(ep.name) + "." + m.name + " " + what);
        Reply r = Post(ep.path, body);
        ASSERT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("member", ""), m.name) << r.body;
        ++cases;
      }
    }
  }
  // Guards against a loop that ran over too little: 11 * 27 * 3 is 891 requests, at three per
  // member, so an empty or much shortened endpoint table fails here instead of passing unnoticed.
  EXPECT_GT(cases, 11 * 27 * 3);
  EXPECT_EQ(Count(), 0);
}

TEST_F(BackendTest, MalformedBodies) {
  const std::string good = RecordBody(RequestType::PROGRESSION, "device-1", 5, "user-1");
  // Parses the good body afresh on each call, so a case differs from it in one member only.
  auto with = [&](const char* member, nlohmann::json v) {
    auto j = nlohmann::ordered_json::parse(good);
    j[member] = v;
    return j.dump();
  };
  struct Case {
    const char* name;
    std::string body;
    const char* member;  // "" when the body as a whole is at fault
  };
  // The range cases sit one step outside: 2147483648 is 2^31, -2147483649 is one below the 32-bit
  // minimum, and 9223372036854775808 is 2^63, which only an unsigned literal can hold.
  std::vector<Case> cases = {
      {"empty", "", ""},
      {"not JSON", "hello", ""},
      {"truncated", good.substr(0, good.size() / 2), ""},
      {"trailing text", good + "x", ""},
      {"two documents", good + good, ""},
      {"an array", "[" + good + "]", ""},
      {"a string", "\"text\"", ""},
      {"null", "null", ""},
      {"invalid UTF-8 in a text", [&] {
         std::string b = good;
         // `"level":"` is 9 characters, so the byte replaced is the 1 itself. This relies on
         // `RecordBody` writing compact JSON with level "1". The byte 0xFF occurs nowhere in valid
         // UTF-8.
         b.replace(b.find("\"level\":\"1\"") + 9, 1, "\xff");
         return b;
       }(), ""},
      {"32-bit member over its range", with("level_try_count", 2147483648LL), "level_try_count"},
      {"32-bit member under its range", with("level_try_count", -2147483649LL), "level_try_count"},
      {"32-bit member with a fraction", with("level_try_count", 1.5), "level_try_count"},
      {"64-bit member over its range", with("order", 9223372036854775808ULL), "order"},
      {"64-bit member as a fraction", with("order", 2.5), "order"},
      {"64-bit member as text", with("order", "5"), "order"},
      {"double as text", with("level_duration", "1.5"), "level_duration"},
      {"flag as a number", with("is_debug", 0), "is_debug"},
      {"list of texts holding an object", with("user_labels", nlohmann::json::array({nlohmann::json::object()})),
       "user_labels"},
      {"no device and no user", [&] {
         // Both are emptied because an event without a device id is still accepted under its user
         // id; with neither there is nothing to key the report by.
         auto j = nlohmann::ordered_json::parse(good);
         j["idfv"] = "";
         j["user_id"] = "";
         return j.dump();
       }(), "user_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = Post(PathOf(RequestType::PROGRESSION), c.body);
    EXPECT_EQ(r.status, 400) << r.body;
    auto j = r.json();
    // `value` throws on anything but an object, so a reply that is not one has to end the test
    // here.
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_TRUE(j.contains("error"));
    // An absent member reads as "" too, so the whole-body cases also check that no member is
    // blamed.
    EXPECT_EQ(j.value("member", ""), c.member) << r.body;
  }
  // A user request must say which device it is.
  Reply noDevice = Post(PathOf(RequestType::USER), RecordBody(RequestType::USER, "", 1));
  EXPECT_EQ(noDevice.status, 400);
  EXPECT_EQ(noDevice.json().value("member", ""), "idfv");
  EXPECT_EQ(Count(), 0);
  // Unknown members are allowed: a newer client may send more.
  auto extra = nlohmann::ordered_json::parse(good);
  extra["new_member"] = {1, 2};
  // Comes after the count of 0 because this request does store a report.
  EXPECT_EQ(Post(PathOf(RequestType::PROGRESSION), extra.dump()).status, 200);
}

TEST_F(BackendTest, NulTextsAndALongErrorMessageInSqlite) {
  // The checks take the sender as a function and the store by reference, so they do not depend on
  // this fixture. `Post` signs with the game's secret by default.
  CheckNulTexts([&](RequestType t, const std::string& body) { return Post(PathOf(t), body); }, *store);
  CheckLongErrorMessage([&](RequestType t, const std::string& body) { return Post(PathOf(t), body); },
                        [&](const std::string& path) { return Get(path); });
}

TEST_F(BackendTest, KeyedTextsOverTheBoundInSqlite) {
  CheckKeyTextBounds([&](RequestType t, const std::string& body) { return Post(PathOf(t), body); }, *store);

  // Logged like every refusal, the text itself left out.
  const std::string level = TextOfBytes(backend::kMaxKeyTextBytes + 1, 7);
  // The edit runs after the identity members are set and just before the record is written out.
  // The cast inside holds because PROGRESSION makes `RecordBody` build a `ProgressionData`.
  const std::string body = RecordBody(RequestType::PROGRESSION, "device-1", 1, "user-1", [&](dm::BaseData& b) {
    static_cast<dm::ProgressionData&>(b).level = level;
  });
  // `SetUp` silences the log, so it is opened for this one request and silenced again afterwards.
  // The backend runs in this process, which is why capturing stderr here sees its lines.
  backend::SetLogQuiet(false);
  testing::internal::CaptureStderr();
  Reply r = Post(PathOf(RequestType::PROGRESSION), body);
  // Read only once the reply is in: the test counts on a refusal being logged before it is
  // answered.
  const std::string log = testing::internal::GetCapturedStderr();
  backend::SetLogQuiet(true);
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(log.find("refused /new/v2/data/progression: 400 level must be at most " +
                     std::to_string(backend::kMaxKeyTextBytes) + " bytes (level) from app shelfsort-game"),
            std::string::npos)
      << log;
  // Looks for the first 40 bytes, not the whole text, so a shortened copy in the log would be
  // caught as well.
  EXPECT_EQ(log.find(level.substr(0, 40)), std::string::npos) << log;
}

TEST_F(BackendTest, PathsMethodsAndSizes) {
  struct Case {
    const char* method;
    std::string path;
    int status;
  };
  std::vector<Case> cases;
  for (const auto& ep : backend::Endpoints())
    for (const char* m : {"GET", "PUT", "DELETE", "PATCH"}) cases.push_back({m, ep.path, 405});
  // Near misses of real paths: a trailing slash, upper case, a dot segment that would lead to the
  // session path if resolved. All must be 404, so paths have to match exactly.
  for (const char* p : {"/", "/new/v2", "/new/v2/user/", "/new/v2/data", "/new/v1/user", "/NEW/V2/USER", "/dashboard/x",
                        "/new/v2/data/test", "/new/v2/data/progression/../session"})
    for (const char* m : {"GET", "POST"}) cases.push_back({m, p, 404});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // Built by hand so one call serves every method. It carries no app id or signature, so a 404
    // or 405 also shows that the route is judged before the signature.
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    auto res = client->send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_TRUE(nlohmann::json::parse(res->body, nullptr, false).contains("error")) << res->body;
  }

  // The body cap is 1 MiB: one byte more is refused before the signature is even looked at; a
  // signed body just under it (padded with an unknown member) is accepted.
  auto j = nlohmann::ordered_json::parse(RecordBody(RequestType::EVENT, "device-1", 9, "user-1"));
  // The empty member is written first so that `base` already includes its name and quotes. Each p
  // then adds exactly one byte: a base of 600 bytes would get a pad of 1047976.
  j["pad"] = "";
  std::string base = j.dump();
  std::string pad(1024 * 1024 - base.size(), 'p');
  j["pad"] = pad;
  std::string atCap = j.dump();
  // Exactly the cap, so the 200 below shows that the limit itself is still allowed.
  ASSERT_EQ(atCap.size(), 1024u * 1024u);
  EXPECT_EQ(Post(PathOf(RequestType::EVENT), atCap).status, 200);
  j["pad"] = pad + "p";
  // A fresh order, so that if this were stored it would count as a new report and not as a retry.
  // Going from 9 to 10 also adds a digit, which with the extra p makes the body two bytes over the
  // cap.
  j["order"] = 10;
  Reply over = Post(PathOf(RequestType::EVENT), j.dump());
  EXPECT_EQ(over.status, 413);
  EXPECT_TRUE(over.json().contains("error"));
  EXPECT_EQ(Count(), 1);
}

// Every path answers what the client relies on; the user and init answers parse as the client's
// own response records.
TEST_F(BackendTest, EveryPathsAnswer) {
  // Goes first because its answer carries the user id that the later requests send.
  Reply user = Send(RequestType::USER, "device-1", 1);
  ASSERT_EQ(user.status, 200) << user.body;
  dm::UserResponse ur = nlohmann::json::parse(user.body).get<dm::UserResponse>();
  EXPECT_EQ(ur.user_id.size(), 32u);
  EXPECT_EQ(ur.country_code, "NL");
  EXPECT_TRUE(ur.is_first_open);
  EXPECT_EQ(ur.compliance_content.header, "Your data");
  EXPECT_EQ(ur.compliance_content.pp_url, "https://example.test/pp");
  EXPECT_EQ(ur.compliance_content.ok_text, "OK");

  Reply init = Send(RequestType::INIT, "device-1", 2, ur.user_id);
  ASSERT_EQ(init.status, 200) << init.body;
  dm::InitResponse ir = nlohmann::json::parse(init.body).get<dm::InitResponse>();
  EXPECT_EQ(ir.user_tag, "players");
  // The variants weigh 1 and 3 and either may come up, so the test takes the one answered and
  // derives the expected coins from it.
  EXPECT_TRUE(ir.ab_test_id == "start_coins:A" || ir.ab_test_id == "start_coins:B") << ir.ab_test_id;
  EXPECT_TRUE(ir.update_ab);
  EXPECT_FALSE(ir.is_debug);
  // At least two, since variant B configures a further key, `b_only`; the assertion also protects
  // the indexing below.
  ASSERT_GE(ir.configs.size(), 2u);
  EXPECT_EQ(ir.configs[0].key, "levels_data");
  // The value is a string holding JSON, compared parsed so that spacing does not matter.
  EXPECT_EQ(nlohmann::json::parse(ir.configs[0].value), nlohmann::json::parse(R"({"levelDataList": []})"));
  EXPECT_EQ(ir.configs[1].key, "coins");
  EXPECT_EQ(ir.configs[1].value, ir.ab_test_id == "start_coins:B" ? "250" : "100");

  // Orders 1 and 2 went to the user and init requests of this device; reusing one would make the
  // report a duplicate.
  int64_t order = 3;
  for (const auto& ep : backend::Endpoints()) {
    if (ep.type == RequestType::USER || ep.type == RequestType::INIT) continue;
    SCOPED_TRACE(ep.name);
    Reply r = Send(ep.type, "device-1", order++, ur.user_id);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json().value("ok", false), true);
  }
  // `order` ends one past the last one used, and the user and init requests are stored as reports
  // too. With nine other endpoints it ends at 12, for 11 reports.
  EXPECT_EQ(Count(), order - 1);

  // An app with nothing configured answers empty consent texts and no configuration.
  Reply bare = Send(RequestType::USER, "device-1", 1, "", kOtherApp);
  ASSERT_EQ(bare.status, 200);
  auto bu = nlohmann::json::parse(bare.body).get<dm::UserResponse>();
  EXPECT_EQ(bu.compliance_content.header, "");
  // The same device id and order as the first request, but under another app: it gets a user id of
  // its own.
  EXPECT_NE(bu.user_id, ur.user_id);
  Reply bareInit = Send(RequestType::INIT, "device-1", 2, bu.user_id, kOtherApp);
  auto bi = nlohmann::json::parse(bareInit.body).get<dm::InitResponse>();
  EXPECT_TRUE(bi.configs.empty());
  EXPECT_EQ(bi.ab_test_id, "");
  // What an app without a `user_tag` in its configuration answers.
  EXPECT_EQ(bi.user_tag, "NO_TAG");

  // A device on the debug list is told so.
  Send(RequestType::USER, "debug-device", 1);
  auto di = nlohmann::json::parse(Send(RequestType::INIT, "debug-device", 2).body).get<dm::InitResponse>();
  // The list matches on the device id; the init request here carries no user id.
  EXPECT_TRUE(di.is_debug);
}

}  // namespace
